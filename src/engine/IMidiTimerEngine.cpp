#include "engine/IMidiTimerEngine.h"

#include "engine/MidiMessageKinds.h"
#include "midi/IRealTimeMidi.h"
#include "model/CEvent.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "model/PlayList.h"
#include "platform/IException.h"
#include "platform/midiservice/MidiServiceRecords.h"
#include "platform/midiservice/MidiServiceStatus.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <pthread.h>
#include <thread>

using namespace midikind;

namespace
{

std::uint32_t clampDelta(std::uint64_t delta)
{
    return delta > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                             : static_cast<std::uint32_t>(delta);
}

} // namespace

// What the fill thread keeps per track: the tick offset of the track's current loop pass and the
// notes it has queued that still sound (note-ons not yet ended, by note x 16 + channel), so that
// a track muted mid-note still gets its note-offs out, one for each note-on of a key struck again.
struct IMidiTimerEngine::TrackFill {
    std::uint64_t offset = 0;
    std::array<std::uint8_t, std::size_t{128} * 16> sounding{};

    std::uint8_t& of(const MidiMessage& message)
    {
        return sounding[static_cast<std::size_t>(message.data1 & 0x7F) * 16 + (message.status & 0x0F)];
    }

    // Follows a message queued: a note-on sounds once more, a note-off ends one of its key.
    void count(const MidiMessage& message)
    {
        if (isNoteOn(message)) {
            std::uint8_t& sounds = of(message);
            if (sounds < 0xFF)
                ++sounds;
        } else if (isNoteOff(message) && of(message) != 0) {
            --of(message);
        }
    }
};

IMidiTimerEngine::IMidiTimerEngine(IRealTimeMidi& connection_, int period_, Threads threads)
    : m_Threads(threads), m_Connection(connection_)
{
    setPeriod(period_);
    recomputePeriods();
    if (m_Threads == Threads::started) {
        m_CycleThread.start([this] { cycleThread(); }, IThread::Priority::timeCritical);
        m_InputThread.start([this] { inputThread(); }, IThread::Priority::timeCritical);
        m_FillThread.start([this] { fillThread(); }, IThread::Priority::normal);
    }
}

IMidiTimerEngine::~IMidiTimerEngine()
{
    halt();
    m_RunGate.shutDown();
    m_CycleThread.join();

    if (m_Threads == Threads::started) {
        // The input thread sits in the service's receive: one all-zero message from the Stop
        // Instance brings it back to its gate, which is then closed for good.
        const std::uint32_t stop = m_Connection.stopInstance();
        m_RecordInhibit = 1;
        m_ShuttingDown = 1;
        m_InputGate.reset();
        m_InputGate.shutDown();
        m_Connection.wakeInputWaiters(); // a thread without an input port sleeps there
        // The instance the thread receives on (the selection may have changed since it began).
        // Read after the gate closed: the thread publishes its instance before it checks the
        // gate, so either it sees the gate closed and never receives again, or this sees the
        // instance it is about to receive on.
        const std::uint32_t receiving = m_ReceivingOn.load();
        const std::uint32_t input = receiving != 0 ? receiving : m_Connection.inputInstance();
        // A link that is there already (another engine's) carries the wake-up too.
        const int linkStatus = stop != 0 && input != 0 ? m_Connection.addLink(stop, input) : -1;
        if (linkStatus == 0 || linkStatus == midiservice::kLinkExists) {
            MidiMessage wake;
            wake.instance = stop;
            m_Connection.service().sendMessages(&wake, 1);
        }
        m_InputThread.join();
        if (linkStatus == 0)
            m_Connection.removeLink(stop, input);
    }
    m_FillGate.shutDown();
    m_FillThread.join();
}

// --- Settings -----------------------------------------------------------------------------------

void IMidiTimerEngine::setPeriod(int milliseconds)
{
    const int ms = std::max(1, milliseconds);
    m_Controls.period = ms;
    m_Controls.cycleMicroseconds = static_cast<std::int64_t>(ms) * 1000;
    m_Controls.tickIncrement = static_cast<std::uint64_t>(ms) *
                               static_cast<std::uint64_t>(m_Controls.ticksPerQuarter.load()) * 256000u;
    wakeCycle();
}

void IMidiTimerEngine::setDivision(int ticks)
{
    const int division = std::max(1, ticks);
    m_Controls.ticksPerQuarter = division;
    m_Controls.tickIncrement =
        static_cast<std::uint64_t>(division) * static_cast<std::uint64_t>(m_Controls.period.load()) * 256000u;
    wakeCycle();
}

void IMidiTimerEngine::setMeter(int numerator, int denominator)
{
    if (numerator < 1 || denominator < 1 || denominator > 64 || (denominator & (denominator - 1)) != 0)
        return;
    m_Controls.meterNumerator = numerator;
    m_Controls.meterDenominator = denominator;
}

void IMidiTimerEngine::recomputePeriods()
{
    m_Controls.quarterPeriod = std::max<std::uint32_t>(1, m_Controls.tempoMicroseconds.load());
}

void IMidiTimerEngine::setTempo(int beatsPerMinute)
{
    if (beatsPerMinute < 1)
        return;
    setTempoMicroseconds(static_cast<std::uint32_t>(60000000 / beatsPerMinute));
}

void IMidiTimerEngine::setTempoMicroseconds(std::uint32_t microseconds)
{
    if (microseconds == 0)
        return;
    microseconds = std::min<std::uint32_t>(microseconds, 0xFFFFFF); // what a tempo event can hold
    m_Controls.tempoMicroseconds = microseconds;
    recomputePeriods();
    wakeCycle();
}

void IMidiTimerEngine::setPlayLists(std::vector<PlayList>* playLists)
{
    m_PlayLists = playLists;
}

void IMidiTimerEngine::setMeters(std::shared_ptr<const MeterMap> meters)
{
    if (meters != nullptr)
        m_Meters = std::move(meters);
}

void IMidiTimerEngine::setCountoff(int quarters)
{
    m_Controls.countoff = std::max(0, quarters);
}

void IMidiTimerEngine::setStartTempo(std::uint32_t microseconds)
{
    m_Controls.startTempo = microseconds;
}

void IMidiTimerEngine::setThru(bool on)
{
    m_Controls.thruOn = on ? 1 : 0;
}

void IMidiTimerEngine::setThruFilter(int channel, int velocity)
{
    m_Controls.thruChannel = channel;
    m_Controls.thruVelocity = velocity;
}

void IMidiTimerEngine::setEcho(bool on)
{
    m_Controls.echoOn = on ? 1 : 0;
    wakeCycle(); // the echo repeats on every cycle
}

void IMidiTimerEngine::setEndlessLoop(bool on)
{
    m_Controls.endlessLoop = on ? 1 : 0;
}

void IMidiTimerEngine::setRecordTrack(const IMidiTrack* track)
{
    m_Controls.recordTrack = track;
}

void IMidiTimerEngine::setEchoParameters(const EchoParameters& parameters)
{
    s_EchoDelay = parameters.delayMs;
    s_EchoHighDamper = parameters.highDamperPercent;
    s_EchoDecay = parameters.decayPercent;
}

IMidiTimerEngine::EchoParameters IMidiTimerEngine::echoParameters()
{
    return EchoParameters{s_EchoDelay.load(), s_EchoHighDamper.load(), s_EchoDecay.load()};
}

IMidiTimerEngine::Status IMidiTimerEngine::status() const
{
    Status status;
    status.period = m_Controls.period.load();
    status.ticksPerQuarter = m_Controls.ticksPerQuarter.load();
    status.tempoMicroseconds = m_Controls.tempoMicroseconds.load();
    status.meterNumerator = m_Controls.meterNumerator.load();
    status.meterDenominator = m_Controls.meterDenominator.load();
    status.countoff = m_Controls.countoff.load();
    status.recordTrack = m_Controls.recordTrack.load();
    status.countingOff = m_CountoffPending.load() == 1;
    status.recording = m_Recording.load() == 1;
    status.countoffEndTime = m_CountoffEndTime.load();
    status.messagesReceived = m_MessagesReceived.load();
    status.ticksLastCycle = m_TicksThisCycle.load(std::memory_order_relaxed);
    return status;
}

// --- Listeners ----------------------------------------------------------------------------------

void IMidiTimerEngine::addListener(IEngineListener* listener)
{
    m_Listeners.add(listener);
    for (std::atomic<IEngineListener*>& slot : m_ListenerTable) {
        IEngineListener* empty = nullptr;
        if (slot.compare_exchange_strong(empty, listener))
            break; // a window beyond the table's room stays on the list but hears nothing
    }
}

void IMidiTimerEngine::removeListener(IEngineListener* listener)
{
    for (std::size_t position = 1; position <= m_Listeners.numberOfElements(); ++position) {
        if (m_Listeners.elementAtPosition(position) == listener) {
            m_Listeners.removeAtPosition(position);
            break;
        }
    }
    for (std::atomic<IEngineListener*>& slot : m_ListenerTable) {
        IEngineListener* found = listener;
        if (slot.compare_exchange_strong(found, nullptr))
            break;
    }
    // A post in progress may still hold the listener: wait for it to end (a few microseconds).
    const std::uint32_t posting = m_Posting.load();
    if ((posting & 1u) != 0)
        while (m_Posting.load() == posting)
            std::this_thread::yield();
}

void IMidiTimerEngine::post(int id)
{
    m_Posting.fetch_add(1);
    for (const std::atomic<IEngineListener*>& slot : m_ListenerTable)
        if (IEngineListener* listener = slot.load())
            listener->postCommand(id);
    m_Posting.fetch_add(1);
}

// --- Transport hand-overs -----------------------------------------------------------------------

void IMidiTimerEngine::start(int recordFlag)
{
    halt();
    m_Halting = false;
    m_CountoffPending = 1;
    m_QuartersCounted = m_Controls.countoff.load() == 0 ? 1 : 0;
    m_MessagesReceived = 0;
    m_QuarterAccumulator = 0;
    m_TracksExhausted = false;
    m_LoopRestartTick = 0;
    m_CycleTimeStale = true;
    if (recordFlag == 1) {
        // A new take, empty, with room for a long one so that recording a message takes no
        // memory; nothing goes into it until the count-in has ended. The memory is taken, and the
        // old take freed, outside the lock.
        m_CountoffEndTime = kUnsetTime;
        ILinkedSequence<MidiMessage> fresh;
        fresh.reserve(kTakeReserve);
        {
            IMutexSemaphore::Guard guard(m_TakeMutex);
            std::swap(fresh, m_Take);
            m_LastTakeTick = 0;
        }
        m_RecordInhibit = 0;
        m_Recording = 1;
    } else {
        m_Recording = 0;
    }
    m_FillBusy = 1;
    m_FillGate.post();
}

void IMidiTimerEngine::halt()
{
    m_Halting = true;
    m_RunGate.reset();
    wakeCycle();
    m_RunGate.waitParked();
    m_FillGate.reset();
    m_FillGate.waitParked();
    // A fill that was finishing when the gates closed may have opened runGate again.
    m_RunGate.reset();
    m_RunGate.waitParked();
    m_FillBusy = 0;
}

void IMidiTimerEngine::pauseCycle()
{
    m_RunGate.reset();
    wakeCycle();
    m_RunGate.waitParked();
    // The song stands still until the cycle runs again: so does the take's clock.
    m_TakeClock.hold();
}

void IMidiTimerEngine::resumeCycle()
{
    m_Halting = false;
    m_CycleTimeStale = true;
    m_RunGate.post();
}

void IMidiTimerEngine::clearCounters()
{
    m_TickRemainder = 0;
    m_RecordedTicks = 0;
    m_TicksSinceDequeue = 0;
    m_TicksThisCycle.store(0, std::memory_order_relaxed);
    m_QuarterAccumulator = 0;
}

void IMidiTimerEngine::clearQueues()
{
    m_PlayQueue.clear();
    ILinkedSequence<MidiMessage> old; // freed outside the lock
    {
        IMutexSemaphore::Guard guard(m_TakeMutex);
        std::swap(old, m_Take);
        m_LastTakeTick = 0;
    }
    m_TakeClock.clear();
    m_EchoSlots = {};
}

void IMidiTimerEngine::setSongPosition(std::uint64_t tick)
{
    m_LastQueuedTick = tick;
    m_SongTick = tick;
    m_PlayedAtSongTick = false;
    m_FillState.clear();
    m_TracksExhausted = false;
    m_LoopRestartTick = 0;
}

void IMidiTimerEngine::resetPosition()
{
    clearCounters();
    clearQueues();
    setSongPosition(0);
}

void IMidiTimerEngine::keepPlace()
{
    KeptPlace& kept = m_KeptPlace;
    kept.kept = true;
    kept.queued = m_PlayQueue.elements();
    kept.fill = m_FillState;
    kept.songTick = m_SongTick.load();
    kept.playedAtSongTick = m_PlayedAtSongTick;
    kept.lastQueuedTick = m_LastQueuedTick.load();
    kept.tickRemainder = m_TickRemainder;
    kept.ticksSinceDequeue = m_TicksSinceDequeue;
    kept.cycleTempo = m_CycleTempo;
    resetPosition();
}

void IMidiTimerEngine::returnToKeptPlace()
{
    resetPosition();
    if (!m_KeptPlace.kept)
        return;
    KeptPlace& kept = m_KeptPlace;
    for (const MidiMessage& message : kept.queued)
        m_PlayQueue.push(message); // the ring held them before: there is room
    setSongPosition(kept.songTick);
    m_PlayedAtSongTick = kept.playedAtSongTick;
    m_LastQueuedTick = kept.lastQueuedTick;
    m_FillState = std::move(kept.fill);
    m_TickRemainder = kept.tickRemainder;
    m_TicksSinceDequeue = kept.ticksSinceDequeue;
    m_CycleTempo = kept.cycleTempo;
    m_KeptPlace = KeptPlace{};
}

std::uint64_t IMidiTimerEngine::firstTickToPlay() const
{
    // Every message up to the song position went out in the cycle that reached it.
    const std::uint64_t song = m_SongTick.load();
    return m_PlayedAtSongTick ? song + 1 : song;
}

void IMidiTimerEngine::placeListsAt(std::uint64_t tick)
{
    m_PlayQueue.clear();
    // The next fill queues from the song position on: a message at `tick` comes due there.
    const std::uint64_t song = m_SongTick.load();
    m_LastQueuedTick = song;
    m_TicksSinceDequeue = 0;
    m_TracksExhausted = false;
    m_LoopRestartTick = 0;
    m_FillState.assign(m_PlayLists != nullptr ? m_PlayLists->size() : 0, TrackFill{});
    if (m_PlayLists == nullptr)
        return;
    for (std::size_t i = 0; i < m_PlayLists->size(); ++i) {
        PlayList& list = (*m_PlayLists)[i];
        int pass = 0;
        if (list.track().isLooping() != 0 && !list.messages().isEmpty()) {
            const std::uint64_t passTicks = passTicksOf(list);
            if (passTicks != 0)
                pass = static_cast<int>(
                    std::min<std::uint64_t>(tick / passTicks, static_cast<std::uint64_t>(INT_MAX - 1)));
            if (pass > list.track().loopCount()) {
                // Every pass lies before the tick: the track has played out.
                list.placeAt(std::numeric_limits<std::uint64_t>::max(), list.track().loopCount());
                continue;
            }
            m_FillState[i].offset = static_cast<std::uint64_t>(pass) * passTicks;
        }
        list.placeAt(tick - m_FillState[i].offset, pass);
    }
}

void IMidiTimerEngine::endRecording()
{
    if (m_Recording.load() == 1) {
        m_RecordInhibit = 1;
        m_Recording = 0;
        m_CountoffEndTime = kUnsetTime;
    }
}

std::vector<MidiMessage> IMidiTimerEngine::recordedTake() const
{
    // The copy's memory is taken (and touched) before the lock, with room for a batch more than
    // the take held then: under the lock the messages are only copied, so that a take that the
    // input thread is filling waits no longer than that.
    std::vector<MidiMessage> copy;
    std::size_t wanted = 0;
    {
        IMutexSemaphore::Guard guard(m_TakeMutex);
        wanted = m_Take.numberOfElements();
    }
    for (;;) {
        copy.resize(wanted + kInputSlots);
        IMutexSemaphore::Guard guard(m_TakeMutex);
        wanted = m_Take.numberOfElements();
        if (wanted <= copy.size()) {
            std::copy(m_Take.begin(), m_Take.end(), copy.begin());
            copy.resize(wanted);
            return copy;
        }
    }
}

void IMidiTimerEngine::clearTake()
{
    ILinkedSequence<MidiMessage> old; // freed outside the lock
    IMutexSemaphore::Guard guard(m_TakeMutex);
    std::swap(old, m_Take);
}

std::uint64_t IMidiTimerEngine::takeEndTick() const
{
    const std::uint64_t reached = m_TakeClock.tickReachedBy(m_Connection.currentTime());
    IMutexSemaphore::Guard guard(m_TakeMutex);
    return std::max(reached, m_LastTakeTick);
}

std::vector<MidiMessage> IMidiTimerEngine::takeSoundingNoteOffs()
{
    return m_NoteBitmap.takeNoteOffs();
}

std::size_t IMidiTimerEngine::queuedCount() const
{
    return m_PlayQueue.size();
}

std::vector<MidiMessage> IMidiTimerEngine::queuedMessages() const
{
    return m_PlayQueue.elements();
}

int IMidiTimerEngine::send(const MidiMessage* messages, std::size_t count)
{
    int last = 0;
    while (count > 0) {
        const std::size_t batch = std::min(count, kOutputSlots);
        try {
            const int status =
                m_Connection.service().sendMessages(messages, static_cast<std::uint32_t>(batch));
            if (status != 0)
                last = status;
        } catch (const IAccessError&) {
            // A port that vanished mid-send: the next cycle tries again with its own messages.
            last = midiservice::kPortVanished;
        }
        messages += batch;
        count -= batch;
    }
    return last;
}

// --- Threads ------------------------------------------------------------------------------------

void IMidiTimerEngine::cycleThread()
{
    pthread_setname_np(pthread_self(), "arvelo cycle");
    midiservice::MidiService& service = m_Connection.service();
    bool waited = false;
    while (m_RunGate.pass(&waited)) {
        const std::uint32_t periodMs = static_cast<std::uint32_t>(std::max(1, m_Controls.period.load()));
        if (waited) {
            // Back from a stop or a pause: the pacing deadline lies in the past, and pacing up to
            // now would run the missed cycles back to back. Those paces return at once and do no
            // work; the first one that waits starts the new run.
            m_RunStartTime = service.now();
            for (int skipped = 0; skipped < 100000; ++skipped) {
                const std::uint32_t before = service.now();
                service.pace(periodMs);
                if (service.now() != before || !m_RunGate.isPosted())
                    break;
            }
            if (m_RunGate.isPosted())
                runCycle(true);
            continue;
        }
        // The cycles before the next one that has work do nothing: they are slept through in one
        // sleep and run back to back just before it (their messages carry their own times, so
        // nothing leaves early or late). Whatever changes what the cycles must do wakes the sleep
        // at once (wakeCycle); the cycles whose time has come by then run, holding the tempo
        // they were in, and the plan is made again. The token is taken before the plan, so that
        // no change made while planning is missed.
        const std::uint32_t token = m_Wake.token();
        const std::uint32_t cycles = cyclesToWork();
        const std::uint32_t come = service.paceCycles(periodMs, cycles, m_Wake, token);
        const bool woken = come < cycles || m_Wake.wokenSince(token);
        for (std::uint32_t done = 0; done < come; ++done) {
            // The cycles planned as idle run even when a halt woke the sleep, so that the song
            // stands where it would have stood had they run on time (they send nothing); the one
            // with work does not run once halted.
            if (done + 1 == cycles && !m_RunGate.isPosted())
                break;
            runCycle(!woken && done + 1 == come);
        }
    }
}

void IMidiTimerEngine::runCycle(bool followUserTempo)
{
    try {
        cycleStep(followUserTempo);
    } catch (const IException&) {
        // A track that changed under the cycle: this cycle's work is lost, the next goes on.
    }
}

std::uint32_t IMidiTimerEngine::cyclesToWork() const
{
    // Work on every cycle: the count-in, recording, the echo, a loop restart, a tempo the user
    // set since the last cycle, an empty queue (a fill on its way, or the end of the data).
    if (m_CountoffPending.load() == 1 || m_Recording.load() == 1 || m_Controls.echoOn.load() == 1 ||
        m_LoopRestartTick != 0 ||
        std::max<std::uint32_t>(1, m_Controls.tempoMicroseconds.load()) != m_CycleTempo)
        return 1;
    const MidiMessage* next = m_PlayQueue.front();
    const std::uint64_t increment = m_Controls.tickIncrement.load();
    if (next == nullptr || increment == 0)
        return 1;
    const std::uint32_t periodMs = static_cast<std::uint32_t>(std::max(1, m_Controls.period.load()));
    const std::uint64_t most = std::max<std::uint32_t>(1, kLongestSleepMs / periodMs);
    const std::uint64_t tempoUnits = static_cast<std::uint64_t>(m_CycleTempo) * 256u;
    // The cycle (counted from 1, the next) in which the song has moved on by `ticks`.
    auto cyclesFor = [&](std::uint64_t ticks) -> std::uint64_t {
        if (ticks > (std::uint64_t{1} << 24))
            return most;
        const std::uint64_t units = ticks * tempoUnits;
        if (units <= m_TickRemainder)
            return 1;
        return std::max<std::uint64_t>(1, (units - m_TickRemainder + increment - 1) / increment);
    };
    std::uint64_t cycles = most;
    // The next message.
    cycles =
        std::min(cycles, cyclesFor(next->time > m_TicksSinceDequeue ? next->time - m_TicksSinceDequeue : 0));
    // The next sixteenth notice.
    const std::uint64_t division = static_cast<std::uint64_t>(std::max(1, m_Controls.ticksPerQuarter.load()));
    const std::uint64_t sixteenth = std::max<std::uint64_t>(1, division / 4);
    const std::uint64_t song = m_SongTick.load(std::memory_order_relaxed);
    cycles = std::min(cycles, cyclesFor((song / sixteenth + 1) * sixteenth - song));
    // A queue that a fill must keep topping up (a muted track lets a fill go only a sixteenth
    // beyond the song): a refill at least every thirty-second note keeps what is queued ahead of
    // the song.
    if (m_PlayQueue.size() <= kRefillLevel && !m_TracksExhausted.load(std::memory_order_acquire))
        cycles = std::min(cycles, cyclesFor(std::max<std::uint64_t>(1, division / 8)));
    // The next beat's click.
    const std::int64_t cycle = std::max<std::int64_t>(1, m_Controls.cycleMicroseconds.load());
    const std::int64_t quarter = std::max<std::int64_t>(1, m_Controls.quarterPeriod.load());
    const std::int64_t toBeat = std::max<std::int64_t>(0, quarter - m_QuarterAccumulator);
    cycles = std::min<std::uint64_t>(
        cycles, static_cast<std::uint64_t>(std::max<std::int64_t>(1, (toBeat + cycle - 1) / cycle)));
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, cycles));
}

void IMidiTimerEngine::wakeCycle()
{
    m_Wake.wake();
}

void IMidiTimerEngine::fillThread()
{
    pthread_setname_np(pthread_self(), "arvelo fill");
    while (m_FillGate.pass()) {
        try {
            fillStep();
        } catch (const IException&) {
            m_FillGate.reset();
            m_FillBusy.store(0, std::memory_order_release);
        }
    }
}

// --- The cycle ----------------------------------------------------------------------------------

void IMidiTimerEngine::followTempo(std::uint32_t tempo, std::uint64_t sinceUs)
{
    // The tick fraction and the click phase are kept as fractions of a beat: the time before the
    // change is rescaled to the new tempo, the `sinceUs` after it stays as it is.
    const std::uint64_t old = std::max<std::uint32_t>(1, m_CycleTempo);
    auto rescale = [&](std::int64_t accumulator) {
        const std::int64_t before =
            std::max<std::int64_t>(0, accumulator - static_cast<std::int64_t>(sinceUs));
        return before * static_cast<std::int64_t>(tempo) / static_cast<std::int64_t>(old) +
               std::min<std::int64_t>(accumulator, static_cast<std::int64_t>(sinceUs));
    };
    m_QuarterAccumulator = rescale(m_QuarterAccumulator);
    m_CycleTempo = tempo;
}

void IMidiTimerEngine::changeTempoInCycle(std::uint32_t tempo)
{
    // The ticks counted beyond the tempo event, with the fraction, as time since the event...
    const std::uint64_t old = std::max<std::uint32_t>(1, m_CycleTempo);
    const std::uint64_t units = m_TicksSinceDequeue * old * 256u + m_TickRemainder;
    const std::uint64_t division = static_cast<std::uint64_t>(std::max(1, m_Controls.ticksPerQuarter.load()));
    // ...counted again at the new tempo.
    const std::uint64_t newUnits = static_cast<std::uint64_t>(tempo) * 256u;
    const std::uint64_t ticks = units / newUnits;
    const std::int64_t change =
        static_cast<std::int64_t>(ticks) - static_cast<std::int64_t>(m_TicksSinceDequeue);
    m_SongTick.store(static_cast<std::uint64_t>(static_cast<std::int64_t>(m_SongTick.load()) + change));
    // The take's tick of the tempo event: the ticks counted beyond it come off.
    const std::uint64_t eventTick = m_RecordedTicks - std::min(m_RecordedTicks, m_TicksSinceDequeue);
    if (m_Recording.load() == 1)
        m_RecordedTicks =
            change < 0 && static_cast<std::uint64_t>(-change) > m_RecordedTicks
                ? 0
                : static_cast<std::uint64_t>(static_cast<std::int64_t>(m_RecordedTicks) + change);
    m_TicksSinceDequeue = ticks;
    m_TickRemainder = units - ticks * newUnits;
    followTempo(tempo, units / (division * 256u));
    // Not through setTempoMicroseconds: that wakes this very thread.
    m_Controls.tempoMicroseconds = std::min<std::uint32_t>(tempo, 0xFFFFFF);
    recomputePeriods();
    // The take runs on in the new tempo from the event, `units` before the cycle's time.
    if (m_Recording.load() == 1 && m_CountoffPending.load() == 0)
        markTakeClockAt(cycleHeardUs() - static_cast<std::int64_t>(units / (division * 256u)), eventTick, 0);
}

IMidiTimerEngine::Stamp IMidiTimerEngine::stampFor(std::uint64_t excessUnits, bool song)
{
    const std::uint64_t division =
        static_cast<std::uint64_t>(std::max(1, m_Controls.ticksPerQuarter.load())) * 256u;
    const std::int64_t excessUs = static_cast<std::int64_t>(excessUnits / division);
    const std::int64_t aheadUs = stampLatencyUs() - excessUs + (song ? m_SongShiftUs : 0);
    // The millisecond of the service clock (which wraps: 32-bit arithmetic) and the microseconds
    // past it, to the microsecond.
    const std::int64_t aheadMs = aheadUs >= 0 ? aheadUs / 1000 : -((-aheadUs + 999) / 1000);
    Stamp stamp{m_CycleTime + static_cast<std::uint32_t>(static_cast<std::int32_t>(aheadMs)),
                static_cast<std::uint32_t>(aheadUs - aheadMs * 1000)};
    if (stamp.time == 0)
        stamp = Stamp{1, 0}; // 0 would mean "at once"
    if (!song)
        return stamp;
    // Never before an earlier stamp: cycles that catch up on the clock, or that run before it
    // (their time held back to the clock's), must not put messages out of their order.
    const auto apart = static_cast<std::int32_t>(stamp.time - m_LastStamp.time);
    if (m_StampsGiven && (apart < 0 || (apart == 0 && stamp.us < m_LastStamp.us)))
        stamp = m_LastStamp;
    m_LastStamp = stamp;
    m_StampsGiven = true;
    m_LatestStampTime.store(stamp.time, std::memory_order_relaxed);
    return stamp;
}

std::uint32_t IMidiTimerEngine::afterStamps() const
{
    std::uint32_t after =
        m_Connection.currentTime() + static_cast<std::uint32_t>((stampLatencyUs() + 999) / 1000) + 1;
    // A cycle time a little ahead of the clock (kept, see cycleStep) stamps later than that.
    const std::uint32_t latest = m_LatestStampTime.load(std::memory_order_relaxed) + 1;
    if (midiservice::timeBefore(after, latest))
        after = latest;
    return after == 0 ? 1 : after;
}

void IMidiTimerEngine::cycleStep(bool followUserTempo)
{
    // The time this cycle stands for: one period on from the last, unless a run begins, the clock
    // has left it far behind (a stall, a paced resynchronisation) or it would run before the clock.
    const std::uint32_t now = m_Connection.currentTime();
    const std::uint32_t periodMs = static_cast<std::uint32_t>(std::max(1, m_Controls.period.load()));
    if (m_CycleTimeStale.exchange(false)) {
        m_CycleTime = now;
        m_StampsGiven = false;
    } else {
        m_CycleTime += periodMs;
        // Never far from the clock: behind it beyond the cycles run late after a sleep and a
        // wake-up that came late, or ahead of it by as much (a clock that stood still). A cycle
        // time a little ahead stays as it is: moving it would shift every later message by as
        // much (a run's first pace often returns a millisecond into its period).
        const auto apart = static_cast<std::int32_t>(now - m_CycleTime);
        const auto far = static_cast<std::int32_t>(kLongestSleepMs) + 100;
        if (apart > far || apart < -far)
            m_CycleTime = now;
    }

    // A tempo set on thread 1 (the user's) takes effect at the start of a cycle (of the first one
    // whose time came after it was set).
    const std::uint32_t tempo = std::max<std::uint32_t>(1, m_Controls.tempoMicroseconds.load());
    if (followUserTempo && tempo != m_CycleTempo) {
        m_TickRemainder = m_TickRemainder * tempo / std::max<std::uint32_t>(1, m_CycleTempo);
        followTempo(tempo, 0);
        // The take runs on in the new tempo from the start of this cycle's period.
        if (m_Recording.load() == 1 && m_CountoffPending.load() == 0)
            markTakeClockAt(cycleHeardUs() - m_Controls.cycleMicroseconds.load(), m_RecordedTicks,
                            m_TickRemainder);
    }
    m_CyclesRun.fetch_add(1, std::memory_order_relaxed);
    const std::int64_t cycle = m_Controls.cycleMicroseconds.load();
    const std::int64_t quarter = std::max<std::int64_t>(1, m_CycleTempo);
    m_QuarterAccumulator += cycle;
    if (m_QuarterAccumulator >= quarter) {
        // The excess is carried, so the clicks keep time with the ticks.
        m_QuarterAccumulator = (m_QuarterAccumulator - quarter) % quarter;
        // The beat fell quarterAccumulator microseconds before the cycle's time.
        const std::int64_t division =
            static_cast<std::int64_t>(std::max(1, m_Controls.ticksPerQuarter.load())) * 256;
        const Stamp click =
            stampFor(static_cast<std::uint64_t>(std::max<std::int64_t>(0, m_QuarterAccumulator)) *
                         static_cast<std::uint64_t>(division),
                     false);
        if (IQuarterClick* clicker = m_QuarterClick.load(std::memory_order_acquire))
            clicker->quarterNote(click.time, click.us);
        if (m_CountoffPending.load() == 1)
            m_QuartersCounted.fetch_add(1);
    }

    if (m_QuartersCounted.load() <= m_Controls.countoff.load())
        return;

    if (m_CountoffPending.load() == 1) {
        m_CountoffPending = 0;
        // This cycle counts the ticks of a whole period, but the song begins on the beat that
        // ended the count-in (quarterAccumulator microseconds ago) rather than a period ago.
        m_SongShiftUs =
            m_Controls.countoff.load() > 0 ? std::max<std::int64_t>(0, cycle - m_QuarterAccumulator) : 0;
        // The clock's last value before it wraps is the "unset" mark: take the millisecond before.
        std::uint32_t end = m_Connection.currentTime();
        end = end == kUnsetTime ? end - 1 : end;
        m_RecordedTicks = 0;
        // The take's clock starts where the song's tick 0 sounds: at the start of this cycle's
        // period, as the song's stamps have it. Only then does the input thread learn that the
        // count-in has ended, and it takes nothing played before that moment.
        m_TakeClock.restart(end);
        markTakeClockAt(cycleHeardUs() - cycle, 0, m_TickRemainder);
        m_CountoffEndTime = end;
    }

    // The display tick follows the music itself: one each time the song position enters another
    // sixteenth note, whatever the meter and through every tempo change. It is posted after the
    // play step, so a meter, tempo or end of data of the same ticks reaches the listeners first.
    const std::uint64_t sixteenth =
        static_cast<std::uint64_t>(std::max(1, m_Controls.ticksPerQuarter.load() / 4));
    const std::uint64_t songBefore = m_SongTick.load(std::memory_order_relaxed);
    playStep();
    if (m_SongTick.load(std::memory_order_relaxed) / sixteenth != songBefore / sixteenth)
        post(EngineCommand::sixteenthTick);
    if (m_Recording.load() == 1)
        markTakeClock();
    if (m_Controls.echoOn.load() == 1 && m_Recording.load() == 0)
        repeatEcho();
}

void IMidiTimerEngine::playStep()
{
    // Ticks of this cycle, with the fraction carried in 1/(tempo x 256) of a tick.
    const std::uint64_t tempoUnits =
        static_cast<std::uint64_t>(std::max<std::uint32_t>(1, m_CycleTempo)) * 256u;
    const std::uint64_t total = m_Controls.tickIncrement.load() + m_TickRemainder;
    const auto ticks = static_cast<std::uint32_t>(total / tempoUnits);
    m_TicksThisCycle.store(ticks, std::memory_order_relaxed);
    m_TickRemainder = total - static_cast<std::uint64_t>(ticks) * tempoUnits;
    m_TicksSinceDequeue += ticks;
    if (m_Recording.load() == 1)
        m_RecordedTicks += ticks;
    std::uint64_t song = m_SongTick.load(std::memory_order_relaxed) + ticks;
    m_SongTick.store(song, std::memory_order_relaxed);
    m_PlayedAtSongTick = true;

    // Endless Loop: at the end of the bar in which the data ran out the sequence starts again.
    if (m_LoopRestartTick != 0 && song >= m_LoopRestartTick && m_Controls.endlessLoop.load() == 1 &&
        m_FillBusy.load(std::memory_order_acquire) == 0) {
        restartLoop();
        song = m_SongTick.load(std::memory_order_relaxed);
    }

    // Every message whose delta has come due; the ticks beyond each delta count towards the next.
    m_DueCount = 0;
    while (const MidiMessage* next = m_PlayQueue.front()) {
        if (next->time > m_TicksSinceDequeue || m_DueCount == m_Due.size())
            break;
        MidiMessage message = *next;
        m_PlayQueue.pop();
        m_TicksSinceDequeue -= message.time;
        // The ticks still counted beyond it, with the fraction, say how long ago it fell due.
        const std::uint64_t tempoNow = std::max<std::uint32_t>(1, m_CycleTempo);
        const Stamp stamp = stampFor(m_TicksSinceDequeue * tempoNow * 256u + m_TickRemainder);
        message.time = stamp.time;
        m_DueMicroseconds[m_DueCount] = static_cast<std::uint16_t>(stamp.us);
        if (message.status == 0x51) {
            // A tempo event acts at once, so that the ticks after it in this cycle (and the
            // messages they make due) are counted at the new tempo. An unchanged tempo or a
            // tempo of 0 changes nothing and is not announced.
            const std::uint32_t tempo = (static_cast<std::uint32_t>(message.data1) << 16) |
                                        (static_cast<std::uint32_t>(message.data2) << 8) | message.data3;
            if (tempo == 0 || tempo == m_CycleTempo)
                continue;
            changeTempoInCycle(tempo);
        }
        m_Due[m_DueCount++] = message;
    }
    const std::size_t queued = m_PlayQueue.size();
    const bool queueEmpty = queued == 0;
    processDue();

    // End of data.
    if (queueEmpty) {
        if (m_Controls.endlessLoop.load() == 0) {
            m_LoopRestartTick = 0;
            post(EngineCommand::endOfData);
        } else if (m_LoopRestartTick == 0 && m_FillBusy.load(std::memory_order_acquire) == 0 &&
                   m_TracksExhausted.load(std::memory_order_acquire)) {
            // The loop restarts at the end of the bar in which the data ran out.
            BarWalker walker(*m_Meters, m_Controls.ticksPerQuarter.load());
            walker.advance(song);
            m_LoopRestartTick = song - walker.offset() + static_cast<std::uint64_t>(walker.barTicks());
        }
    }

    // Refill.
    if (queued <= kRefillLevel && m_FillBusy.load(std::memory_order_acquire) == 0 && !m_Halting.load() &&
        !m_TracksExhausted.load(std::memory_order_acquire)) {
        m_FillBusy.store(1, std::memory_order_release);
        m_FillGate.post();
    }
}

void IMidiTimerEngine::restartLoop()
{
    // The fill thread is idle (fillBusy 0), so the tracks' play cursors are the cycle's now.
    const std::uint64_t excess = m_SongTick.load(std::memory_order_relaxed) - m_LoopRestartTick;
    if (m_PlayLists != nullptr)
        for (PlayList& list : *m_PlayLists)
            list.rewind();
    for (TrackFill& state : m_FillState)
        state.offset = 0;
    m_LastQueuedTick = 0;
    m_TicksSinceDequeue = excess;
    m_SongTick = excess;
    m_LoopRestartTick = 0;
    m_TracksExhausted.store(false, std::memory_order_release);
    post(EngineCommand::loopRestart);
    // The new pass begins in the tempo the song begins in, not in the one its last change left;
    // the ticks already counted past the loop's end are counted again in it.
    const std::uint32_t first = m_Controls.startTempo.load();
    if (first != 0 && first != m_CycleTempo) {
        changeTempoInCycle(first);
        post(EngineCommand::tempoPlayed);
    }
    // The fill thread is idle: fill here, so that the first messages of the new pass go out in
    // this very cycle, on the bar line.
    fillStep();
}

void IMidiTimerEngine::processDue()
{
    std::size_t slots = 0;
    for (std::size_t i = 0; i < m_DueCount; ++i) {
        MidiMessage message = m_Due[i];
        const std::uint32_t stampUs = m_DueMicroseconds[i];
        switch (message.status) {
        case 0x51: // already in force (playStep)
            post(EngineCommand::tempoPlayed);
            continue;
        case 0x58:
            // A numerator of 0 or a denominator beyond 2^6 is no meter to play by.
            if (message.data1 >= 1 && message.data2 <= 6) {
                m_Controls.meterNumerator = message.data1;
                m_Controls.meterDenominator = 1 << message.data2;
                post(EngineCommand::meterPlayed);
            }
            continue;
        case 0x59:
            post(EngineCommand::keyPlayed);
            continue;
        default:
            break;
        }
        if (!isSendable(message))
            continue;
        m_EchoFlags[slots] = (message.flags & 0xFF) == 1 ? 1 : 0;
        message.flags = stampUs; // the time is the stamp of playStep, to the microsecond
        // A play list built before an output was selected names no instance: the default
        // output plays it.
        if (message.instance == 0)
            message.instance = m_Connection.outputInstance();
        m_OutputBuffer[slots++] = message;
        if (slots == kOutputSlots)
            flushOutput(slots);
    }
    if (slots > 0)
        flushOutput(slots);
}

void IMidiTimerEngine::flushOutput(std::size_t& count)
{
    const int status = send(m_OutputBuffer.data(), count);
    // The sounding notes follow what went out. When the service dropped part of the batch, a
    // note-on still counts (Stop's note-off for a note that never sounded is harmless) and a
    // note-off does not (so that Stop ends a note whose note-off was lost).
    for (std::size_t i = 0; i < count; ++i)
        if (status == 0 || isNoteOn(m_OutputBuffer[i]))
            m_NoteBitmap.track(m_OutputBuffer[i]);
    if (m_Controls.echoOn.load() == 1 && m_Recording.load() == 0)
        captureEcho(count);
    count = 0;
}

// --- The fill -----------------------------------------------------------------------------------

bool IMidiTimerEngine::takePass(PlayList& playList, TrackFill& state, MidiMessage& peeked)
{
    const ILinkedSequence<MidiMessage>& list = playList.messages();
    const int index = playList.playIndex();
    if (index >= 1 && static_cast<std::size_t>(index) <= list.numberOfElements()) {
        peeked = list.elementAtPosition(static_cast<std::size_t>(index));
        return true;
    }
    // Past its last message: a looping track begins its next pass, later by the length of its
    // bars, so that its times keep rising.
    const IMidiTrack& track = playList.track();
    if (list.isEmpty() || track.isLooping() == 0)
        return false;
    const int passesBefore = playList.loopsDone();
    if (playList.isFinished(INT_MAX) == 1 || playList.loopsDone() == passesBefore ||
        playList.playIndex() != 1)
        return false;
    const std::uint64_t passTicks = passTicksOf(playList);
    if (passTicks == 0)
        return false; // every message at tick 0: another pass would never end
    state.offset += passTicks;
    peeked = list.elementAtPosition(1);
    return true;
}

std::uint64_t IMidiTimerEngine::passTicksOf(const PlayList& list) const
{
    const std::uint64_t lastTime = list.messages().isEmpty() ? 0 : list.messages().lastElement().time;
    return std::max(ticksBeforeBar(*m_Meters, list.barCount() + 1, list.track().division()), lastTime);
}

void IMidiTimerEngine::fillStep()
{
    m_FillBusy.store(1, std::memory_order_relaxed);
    const bool exhausted = m_PlayLists == nullptr || mergeTracks();
    m_TracksExhausted.store(exhausted, std::memory_order_release);
    m_FillGate.reset();
    if (m_CountoffPending.load() == 1 && !m_Halting.load())
        m_RunGate.post();
    m_FillBusy.store(0, std::memory_order_release);
}

bool IMidiTimerEngine::mergeTracks()
{
    const std::size_t trackCount = m_PlayLists->size();
    if (m_FillState.size() != trackCount)
        m_FillState.resize(trackCount);
    // Messages go straight into the ring: the cycle thread may take them while the fill goes on.
    const std::size_t alreadyQueued = queuedCount();
    std::size_t added = 0;
    const bool isRecording = m_Recording.load() == 1;
    const IMidiTrack* const armed = m_Controls.recordTrack.load();
    // A take into the song's first track replaces only the recorded channel's events there (a type 0
    // song keeps every channel in that track): the rest of it plays on while the take is made.
    const bool wholeSong =
        isRecording && armed != nullptr && trackCount > 0 && &(*m_PlayLists)[0].track() == armed;
    const int recordedChannel = armed != nullptr ? armed->channel() : -1;
    std::uint64_t last = m_LastQueuedTick.load();
    bool exhausted = false;
    while (alreadyQueued + added < kQueueLimit) {
        const Earliest next = earliestTrack(isRecording, armed, wholeSong);
        if (next.position == 0) {
            exhausted = true;
            break;
        }
        PlayList& list = (*m_PlayLists)[next.position - 1];
        const IMidiTrack& track = list.track();
        // The recorded channel of a whole song passes silently, as a muted track does.
        const bool silenced = wholeSong && &track == armed && isChannelMessage(next.message.status) &&
                              (next.message.status & 0x0F) == recordedChannel;
        const bool muted = track.isMuted() != 0 || silenced;
        if (muted && !silenced && next.time > last && isAheadOfSong(next.time))
            break;
        MidiMessage out;
        if (!takeMessage(list, muted, m_FillState[next.position - 1], next.message, out))
            continue;
        queueAt(out, next.time, last);
        ++added;
    }
    m_LastQueuedTick = last;
    return exhausted;
}

IMidiTimerEngine::Earliest IMidiTimerEngine::earliestTrack(bool isRecording, const IMidiTrack* armed,
                                                           bool wholeSong)
{
    Earliest earliest;
    earliest.time = std::numeric_limits<std::uint64_t>::max();
    const std::size_t trackCount = m_PlayLists->size();
    for (std::size_t position = 1; position <= trackCount; ++position) {
        PlayList& list = (*m_PlayLists)[position - 1];
        const IMidiTrack* track = &list.track();
        // The track being recorded is left out of the playback (a whole song only in part: above).
        if (isRecording && track == armed && !wholeSong)
            continue;
        MidiMessage peeked;
        TrackFill& state = m_FillState[position - 1];
        if (!takePass(list, state, peeked))
            continue;
        const std::uint64_t time = peeked.time + state.offset;
        if (time < earliest.time) { // strictly: on equal times the earlier track wins
            earliest.position = position;
            earliest.time = time;
            earliest.message = peeked;
        }
    }
    return earliest;
}

bool IMidiTimerEngine::isAheadOfSong(std::uint64_t time) const
{
    // A muted track moves on with the playback, not ahead of it: its messages are passed over
    // only up to a sixteenth beyond the song position, so that unmuting it resumes where the
    // music is.
    const std::uint64_t horizon = m_SongTick.load(std::memory_order_relaxed) +
                                  static_cast<std::uint64_t>(m_Controls.ticksPerQuarter.load() / 4);
    return time > horizon;
}

bool IMidiTimerEngine::takeMessage(PlayList& list, bool muted, TrackFill& state, const MidiMessage& peeked,
                                   MidiMessage& out)
{
    const int indexBefore = list.playIndex();
    if (!muted && list.nextMessage(out) == 1) {
        list.advance();
    } else {
        // Muted: the track moves on in time and sends nothing, except the note-offs of notes it
        // left sounding. (nextMessage already moved a track muted meanwhile.)
        if (list.playIndex() == indexBefore)
            list.advance();
        if (!isNoteOff(peeked) || state.of(peeked) == 0)
            return false;
        out = peeked;
    }
    state.count(out);
    return true;
}

void IMidiTimerEngine::queueAt(MidiMessage message, std::uint64_t time, std::uint64_t& last)
{
    // A message older than the last one queued (never expected, but a track edited or unmuted
    // oddly must not stall the queue) goes out with delta 0.
    message.time = time > last ? clampDelta(time - last) : 0;
    last = std::max(last, time);
    m_LastQueuedTick = last;
    m_PlayQueue.push(message); // room is certain: at most kQueueLimit are ever queued
}
