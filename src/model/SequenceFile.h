#pragma once
// The sequence file: a header chunk ("MThd" for a Standard MIDI File, "Arvq" for the own format;
// header length 6, format 0 or 1, number of track chunks, division) and one "MTrk" chunk per track
// in track-list order (see TrackChunk.h for what a chunk carries beside the track's events).
//
// The reader parses the whole file into a new sequence first; only when every check has passed
// does it replace the caller's sequence and tell the windows (grid rows and cells, tempo, meter,
// key and comments, the engine's division, tempo and meter, the librarian, the bank and program
// of every track sent to the default output). A refused file changes nothing.
//
// What lives where after a read: the comments (track 1's Text event) in the comments window, the
// key (track 1's first key signature, when it lies at tick 0) in the key field, the library
// (every system-exclusive event and "SYSX" description) in the librarian, each track's name, loop,
// bank, program and port in its grid row; the writer puts them back into the file, so reading and
// writing again gives the same bytes.
#include "model/FileStatus.h"
#include "model/ISequenceHost.h"
#include "model/Sequence.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reads a sequence file held in `bytes` into `sequence`; 0 or a refusal (FileStatus.h).
FileStatus readSequence(std::span<const std::uint8_t> bytes, ISequenceHost& host, Sequence& sequence);

// Reads the file at `path` whole and then as readSequence; -13 "Can't open file: " + path when it
// cannot be opened or read.
FileStatus readSequenceFile(const std::string& path, ISequenceHost& host, Sequence& sequence);

// The file's bytes for the sequence, with the comments, the key and the library taken from the
// windows and the settings records from the grid. The sequence does not change. False (and
// `out` empty) when the sequence cannot be written: no tracks, more than 65535, a division that
// does not fit the header, a tag, header length or file type that the reader would refuse, or a
// time between two events of more than 0x0FFFFFFF ticks.
bool writeSequence(const Sequence& sequence, const ISequenceHost& host, std::vector<std::uint8_t>& out);

// The largest file the reader accepts, so that no input can make it allocate without bound.
constexpr std::uintmax_t kMaxSequenceFileBytes = 64u * 1024u * 1024u;
