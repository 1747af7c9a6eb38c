#pragma once
// The audio library over OpenAL Soft: one OpenAL device and context, one OpenAL source per voice
// with a buffer of its own made from the attached wave record, the master volume on the
// listener, and, where the device has the EFX extension, treble and bass on a band-pass filter of
// every voice's direct path and reverb on an auxiliary effect slot that every voice sends to.
//
// Two locks: the device lock (shared by every call, taken alone by open, allocate and close)
// keeps the context alive while a buffer is made without the table lock; the table lock guards
// the voices and is held only for a few OpenAL source calls, so a click on the engine's cycle
// thread never waits for a wave being copied on thread 1.
//
// Where OpenAL Soft offers ALC_SOFT_pause_device, a thread of the library's own pauses the
// device once no voice has sounded for a while and resumes it when one starts or a hold comes:
// a paused device mixes nothing, so an idle sequencer costs no CPU for mixing silence. The
// thread sleeps until a voice's expected end or until it is poked (start, stop, hold, close),
// never on a period. Poking is a semaphore post: no lock, no allocation.
#include "platform/audiolib/IAudioLibrary.h"
#include "platform/audiolib/VoiceTable.h"
#include "platform/audiolib/WaveTable.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>

class OpenAlAudioLibrary final : public IAudioLibrary
{
  public:
    OpenAlAudioLibrary();
    ~OpenAlAudioLibrary() override;
    OpenAlAudioLibrary(const OpenAlAudioLibrary&) = delete;
    OpenAlAudioLibrary& operator=(const OpenAlAudioLibrary&) = delete;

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

    // Whether the open device offers treble, bass and reverb.
    bool hasEffects() const;

  private:
    struct Voice {
        bool taken = false;
        ALuint source = 0;
        ALuint buffer = 0;     // this voice's copy of the attached wave; 0 when none or empty
        bool attached = false; // a wave record is attached (possibly an empty one)
        int waveRate = 0;      // the attached wave's sample rate
        std::uint32_t samples = 0;
        int volume = maxVolume;
        int panning = centrePanning;
        int frequency = 0;
        std::uint32_t position = 0;
    };

    int voiceError(int handle) const; // status for a handle that names no taken voice
    void applyGain(const Voice& v);
    void applyPitch(const Voice& v);
    void applyPanning(const Voice& v);
    void resetVoice(Voice& v);
    int openDevice(const AudioOpenParameters& parameters);
    bool setUpEffects();
    void tearDown();
    // The pausing thread, started by open and joined by close before the device goes.
    void startSleeper();
    void stopSleeper();
    void sleeperThread();
    void poke();
    // With m_Lock held: whether a voice sounds, and how long the longest one that ends by
    // itself still has to play (none while a looping voice sounds).
    bool sounding(std::optional<std::chrono::steady_clock::duration>& left) const;

    mutable std::shared_mutex m_DeviceLock;
    mutable std::mutex m_Lock;
    ALCdevice* m_Device = nullptr;
    ALCcontext* m_Context = nullptr;
    bool m_LoopPoints = false;
    bool m_Efx = false;
    ALuint m_ReverbSlot = 0;
    ALuint m_ReverbEffect = 0;
    ALuint m_ToneFilter = 0;
    AudioMasterLevels m_Levels; // what the master controls are at, reset by open
    VoiceTable<Voice> m_Voices;
    WaveTable m_Waves;

    std::mutex m_SleeperControl; // open, close and the destructor start and join the sleeper
    std::thread m_Sleeper;
    sem_t m_Poke{};
    std::atomic<bool> m_SleeperQuit{false};
    std::mutex m_PauseLock;  // pauses and resumes; taken after the device lock, before m_Lock
    bool m_CanPause = false; // under the device lock
    std::atomic<bool> m_Paused{false};
    std::atomic<int> m_Holds{0};
};
