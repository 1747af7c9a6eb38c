// The receive side of the engine: the input thread's recording and MIDI thru, the cycle's move
// of the recorded messages into the take, and the echo of played notes.
#include "engine/IMidiTimerEngine.h"
#include "engine/MidiMessageKinds.h"
#include "midi/IRealTimeMidi.h"
#include "model/IMidiTrack.h"
#include "platform/midiservice/MidiServiceRecords.h"

#include <algorithm>

using namespace midikind;

void IMidiTimerEngine::inputThread()
{
    while (inputGate.pass()) {
        std::uint32_t size = static_cast<std::uint32_t>(sizeof(inputBuffer));
        const std::uint32_t instance = connection.inputInstance();
        m_ReceivingOn = instance;
        if (inputGate.isShutDown())
            break; // the destructor may have read the instance before this one: never block now
        const int status = connection.service().receive(instance, inputBuffer.data(), &size);
        if (status != 0) {
            // No input instance yet, or the port went away: try again a little later.
            if (!inputGate.pause(20))
                break;
            continue;
        }
        receiveBatch(inputBuffer.data(), std::min<std::size_t>(size / sizeof(MidiMessage), kInputSlots));
    }
}

// --- Recording, thru and echo -------------------------------------------------------------------

void IMidiTimerEngine::receiveBatch(const MidiMessage* messages, std::size_t count)
{
    if (count == 0)
        return;
    if (recordInhibit.load() == 0) {
        IMutexSemaphore::Guard guard(takeMutex);
        IMidiTrack* track = recordTrack.load();
        const int channel = track != nullptr ? track->channel() : -1;
        const std::uint32_t end = countoffEndTime.load();
        for (std::size_t i = 0; i < count; ++i) {
            const MidiMessage& message = messages[i];
            // Channel messages only: a system message's low bits are no channel.
            if (channel < 0 || !isChannelMessage(message.status) || (message.status & 0x0F) != channel)
                continue;
            // Service times wrap around: compare them as the service does.
            if (end == kUnsetTime || midiservice::timeBefore(message.time, end))
                continue;
            MidiMessage copy = message;
            copy.time = recordTicks.exchange(0);
            inputList.add(copy);
        }
        messagesReceived.fetch_add(static_cast<int>(count));
    }

    if (thruOn.load() != 1 || shuttingDown.load() != 0)
        return;
    std::array<MidiMessage, kInputSlots> thru;
    std::size_t out = 0;
    const std::uint32_t t0 = messages[0].time;
    const std::uint32_t now = connection.currentTime();
    const std::uint32_t output = connection.outputInstance();
    const int forcedChannel = thruChannel.load();
    const int forcedVelocity = thruVelocity.load();
    for (std::size_t i = 0; i < count && out < thru.size(); ++i) {
        MidiMessage message = messages[i];
        if (message.status < 0x80)
            continue; // the Stop Instance's wake-up and other non-messages
        // The burst keeps its spacing from now on; a message is never scheduled before one that
        // an earlier burst still holds back (its note-off would overtake its note-on).
        std::uint32_t at = message.time - t0 + now;
        if (m_ThruScheduled && midiservice::timeBefore(at, m_LastThruTime))
            at = m_LastThruTime;
        m_LastThruTime = at;
        m_ThruScheduled = true;
        message.time = midiservice::timeAtOrBefore(at, now) ? 0 : at;
        message.instance = output;
        message.flags = 0;
        if (forcedChannel > 0 && isChannelMessage(message.status))
            message.status =
                static_cast<std::uint8_t>((message.status & 0xF0) + ((forcedChannel - 1) & 0x0F));
        if (forcedVelocity > 0 && isNoteOn(message))
            message.data2 = static_cast<std::uint8_t>(std::min(forcedVelocity, 127));
        thru[out++] = message;
    }
    if (out > 0)
        send(thru.data(), out);
}

void IMidiTimerEngine::moveTake()
{
    IMutexSemaphore::Guard guard(takeMutex);
    for (const MidiMessage& message : inputList)
        take.add(message);
    inputList.removeAll();
}

void IMidiTimerEngine::captureEcho(std::size_t count)
{
    const std::uint32_t now = connection.currentTime();
    for (std::size_t i = 0; i < count; ++i) {
        if (echoFlags[i] != 1)
            continue;
        const MidiMessage& message = outputBuffer[i];
        if (isNoteOn(message)) {
            for (EchoSlot& slot : echoSlots) {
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
            for (EchoSlot& slot : echoSlots) {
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
    const int delay = echoDelay.load();
    const int damper = echoHighDamper.load();
    const int decay = echoDecay.load();
    for (EchoSlot& slot : echoSlots) {
        if (slot.active != 1)
            continue;
        if (slot.elapsed < delay) {
            slot.elapsed += period.load();
            continue;
        }
        // This cycle counts towards the next repeat, so the repeats come every echoDelay ms.
        slot.elapsed = period.load();
        const std::uint32_t now = connection.currentTime();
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
