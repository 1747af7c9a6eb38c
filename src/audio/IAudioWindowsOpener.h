#pragma once
// Opens the digital audio windows for the main window's commands: the wave bank (only when the
// audio device opened) and the master audio settings (always), each modal and made afresh.
#include "services/IAudioWindows.h"

class IAudioDevice;
class QWidget;

class IAudioWindowsOpener : public IAudioWindows
{
  public:
    static constexpr unsigned long samplerId = 16300;
    static constexpr unsigned long masterAudioId = 16700;

    // owner and device outlive the opener.
    IAudioWindowsOpener(QWidget* owner, IAudioDevice& device, int screenWidth);

    void openWaveBank() override;
    void openMasterAudio() override;

  private:
    QWidget* m_Owner;
    IAudioDevice& m_Device;
    int m_ScreenWidth;
};
