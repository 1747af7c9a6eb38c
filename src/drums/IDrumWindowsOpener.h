#pragma once
// Opens the rhythm editor for the main window's command: a new editor each time, shown modally and
// deleted when it closes.
#include "services/IDrumWindows.h"

class IEngineControl;
class IMidiPorts;
class ISongEditor;
class QWidget;

class IDrumWindowsOpener : public IDrumWindows
{
  public:
    // The song, the owner, the engine and the ports outlive the opener. Engine and ports may be
    // null (no MIDI): the editor then edits, saves and fills patterns but does not play them.
    IDrumWindowsOpener(ISongEditor& song, QWidget* owner, IEngineControl* engine, IMidiPorts* ports,
                       int screenWidth);
    void openRhythmEditor() override;

  private:
    ISongEditor& m_Song;
    QWidget* m_Owner;
    IEngineControl* m_Engine;
    IMidiPorts* m_Ports;
    int m_ScreenWidth;
};
