#pragma once
// The timing core behind the engine front. Three threads:
//   - the cycle thread runs a cycle every `period` milliseconds (the service's pace keeps an
//     absolute deadline), advances musical time in ticks (8 fractional bits carried from cycle
//     to cycle), sends every queued message that has come due, acts on tempo, time-signature and
//     key-signature events, clicks the metronome, counts in and posts the display tick. Cycles
//     with nothing to do are slept through and run afterwards, back to back, just before the
//     next one that has work (cyclesToWork); whatever changes what the cycles must do (a stop, a
//     tempo, the period) wakes the sleep at once through wakeCycle;
//   - the fill thread merges the tracks' play lists by time into the play queue (up to 512
//     messages; refilled when 128 or fewer remain);
//   - the input thread receives MIDI input for recording and MIDI thru.
// The engine reports to windows only by posting command ids to its listeners (never blocking).
//
// Threads and hand-overs. Every word that two threads share is an atomic. The play queue is a
// lock-free ring (the fill appends, the cycle takes from the front, thread 1 clears it while both
// are parked); the take's clock is written by the cycle thread and read by the input thread
// without a lock (TakeClock). The cycle thread allocates nothing of the engine's: its buffers are
// preallocated, the listeners are read from a fixed table, and the gates are lock-free. It takes
// none of the engine's locks: `takeMutex` is the input thread's and thread 1's, over the take
// itself (the input thread may take memory under it once a take outgrows its reserve; thread 1
// holds it only to swap a take in or out or to copy one into memory it took beforehand).
// One lock it does share with threads of normal priority: the MIDI service's, which every pace and
// every send takes (the service's own thread holds it while it hands due messages to the ports,
// and thread 1 while it sends a stop's note-offs or changes a port). That lock inherits priority,
// so whoever holds it runs at the cycle thread's priority until it lets go; every holder does
// only a bounded piece of work under it (routing one batch of at most kOutputSlots records,
// handing the messages due at one moment to a port driver whose sends do not block, reading the
// clock) and waits on nothing while holding it (its condition waits release it). A cycle thread
// that finds it held therefore waits for one such piece of work at most. Sending through a ring
// that the service's thread drains would spare it even that, at the price of that thread's
// wake-up on every message's way out. The gates are
// EngineGates: halt() returns only once the cycle and fill threads are parked at their gates, so
// after it thread 1 owns the queue, the take, the note bitmap, the echo slots and the tracks'
// play cursors. The Endless Loop restart is done by the cycle thread itself at the end of the bar
// (while the fill thread is idle) and announced with a posted 4308.
//
// The fill merges by absolute tick; a looping track's next pass is offset by the length of its
// bars, so times never run backwards (a message older than the last queued one would go out with
// delta 0 rather than stall the queue). A muted track moves on in time with the playback and sends
// nothing but the note-offs of notes it left sounding.
//
// Each cycle paces first and then works, so the ticks a cycle counts are those of the period that
// has just passed. Every message (and the MIDI click) is stamped with its exact due time, worked
// out from its tick and the tempo, plus a constant latency of one period and kStampLeadMs, so the
// service emits each one at its own time within the cycle rather than all at the cycle's time.
//
// For deterministic tests the engine can be built without threads (Threads::manual): the test
// then runs fillStep() when isFillRequested(), and moves the service clock on by one period before
// each cycleStep() while isRunOpen(), itself.
#include "engine/EchoSlot.h"
#include "engine/EngineGate.h"
#include "engine/EngineNotifier.h"
#include "engine/MessageRing.h"
#include "engine/NoteBitmap.h"
#include "engine/TakeClock.h"
#include "midi/MidiMessage.h"
#include "model/MusicalTime.h"
#include "platform/ISemaphore.h"
#include "platform/ISequence.h"
#include "platform/IThread.h"
#include "platform/WakeWord.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class IRealTimeMidi;
class IMidiTrack;
class PlayList;

class IMidiTimerEngine
{
  public:
    enum class Threads { started, manual };

    static constexpr std::size_t kQueueLimit = 512;   // most messages one fill leaves queued
    static constexpr std::size_t kRefillLevel = 128;  // refill when the queue holds this many or fewer
    static constexpr std::size_t kOutputSlots = 128;  // messages per send call
    static constexpr std::size_t kInputSlots = 128;   // records per receive (2048 bytes)
    static constexpr std::size_t kTakeReserve = 8192; // messages a take holds before it takes memory
    static constexpr std::size_t kEchoSlots = 32;
    static constexpr std::size_t kQueueCapacity = 1024; // the play queue's ring (above kQueueLimit)
    static constexpr std::size_t kMaxListeners = 8;
    static constexpr std::uint32_t kUnsetTime = 0xFFFFFFFFu;
    // What the stamps add beyond one period: room for a cycle that wakes a little late.
    static constexpr int kStampLeadMs = 2;
    // MIDI thru passes at most this many messages (note-offs of its own notes apart) per window
    // of service time: several times what a player or a cable brings, so that a runaway input (a
    // loop through other gear) costs little and floods nothing.
    static constexpr int kThruBudget = 500;
    static constexpr std::uint32_t kThruWindowMs = 100;

    // Creates the cycle thread (time-critical, runGate reset), the input thread (time-critical,
    // inputGate posted, so it sits in the service's receive), takeMutex and the fill thread
    // (normal priority, fillGate reset). `period` below 1 counts as 1.
    IMidiTimerEngine(IRealTimeMidi& connection, int period, Threads threads = Threads::started);
    // Halts the cycle and fill threads, wakes the input thread through the Stop Instance, and
    // joins all three before anything they use goes away.
    ~IMidiTimerEngine();
    IMidiTimerEngine(const IMidiTimerEngine&) = delete;
    IMidiTimerEngine& operator=(const IMidiTimerEngine&) = delete;

    // Play (0) or record (1), after the front has set the count-in (setCountoff): arms the
    // count-in and asks the fill thread for data; the fill opens runGate. A record start begins an
    // empty take, which takes what comes in once the count-in has ended.
    void start(int recordFlag);
    // The tempo as a whole number of beats per minute (the user's setting); BPM below 1 is
    // ignored.
    void setTempo(int beatsPerMinute);
    // The tempo in microseconds per quarter note (tempo events keep their exact value); 0 ignored.
    void setTempoMicroseconds(std::uint32_t microseconds);
    // "Timer Sensitivity": period, the cycle's microseconds and tickIncrement (below 1 counts as 1).
    void setPeriod(int milliseconds);
    // The division (below 1 counts as 1) and tickIncrement.
    void setDivision(int ticksPerQuarter);
    // The meter; a numerator below 1 or a denominator that is not a power of two from 1 to 64
    // leaves it unchanged.
    void setMeter(int numerator, int denominator);

    // Transport hand-overs (thread 1).
    // Resets runGate and fillGate and returns once both threads are parked at their gates.
    void halt();
    // Resets runGate only and returns once the cycle thread is parked (the fill may finish).
    void pauseCycle();
    // Opens runGate again.
    void resumeCycle();
    // The engine's part of a rewind (call after halt): tick counters, accumulators, the song
    // position, play queue, take and echo slots, lastQueuedTick 0.
    void resetPosition();
    // Empties the play queue and the take and clears the echo slots (after halt).
    void clearQueues();
    // Clears the tick counters and accumulators (after halt), as after a position move.
    void clearCounters();
    // Where the next fill continues from: lastQueuedTick and the song position (after halt).
    void setSongPosition(std::uint64_t tick);
    // Sets the playback aside (after halt), to play something else from the start in between (a
    // track lent in place of the song): what it has queued, where it stands (the song position,
    // the last tick queued, each track's pass and the notes it left sounding) and the tick
    // counters are kept, and the engine stands at the start with nothing queued, as after
    // resetPosition. The tempo and meter are the front's to keep. returnToKeptPlace (after halt)
    // puts the kept playback back, so that the next start goes on where it stood, each message
    // at its own time; with nothing kept it is resetPosition.
    void keepPlace();
    void returnToKeptPlace();
    // The first song tick whose messages have not gone out (after halt): the song position, or
    // the tick after it once the playback has played there (a stop in the song).
    std::uint64_t firstTickToPlay() const;
    // The play lists changed while the playback stands (after halt): nothing stays queued of them,
    // and each list's cursor goes to its first message at `tick` or later (a looping track's in the
    // pass that tick falls in, under the meters handed over), so that the next start plays the
    // lists as they are now from there, each message at its own time. The song position stays.
    void placeListsAt(std::uint64_t tick);

    // Who clicks on each quarter note (thread 1; null for nobody): the front that owns the engine.
    void setQuarterClick(IQuarterClick* click) { m_QuarterClick.store(click, std::memory_order_release); }

    // Listener list (thread 1). The first listener is always the front.
    void addListener(IEngineListener* listener);
    void removeListener(IEngineListener* listener);

    // What the engine plays: one play list per track of the song, in track order (position 1 the
    // conductor track), kept by the front (not owned); handed over while the threads are parked.
    void setPlayLists(std::vector<PlayList>* playLists);
    std::vector<PlayList>* playLists() const { return m_PlayLists; }
    // The meter map the threads play under: a copy of the song's that thread 1 hands over while
    // both threads are parked (after halt, before start), so the threads never read a map a
    // window may be changing, and the copy is made and freed on thread 1. Never null; empty at
    // first.
    void setMeters(std::shared_ptr<const MeterMap> meters);
    const MeterMap& meters() const { return *m_Meters; }

    // One cycle's work after runGate opened (no waiting, no pacing): the quarter click, the
    // count-in, the 4296 tick, the play step, the take move and the echo repeat. A cycle whose
    // time came before the user set a tempo (run late, after a sleep) keeps the tempo it was in:
    // `followUserTempo` false.
    void cycleStep(bool followUserTempo = true);
    // How many cycles on, counted from the next (1), the next one falls that has work: a message
    // comes due, a sixteenth notice, a beat's click, a refill, or something done on every cycle
    // (count-in, recording, echo, an empty queue, a tempo not yet followed). At most
    // kLongestSleepMs. The cycle thread sleeps through the ones before it (cycle thread, or the
    // test driving the cycles).
    std::uint32_t cyclesToWork() const;
    static constexpr std::uint32_t kLongestSleepMs = 100;
    // Cuts the cycle thread's sleep short (any thread; no lock): call after changing anything
    // cyclesToWork depends on. The engine's own setters and halt do.
    void wakeCycle();
    // Cycles run since the engine was made (for tests that wait for the cycle thread).
    std::uint64_t cyclesRun() const { return m_CyclesRun.load(std::memory_order_relaxed); }
    // One fill: merges the tracks' play lists into the play queue (up to 512), resets fillGate and
    // opens runGate when a start is pending.
    void fillStep();
    // One receive's work on the input thread: recording and MIDI thru of `count` messages.
    void receiveBatch(const MidiMessage* messages, std::size_t count);

    bool isFillRequested() const { return m_FillGate.isPosted(); }
    bool isRunOpen() const { return m_RunGate.isPosted(); }
    // True once a fill found no track with anything more to play (thread 1 reads it at bar ends).
    bool allTracksExhausted() const { return m_TracksExhausted.load(std::memory_order_acquire); }
    std::size_t queuedCount() const;
    // The play queue's messages (delta ticks), for tests and for thread 1 after halt.
    std::vector<MidiMessage> queuedMessages() const;
    // Ticks played since the start of the sequence (the song position of the cycle thread).
    std::uint64_t songTick() const { return m_SongTick.load(std::memory_order_relaxed); }
    // The service time at which the cycle thread last came out of its gate (a run began).
    std::uint32_t runStartTime() const { return m_RunStartTime.load(std::memory_order_relaxed); }
    // A service time to send at: its millisecond and the microseconds (0 to 999) past it, which a
    // send carries in its flags word so that a port that places messages at their frame plays
    // them to the frame.
    struct Stamp {
        std::uint32_t time = 0;
        std::uint32_t us = 0;
    };
    // How long after its exact time a played message is stamped to go out: one period and
    // kStampLeadMs, in microseconds.
    std::int64_t stampLatencyUs() const
    {
        return m_Controls.cycleMicroseconds.load() + std::int64_t{kStampLeadMs} * 1000;
    }
    // A service time after every stamp the engine has given so far (for the note-offs of a stop).
    std::uint32_t afterStamps() const;

    // Ends every note that MIDI thru started and no note-off has ended yet, each by a note-off on
    // the channel and instance its note-on went out on (thread 1, at Stop).
    void endThruNotes();

    // Sends messages through the service in batches of at most 128 (a library access error is
    // caught and counts as a vanished port); returns the last nonzero status, or 0.
    int send(const MidiMessage* messages, std::size_t count);

    // --- Controls: thread 1 sets them at any time; the threads read each as a whole word ---
    // Quarter notes counted in before the song starts, from the next start (below 0 counts as 0).
    void setCountoff(int quarters);
    // The tempo the song begins in before any tempo event of its own (the user's; 0 for none):
    // each Endless Loop pass starts in it.
    void setStartTempo(std::uint32_t microseconds);
    // MIDI thru on or off, and the channel (1 to 16) and note-on velocity it forces (0: each
    // message keeps its own).
    void setThru(bool on);
    void setThruFilter(int channel, int velocity);
    // The echo of played notes (it repeats on every cycle, so this wakes the cycle).
    void setEcho(bool on);
    void setEndlessLoop(bool on);
    // The armed track: recording takes the input of its channel, and the playback leaves it out
    // (null for none).
    void setRecordTrack(const IMidiTrack* track);
    // How the echo repeats: every repeat `delayMs` after the last, its velocity `decayPercent`
    // lower, and notes from C5 up `highDamperPercent` lower still. Process-wide: the mixer sets
    // them for every engine, at any time.
    struct EchoParameters {
        int delayMs = 300;
        int highDamperPercent = 50;
        int decayPercent = 20;
    };
    static void setEchoParameters(const EchoParameters& parameters);
    static EchoParameters echoParameters();

    // Ends recording (thread 1, after halt): no more input goes into the take, and the count-in's
    // end is unset until the next record start.
    void endRecording();
    // The take (any thread: a copy made under takeMutex), and emptying it (thread 1).
    std::vector<MidiMessage> recordedTake() const;
    void clearTake();
    // Where the take ends (thread 1, after halt): the tick the recording had reached when the
    // output stopped, counted as the take's messages are (from the count-in's end), and never
    // before its last message.
    std::uint64_t takeEndTick() const;
    // The notes the playback left sounding, one note-off each, forgotten as they are handed over
    // (thread 1, after halt).
    std::vector<MidiMessage> takeSoundingNoteOffs();
    // The sounding notes and the echo slots as the cycle thread keeps them (thread 1 after halt,
    // or a test that drives the cycle itself).
    const NoteBitmap& soundingNotes() const { return m_NoteBitmap; }
    const std::array<EchoSlot, kEchoSlots>& echoSlots() const { return m_EchoSlots; }
    IRealTimeMidi& connection() const { return m_Connection; }

    // What the engine stands at, for readers on any thread. Each value is read whole, but they
    // are not taken at one instant: a playing engine may move on between two of them.
    struct Status {
        int period = 1;                           // the cycle's period in milliseconds
        int ticksPerQuarter = 480;                // the division
        std::uint32_t tempoMicroseconds = 500000; // the tempo in force (the user's or the song's)
        int meterNumerator = 4;                   // the meter in force (setMeter's or the last played)
        int meterDenominator = 4;
        int countoff = 0;        // quarter notes counted in at a start
        bool countingOff = true; // a start's count-in has not ended yet
        bool recording = false;
        std::uint32_t countoffEndTime = kUnsetTime; // service time at which recording's count-in ended
        int messagesReceived = 0;                   // input messages recorded since the start
        std::uint32_t ticksLastCycle = 0;           // ticks the last cycle counted
        const IMidiTrack* recordTrack = nullptr;
    };
    Status status() const;

  private:
    struct TrackFill; // per-track state of the fill thread

    void cycleThread();
    // One cycle on the cycle thread (a track changed under it loses that cycle's work).
    void runCycle(bool followUserTempo);
    void fillThread();
    void inputThread();
    // Whether thru may pass one more message that came in at `time` (the budget above).
    bool takeThruBudget(std::uint32_t time);
    void playStep();
    void processDue();
    void flushOutput(std::size_t& count);
    void captureEcho(std::size_t count);
    void repeatEcho();
    // The take's clock (below): where the recording stands at the end of this cycle, and at
    // `heardUs` where a tempo changed within it; the position is the cycle's (recordedTicks and
    // the tick remainder, in the cycle's tempo). Cycle thread.
    void markTakeClock();
    void markTakeClockAt(std::int64_t heardUs, std::uint64_t ticks, std::uint64_t units);
    // The moment of the take's clock (microseconds after its start) at which the output sounds
    // what the cycle counted up to its time.
    std::int64_t cycleHeardUs() const;
    void post(int id);
    void recomputePeriods();
    void changeTempoInCycle(std::uint32_t tempo);
    void followTempo(std::uint32_t tempo, std::uint64_t sinceUs);
    void restartLoop();
    bool takePass(PlayList& list, TrackFill& state, MidiMessage& peeked);
    // The ticks from the start of one pass of a looping track to the start of the next: its bars,
    // or its messages where they run longer.
    std::uint64_t passTicksOf(const PlayList& list) const;
    // The steps of a fill. mergeTracks queues the tracks' messages in time order until the queue
    // is full or a muted track would run ahead of the song; true when no track has more to play.
    bool mergeTracks();
    // The track (position from 1; 0 for none) whose next message comes first, with its time
    // (its pass's offset added) and the message.
    struct Earliest {
        std::size_t position = 0;
        std::uint64_t time = 0;
        MidiMessage message;
    };
    // While recording, the armed track is left out, unless it is the song's first track and
    // `wholeSong` (a type 0 song: every channel lives in it), which plays but for the recorded
    // channel.
    Earliest earliestTrack(bool isRecording, const IMidiTrack* armed, bool wholeSong);
    // True when `time` lies beyond what a muted track may be passed over to (the song position
    // and a sixteenth).
    bool isAheadOfSong(std::uint64_t time) const;
    // Moves `track` past its next message; true with the message in `out` when it is to be
    // queued (a muted track's only when it ends a note it left sounding).
    bool takeMessage(PlayList& list, bool muted, TrackFill& state, const MidiMessage& peeked,
                     MidiMessage& out);
    // Queues `message` at song tick `time`, as a delta from `last` (which it moves on).
    void queueAt(MidiMessage message, std::uint64_t time, std::uint64_t& last);

    // excessUnits: how long before the cycle's time the message fell due, in 1/(division x 256)
    // microseconds; `song`: a message of the song (shifted as below, and never stamped before an
    // earlier one) rather than a click (which keeps its beat and holds no message of the song back).
    Stamp stampFor(std::uint64_t excessUnits, bool song = true);

    Threads m_Threads;
    IRealTimeMidi& m_Connection;

    // --- Controls: thread 1 writes them through the setters at any time and the threads read
    // them; the cycle thread also writes the tempo and the meter as it plays the song's events.
    struct Controls {
        std::atomic<int> period{1};
        std::atomic<std::int64_t> cycleMicroseconds{1000};
        // period x ticksPerQuarter x 256000: 1/256 ticks x microseconds per quarter, per cycle.
        std::atomic<std::uint64_t> tickIncrement{0};
        std::atomic<int> ticksPerQuarter{480};
        std::atomic<std::uint32_t> tempoMicroseconds{500000};
        // The beat's length in microseconds (the tempo, at least 1).
        std::atomic<std::int64_t> quarterPeriod{500000};
        std::atomic<std::uint32_t> startTempo{0};
        std::atomic<int> meterNumerator{4};
        std::atomic<int> meterDenominator{4};
        std::atomic<int> countoff{0};
        std::atomic<int> thruChannel{0};
        std::atomic<int> thruVelocity{0};
        std::atomic<int> thruOn{1};
        std::atomic<int> echoOn{0};
        std::atomic<int> endlessLoop{0};
        std::atomic<const IMidiTrack*> recordTrack{nullptr};
    };
    Controls m_Controls;
    static inline std::atomic<int> s_EchoDelay{300};
    static inline std::atomic<int> s_EchoHighDamper{50};
    static inline std::atomic<int> s_EchoDecay{20};

    // --- Thread 1's, handed over while the threads are parked (see setPlayLists and setMeters).
    std::vector<PlayList>* m_PlayLists = nullptr;
    std::shared_ptr<const MeterMap> m_Meters = std::make_shared<const MeterMap>();
    ILinkedSequence<IEngineListener*> m_Listeners; // thread 1 only
    // The listeners as the cycle thread reads them: a fixed table (thread 1 writes it), and a
    // count that is odd while the cycle thread posts, so that a listener that leaves is never
    // called after removeListener returns.
    std::array<std::atomic<IEngineListener*>, kMaxListeners> m_ListenerTable{};
    std::atomic<std::uint32_t> m_Posting{0};
    // The quarter-note click the cycle thread calls (set while the threads are parked or before
    // they start).
    std::atomic<IQuarterClick*> m_QuarterClick{nullptr};

    // --- Hand-overs between the threads, each an atomic: the gates, the play queue (the fill
    // appends, the cycle takes from the front), the run's flags and counters.
    EngineGate m_RunGate{false};
    EngineGate m_InputGate{true};
    EngineGate m_FillGate{false};
    WakeWord m_Wake; // the cycle thread's sleep
    MessageRing<kQueueCapacity> m_PlayQueue;
    std::atomic<bool> m_Halting{false};
    std::atomic<int> m_Recording{0};
    std::atomic<int> m_RecordInhibit{1}; // the input thread puts nothing into the take
    std::atomic<int> m_ShuttingDown{0};
    std::atomic<int> m_CountoffPending{1};
    std::atomic<int> m_QuartersCounted{1};
    std::atomic<int> m_FillBusy{0};
    std::atomic<std::uint32_t> m_CountoffEndTime{kUnsetTime};
    std::atomic<int> m_MessagesReceived{0};
    // The song position, the ticks of the last cycle, the cycles run and the time the run began:
    // written by the cycle thread, read by any.
    std::atomic<std::uint64_t> m_SongTick{0};
    std::atomic<std::uint32_t> m_TicksThisCycle{0};
    std::atomic<std::uint64_t> m_CyclesRun{0};
    std::atomic<std::uint32_t> m_RunStartTime{0};
    std::atomic<bool> m_CycleTimeStale{true};        // thread 1 has the cycle take the clock afresh
    std::atomic<std::uint32_t> m_LatestStampTime{0}; // the latest stamp's time, for afterStamps
    // The recorded messages: the input thread puts each into the take at its tick, thread 1
    // swaps an empty one in at a record start and reads the take once the engine stopped.
    // takeMutex guards the take and the last tick put into it, between those two threads alone.
    mutable IMutexSemaphore m_TakeMutex;
    ILinkedSequence<MidiMessage> m_Take;
    std::uint64_t m_LastTakeTick = 0; // the tick of the message last put into the take
    // Which tick of the take sounded when: the cycle thread keeps it, the input thread reads it
    // as each message comes in, and nobody takes a lock for it.
    TakeClock m_TakeClock;
    // Whole ticks the recording has run since the count-in ended (the cycle thread's own).
    std::uint64_t m_RecordedTicks = 0;

    // --- The cycle thread's own (thread 1's after halt).
    // The cycle's clock in microseconds, carried exactly: the quarter accumulator keeps the
    // excess over the tempo. (The display tick needs no clock of its own: it is posted as the
    // song position enters each sixteenth note.)
    std::int64_t m_QuarterAccumulator = 0;
    std::uint64_t m_TickRemainder = 0; // the fraction of a tick carried, in 1/(tempo x 256)
    std::uint64_t m_TicksSinceDequeue = 0;
    std::uint32_t m_CycleTempo = 500000; // the tempo its counters are in
    // End of the bar at which an Endless Loop restarts; 0 while no restart is pending.
    std::uint64_t m_LoopRestartTick = 0;
    // The service time the current cycle stands for (the end of the period its ticks count), in
    // milliseconds; it moves on by exactly one period per cycle and is taken afresh from the clock
    // when a run begins (start, resume) or when the clock and it have parted.
    std::uint32_t m_CycleTime = 0;
    // The messages at the song position have gone out: a cycle has played there since the
    // position was set.
    bool m_PlayedAtSongTick = false;
    // After a count-in the song's tick 0 falls on the beat that ended it, not at the start of the
    // period in which playback began: the song's stamps are later by this much.
    std::int64_t m_SongShiftUs = 0;
    Stamp m_LastStamp; // the song's stamps never go back
    bool m_StampsGiven = false;
    // The messages come due in this cycle, and the microseconds past the millisecond of each
    // one's stamp.
    std::array<MidiMessage, kQueueCapacity> m_Due{};
    std::array<std::uint16_t, kQueueCapacity> m_DueMicroseconds{};
    std::size_t m_DueCount = 0;
    std::array<MidiMessage, kOutputSlots> m_OutputBuffer{};
    std::array<std::uint8_t, kOutputSlots> m_EchoFlags{};
    NoteBitmap m_NoteBitmap; // sounding notes per sending instance
    std::array<EchoSlot, kEchoSlots> m_EchoSlots{};

    // --- The fill thread's own (the cycle's during a loop restart, thread 1's after halt):
    // each track's pass and sounding notes, where the queue ends in song ticks, and whether the
    // last fill found no track with more to play (the cycle and thread 1 read that).
    std::vector<TrackFill> m_FillState;
    std::atomic<std::uint64_t> m_LastQueuedTick{0};
    std::atomic<bool> m_TracksExhausted{false};

    // --- Thread 1's: the playback set aside by keepPlace, until returnToKeptPlace.
    struct KeptPlace {
        bool kept = false;
        std::vector<MidiMessage> queued;
        std::vector<TrackFill> fill;
        std::uint64_t songTick = 0;
        bool playedAtSongTick = false;
        std::uint64_t lastQueuedTick = 0;
        std::uint64_t tickRemainder = 0;
        std::uint64_t ticksSinceDequeue = 0;
        std::uint32_t cycleTempo = 500000;
    };
    KeptPlace m_KeptPlace;

    // --- The input thread's own (Stop reads the thru notes and times).
    std::array<MidiMessage, kInputSlots> m_InputBuffer{};
    std::atomic<std::uint32_t> m_ReceivingOn{0}; // the instance it receives on
    // The latest time a thru message was sent for (Stop reads it so that its note-offs do not
    // overtake a note-on still held back).
    std::atomic<std::uint32_t> m_LastThruTime{0};
    std::atomic<bool> m_ThruScheduled{false};
    // The thru budget's window: its start (service time) and what it has passed.
    std::atomic<std::uint32_t> m_ThruWindowStart{0};
    std::atomic<int> m_ThruWindowCount{-1}; // -1: no window yet
    // The notes MIDI thru sent and has not yet ended, by the channel and key they came in on
    // (channel x 128 + key): where the note-on went (instance, channel) and how many are open.
    // The input thread counts up and down, Stop takes them; each word changes whole.
    std::array<std::atomic<std::uint64_t>, std::size_t{16} * 128> m_ThruNotes{};

    IThread m_CycleThread;
    IThread m_InputThread;
    IThread m_FillThread;
};
