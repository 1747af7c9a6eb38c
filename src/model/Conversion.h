#pragma once
// Conversion of the sequence in memory between type 0 (one track holding every event), type 1
// (a conductor track for tempo, time signature and key, then one track per channel) and the own
// format (the "Arvq" tag). Nothing is written to disk: the conversions change the tracks, the file
// type and the tag, and say what they did; where the song lives and how the windows show it is
// their callers' business.
#include "model/Sequence.h"

#include <string>

enum class Conversion {
    Done,    // the tracks, the type or the tag changed
    TagOnly, // an own-format sequence became a Standard MIDI File sequence with its tracks
    Empty,   // no track holds an event: nothing changed (kEmptyText says so)
    Refused, // to type 1 with more than one track: the tracks stay as they are
};

inline constexpr const char* kEmptyText = "Sequence is empty - Cannot convert";

// Merges every track into one (earliest event first; on equal times the track nearer the front
// wins), keeping channel messages, system-exclusive and escape events and of the meta events only
// tempo, time signature and key signature.
Conversion convertToType0(Sequence& sequence);
// Distributes the one track of a type 0 sequence: tempo, time-signature and key-signature events
// to the conductor track (position 1, channel -1, made first), every other event by the low four
// bits of its first byte to the track of that channel, made at the end of the list when there is
// none yet. Every event keeps its absolute time. An own-format sequence keeps its tracks and becomes
// "MThd".
Conversion convertToType1(Sequence& sequence);
// Makes the sequence an own-format one (a type 0 sequence is first converted to type 1).
Conversion convertToOwnFormat(Sequence& sequence);

// The path with its file name's extension replaced by `to` when that extension is `from` or
// `fromCapitals` ("song.midnight.mid" becomes "song.midnight.arv"); any other path unchanged.
std::string replaceExtension(const std::string& path, const std::string& from,
                             const std::string& fromCapitals, const std::string& to);
