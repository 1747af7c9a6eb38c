#pragma once
// A wave file loaded through the audio library together with one voice to play it. The
// metronome's wave click holds one; each display of the wave bank holds one. The fields are
// public: the wave bank and the voice panel read and write them directly.
#include "platform/audiolib/WaveData.h"

#include <atomic>
#include <string>

// Voices of the audio library still free for wave voices to take, and the voices the open
// device has. Set by the audio device object when it opens and closes the device; changed by
// wave voices as they take and return voices (all on thread 1).
extern std::atomic<int> freeVoices;
extern std::atomic<int> totalVoices;

class IWaveVoice
{
  public:
    static constexpr int textLength = 256;

    // Takes a voice when one is free; loads nothing.
    IWaveVoice();
    // Takes a voice when one is free, loads `fileName` (option passed on to the library, 0) and
    // attaches the wave (or none, when the load failed) to the voice.
    IWaveVoice(const std::string& fileName, int loadOption);
    // Stops the voice when it plays, returns it to the pool, frees the wave.
    ~IWaveVoice();
    IWaveVoice(const IWaveVoice&) = delete;
    IWaveVoice& operator=(const IWaveVoice&) = delete;

    // Empties the wave part (no file name, no wave, looping and reversed 0) without freeing.
    void initWave();
    // -1 when a wave is already loaded; else the library's load status (also kept in waveStatus).
    // On failure the library's error text goes into waveText.
    int openWave(const std::string& fileName, int loadOption);
    // Frees the loaded wave when there is one and forgets the file name.
    void closeWave();

    bool hasVoice() const { return voice != 0; }
    bool hasWave() const { return wave != nullptr; }

    // Voice calls that keep their status in voiceStatus; each does nothing and returns -1 when
    // no voice is held.
    int attach(); // attaches `wave` (or none) to the voice again, e.g. after a change of the record
    int setVolume(int volume);
    int setPanning(int panning);
    int setFrequency(int samplesPerSecond);
    int stop();
    // Stops the voice if it still plays, rewinds it and starts it: a replay from the first sample.
    int restart();

    // The wave part.
    int waveStatus = 0;
    char waveText[textLength] = {};
    std::string fileName;
    WaveData* wave = nullptr;
    int looping = 0;
    int reversed = 0;

    // The voice part: voiceStatus is -1 when no voice could be taken; voice is 0 then.
    int voiceStatus = 0;
    char voiceText[textLength] = {};
    int voice = 0;
};
