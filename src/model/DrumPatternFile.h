#pragma once
// Drum pattern files (.dpf): a header in the layout of a Standard MIDI File header under the tag
// "MDrm" (length 6, format, number of tracks, ticks per quarter note), then one "MTrk" chunk with
// the pattern's events. All numbers big-endian.
//
// The reader refuses what it cannot show and changes nothing then, but for the pattern, which it
// leaves empty: it never keeps half a file. A division other than the pattern's is taken by
// scaling the event times to the pattern's division, so the steps of the grid stay sixteenth
// notes whatever division the file was written in.
#include "model/IMidiTrack.h"
#include "model/TrackChunk.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct DrumPatternHeader {
    std::uint16_t format = 1;
    std::uint16_t tracks = 1;
    std::uint16_t division = 480;
    std::uint32_t headerLength = 6;
};

enum class DrumPatternError {
    none,
    cannotOpen,    // "Can't open file: " + path
    wrongType,     // "Wrong file type"
    headerLength,  // "Invalid Header Length" + what the header says
    tooManyTracks, // "Wrong number of tracks" + what the header says
    readFailure,   // "Fail on read of file"
};

// The message shown for a refusal (the path and the system's reason go after "Can't open file: ",
// the reader's reason, naming what the file held, after the other messages but "Wrong file type");
// empty for none.
std::string drumPatternMessage(DrumPatternError error, const std::string& path = {},
                               const std::string& reason = {});

// The file's bytes: the header with the format field, one track and the pattern's division, then
// the pattern's events (delta or absolute mode) as a track chunk ending with End of track. Nothing
// when the chunk would be longer than a reader takes. The pattern is not changed.
std::optional<std::vector<std::uint8_t>> encodeDrumPattern(const IMidiTrack& pattern, std::uint16_t format);

// Reads a file's bytes into the pattern (emptied first): on success it holds the events in
// absolute times at its own division and `header` the file's format, track count and the
// pattern's division. On a refusal the pattern is empty, in absolute times, and `header` as it was;
// `why`, when given, says what was wrong with a file that could not be read, or what its header
// held for a wrong header length or number of tracks. `leftOut`, when given, lists what a file that
// was read held and the pattern left out, as a song's reader lists it (see readTrackChunk and
// listLeftAfterChunks: a further track chunk among it), at the pattern's ticks; it is empty after a
// refusal.
DrumPatternError decodeDrumPattern(std::span<const std::uint8_t> bytes, IMidiTrack& pattern,
                                   DrumPatternHeader& header, std::string* why = nullptr,
                                   std::vector<LeftOut>* leftOut = nullptr);
// The same from a file; a file larger than any pattern could be is refused unread, and so is
// anything but a regular file. `reason` holds the system's reason when the file cannot be opened,
// and the reader's when it refused the file (too large, damaged, a header it does not take).
DrumPatternError readDrumPatternFile(const std::string& path, IMidiTrack& pattern, DrumPatternHeader& header,
                                     std::string& reason, std::vector<LeftOut>* leftOut = nullptr);

// What an open tells the user of a pattern read with losses: one line for each thing left out (at
// most 10, then how many more), with the tick it lay at; empty when nothing was.
std::string drumPatternLeftOutNotice(const std::vector<LeftOut>& leftOut);
// Writes the file atomically (the old file stays whole when the write fails); false on failure,
// with the reason in `reason` (the system's, or that the pattern is too long for a file).
bool writeDrumPatternFile(const std::string& path, const IMidiTrack& pattern, std::uint16_t format,
                          std::string& reason);
