#pragma once
// The audio device that the main window opened at start-up, as the audio windows see it.
#include <string>

class IAudioDevice
{
  public:
    virtual ~IAudioDevice() = default;
    // False when the device did not open: the wave bank then refuses to open.
    virtual bool isAudioAvailable() const = 0;
    // The audio library's last status and its text for it.
    virtual int audioStatus() const = 0;
    virtual std::string audioErrorText() const = 0;
};
