#pragma once
// Opens the rhythm editor for the main window's command: a new editor each time, shown modally and
// deleted when it closes.
#include "platform/ISequence.h"
#include "services/IDrumWindows.h"

class IEngineControl;
class IMidiPorts;
class IMidiTrack;
class IModifiedFlag;
class QWidget;
class SongChanges;

class IDrumWindowsOpener : public IDrumWindows
{
  public:
    // Everything outlives the opener; engine and ports may be null (no MIDI): the editor then
    // edits and saves patterns but does not play them. A Fill is told to changes (may be null).
    IDrumWindowsOpener(ISequence<IMidiTrack*>& tracks, QWidget* owner, IEngineControl* engine,
                       IMidiPorts* ports, IModifiedFlag* modified, int screenWidth,
                       SongChanges* changes = nullptr);
    void openRhythmEditor() override;

  private:
    ISequence<IMidiTrack*>& m_Tracks;
    QWidget* m_Owner;
    IEngineControl* m_Engine;
    IMidiPorts* m_Ports;
    IModifiedFlag* m_Modified;
    int m_ScreenWidth;
    SongChanges* m_Changes;
};
