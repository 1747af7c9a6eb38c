#pragma once
// How the main window opens the wave bank (only when audio is available) and the master audio
// settings (always).
class IAudioWindows
{
  public:
    virtual ~IAudioWindows() = default;
    virtual void openWaveBank() = 0;
    virtual void openMasterAudio() = 0;
};
