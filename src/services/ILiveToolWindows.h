#pragma once
// How the main window opens the live MIDI tools. The mixer and the librarian are made once and
// kept; their services stay valid until the opener goes.
class IMidiTrack;
class ISysExLibrary;
class IVolumeList;

class ILiveToolWindows
{
  public:
    virtual ~ILiveToolWindows() = default;
    virtual IVolumeList* openMixer() = 0;
    virtual void openControllers() = 0;
    virtual ISysExLibrary* openSysExLibrary() = 0;
    // 1 after OK inserted the recorded notes into the track, 0 after Cancel.
    virtual int openStepRecorder(IMidiTrack& track) = 0;
};
