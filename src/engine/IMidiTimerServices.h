#pragma once
// The engine front: the object through which the main window and the other windows drive
// playback and recording. It owns the engine, keeps the musical position (bar, beat, tick) and the
// elapsed-time clock and writes them into two display windows, handles the command ids that the
// engine posts, forwards tempo and time-signature changes to its owner, turns a recorded take into
// events of the armed track, and clicks the metronome (MIDI note or wave voice).
//
// Everything here runs on thread 1 except metronomeTick(), which the engine's cycle thread calls
// on each quarter note; it reaches the one front through a process-wide pointer that the
// constructor sets. The front's object window (its command queue and 100 ms clock timer) and its
// owner are interfaces (EngineNotifier.h), so the front itself knows no window system.
#include "engine/EngineNotifier.h"
#include "engine/IMetronomeWave.h"
#include "engine/IMidiTimerEngine.h"
#include "midi/MidiMessage.h"
#include "model/MusicalTime.h"
#include "platform/ISequence.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class IRealTimeMidi;
class IMidiTrack;

class IMidiTimerServices
{
  public:
    static constexpr const char* kKeepTakeQuestion = "Do you want to keep the take?";
    static constexpr const char* kNothingRecordedText = "Nothing was recorded. The track is as it was.";
    static constexpr const char* kNoInputPortText =
        "Nothing was recorded: no input port is selected. Choose one on the Connections page of "
        "Settings > General. The track is as it was.";

    // `window` delivers posted ids to command() and clock expiries to timerTick() on thread 1;
    // `owner` receives the forwarded commands and the keep-the-take question. Both, the track list
    // and the connection must outlive the front. `threads` is
    // Threads::manual only in tests that drive the engine's cycle and fill themselves.
    IMidiTimerServices(ISequence<IMidiTrack*>& trackList, IRealTimeMidi& connection, IFrontOwner& owner,
                       IFrontWindow& window,
                       IMidiTimerEngine::Threads threads = IMidiTimerEngine::Threads::started);
    // Stops playing and recording, deletes the wave click and the engine (joining its threads).
    ~IMidiTimerServices();
    IMidiTimerServices(const IMidiTimerServices&) = delete;
    IMidiTimerServices& operator=(const IMidiTimerServices&) = delete;

    // Transport.
    void play();
    void record();
    void stop();
    void stopRecording();
    void pause();
    void rewind();
    // Forward (1) and Back (-1) by one bar: 0, or -1 when it rewound or no track has that bar.
    int moveBars(int n);
    void goToEnd();
    // For a new or opened sequence.
    void reset();

    // Settings.
    void setRewindAfterStop(int flag) { rewindAfterStop = flag != 0 ? 1 : 0; }
    void setMetronomeModes(int playback, int record);
    void setMetronome(int on);
    void setBarsDisplay(ITextDisplay* window) { positionDisplay = window; }
    void setTimeDisplay(ITextDisplay* window) { timeDisplay = window; }
    void setCountoff(int n);
    void setMetronomeWave(const std::string& fileName);
    void setMetronomeNote(int channel, int note, int velocity);
    void setTimerSensitivity(int milliseconds);
    void setDivision(int ticksPerQuarter);
    void setMeter(int numerator, int denominator);
    void setTempo(int beatsPerMinute);
    void setThruFilter(int channel, int velocity);
    void setThru(int n);
    void setEcho(int flag);
    void setEndlessLoop(int flag);
    void setRecordTrack(int position);

    // Queries.
    int beatsPerMinute() const;
    void meter(int& numerator, int& denominator) const;
    int division() const;
    int tempo() const { return tempoBpm; }
    int allTracksEnded();

    void resetPosition();
    void resetDisplays();
    // One note-off per sounding note (on the instance it sounds on), each in its own send. Does
    // nothing while the engine plays.
    void allNotesOff();

    // The object window's command handler: every id is reported as handled.
    bool command(int id);
    // Every 100 ms while playing (the clock timer).
    void timerTick();
    void sixteenthTick();
    void showTimeAtBar(int bar);

    // The cycle thread's quarter-note click.
    // `at`: the service time the click is due at (0: now).
    static void metronomeTick(std::uint32_t at = 0, std::uint32_t us = 0);

    IMidiTimerEngine& engine() { return *m_Engine; }
    const IMidiTimerEngine& engine() const { return *m_Engine; }
    // The engine's take (read on thread 1 only while the engine is stopped).
    ILinkedSequence<MidiMessage>& take() { return m_Engine->take; }
    IMetronomeWave* metronomeWave() const { return m_MetronomeWave.get(); }
    MidiMessage clickMessage(int index) const;
    std::string positionText() const;
    std::string timeText() const;

    // Fields (public like the engine's: the main window reads them).
    std::atomic<int> isRecording{0};
    std::atomic<int> isPlaying{0};
    std::atomic<int> midiClickOn{0};
    std::atomic<int> waveClickOn{0};
    std::atomic<int> metronomeOn{0};
    int endReached = 0;
    int freshSequence = 1;
    int tempoInserted = 0;
    int meterInserted = 0;
    int metronomeInPlayback = 0;
    int metronomeInRecord = 0;
    int rewindAfterStop = 0;
    int loopRestart = 0;
    ITextDisplay* timeDisplay = nullptr;
    ITextDisplay* positionDisplay = nullptr;
    int hundredths = 0;
    int seconds = 0;
    int minutes = 0;
    int hours = 0;
    int bar = 1;
    int tempoBpm = 120;
    int meterNumerator = 4;
    int meterDenominator = 4;
    std::atomic<int> clickVelocity{100};
    int countoffValue = 0;
    int tick = 0;
    int beat = 1;

  private:
    void setUp(IMidiTimerEngine::Threads threads);
    void click(std::uint32_t at, std::uint32_t us);
    void sendClick(std::uint32_t at, std::uint32_t us);
    void stopWaveClick();
    // Keeps the sound device awake while the wave click may sound (playing or recording with the
    // metronome on and a wave as its click): the cycle thread starts the click and must not wait
    // for a sleeping device to wake. Thread 1 only.
    void holdDeviceForClicks(bool running);
    void clickDefaults();
    void endRecording();
    void writePosition();
    void writeTime();
    // Gives the engine a copy of the song's meter map (the conductor track's song) to play and
    // count bars under, after parking its threads: at every start, rewind and move.
    void takeMeters();
    // Musical time of the song: the meter of a bar is the copy of the conductor's meter map the
    // engine plays under, or while it is empty the meter set through setMeter; bar starts are
    // counted from it.
    Meter meterOfBar(int bar) const;
    std::uint64_t ticksBeforeBar(int bar) const;
    // The song's time in microseconds at `tick` and the tempo in force just before it: from the
    // tempo set through setTempo, through every tempo event of the conductor before `tick`.
    std::uint32_t songTimeAt(std::uint64_t tick, double& microseconds) const;
    // Puts the tempo and meter in force at a position (the start of `bar`, at `tick`) into the
    // engine and tells the owner when they change, so that the playback from there starts as the
    // song has it there.
    void enterTempoAndMeterAt(int bar, std::uint64_t tick);
    // The meter part of it: the front's and the engine's meter become that of `bar`.
    void enterMeterOf(int bar);
    // Beat and tick shown for `offset` ticks into a bar of `meter`.
    void showOffset(const Meter& meter, std::uint64_t offset);

    static std::atomic<IMidiTimerServices*> s_Instance;

    ISequence<IMidiTrack*>& m_Tracks;
    IRealTimeMidi& m_Connection;
    IMidiTrack* m_RecordTrack = nullptr;
    IFrontOwner& m_Owner;
    IFrontWindow& m_Window;
    // Guards the click messages and the wave holder between thread 1 (the setters) and the cycle
    // thread, which only tries it and skips that click while a setter holds it.
    mutable std::mutex m_ClickMutex;
    std::array<MidiMessage, 2> m_ClickMessages{};
    std::unique_ptr<IMetronomeWave> m_MetronomeWave;
    std::unique_ptr<IMidiTimerEngine> m_Engine;
    bool m_Paused = false;
    bool m_DeviceHeld = false; // this front holds the sound device awake
    // The song tick at which the shown bar began.
    std::uint64_t m_BarStartTick = 0;
    // The meter set through setMeter (the meter field); meterNumerator/meterDenominator follow the
    // time signatures played.
    Meter m_FieldMeter;
};
