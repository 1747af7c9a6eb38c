#pragma once
// Single-event editing of a track as the event list does it: what kind of channel event an event
// is, finding a note's note-off, deleting a note with its note-off, and whether an event can be
// sent as a channel message.
#include "model/CEvent.h"
#include "model/MusicalTime.h"
#include "platform/ISequence.h"

#include <cstddef>

class IMidiTrack;

// A note-on: status 0x9n with a velocity above 0.
bool isNoteOn(const CEvent& event);
// A note-off: status 0x8n, or 0x9n with velocity 0.
bool isNoteOff(const CEvent& event);
// A program change: status 0xCn (what the track's program and start program look for).
bool isProgramChange(const CEvent& event);
// A bank select: controller 0 (status 0xBn, first data byte 0).
bool isBankSelect(const CEvent& event);
// The position of the first note-off after the note-on at `noteOn` with its key on its channel;
// 0 when there is none (or the position holds no note-on).
std::size_t findNoteOff(const ILinkedSequence<CEvent>& events, std::size_t noteOn);
// The absolute tick of the event at the position (1-based) of a track in either time mode; 0 for
// a position outside the track.
std::uint32_t absoluteTimeOf(const IMidiTrack& track, std::size_t position);
// Deletes the event at the position (1-based) of a track in any time mode, a note-on together with
// its note-off; the track's mode is kept. -1 for a position outside the track, else 0.
int deleteEventAndNoteOff(IMidiTrack& track, std::size_t position);
// Only channel messages with a status byte can be sent as they stand.
bool isSendable(const CEvent& event);

// Bar, beat and tick (bar and beat from 1) and absolute ticks, through the meter map: the beat is
// the note value of the meter in force at the bar.
std::uint32_t tickOfPosition(const MeterMap& map, int bar, int beat, int tick, int division);
// The ticks of one beat of a meter (at least 1).
int beatTicks(const Meter& meter, int division);

// The fields of the event dialog: by event type (0 note, 1 aftertouch, 2 controller, 3 pitch bend,
// 4 program change, 5 channel pressure, 6 any other event) they fill the event's bytes.
struct EventFields {
    int channel = 1;       // 1..16
    int key = 64;          // note or aftertouch key
    int value = 64;        // controller number, program, pressure, or bend amount (-8192..8191)
    int velocity = 64;     // velocity, pressure or controller value
    int durationBeats = 0; // a note's length in quarter notes ...
    int durationTicks = 0; // ... and ticks
};
// The bytes of a channel event of the type from the fields; an event of type 6 keeps its bytes.
void setEventBytes(CEvent& event, char eventType, const EventFields& fields);

// Puts an edited or new event into an absolute track. With edit, the event at `index` (and a
// note-on's note-off on its channel) is taken out first; the event goes back at its old position
// when its time did not change, else before the events already at its new time, so that what is
// added at a note's tick (a program change, a controller) takes effect before the note. A note
// gets a note-off (velocity 0) after its duration, given in quarter notes and ticks, placed the
// same way but never before its own note-on (a note of duration 0). Returns the new event's
// position, or -1 when the track is not absolute or the index is not in it.
int placeEvent(IMidiTrack& track, std::size_t index, bool edit, const CEvent& event, char eventType,
               const EventFields& fields);
