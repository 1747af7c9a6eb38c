#pragma once
// One "MTrk" chunk of a sequence file: the track's events between the settings records that the
// writer adds in front of and behind them and that the reader takes out again.
//
// Settings records (sequencer-specific meta events, FF 7F, of seven data bytes: a four-letter
// identifier and three decimal digits): "LOOP" (loop count), "VOLM" (volume percent, 0..100), and
// the bank, channel (1..16) and program records, whose identifiers are four capital letters
// beginning with B, C and P. A record is recognised only by all seven bytes, so other programs'
// sequencer-specific events (which begin with a manufacturer's id) are never read as settings; a
// value out of its range is ignored. The settings records leave the track, and in an own-format
// file so does a "SYSX" record followed by its library message; every other sequencer-specific
// event is part of the song (another program's settings, which it reads back) and stays in its
// track at its time. An empty one (FF 7F 00) carries nothing but its time: the writer bridges a
// gap longer than one delta time holds with such fillers, and the reader drops them.
#include "model/ByteCursor.h"
#include "model/ByteWriter.h"
#include "model/CEvent.h"
#include "model/IMidiTrack.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a chunk said about its track beside the events: the values of the settings records and
// names the reader took out of it (the track holds them too, but for the bank and program records,
// whose values are the track's first bank select and program change).
struct TrackSettings {
    std::optional<std::string> name; // decoded for showing, at most 54 characters
    std::optional<int> loopCount;
    std::optional<int> volume;
    std::optional<int> bank;
    std::optional<int> program;
    std::optional<int> channel; // 0..15, from a channel record
    std::optional<int> port;
    bool operator==(const TrackSettings&) const = default;
};

// The longest track name kept.
constexpr std::size_t kMaxTrackName = 54;

// Something of a chunk that the reader left out: the track's number (its position in the song, 1
// for the first chunk; 0 for a chunk after the song's tracks), the absolute tick where it lay and
// what it was, in words for the user.
struct LeftOut {
    int track = 0;
    std::uint32_t tick = 0;
    std::string what;
    bool operator==(const LeftOut&) const = default;
};

// Reads one chunk from the file cursor into `track` (which should be empty and in delta mode):
// events in delta times, the track's end time (its End of track), for track 1 the text (the first
// Text event at tick 0: the comments), for other tracks the name (its bytes, and decoded for
// showing, see FileText.h: the first name at tick 0), channel (a channel record, else the first
// channel message, else unchanged), loop count, volume and port (the last port record); what the
// chunk's records and name said goes into `settings` as well; with `library` set (own-format files, the only
// ones the writer gives descriptions), library messages (a system-exclusive event right after its
// "SYSX" description) are appended to `sysEx` with their descriptions. Every other
// system-exclusive event, text, name, sequencer-specific event and port record stays in the track
// where it is, but for a port record that ends the track at the time of the event before it and
// names another port than the track's record before it (where the writer puts the record of a
// port that the track's own records do not name). Events that leave the track (settings, the
// comments, the row's name, that last port record, end of track, library messages, empty events
// and empty sequencer-specific events, and tempo, time-signature and key-signature events too short
// or invalid for their type) give their delta time to the event after them, so every event that
// stays keeps its time. The chunk ends at its End of track or its last byte.
// What the song cannot use is left out and, with `leftOut` given, listed there: the tempo,
// time-signature and key-signature events too short or invalid for their type (a tempo of 0, a
// numerator of 0 or a denominator above 2^30 would divide by zero), the events that follow an
// End of track before the chunk's last byte, and each run of data bytes that no channel status
// gives a meaning to (at the chunk's start, after a meta or system-exclusive event, or after a
// status byte 0xF1..0xFE, which no track holds): they read as no event, and what they were is
// lost. A stray status byte alone, and bytes after the End of track that begin no event
// (padding), lose nothing and are not listed.
// False when the chunk does not begin with "MTrk", its length reaches past the file, an event
// reaches past the chunk, or the track would last more than 2^31 - 1 ticks.
bool readTrackChunk(ByteCursor& file, IMidiTrack& track, TrackSettings& settings,
                    ILinkedSequence<CEvent>& sysEx, bool library, std::vector<LeftOut>* leftOut = nullptr);

// What lies after the chunks a reader took (`chunks` of them, the last one starting at
// `lastChunk`, `rest` the bytes after it) and leaves unread, listed in `leftOut`:
// - the events of the last chunk beyond where its length ends it, when they end with their End of
//   track right where the file ends or a further "MTrk" begins (a length of 0, or one that ends
//   the chunk at an event before its End of track): for track `lastTrack`, at the first one's tick;
// - the events of each further "MTrk" chunk, for track 0, said to lie `beyond` ("beyond the 4 the
//   file's header counts").
// Chunks of other tags are passed by their lengths. Bytes that begin no chunk, and chunks with no
// event but their End of track, lose nothing and are not listed.
void listLeftAfterChunks(ByteCursor lastChunk, ByteCursor rest, int lastTrack, std::size_t chunks,
                         const std::string& beyond, std::vector<LeftOut>& leftOut);

// Why readTrackChunk refused the chunk that starts at `in`, in words for the user, `track` naming
// it ("track 3"): no "MTrk", a length past the file, the first event that cannot be read (by its
// byte in the chunk), or a time past the last tick a track can reach.
std::string trackChunkFault(ByteCursor in, const std::string& track);

// Whether the chunk that starts at `in` (a cursor over the rest of the file) holds a wrong length:
// where its length says it ends lies neither the next "MTrk" nor the file's end, but its events,
// read on from its start, end with their first End of track right where the next "MTrk" or the
// file's end begins, before the claimed end or past it. A chunk one byte too long, or one whose
// length says 0, is thus named itself, not the chunk after it, which then does not begin with
// "MTrk"; a chunk whose events say nothing that certain is left to trackChunkFault. The reason in
// words for the user, `track` naming the chunk ("track 2"), or nothing.
std::optional<std::string> trackLengthFault(ByteCursor in, const std::string& track);

// Events the writer puts around a track's own events, each at delta time 0, and an event written
// in place of one of the track's own.
struct TrackChunkExtras {
    std::vector<CEvent> leading;  // before the track's events
    std::vector<CEvent> trailing; // after them, before the port record and the End of track
    std::optional<std::pair<std::size_t, CEvent>> replacement; // 1-based position, event
};

// Writes one chunk: "MTrk", its length, the leading events, the track's events (delta or absolute
// mode; empty events are left out and their delta goes to the next event; the track's port
// records are left out when its port is -1), the trailing events, a port record when the port is
// not -1 and the last of the track's own port records does not name it, End of track at the
// track's end time (or at its last event when that is later). A time between two events longer
// than 0x0FFFFFFF ticks (the largest delta time on file) is bridged with empty sequencer-specific
// events (FF 7F 00), so every event keeps its time. The track does not change. Returns the chunk's
// length, or nothing when the chunk is longer than a reader takes (2^31 - 1 bytes).
std::optional<std::uint32_t> writeTrackChunk(ByteWriter& out, const IMidiTrack& track,
                                             const TrackChunkExtras& extras);

// A settings record: FF 7F 07 identifier d d d, the value cut to three digits ("%.3d").
CEvent settingsRecord(const char identifier[4], int value);
// A meta event of the type holding the bytes.
CEvent metaEvent(unsigned char type, const std::string& data);
