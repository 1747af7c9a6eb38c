#pragma once
// A recorded take as the engine hands it over when the user keeps it, and what keeping it does to
// the song: the armed track takes the take, and track 1 the tempo and meter it was recorded in
// where it has none, with every tempo the user set while recording. The engine only records; the
// song changes when its owner applies the take (in one edit).
#include "midi/MidiMessage.h"
#include "model/MusicalTime.h"

#include <cstdint>
#include <vector>

class IMidiTrack;

struct Take {
    // The messages recorded, in order, their times as the engine recorded them.
    std::vector<MidiMessage> messages;
    // The meter and the tempo (microseconds per quarter) the take was recorded in.
    Meter meter;
    std::uint32_t tempo = 500000;
    // Every tempo the user set while recording, in order.
    std::vector<std::uint32_t> tempoChanges;
};

// Ends every note the messages leave sounding (a note-on of a key on a channel that no note-off
// of it followed; each of several note-ons of one key counts) with a note-off at `endTick`, counted
// as the messages' delta times count (from the start of the first), or at the last message when
// that lies later. The note-offs go on the instance of their note-on, in channel and key order.
void endSoundingNotes(std::vector<MidiMessage>& messages, std::uint64_t endTick);

// Keeps the take in `armed`: the take replaces the track's events (it was recorded from bar 1) and
// the track keeps its settings, and its program and bank unless the take brings its own. When the
// armed track is `conductor` (the only track of a type 0 song, which holds every channel and the
// song's tempo, meter and other meta events) the take replaces only the channel events of the
// armed channel (its program changes and bank selects only when the take brings its own) and
// every other event stays at its time, the take's placed among them in time order. Track 1 then
// gets a time signature of the take's meter and a tempo event of its tempo at tick 0 when it has
// none, and a tempo event at delta 0 after its last event for each tempo change. Both tracks are
// left in delta times; their lengths are the caller's to recount.
void keepTake(IMidiTrack& armed, IMidiTrack& conductor, const Take& take);
