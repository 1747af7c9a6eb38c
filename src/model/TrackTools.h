#pragma once
// Whole-track edits of the Track menu: copying one track's content onto another, moving a track
// to another channel and merging two tracks into an empty third (a take kept in a type 0 song
// merges through the same mergedEvents). Each leaves the tracks it changes in delta times with
// their chunk length recounted; none rebuilds a play list, touches the grid or marks the song
// modified: whoever made the edit does.
//
// Thread 1 only, while the engine is stopped.
#include "model/IMidiTrack.h"
#include "model/SongTracks.h"

#include <string>
#include <vector>

// The destination takes a deep copy of the source's events (in delta times, whatever mode the
// source is in), and of the settings behind the grid cells that track copy copies: channel, loop
// count and port (the program and bank are events and come with them). Mute, volume, number,
// grid row, echo and text stay the destination's. A source that is the destination is left as it
// is.
void copyTrack(const IMidiTrack& source, IMidiTrack& destination);

// Every channel event of the track takes the channel (0..15, else nothing changes and false is
// returned), and the track's channel becomes it.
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

// A merge of the events of tracks `first` and `second` into the empty track `target`, numbers as
// the grid shows them (n is the track at list position n + 1, the conductor track not counted):
// the checks, in the order of MergeOutcome, and the tracks they found, which are set only when
// the outcome is Merged. Nothing changes.
struct MergePlan {
    MergeOutcome outcome = MergeOutcome::NoSuchTrack;
    const IMidiTrack* first = nullptr;
    const IMidiTrack* second = nullptr;
    const IMidiTrack* target = nullptr;
};
MergePlan planMerge(const SongTracks& tracks, int first, int second, int target);

// The events of two tracks in one stable two-way merge by absolute time, each at its absolute
// tick: each track keeps its order, and at equal ticks the first track's events come before the
// second's. Linear in both tracks; neither changes (not even its time mode).
std::vector<CEvent> mergedEvents(const IMidiTrack& first, const IMidiTrack& second);

// The merge a plan allowed: the target's events become the sources' mergedEvents. The sources are
// not changed; the target keeps its settings and takes delta times and its chunk length.
void mergeInto(const IMidiTrack& first, const IMidiTrack& second, IMidiTrack& target);
