#pragma once
// The audio library without a device, for tests: it keeps the same tables and answers as the
// OpenAL backend (voices exist only while "open", handles, ranges, wave files really read) and
// records every call as a line of text ("take 257", "state 257", "start 257", "master 5 255",
// with " !<status>" appended to a call that failed). A started voice plays until it is stopped
// or the test calls finishPlaying. The device sleeps whenever it is open, unheld and silent.
#include "platform/audiolib/IAudioLibrary.h"
#include "platform/audiolib/VoiceTable.h"
#include "platform/audiolib/WaveTable.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

class FakeAudioLibrary final : public IAudioLibrary
{
  public:
    struct Options {
        int openStatus = AudioOk; // what open answers; anything but AudioOk leaves it closed
        int voiceLimit = 32;      // voices the "device" can allocate
    };
    struct VoiceView {
        const WaveData* wave = nullptr;
        int volume = maxVolume;
        int panning = centrePanning;
        int frequency = 0;
        std::uint32_t position = 0;
        bool playing = false;
        int starts = 0;
    };

    FakeAudioLibrary() : FakeAudioLibrary(Options{}) {}
    explicit FakeAudioLibrary(Options options);

    int query() override;
    void initialise() override;
    int open(const AudioOpenParameters& parameters) override;
    int allocateVoices(int count, int* allocated) override;
    int close() override;
    void end() override;
    int loadWave(const char* fileName, WaveData** wave, int option) override;
    int freeWave(WaveData* wave) override;
    int takeVoice(int* voice) override;
    int releaseVoice(int voice) override;
    int voiceState(int voice, int* state) override;
    int stop(int voice) override;
    int setPosition(int voice, std::uint32_t sample) override;
    int start(int voice) override;
    int attachWave(int voice, WaveData* wave) override;
    int setVolume(int voice, int volume) override;
    int volume(int voice, int* volume) override;
    int setPanning(int voice, int panning) override;
    int panning(int voice, int* panning) override;
    int setFrequency(int voice, int samplesPerSecond) override;
    int frequency(int voice, int* samplesPerSecond) override;
    void holdDevice(bool hold) override;
    bool deviceSleeping() const override;
    int masterControl(int control, int level) override;
    int masterControlLevel(int control, int* level) override;

    // What the tests look at.
    std::vector<std::string> calls() const;
    void clearCalls();
    bool isOpen() const;
    int voicesTaken() const;
    std::size_t wavesLoaded() const { return m_Waves.size(); }
    std::optional<VoiceView> voice(int handle) const;
    void finishPlaying(int handle);
    int masterLevel(int control) const; // -1 when never set

  private:
    struct Voice : VoiceView {
        bool taken = false;
        std::uint32_t samples = 0; // of the attached wave, copied as the real backend copies them
    };
    int record(std::string call, int status); // with m_Lock held

    Options m_Options;
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Calls;
    bool m_Open = false;
    int m_Holds = 0;
    VoiceTable<Voice> m_Voices;
    WaveTable m_Waves;
    int m_Levels[6] = {-1, -1, -1, -1, -1, -1};
    AudioMasterLevels m_Current; // the device's levels, reset by open
};
