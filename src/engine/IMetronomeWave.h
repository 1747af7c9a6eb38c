#pragma once
// The metronome's wave click: one wave voice holding the click's wave file. Loading and
// unloading happen on thread 1; click() runs on the engine's cycle thread and never waits for
// thread 1: while a load or unload is swapping the voice, that click is skipped.
#include "engine/IWaveVoice.h"

#include <memory>
#include <mutex>
#include <string>

class IMetronomeWave
{
  public:
    IMetronomeWave() = default;
    ~IMetronomeWave();
    IMetronomeWave(const IMetronomeWave&) = delete;
    IMetronomeWave& operator=(const IMetronomeWave&) = delete;

    // Deletes the held voice (returning it to the pool) and makes a new one with `fileName`:
    // volume 64, panning 128, frequency the wave's sample rate (none when the wave did not load).
    // Returns 0. Calling it again with another file name replaces the click's wave at once.
    int load(const std::string& fileName);
    // Deletes the held voice, if any.
    void unload();

    // The wave click (cycle thread): stops the voice if it still sounds, rewinds and starts it.
    // Silent when no voice is held, no voice could be taken or no wave loaded.
    void click();
    // Silences the click at once (Stop): the voice stops when it still sounds.
    void stop();

    // The file name of the last load ("" before the first or after unload).
    std::string fileName() const;
    // True when the held voice has a voice of the library and a loaded wave: the click sounds.
    bool canClick() const;
    // Why the click cannot sound, in words for the user: the library's text for a wave that did
    // not load (it names the file), and no sound device or no free voice; empty when it can.
    std::string problem() const;
    // Status words of the held voice (-1 voice status when no voice could be taken; 0 and 0
    // when nothing is held).
    int voiceStatus() const;
    int waveStatus() const;

  private:
    std::unique_ptr<IWaveVoice> takeVoice();

    mutable std::mutex m_Lock; // guards m_Voice and the voice's status words
    std::unique_ptr<IWaveVoice> m_Voice;
};
