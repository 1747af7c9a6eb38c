// The receive side of the engine: the input thread's recording and MIDI thru, the take's clock
// that the cycle keeps and the recording reads, and the echo of played notes.
#include "engine/IMidiTimerEngine.h"
#include "engine/MidiMessageKinds.h"
#include "midi/IRealTimeMidi.h"
#include "model/IMidiTrack.h"
#include "platform/midiservice/MidiServiceRecords.h"

#include <algorithm>
#include <limits>
#include <pthread.h>

using namespace midikind;

namespace
{

// A thru note's word: the instance its note-on went out on (bits 0-31), the channel (bits 32-35)
// and the number of its note-ons not yet ended (bits 40-47); 0 while none sounds.
constexpr std::uint64_t kThruCountUnit = std::uint64_t{1} << 40;

std::uint32_t thruNoteInstance(std::uint64_t word)
{
    return static_cast<std::uint32_t>(word);
}

std::uint8_t thruNoteChannel(std::uint64_t word)
{
    return static_cast<std::uint8_t>((word >> 32) & 0x0F);
}

std::uint64_t thruNoteCount(std::uint64_t word)
{
    return (word >> 40) & 0xFF;
}

// Counts a note-on up; the first one of a key sets where it goes, later ones of the same key go
// there too, so that each note-off finds its note. Returns the key's word.
std::uint64_t countThruNote(std::atomic<std::uint64_t>& note, std::uint32_t instance, int channel)
{
    std::uint64_t word = note.load();
    std::uint64_t next = 0;
    do {
        if (thruNoteCount(word) == 0)
            next = instance | (static_cast<std::uint64_t>(channel & 0x0F) << 32) | kThruCountUnit;
        else if (thruNoteCount(word) < 0xFF)
            next = word + kThruCountUnit;
        else
            return word; // beyond counting: Stop still ends the key
    } while (!note.compare_exchange_weak(word, next));
    return next;
}

// Counts a note-off down; returns where the note went, or 0 when thru has no note of that key.
std::uint64_t takeThruNote(std::atomic<std::uint64_t>& note)
{
    std::uint64_t word = note.load();
    std::uint64_t next = 0;
    do {
        if (thruNoteCount(word) == 0)
            return 0;
        next = thruNoteCount(word) == 1 ? 0 : word - kThruCountUnit;
    } while (!note.compare_exchange_weak(word, next));
    return word;
}

} // namespace

namespace
{
constexpr int kFirstBackOffMs = 20;
constexpr int kLastBackOffMs = 640;
} // namespace

void IMidiTimerEngine::inputThread()
{
    pthread_setname_np(pthread_self(), "arvelo input");
    int backOff = kFirstBackOffMs;
    while (m_InputGate.pass()) {
        std::uint32_t size = static_cast<std::uint32_t>(sizeof(m_InputBuffer));
        const std::uint32_t changes = m_Connection.inputChanges();
        const std::uint32_t instance = m_Connection.inputInstance();
        m_ReceivingOn = instance;
        if (m_InputGate.isShutDown())
            break; // the destructor may have read the instance before this one: never block now
        const int status = m_Connection.service().receive(instance, m_InputBuffer.data(), &size);
        if (status != 0) {
            if (instance == 0) {
                // No input port chosen: nothing can come in before one is, so sleep until then
                // (the destructor wakes this too, after closing the gate).
                if (!m_InputGate.isShutDown())
                    m_Connection.waitInputChange(changes);
                continue;
            }
            // The port went away or the service failed: try again later, less often the longer
            // it lasts, so that a port gone for good costs almost nothing.
            if (!m_InputGate.pause(backOff))
                break;
            backOff = std::min(backOff * 2, kLastBackOffMs);
            continue;
        }
        backOff = kFirstBackOffMs;
        receiveBatch(m_InputBuffer.data(), std::min<std::size_t>(size / sizeof(MidiMessage), kInputSlots));
    }
}

// --- Recording, thru and echo -------------------------------------------------------------------

void IMidiTimerEngine::receiveBatch(const MidiMessage* messages, std::size_t count)
{
    if (count == 0)
        return;
    if (m_RecordInhibit.load() == 0) {
        IMutexSemaphore::Guard guard(m_TakeMutex);
        const IMidiTrack* track = m_Controls.recordTrack.load();
        const int channel = track != nullptr ? track->channel() : -1;
        const std::uint32_t end = m_CountoffEndTime.load();
        for (std::size_t i = 0; i < count; ++i) {
            const MidiMessage& message = messages[i];
            // Channel messages only: a system message's low bits are no channel.
            if (channel < 0 || !isChannelMessage(message.status) || (message.status & 0x0F) != channel)
                continue;
            // Service times wrap around: compare them as the service does.
            if (end == kUnsetTime || midiservice::timeBefore(message.time, end))
                continue;
            // At the tick that sounded when it reached the port (its own time, to the microsecond
            // where the port says), however late it is handed over; in the take's order, each
            // counted from the one before.
            const std::uint64_t tick =
                m_TakeClock.tickAt(message.time, midiservice::timeMicroseconds(message.flags));
            MidiMessage copy = message;
            const std::uint64_t delta = tick > m_LastTakeTick ? tick - m_LastTakeTick : 0;
            copy.time = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(delta, std::numeric_limits<std::uint32_t>::max()));
            copy.flags = 0;
            m_LastTakeTick = std::max(m_LastTakeTick, tick);
            m_Take.add(copy);
        }
        m_MessagesReceived.fetch_add(static_cast<int>(count));
    }

    if (m_ShuttingDown.load() != 0)
        return;
    // With thru off, only the note-offs of notes that thru started still go out.
    const bool thru = m_Controls.thruOn.load() == 1;
    std::array<MidiMessage, kInputSlots> out;
    std::size_t sent = 0;
    const std::uint32_t t0 = messages[0].time;
    const std::uint32_t now = m_Connection.currentTime();
    const std::uint32_t output = m_Connection.outputInstance();
    // Thru never sends a message back to the port it came in on: with one port as input and
    // output (a loopback, a device that echoes) it would come in again at once, for ever.
    const std::int64_t outputPort = m_Connection.hardwareInstanceFor(output);
    const int forcedChannel = m_Controls.thruChannel.load();
    const int forcedVelocity = m_Controls.thruVelocity.load();
    for (std::size_t i = 0; i < count && sent < out.size(); ++i) {
        MidiMessage message = messages[i];
        if (message.status < 0x80)
            continue; // the Stop Instance's wake-up and other non-messages
        std::atomic<std::uint64_t>* note = nullptr;
        if (isNoteOn(message) || isNoteOff(message))
            note = &m_ThruNotes[(message.status & 0x0F) * 128u + (message.data1 & 0x7Fu)];
        std::uint64_t started = 0; // where the note-on of this key went, when thru sent one
        if (note != nullptr && isNoteOff(message))
            started = takeThruNote(*note);
        if (!thru && started == 0)
            continue;
        if (started == 0 &&
            (static_cast<std::int64_t>(message.instance) == outputPort || !takeThruBudget(message.time)))
            continue;

        message.instance = output;
        message.flags = 0;
        if (forcedChannel > 0 && isChannelMessage(message.status))
            message.status =
                static_cast<std::uint8_t>((message.status & 0xF0) + ((forcedChannel - 1) & 0x0F));
        if (forcedVelocity > 0 && isNoteOn(message))
            message.data2 = static_cast<std::uint8_t>(std::min(forcedVelocity, 127));
        if (note != nullptr && isNoteOn(message))
            started = countThruNote(*note, message.instance, message.status & 0x0F);
        if (started != 0) {
            // A note ends where it began, whatever the thru settings are now.
            message.instance = thruNoteInstance(started);
            message.status = static_cast<std::uint8_t>((message.status & 0xF0) | thruNoteChannel(started));
        }

        // The burst keeps its spacing from now on; a message is never scheduled before one that
        // an earlier burst still holds back (its note-off would overtake its note-on).
        std::uint32_t at = message.time - t0 + now;
        const std::uint32_t last = m_LastThruTime.load(std::memory_order_relaxed);
        if (m_ThruScheduled.load(std::memory_order_relaxed) && midiservice::timeBefore(at, last))
            at = last;
        m_LastThruTime.store(at, std::memory_order_relaxed);
        m_ThruScheduled.store(true, std::memory_order_release);
        message.time = midiservice::timeAtOrBefore(at, now) ? 0 : at;
        out[sent++] = message;
    }
    if (sent > 0)
        send(out.data(), sent);
}

bool IMidiTimerEngine::takeThruBudget(std::uint32_t time)
{
    const int passed = m_ThruWindowCount.load(std::memory_order_relaxed);
    const std::uint32_t start = m_ThruWindowStart.load(std::memory_order_relaxed);
    // Service times wrap around: the window is over once `time` is kThruWindowMs past its start.
    if (passed < 0 || time - start >= kThruWindowMs) {
        m_ThruWindowStart.store(time, std::memory_order_relaxed);
        m_ThruWindowCount.store(1, std::memory_order_relaxed);
        return true;
    }
    if (passed >= kThruBudget)
        return false;
    m_ThruWindowCount.store(passed + 1, std::memory_order_relaxed);
    return true;
}

void IMidiTimerEngine::endThruNotes()
{
    // Not before the latest thru message held back, so that no note-off overtakes its note-on.
    const std::uint32_t now = m_Connection.currentTime();
    const std::uint32_t last = m_LastThruTime.load(std::memory_order_relaxed);
    const std::uint32_t at =
        m_ThruScheduled.load(std::memory_order_acquire) && midiservice::timeBefore(now, last) ? last : 0;
    for (std::size_t slot = 0; slot < m_ThruNotes.size(); ++slot) {
        const std::uint64_t started = m_ThruNotes[slot].exchange(0);
        MidiMessage off;
        off.instance = thruNoteInstance(started);
        off.time = at;
        off.status = static_cast<std::uint8_t>(0x80 | thruNoteChannel(started));
        off.data1 = static_cast<std::uint8_t>(slot & 0x7F);
        for (std::uint64_t n = thruNoteCount(started); n > 0; --n)
            send(&off, 1);
    }
}

// --- The take's clock ----------------------------------------------------------------------------

std::int64_t IMidiTimerEngine::cycleHeardUs() const
{
    // The song's stamps: the cycle's time, one period and the lead later, shifted to the beat that
    // ended the count-in (stampFor).
    return m_TakeClock.usAt(m_CycleTime, 0) + stampLatencyUs() + m_SongShiftUs;
}

void IMidiTimerEngine::markTakeClock()
{
    markTakeClockAt(cycleHeardUs(), m_RecordedTicks, m_TickRemainder);
}

void IMidiTimerEngine::markTakeClockAt(std::int64_t heardUs, std::uint64_t ticks, std::uint64_t units)
{
    m_TakeClock.mark(heardUs, ticks, units, m_CycleTempo,
                     static_cast<std::uint32_t>(std::max(1, m_Controls.ticksPerQuarter.load())));
}

void IMidiTimerEngine::captureEcho(std::size_t count)
{
    const std::uint32_t now = m_Connection.currentTime();
    for (std::size_t i = 0; i < count; ++i) {
        if (m_EchoFlags[i] != 1)
            continue;
        const MidiMessage& message = m_OutputBuffer[i];
        if (isNoteOn(message)) {
            for (EchoSlot& slot : m_EchoSlots) {
                if (!slot.isFree())
                    continue;
                slot.noteOn = message;
                slot.noteOn.time = now; // the note's start, for its length
                slot.noteOn.flags = 0;
                slot.elapsed = 0;
                slot.duration = -1;
                break;
            }
        } else if (isNoteOff(message)) {
            for (EchoSlot& slot : m_EchoSlots) {
                if (!slot.isWaiting() || (slot.noteOn.status & 0x0F) != (message.status & 0x0F) ||
                    slot.noteOn.data1 != message.data1)
                    continue;
                slot.noteOff = message;
                slot.noteOff.flags = 0;
                slot.noteOff.time = 0;
                // The echoes are as long as the note was, in service time.
                slot.duration = static_cast<int>(
                    std::max<std::int32_t>(0, static_cast<std::int32_t>(now - slot.noteOn.time)));
                slot.active = 1;
                break;
            }
        }
    }
}

void IMidiTimerEngine::repeatEcho()
{
    const int delay = s_EchoDelay.load();
    const int damper = s_EchoHighDamper.load();
    const int decay = s_EchoDecay.load();
    for (EchoSlot& slot : m_EchoSlots) {
        if (slot.active != 1)
            continue;
        if (slot.elapsed < delay) {
            slot.elapsed += m_Controls.period.load();
            continue;
        }
        // This cycle counts towards the next repeat, so the repeats come every echoDelay ms.
        slot.elapsed = m_Controls.period.load();
        const std::uint32_t now = m_Connection.currentTime();
        MidiMessage on = slot.noteOn;
        on.time = 0;
        MidiMessage off = slot.noteOff;
        off.time = now + static_cast<std::uint32_t>(slot.duration);
        send(&on, 1);
        send(&off, 1);

        const int velocity = slot.noteOn.data2;
        const int step = decay * velocity / 100;
        int next = 0;
        if (step > 0)
            next = velocity - (slot.noteOn.data1 >= 72 ? (damper + decay) * velocity / 100 : step);
        if (step <= 0 || next <= 0) {
            // The echo has died away: the slot is free for the next note.
            slot.noteOn.data2 = 0;
            slot.active = 0;
            slot.duration = 0;
        } else {
            slot.noteOn.data2 = static_cast<std::uint8_t>(std::min(next, 127));
        }
    }
}
