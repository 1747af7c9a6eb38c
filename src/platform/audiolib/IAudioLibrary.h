#pragma once
// The outside audio library: one device, a pool of voices, wave records loaded from files, and
// master controls. Two backends have this shape: OpenAL Soft (the sound card) and a fake that
// records its calls for the tests. Every call returns an AudioStatus; out parameters are written
// only on success. All calls may come from any thread (thread 1 and the engine's cycle thread at
// the same time); a backend keeps its tables behind a short lock and never reads a file under it.
#include "platform/audiolib/AudioStatus.h"
#include "platform/audiolib/WaveData.h"

#include <cstdint>

// The 8-byte open record: a mode field, a format field and the sampling rate.
struct AudioOpenParameters {
    std::uint32_t mode = 0xFFFF;
    std::uint16_t format = 0x0101;
    std::uint16_t samplingRate = 44100;
};
static_assert(sizeof(AudioOpenParameters) == 8);

// A voice's state word: 0 while it plays.
enum AudioVoiceState : int { AudioVoicePlaying = 0, AudioVoiceStopped = 1 };

// Master control numbers, levels 0..255.
enum AudioMasterControl : int {
    AudioMasterVolume = 1,
    AudioMasterTreble = 2,
    AudioMasterBass = 3,
    AudioMasterReverb = 5,
};

class IAudioLibrary
{
  public:
    static constexpr int maxVolume = 64;
    static constexpr int maxPanning = 255;
    static constexpr int centrePanning = 128;
    static constexpr int maxLevel = 255;
    // The highest frequency a voice takes (the voice panel's range); 0 is no frequency at all.
    static constexpr int maxFrequency = 9999999;
    static constexpr int maxVoices = 255;
    // The largest wave the library loads (samples after mixing to mono): about 12 minutes at 44100.
    static constexpr std::uint32_t maxWaveSamples = 32u * 1024u * 1024u;

    virtual ~IAudioLibrary() = default;

    // Device. `query` returns the library's version word (kept by the caller, read by nothing).
    virtual int query() = 0;
    virtual void initialise() = 0;
    virtual int open(const AudioOpenParameters& parameters) = 0;
    // Allocates up to `count` voices; `allocated` receives how many exist afterwards (also on failure).
    virtual int allocateVoices(int count, int* allocated) = 0;
    // Stops and frees every voice and closes the device; wave records stay valid.
    virtual int close() = 0;
    virtual void end() = 0;
    void errorText(int status, char* buffer, int length) { audioErrorText(status, buffer, length); }

    // Waves. `option` is reserved (0). The device need not be open to load a wave.
    virtual int loadWave(const char* fileName, WaveData** wave, int option) = 0;
    virtual int freeWave(WaveData* wave) = 0;

    // Voices. Handles are never 0; a handle of a closed device is refused.
    virtual int takeVoice(int* voice) = 0;
    virtual int releaseVoice(int voice) = 0;
    virtual int voiceState(int voice, int* state) = 0;
    virtual int stop(int voice) = 0;
    virtual int setPosition(int voice, std::uint32_t sample) = 0; // where the next start begins
    virtual int start(int voice) = 0;                             // plays the attached wave
    virtual int attachWave(int voice, WaveData* wave) = 0;        // nullptr detaches
    virtual int setVolume(int voice, int volume) = 0;             // 0..64
    virtual int volume(int voice, int* volume) = 0;
    virtual int setPanning(int voice, int panning) = 0; // 0 left .. 255 right
    virtual int panning(int voice, int* panning) = 0;
    // 1..maxFrequency; a voice taken afresh has none (0) and is silent until it gets one.
    virtual int setFrequency(int voice, int samplesPerSecond) = 0;
    virtual int frequency(int voice, int* samplesPerSecond) = 0;

    // The device sleeps (its mixer stops) a short while after the last voice fell silent, and
    // wakes when a voice starts, which plays from its first sample once the device is awake. A
    // hold keeps it awake for a caller that starts voices where it must not wait for the wake-up
    // (the engine's cycle thread): holding wakes a sleeping device before it returns. Holds count.
    virtual void holdDevice(bool hold) = 0;
    // Whether the open device sleeps now (false while closed).
    virtual bool deviceSleeping() const = 0;

    virtual int masterControl(int control, int level) = 0;
    // The level a master control has on the open device: what was last set, else the device's
    // own (volume, treble and bass 255, reverb 0).
    virtual int masterControlLevel(int control, int* level) = 0;
};
