#include "model/Take.h"

#include "model/CEvent.h"
#include "model/EventEdit.h"
#include "model/IMidiTrack.h"
#include "model/MapRows.h"
#include "model/TrackSettings.h"
#include "model/TrackTools.h"

#include <algorithm>

namespace
{

// The take in the only track of a type 0 song: the recorded channel's events give way to the
// take's, every other event stays at its time.
void mergeInto(IMidiTrack& track, const std::vector<MidiMessage>& recorded)
{
    const int channel = track.channel();
    IMidiTrack take(track.number(), track.division());
    // A take is one stream: its running status starts afresh.
    unsigned char runningStatus = 0;
    for (const MidiMessage& message : recorded)
        take.addMessage(message, runningStatus);
    bool newProgram = false;
    bool newBank = false;
    for (const CEvent& event : take.events()) {
        newProgram = newProgram || isProgramChange(event);
        newBank = newBank || isBankSelect(event);
    }
    track.makeAbsolute();
    track.events().removeAll([&](const CEvent& event) {
        if (event.kind() != CEvent::Channel || event.size() < 1 || (event.firstByte() & 0x0F) != channel)
            return false;
        if (isProgramChange(event))
            return newProgram;
        if (isBankSelect(event))
            return newBank;
        return true;
    });
    // One merge, linear in the track and the take: at equal ticks the track's events come first.
    track.events().elements() = mergedEvents(track, take);
    track.makeDelta();
}

// The take in place of the track's events; the track keeps its settings, and its program and bank
// unless the take brings its own.
void replaceWith(IMidiTrack& track, const std::vector<MidiMessage>& recorded)
{
    HeldTrackSettings settings = HeldTrackSettings::of(track);
    for (const MidiMessage& message : recorded) {
        if ((message.status & 0xF0) == 0xC0)
            settings.program.reset();
        if ((message.status & 0xF0) == 0xB0 && message.data1 == 0)
            settings.bank.reset();
    }
    track.clear();
    settings.restoreTo(track);
    // A take is one stream: its running status starts afresh.
    unsigned char runningStatus = 0;
    for (const MidiMessage& message : recorded)
        track.addMessage(message, runningStatus);
}

} // namespace

void endSoundingNotes(std::vector<MidiMessage>& messages, std::uint64_t endTick)
{
    // Per channel and key: the note-ons not yet ended, and the instance the last one came on.
    struct Sounding {
        std::uint32_t count = 0;
        std::uint32_t instance = 0;
    };
    std::vector<Sounding> sounding(std::size_t{16} * 128);
    std::uint64_t tick = 0;
    for (const MidiMessage& message : messages) {
        tick += message.time;
        const int kind = message.status & 0xF0;
        if (kind != 0x80 && kind != 0x90)
            continue;
        Sounding& note =
            sounding[static_cast<std::size_t>(message.status & 0x0F) * 128 + (message.data1 & 0x7F)];
        if (kind == 0x90 && message.data2 > 0) {
            ++note.count;
            note.instance = message.instance;
        } else if (note.count > 0) {
            --note.count;
        }
    }
    const std::uint64_t at = std::max(endTick, tick);
    for (std::size_t slot = 0; slot < sounding.size(); ++slot)
        for (std::uint32_t n = 0; n < sounding[slot].count; ++n) {
            MidiMessage off;
            off.instance = sounding[slot].instance;
            off.time = static_cast<std::uint32_t>(std::min<std::uint64_t>(at - tick, 0xFFFFFFFFu));
            off.status = static_cast<std::uint8_t>(0x80 | (slot / 128));
            off.data1 = static_cast<std::uint8_t>(slot % 128);
            messages.push_back(off);
            tick = at;
        }
}

void keepTake(IMidiTrack& armed, IMidiTrack& conductor, const Take& take)
{
    if (&armed == &conductor)
        mergeInto(armed, take.messages);
    else
        replaceWith(armed, take.messages);

    // The meter and tempo the take was recorded in go to the start of track 1 when it has none
    // (appended with delta 0 they would land on its last event's tick).
    int a = 0;
    int b = 0;
    const bool needsMeter = conductor.findMeta(0x58, a, b) != 0;
    int bpm = 0;
    const bool needsTempo = conductor.findTempo(0x51, bpm) != 0;
    if (needsMeter || needsTempo) {
        conductor.makeAbsolute();
        if (needsMeter)
            conductor.insertEvent(meterEvent(0, take.meter.numerator, take.meter.denominator), 0);
        if (needsTempo)
            conductor.insertEvent(tempoEvent(0, take.tempo), 0);
        conductor.makeDelta();
    }
    for (const std::uint32_t tempo : take.tempoChanges)
        conductor.append(tempoEvent(0, tempo));
}
