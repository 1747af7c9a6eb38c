#pragma once
// The metronome: a click on every quarter note while the transport runs and the metronome is on,
// as a MIDI note (a note-on and its note-off to the output selected when it sounds) or as a wave
// (IMetronomeWave). The engine's cycle thread calls quarterNote; everything else runs on thread 1.
//
// The click's settings are guarded by one mutex that the cycle thread only tries: while a setter
// holds it, that click is skipped rather than waited for. The on/off words are atomics.
#include "engine/EngineNotifier.h"
#include "engine/IMetronomeWave.h"
#include "midi/MidiMessage.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class IMidiTimerEngine;
class IRealTimeMidi;

class Metronome final : public IQuarterClick
{
  public:
    // Sends its MIDI click through the engine, stamped with the connection's time. Both must
    // outlive it.
    Metronome(IRealTimeMidi& connection, IMidiTimerEngine& engine);
    ~Metronome() override;
    Metronome(const Metronome&) = delete;
    Metronome& operator=(const Metronome&) = delete;

    // Clicks on (non-zero) or off; off keeps the click's settings.
    void setOn(int on);
    // The MIDI click: note-on and note-off of `note` on `channel` (0-based) at `velocity`.
    void setNote(int channel, int note, int velocity);
    // The wave click. A wave that cannot click (no sound device, no free voice, a file that does not
    // load) leaves the metronome clicking as a MIDI note; waveProblem() then says why.
    void setWave(const std::string& fileName);
    // Why the last setWave fell back to the MIDI click, for the user; empty when the wave clicks or
    // the MIDI click was chosen.
    std::string waveProblem() const;
    // Whether the transport runs: the sound device is kept awake while a wave may click then.
    void setRunning(bool running);
    // Stops a wave click that still sounds (the transport stopped).
    void stopWave();

    bool isOn() const { return m_On.load() != 0; }
    bool clicksMidi() const { return m_MidiClickOn.load() == 1; }
    bool clicksWave() const { return m_WaveClickOn.load() == 1; }
    // The MIDI click's note-on (0) and note-off (1).
    MidiMessage clickMessage(int index) const;
    IMetronomeWave* wave() const { return m_Wave.get(); }

    // The cycle thread's quarter-note click. `at`: the service time the click is due at (0: now).
    void quarterNote(std::uint32_t at = 0, std::uint32_t us = 0) noexcept override;

  private:
    void sendClick(std::uint32_t at, std::uint32_t us);
    // The first-run click of the settings: channel 16, note 60, velocity 100.
    void clickDefaults();
    // Keeps the sound device awake while the wave click may sound (running with the metronome on
    // and a wave as its click): the cycle thread starts the click and must not wait for a sleeping
    // device to wake.
    void holdDevice();

    IRealTimeMidi& m_Connection;
    IMidiTimerEngine& m_Engine;
    std::atomic<int> m_MidiClickOn{0};
    std::atomic<int> m_WaveClickOn{0};
    std::atomic<int> m_On{0};
    std::atomic<int> m_Velocity{100};
    mutable std::mutex m_Mutex;
    std::array<MidiMessage, 2> m_Messages{}; // guarded by m_Mutex
    std::unique_ptr<IMetronomeWave> m_Wave;  // guarded by m_Mutex
    std::string m_WaveProblem;               // guarded by m_Mutex
    bool m_Running = false;
    bool m_DeviceHeld = false; // this metronome holds the sound device awake
};
