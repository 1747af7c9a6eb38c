#include "drums/IDrumWindowsOpener.h"

#include "drums/IDrumGridEditor.h"

IDrumWindowsOpener::IDrumWindowsOpener(ISequence<IMidiTrack*>& tracks, QWidget* owner, IEngineControl* engine,
                                       IMidiPorts* ports, IModifiedFlag* modified, int screenWidth,
                                       SongChanges* changes)
    : m_Tracks(tracks), m_Owner(owner), m_Engine(engine), m_Ports(ports), m_Modified(modified),
      m_ScreenWidth(screenWidth), m_Changes(changes)
{
}

void IDrumWindowsOpener::openRhythmEditor()
{
    IDrumGridEditor editor(IDrumGridEditor::defaultId, nullptr, m_Owner, m_Engine, &m_Tracks, m_Ports,
                           m_Modified, m_ScreenWidth);
    editor.setSongChanges(m_Changes);
    editor.initializePart();
    editor.exec();
}
