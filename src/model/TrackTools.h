#pragma once
// Whole-track edits of the Track menu: copying one track's content onto another, moving a track
// to another channel and merging two tracks into an empty third. Each leaves the tracks it
// changes in delta times with their chunk length recounted and their play list rebuilt, ready to
// play; none touches the grid (the caller copies or writes the cells it shows) or the modified
// flag (the caller sets it).
//
// Thread 1 only, while the engine is stopped: the play lists rebuilt here are the engine's.
#include "model/IMidiTrack.h"
#include "platform/ISequence.h"

#include <string>

// The destination takes a deep copy of the source's events (in delta times, whatever mode the
// source is in), and of the settings behind the grid cells that track copy copies: channel, loop
// count and port (the program and bank are events and come with them). Mute, volume, number,
// grid row, echo and text stay the destination's. The destination's play list is rebuilt and its
// play position rewound. A source that is the destination is left as it is (its play list is
// still rebuilt).
void copyTrack(const IMidiTrack& source, IMidiTrack& destination);

// Every channel event of the track takes the channel (0..15, else nothing changes and false is
// returned), the track's channel becomes it and its grid row shows it; the play list is rebuilt.
bool rechannelTrack(IMidiTrack& track, int channel);

enum class MergeOutcome {
    Merged,
    SameSources,    // "Merge tracks must be different"
    TargetIsSource, // "Merged track cannot be same number as other tracks"
    TargetNotEmpty, // "Merged track is not empty"
    NoSuchTrack,    // a number outside 1 .. tracks - 1 (the dialog's spin buttons prevent it)
};

// The message the merge dialog shows for a refusal; empty for Merged and NoSuchTrack.
std::string mergeRefusalText(MergeOutcome outcome);

// Merges the events of tracks `first` and `second` into the empty track `target`, numbers as the
// grid shows them (n is the track at list position n + 1, the conductor track not counted). The
// checks run in the order of MergeOutcome and nothing changes before all pass. One stable
// two-way merge by absolute time: each source keeps its order, and at equal ticks the first
// track's events come before the second's. The sources are not changed (not even their time
// mode); the target keeps its settings, takes delta times, its chunk length and its play list.
MergeOutcome mergeTracks(ISequence<IMidiTrack*>& tracks, int first, int second, int target);
