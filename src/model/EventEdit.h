#pragma once
// Single-event editing of a track as the event list does it: finding a note's note-off, deleting a
// note with its note-off, and whether an event can be sent as a channel message.
#include "model/CEvent.h"
#include "platform/ISequence.h"

#include <cstddef>

class IMidiTrack;

// A note-on: status 0x9n with a velocity above 0.
bool isNoteOn(const CEvent& event);
// A note-off: status 0x8n, or 0x9n with velocity 0.
bool isNoteOff(const CEvent& event);
// The position of the first note-off after the note-on at `noteOn` with its key on its channel;
// 0 when there is none (or the position holds no note-on).
std::size_t findNoteOff(const ILinkedSequence<CEvent>& events, std::size_t noteOn);
// Deletes the event at the position (1-based) of a track in any time mode, a note-on together with
// its note-off; the track's mode is kept. -1 for a position outside the track, else 0.
int deleteEventAndNoteOff(IMidiTrack& track, std::size_t position);
// Only channel messages with a status byte can be sent as they stand.
bool isSendable(const CEvent& event);
