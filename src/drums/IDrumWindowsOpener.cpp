/*
 * Each openRhythmEditor call builds a new rhythm editor from the song, owner, engine, ports and
 * screen width held at construction, and runs it modally.
 */
#include "drums/IDrumWindowsOpener.h"

#include "drums/IDrumGridEditor.h"

IDrumWindowsOpener::IDrumWindowsOpener(ISongEditor& song, QWidget* owner, IEngineControl* engine,
                                       IMidiPorts* ports, int screenWidth)
    : m_Song(song), m_Owner(owner), m_Engine(engine), m_Ports(ports), m_ScreenWidth(screenWidth)
{
}

void IDrumWindowsOpener::openRhythmEditor()
{
    IDrumGridEditor editor(IDrumGridEditor::defaultId, nullptr, m_Owner, m_Engine, &m_Song, m_Ports,
                           m_ScreenWidth);
    // The editor lives on the stack, so it is destroyed as soon as exec returns.
    editor.initializePart();
    editor.exec();
}
