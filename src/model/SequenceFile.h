#pragma once
// The sequence file: a header chunk ("MThd" for a Standard MIDI File, "Arvq" for the own format;
// header length 6, format 0 or 1, number of track chunks, division) and one "MTrk" chunk per track
// in track-list order (see TrackChunk.h for what a chunk carries beside the track's events).
//
// The reader parses the whole file into a result of its own and touches nothing else; a result
// that passed every check becomes the song that replaces the open one. A refused file changes
// nothing.
//
// What lives where after a read: the comments (track 1's first Text event, when it lies at tick
// 0) in track 1's text (and then in the comments window), the library (in an own-format file, the
// messages that follow a "SYSX" description) in the result's system-exclusive list (and then in the
// librarian), each track's name (its first name at tick 0), loop count, volume and port in the
// track's settings; the writer puts them back into the file, so reading and writing again gives the
// same bytes. Texts and names keep the bytes the file gave them while they are unchanged.
// Everything else stays in its track where it was: system-exclusive messages, further texts and
// names, and the key signatures (the key field shows track 1's first one, and a key chosen there is
// written in its place). Every track keeps the time of its End of track.
#include "model/FileStatus.h"
#include "model/Sequence.h"
#include "model/TrackChunk.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What a read found: the sequence (its tracks' ports resolved through no connection yet), what
// each track's records said, the comments, the key as the key field shows it, the song's opening
// tempo and meter, and the system-exclusive list.
struct SequenceReadResult {
    FileStatus status;
    Sequence sequence;
    std::vector<TrackSettings> settings; // one per track, in track order
    std::string comments;                // as the comments window shows them
    std::string key = "C+ ";             // as the key field shows it
    int tempo = 120;                     // beats per minute
    int meterNumerator = 4;
    int meterDenominator = 4;
    ILinkedSequence<CEvent> sysEx;
    // What the song could not use and left out (see readTrackChunk), in track order, then what
    // lies after the tracks the header counts (see listLeftAfterChunks): a file read with losses,
    // which the open tells the user of, since a save writes the song without them.
    std::vector<LeftOut> leftOut;
};

// The key field's text for the conductor track's first key signature: what a read shows, and what
// a save leaves in its place unless the user chose another key ("C+ " when there is none or it
// names no key).
std::string conductorKeyText(const IMidiTrack& conductor);

// What the writer takes beside the tracks: the key field, the comments, the librarian's messages
// (each, in an own-format file, after its "SYSX" description; a message holds 0xF0 and the bytes
// up to and including 0xF7, without a size: they go to tick 0 of track 1, ahead of its events),
// and whether each track from track 2 on is written with its loop, volume, channel and name
// records. A save from the main window always writes them; without them each track is written
// with its own events alone, which the programs that compare a written file with the one they read
// (tests, benchmarks, fuzz targets) use.
struct SequenceTexts {
    std::string key = "C+ ";
    std::string comments;
    ILinkedSequence<CEvent> library;
    bool trackRecords = true;
};

// Parses a sequence file held in `bytes`; touches nothing but the result.
SequenceReadResult readSequence(std::span<const std::uint8_t> bytes);
// Reads the file at `path` whole (at most kMaxSequenceFileBytes) and then as readSequence; -13
// "Can't open file: " + path + ": " + the system's reason when it cannot be opened or read or is
// not a regular file.
SequenceReadResult readSequenceFile(const std::string& path);

// The file's bytes for the sequence, with the comments, the key, the library and the settings
// records taken from `texts`. The sequence does not change. False (and `out` empty) when the
// sequence cannot be written, with the reason in `why` when it is given: no tracks, more than
// 65535, a division that does not fit the header, a tag, header length or file type that the
// reader would refuse, a track longer than a reader takes, or a file larger than the reader takes
// (what is saved can be opened again).
bool writeSequence(const Sequence& sequence, const SequenceTexts& texts, std::vector<std::uint8_t>& out,
                   std::string* why = nullptr);

// The largest file the reader accepts, so that no input can make it allocate without bound, and so
// the largest the writer writes.
constexpr std::uintmax_t kMaxSequenceFileBytes = std::uintmax_t{64} * 1024 * 1024;

// What an open tells the user of a read with losses in `song` (the song as read, its meter map
// built): one line for each thing left out (at most kMaxLeftOutLines, then how many more), with its
// track as the grid numbers it (and its name), and the bar and the tick it lay at (a chunk after the
// song's tracks has neither); empty when nothing was.
std::string leftOutNotice(const std::vector<LeftOut>& leftOut, const Sequence& song);
constexpr std::size_t kMaxLeftOutLines = 10;
