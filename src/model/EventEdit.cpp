/*
 * Classifies channel events by their status byte, pairs a note-on with its note-off, turns bar,
 * beat and tick into absolute ticks through the meter map, and edits a track one event at a time.
 * Positions are 1-based throughout, and 0 or -1 means none or a refusal. deleteEventAndNoteOff
 * switches the track to absolute times around its deletions and restores delta mode afterwards.
 * placeEvent needs a track that is already absolute, and it inserts through insertBeforeItsTick.
 */
#include "model/EventEdit.h"

#include "model/IMidiTrack.h"

#include <algorithm>
#include <climits>
#include <vector>

bool isNoteOn(const CEvent& event)
{
    // byteAt counts from 1: byte 1 is the status, 2 the key, 3 the velocity. A 0x9n with velocity
    // 0 is counted by isNoteOff instead.
    return event.kind() == CEvent::Channel && event.size() >= 3 && (event.byteAt(1) & 0xF0) == 0x90 &&
           event.byteAt(3) != 0;
}

bool isNoteOff(const CEvent& event)
{
    if (event.kind() != CEvent::Channel || event.size() < 3)
        return false;
    const unsigned char status = event.byteAt(1) & 0xF0;
    return status == 0x80 || (status == 0x90 && event.byteAt(3) == 0);
}

bool isProgramChange(const CEvent& event)
{
    return event.kind() == CEvent::Channel && (event.firstByte() & 0xF0) == 0xC0;
}

bool isBankSelect(const CEvent& event)
{
    return event.kind() == CEvent::Channel && (event.firstByte() & 0xF0) == 0xB0 && event.size() >= 2 &&
           event.byteAt(2) == 0;
}

std::size_t findNoteOff(const ILinkedSequence<CEvent>& events, std::size_t noteOn)
{
    // A position outside the track gives 0, the same answer as no note-off found, so callers test
    // only for 0.
    if (noteOn < 1 || noteOn > events.numberOfElements())
        return 0;
    const CEvent& on = events.elementAtPosition(noteOn);
    if (!isNoteOn(on))
        return 0;
    const unsigned char channel = on.byteAt(1) & 0x0F;
    const unsigned char key = on.byteAt(2);
    // The first matching note-off wins. With note-ons of one key at 3 and 5 and note-offs at 7 and
    // 9, the note-on at 3 gets 7.
    for (std::size_t position = noteOn + 1; position <= events.numberOfElements(); ++position) {
        const CEvent& event = events.elementAtPosition(position);
        if (isNoteOff(event) && (event.byteAt(1) & 0x0F) == channel && event.byteAt(2) == key)
            return position;
    }
    return 0;
}

std::uint32_t absoluteTimeOf(const IMidiTrack& track, std::size_t position)
{
    const ILinkedSequence<CEvent>& events = track.events();
    if (position < 1 || position > events.numberOfElements())
        return 0;
    // In delta mode the deltas from 1 up to the position are added: deltas 10, 0 and 30 give tick
    // 40 at position 3.
    if (track.isAbsolute() != 0)
        return events.elementAtPosition(position).utime();
    // Summed as makeAbsolute sums them.
    std::uint32_t sum = 0;
    for (std::size_t at = 1; at <= position; ++at)
        sum += events.elementAtPosition(at).utime();
    return sum;
}

int deleteEventAndNoteOff(IMidiTrack& track, std::size_t position)
{
    if (position < 1 || position > track.eventCount())
        return -1;
    const bool wasDelta = track.isAbsolute() == 0;
    // In absolute times, removing an event cannot take its delta time away from the events that
    // follow it.
    track.makeAbsolute();
    // The note-off lies after its note-on: it goes first, so the position still holds.
    if (const std::size_t off = findNoteOff(track.events(), position); off != 0)
        track.deleteEvent(off, 0);
    track.deleteEvent(position, 0);
    if (wasDelta)
        track.makeDelta();
    return 0;
}

bool isSendable(const CEvent& event)
{
    return event.kind() == CEvent::Channel && event.size() >= 1 && event.byteAt(1) >= 0x80 &&
           event.byteAt(1) < 0xF0;
}

int beatTicks(const Meter& meter, int division)
{
    if (meter.denominator <= 0)
        return 1;
    // A denominator of 8 at division 480 gives 4/8*480 = 240 ticks. A huge denominator truncates
    // to 0 and is raised to 1.
    return std::max(1, static_cast<int>(4.0 / meter.denominator * division));
}

std::uint32_t tickOfPosition(const MeterMap& map, int bar, int beat, int tick, int division)
{
    // Bar and beat below 1 count as 1, and a negative tick counts as 0. Beat 3, tick 10 of a 4/4
    // bar at division 480 lies 2*480+10 = 970 ticks after the bar's start. The sum is taken in 64
    // bits and capped at INT_MAX.
    bar = std::max(bar, 1);
    const std::uint64_t start = ticksBeforeBar(map, bar, division);
    const std::uint64_t beats = static_cast<std::uint64_t>(std::max(beat, 1) - 1) *
                                static_cast<std::uint64_t>(beatTicks(meterAt(map, bar), division));
    const std::uint64_t total = start + beats + static_cast<std::uint64_t>(std::max(tick, 0));
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(total, INT_MAX));
}

void setEventBytes(CEvent& event, char eventType, const EventFields& fields)
{
    // Channel 1..16 becomes the status nibble 0..15. Data values are clamped to 0..127, so no
    // field can set a data byte's top bit.
    const auto c = static_cast<unsigned char>(std::clamp(fields.channel, 1, 16) - 1);
    const auto byte = [](int value) { return static_cast<unsigned char>(std::clamp(value, 0, 127)); };
    switch (eventType) {
    case 0:
        event = CEvent(event.time(), CEvent::Channel,
                       {static_cast<unsigned char>(0x90 + c), byte(fields.key), byte(fields.velocity)});
        break;
    case 1:
        event = CEvent(event.time(), CEvent::Channel,
                       {static_cast<unsigned char>(0xA0 + c), byte(fields.key), byte(fields.velocity)});
        break;
    case 2:
        event = CEvent(event.time(), CEvent::Channel,
                       {static_cast<unsigned char>(0xB0 + c), byte(fields.value), byte(fields.velocity)});
        break;
    case 3: {
        // The bend is shifted from -8192..8191 to 0..16383 and sent as low 7 bits, then high 7
        // bits. A bend of 0 gives 8192, that is bytes 0x00 and 0x40.
        const int bend = std::clamp(fields.value, -8192, 8191) + 8192;
        event = CEvent(event.time(), CEvent::Channel,
                       {static_cast<unsigned char>(0xE0 + c), static_cast<unsigned char>(bend & 0x7F),
                        static_cast<unsigned char>(bend >> 7)});
        break;
    }
    case 4:
        event =
            CEvent(event.time(), CEvent::Channel, {static_cast<unsigned char>(0xC0 + c), byte(fields.value)});
        break;
    case 5:
        event =
            CEvent(event.time(), CEvent::Channel, {static_cast<unsigned char>(0xD0 + c), byte(fields.value)});
        break;
    // Type 6 and any unknown type leave the event's bytes unchanged.
    default:
        break;
    }
}

namespace
{

// Puts the event into an absolute track before the events already at its time, but not before
// position `notBefore`; returns its position. A program change or controller given a note's tick
// thus takes effect before the note sounds. One search and one insertion: linear in the track.
std::size_t insertBeforeItsTick(IMidiTrack& track, const CEvent& event, std::size_t notBefore)
{
    const std::vector<CEvent>& list = track.events().elements();
    // lower_bound needs the events in time order. It finds the first event at or after the new
    // event's tick, and +1 makes that position 1-based.
    const auto at = std::lower_bound(list.begin(), list.end(), event.utime(),
                                     [](const CEvent& e, std::uint32_t t) { return e.utime() < t; });
    // notBefore puts a zero-length note's note-off after its own note-on; lower_bound alone would
    // place it in front.
    const std::size_t position = std::max(static_cast<std::size_t>(at - list.begin()) + 1, notBefore);
    track.events().addAtPosition(position, event);
    return position;
}

} // namespace

int placeEvent(IMidiTrack& track, std::size_t index, bool edit, const CEvent& event, char eventType,
               const EventFields& fields)
{
    // Times are compared directly as ticks, so a delta-mode track is refused.
    if (track.isAbsolute() == 0)
        return -1;
    ILinkedSequence<CEvent>& events = track.events();
    bool keepPlace = false;
    std::size_t oldOff = 0;
    std::uint32_t oldOffTime = 0;
    CEvent oldOffEvent;
    if (edit) {
        if (index < 1 || index > events.numberOfElements())
            return -1;
        const CEvent& old = events.elementAtPosition(index);
        // Only the time decides whether the event keeps its old position.
        keepPlace = old.time() == event.time();
        // The old note-off is removed only when the new event is a note; otherwise it stays in the
        // track. It lies after index, so it is deleted first and index stays valid.
        if (const std::size_t off = findNoteOff(events, index); off != 0 && eventType == 0) {
            oldOff = off;
            oldOffEvent = events.elementAtPosition(off);
            oldOffTime = oldOffEvent.utime();
            track.deleteEvent(off, 0);
        }
        track.deleteEvent(index, 0);
    }
    std::size_t position = 0;
    if (keepPlace) {
        events.addAtPosition(index, event);
        position = index;
    } else {
        position = insertBeforeItsTick(track, event, 1);
    }
    if (eventType == 0) {
        // A note at tick 960 lasting 1 beat and 120 ticks at division 480 ends at 960+480+120 =
        // 1560.
        const std::uint64_t end = static_cast<std::uint64_t>(event.utime()) +
                                  static_cast<std::uint64_t>(std::max(fields.durationBeats, 0)) *
                                      static_cast<std::uint64_t>(track.division()) +
                                  static_cast<std::uint64_t>(std::max(fields.durationTicks, 0));
        const int offTime = static_cast<int>(std::min<std::uint64_t>(end, INT_MAX));
        CEvent off(offTime, CEvent::Channel,
                   {static_cast<unsigned char>(0x80 + (event.byteAt(1) & 0x0F)), event.byteAt(2), 0});
        // A note-off of the same note at the same time stays as the file had it (0x9n velocity 0,
        // or a release velocity).
        if (oldOff != 0 && off.utime() == oldOffTime &&
            (oldOffEvent.byteAt(1) & 0x0F) == (event.byteAt(1) & 0x0F) &&
            oldOffEvent.byteAt(2) == event.byteAt(2))
            off = oldOffEvent;
        // The note-off went out before the note-on and comes back after it, so re-adding it at
        // oldOff restores both original positions.
        if (keepPlace && oldOff != 0 && off.utime() == oldOffTime) {
            // Neither end of the note moved: the note-off keeps its place too.
            events.addAtPosition(oldOff, off);
        } else {
            // Before the events at its time (a note of the same key struck there sounds after it),
            // but after its own note-on, also for a duration of 0.
            insertBeforeItsTick(track, off, position + 1);
        }
    }
    // The note-off always goes in after position, so the returned note-on position still holds.
    return static_cast<int>(position);
}
