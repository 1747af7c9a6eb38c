#include "model/ByteCursor.h"
#include "model/EventIO.h"
#include "model/FileEvents.h"
#include "model/MusicalTime.h"
#include "model/ReadBack.h"
#include "model/SequenceFile.h"
#include "model/SmfBuilder.h"
#include "model/TrackChunk.h"
#include "model/TrackEvents.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace
{

class SequenceFile : public ::testing::Test
{
  protected:
    // Reads as the main window does, without its windows: the texts are those the windows
    // would show.
    FileStatus read(const Bytes& bytes)
    {
        ReadBack back = readBack(bytes, true);
        if (back.status.ok()) {
            sequence = std::move(back.sequence);
            texts = std::move(back.texts);
        }
        return back.status;
    }
    Bytes write()
    {
        Bytes out;
        EXPECT_TRUE(writeSequence(sequence, texts, out));
        return out;
    }

    Sequence sequence;
    SequenceTexts texts;
};

// The reader alone: everything the windows will show is in the result.
TEST_F(SequenceFile, TheReaderGivesAResultAndTouchesNoWindow)
{
    const Bytes conductor = cat({{0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0},       // 100 bpm
                                 {0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08}, // 6/8
                                 {0x00, 0xFF, 0x59, 0x02, 0x01, 0x00},             // G+
                                 {0x00, 0xFF, 0x01, 0x04},
                                 text("Note"),
                                 kEndOfTrack});
    const Bytes piano = cat({{0x00, 0xFF, 0x03, 0x05}, text("Piano"), {0x00, 0xC2, 0x05}, kEndOfTrack});
    SequenceReadResult read = readSequence(smf({conductor, piano}, 1, 96));

    ASSERT_TRUE(read.status.ok());
    ASSERT_EQ(read.sequence.trackCount(), 2u);
    EXPECT_EQ(read.tempo, 100);
    EXPECT_EQ(read.meterNumerator, 6);
    EXPECT_EQ(read.meterDenominator, 8);
    EXPECT_EQ(read.key, "G+ ");
    EXPECT_EQ(read.comments, "Note");
    ASSERT_EQ(read.settings.size(), 2u);
    EXPECT_EQ(read.settings[1].name, std::optional<std::string>("Piano"));

    const SequenceReadResult refused = readSequence(Bytes{'M', 'T', 'h', 'd'});
    EXPECT_FALSE(refused.status.ok());
}

TEST_F(SequenceFile, TracksWithoutChannelKeepTheirPresetChannel)
{
    std::vector<Bytes> tracks(17, kEndOfTrack);
    Bytes file = header("MThd", 6, 1, 17, 480);
    for (const Bytes& t : tracks) {
        const Bytes c = chunk(t);
        file.insert(file.end(), c.begin(), c.end());
    }
    ASSERT_TRUE(read(file).ok());
    EXPECT_EQ(sequence.track(1).channel(), -1);
    EXPECT_EQ(sequence.track(2).channel(), 0);
    EXPECT_EQ(sequence.track(16).channel(), 14);
    EXPECT_EQ(sequence.track(17).channel(), 0);
}

TEST_F(SequenceFile, RunningStatusIsExpandedOnReading)
{
    const Bytes t =
        cat({{0x00, 0x90, 0x3C, 0x64, 0x10, 0x3E, 0x64, 0x10, 0x3C, 0x00, 0x00, 0xC1, 0x05, 0x00, 0x06},
             kEndOfTrack});
    ASSERT_TRUE(read(smf({kEndOfTrack, t})).ok());
    EXPECT_EQ(eventsOf(sequence.track(2)), (std::vector<std::pair<int, Bytes>>{{0, {0x90, 0x3C, 0x64}},
                                                                               {0x10, {0x90, 0x3E, 0x64}},
                                                                               {0x10, {0x90, 0x3C, 0x00}},
                                                                               {0, {0xC1, 0x05}},
                                                                               {0, {0xC1, 0x06}}}));
}

// Events are read straight from the bytes while a whole channel message certainly fits before the
// chunk's end, and byte by byte near it: both ways must give the same events, and refuse the same
// corrupt ones, wherever in the chunk an event lies.
TEST_F(SequenceFile, EventsReadTheSameAtTheChunksEndAsBeforeIt)
{
    using Events = std::vector<std::pair<int, Bytes>>;
    struct Case {
        const char* name;
        Bytes events;
        bool refused;
        Events read;
    };
    const Case cases[] = {
        {"a note with its status", {0x00, 0x90, 0x3C, 0x64}, false, {{0, {0x90, 0x3C, 0x64}}}},
        {"a note in running status",
         {0x00, 0x90, 0x3C, 0x64, 0x10, 0x3C, 0x00},
         false,
         {{0, {0x90, 0x3C, 0x64}}, {0x10, {0x90, 0x3C, 0x00}}}},
        {"a program change in running status",
         {0x00, 0xC1, 0x05, 0x7F, 0x06},
         false,
         {{0, {0xC1, 0x05}}, {0x7F, {0xC1, 0x06}}}},
        {"a pitch bend after a note",
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0xE2, 0x00, 0x40},
         false,
         {{0, {0x90, 0x3C, 0x64}}, {0, {0xE2, 0x00, 0x40}}}},
        {"a delta time of four bytes",
         {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64},
         false,
         {{0x0FFFFFFF, {0x90, 0x3C, 0x64}}}},
        {"a delta time of two bytes in running status",
         {0x00, 0x90, 0x3C, 0x64, 0x81, 0x00, 0x3C, 0x00},
         false,
         {{0, {0x90, 0x3C, 0x64}}, {0x80, {0x90, 0x3C, 0x00}}}},
        {"a delta time of five bytes", {0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x64}, true, {}},
        {"a status byte for the first data byte", {0x00, 0x90, 0x90, 0x64}, true, {}},
        {"a status byte for the second data byte", {0x00, 0x90, 0x3C, 0x80}, true, {}},
        {"a status byte for running status's second data byte",
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0x3C, 0xFE},
         true,
         {}},
        {"a data byte after a meta event, with no running status",
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x06, 0x00, 0x00, 0x3C},
         false,
         {{0, {0x90, 0x3C, 0x64}}, {0, {0x06, 0x00}}}},
        {"a data byte after a system-exclusive message",
         {0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3C},
         false,
         {{0, {0xF0, 0xF7}}}},
        // The chunk ends at its End of track; a port record at the time of the event before it and
        // of the End of track leaves the track (the writer puts the track's port back there), one
        // before a later End of track stays.
        {"a note after the End of track",
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0x90, 0x3E, 0x64},
         false,
         {{0, {0x90, 0x3C, 0x64}}}},
        {"a port record at the End of track",
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x20, 0x01, 0x02, 0x00, 0xFF, 0x2F, 0x00},
         false,
         {{0, {0x90, 0x3C, 0x64}}}},
        {"a port record before a later End of track",
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x20, 0x01, 0x02, 0x60, 0xFF, 0x2F, 0x00},
         false,
         {{0, {0x90, 0x3C, 0x64}}, {0, {0x20, 0x01, 0x02}}}},
    };
    for (const Case& c : cases) {
        // At the chunk's end, with nothing after the events; then followed by an End of track and
        // bytes after it that the reader leaves alone.
        const Bytes atEnd = c.events;
        const Bytes beforeIt = cat({c.events, kEndOfTrack, Bytes(8, 0x00)});
        for (const Bytes* body : {&atEnd, &beforeIt}) {
            SCOPED_TRACE(std::string(c.name) + (body == &atEnd ? ", at the end" : ", before it"));
            const FileStatus status = read(smf({kEndOfTrack, *body}));
            EXPECT_EQ(!status.ok(), c.refused);
            if (status.ok()) {
                EXPECT_EQ(eventsOf(sequence.track(2)), c.read);
            }
        }
    }
}

// Saving must not report success for a file that could not be read back, and says why.
TEST_F(SequenceFile, WriterRefusesAHeaderTheReaderWouldRefuse)
{
    struct Case {
        const char* what;
        void (*spoil)(Sequence&);
        const char* why;
    } cases[] = {
        {"division 0", [](Sequence& s) { s.division = 0; },
         "a division of 0 ticks per quarter note does not fit a file (1 to 32767)"},
        {"SMPTE division", [](Sequence& s) { s.division = 0x8000; },
         "a division of 32768 ticks per quarter note does not fit a file (1 to 32767)"},
        {"short tag", [](Sequence& s) { s.fileFormatTag = "MTh"; },
         "the file tag \"MTh\" is neither \"MThd\" nor \"Arvq\""},
        {"other tag", [](Sequence& s) { s.fileFormatTag = "RIFF"; },
         "the file tag \"RIFF\" is neither \"MThd\" nor \"Arvq\""},
        {"header length", [](Sequence& s) { s.headerLength = 8; }, "a header length of 8 is not 6"},
        {"format 2", [](Sequence& s) { s.fileType = 2; }, "a file of type 2 is neither type 0 nor type 1"},
        {"no tracks", [](Sequence& s) { s.removeAllTracks(); }, "the song has no tracks"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(read(smf({kEndOfTrack, cat({{0x00, 0x90, 0x3C, 0x64}, kEndOfTrack})})).ok());
        Bytes out{1, 2, 3};
        ASSERT_TRUE(writeSequence(sequence, texts, out)) << c.what;
        c.spoil(sequence);
        std::string why;
        EXPECT_FALSE(writeSequence(sequence, texts, out, &why)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
    }
}

// How many empty sequencer-specific events (FF 7F 00) the file's chunks hold.
int emptyRecordsIn(const Bytes& file)
{
    const Bytes filler{0xFF, 0x7F, 0x00};
    int count = 0;
    for (auto at = file.begin();
         (at = std::search(at, file.end(), filler.begin(), filler.end())) != file.end(); ++at)
        ++count;
    return count;
}

// A delta time holds at most 0x0FFFFFFF ticks: a longer gap between two events (also after an
// empty event, which gives its time to the next, and before the End of track) passes in empty
// sequencer-specific events, so every later event and the track's end read back in place.
TEST_F(SequenceFile, WriterBridgesAGapNoDeltaTimeCanHold)
{
    struct Case {
        std::uint32_t emptyAt; // 0: no empty event
        std::uint32_t noteAt;
        std::uint32_t endAt; // the track's end; 0: at the note
        int fillers;
    } cases[] = {
        {0, 0x0FFFFFFF, 0, 0},          {0, 0x10000000, 0, 1},
        {0x08000000, 0x0FFFFFFF, 0, 0}, {0x08000000, 0x10000000, 0, 1}, // the empty event's time counts
        {0, 0x1FFFFFFE, 0, 1},          {0, 0x1FFFFFFF, 0, 2},
        {0, 0x7FFFFFFF, 0, 8}, // the last tick a track reaches
        {0, 480, 0x30000480, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noteAt);
        ASSERT_TRUE(read(smf({kEndOfTrack, cat({{0x00, 0x90, 0x3C, 0x64}, kEndOfTrack})})).ok());
        IMidiTrack& track = sequence.track(2);
        track.makeAbsolute();
        if (c.emptyAt != 0)
            track.insertEvent(CEvent(), static_cast<int>(c.emptyAt));
        track.insertEvent(CEvent(0, CEvent::Channel, {0x80, 0x3C, 0x00}), static_cast<int>(c.noteAt));
        track.makeDelta();
        track.setEndTime(c.endAt);
        Bytes out;
        std::string why;
        ASSERT_TRUE(writeSequence(sequence, texts, out, &why)) << why;
        EXPECT_EQ(emptyRecordsIn(out), c.fillers);
        const SequenceReadResult reread = readSequence(out);
        ASSERT_TRUE(reread.status.ok()) << reread.status.message;
        const auto events = eventsOf(reread.sequence.track(2));
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(static_cast<std::uint32_t>(events[1].first), c.noteAt);
        EXPECT_EQ(reread.sequence.track(2).endTime(), std::max(c.noteAt, c.endAt));
    }
}

// The system's own settings records leave the track (their values go to the grid); a library
// description leaves it in an own-format file when its message follows it. Every other
// sequencer-specific event is another program's setting: it stays in its track at its time and is
// written back as it was. An empty one is a filler that only carried time.
TEST_F(SequenceFile, OnlyTheSystemsOwnSequencerSpecificEventsLeaveTheTrack)
{
    const Bytes message{0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7};
    struct Case {
        const char* what;
        std::string tag;
        Bytes data;
        Bytes after; // events right after the record
        bool stays;
    } cases[] = {
        {"loop", "MThd", text("LOOP007"), {}, false},
        // The record's time goes to the event after it, whatever kind that is.
        {"loop, then a marker", "MThd", text("LOOP007"), cat({{0x00, 0xFF, 0x06, 0x01}, text("A")}), false},
        // The message cancels the writer's running status: the note after it keeps its status byte.
        {"loop, then a system-exclusive message and a note of the first note's status", "MThd",
         text("LOOP007"), cat({message, {0x00, 0x90, 0x40, 0x64}}), false},
        {"volume", "MThd", text("VOLM050"), {}, false},
        {"bank", "MThd", text("BANK012"), {}, false},
        {"channel", "MThd", text("CHAN010"), {}, false},
        {"program", "MThd", text("PROG000"), {}, false},
        {"channel out of range", "MThd", text("CHAN017"), {}, false},
        {"empty filler", "MThd", {}, {}, false},
        {"another identifier", "MThd", text("XTRA123"), {}, true},
        {"lower case", "MThd", text("loop007"), {}, true},
        {"no digits", "MThd", text("LOOP"), {}, true},
        {"eight bytes", "MThd", text("LOOP0070"), {}, true},
        {"a manufacturer's", "MThd", {0x43, 0x7B, 0x01, 0x00, 0x00, 0x00, 0x01}, {}, true},
        {"a three-byte id", "MThd", {0x00, 0x00, 0x41}, {}, true},
        {"a description with its message", "Arvq", text("SYSXReset"), message, false},
        {"a description alone", "Arvq", text("SYSXReset"), {}, true},
        {"a description with a note before its message", "Arvq", text("SYSXReset"),
         cat({{0x00, 0x90, 0x40, 0x64}, message}), true},
        {"a description in a Standard MIDI File", "MThd", text("SYSXReset"), message, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes record{0x60, 0xFF, 0x7F, static_cast<std::uint8_t>(c.data.size())};
        record.insert(record.end(), c.data.begin(), c.data.end());
        const Bytes file =
            smf({kEndOfTrack,
                 cat({{0x00, 0x90, 0x3C, 0x64}, record, c.after, {0x60, 0x80, 0x3C, 0x00}, kEndOfTrack})},
                1, 480, c.tag);
        ASSERT_TRUE(read(file).ok());
        // The note-off keeps its tick whatever leaves before it.
        int tick = 0;
        std::vector<std::pair<int, Bytes>> records;
        for (const auto& [delta, bytes] : eventsOf(sequence.track(2))) {
            tick += delta;
            if (bytes[0] == 0x7F)
                records.emplace_back(tick, bytes);
        }
        EXPECT_EQ(tick, 0xC0);
        Bytes stored{0x7F, static_cast<std::uint8_t>(c.data.size())};
        stored.insert(stored.end(), c.data.begin(), c.data.end());
        const std::vector<std::pair<int, Bytes>> expected =
            c.stays ? std::vector<std::pair<int, Bytes>>{{0x60, stored}}
                    : std::vector<std::pair<int, Bytes>>{};
        EXPECT_EQ(records, expected);
        // The library takes a description and its message only when the one follows the other.
        const bool described =
            !c.stays && c.data.size() >= 4 && std::equal(c.data.begin(), c.data.begin() + 4, "SYSX");
        EXPECT_EQ(texts.library.numberOfElements(), described ? 2u : 0u);

        // Written back where it was: read again, the track holds the same events.
        const std::vector<std::pair<int, Bytes>> before = eventsOf(sequence.track(2));
        ASSERT_TRUE(read(write()).ok());
        EXPECT_EQ(eventsOf(sequence.track(2)), before);
    }
}

TEST_F(SequenceFile, WriterUsesRunningStatusUntilAMetaEvent)
{
    Sequence s;
    auto t = std::make_unique<IMidiTrack>(1, 480);
    t->addEvent(CEvent(0, CEvent::Channel, {0x90, 0x3C, 0x64}));
    t->addEvent(CEvent(0, CEvent::Channel, {0x90, 0x3E, 0x64}));
    t->addEvent(CEvent(0, CEvent::Meta, {0x51, 0x03, 0x07, 0xA1, 0x20}));
    t->addEvent(CEvent(0, CEvent::Channel, {0x90, 0x40, 0x64}));
    t->addEvent(CEvent(5, CEvent::Empty, {})); // left out, its delta kept
    t->addEvent(CEvent(5, CEvent::Channel, {0x80, 0x40, 0x00}));
    t->addEvent(CEvent(0, CEvent::Channel, {0x80, 0xC1, 0x80})); // data bytes of 7 bits on file
    s.addTrack(std::move(t));
    SequenceTexts empty;
    empty.comments = "";
    empty.key = "";
    Bytes out;
    ASSERT_TRUE(writeSequence(s, empty, out));
    const Bytes events = cat({{0x00, 0x90, 0x3C, 0x64, 0x00, 0x3E, 0x64},
                              {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                              {0x00, 0x90, 0x40, 0x64, 0x0A, 0x80, 0x40, 0x00, 0x00, 0x41, 0x00},
                              kEndOfTrack});
    EXPECT_EQ(out, cat({header("MThd", 6, 1, 1, 480), chunk(events)}));
    s.track(1).computeLength();
    EXPECT_EQ(s.track(1).trackLength() + 4, events.size()); // what the track says it writes, and End of track
}

// A track read from a file and written back without the settings records gives the chunk's bytes
// again: running status as the file used it (a status byte again wherever the channel or the kind
// of message changes), and the port records where they were. The last port record gives the track
// its port; one right before the End of track that names another port than the record before it
// is the writer's (it leaves the track and the writer puts it back), one that repeats the port
// stays where it is. A port set after the read gets a record of its own before the End of track.
TEST(SequenceFileWriter, ATrackReadAndWrittenBackKeepsItsBytes)
{
    constexpr int kKeep = -2;
    const Bytes notes{0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00};
    const Bytes port1{0x00, 0xFF, 0x20, 0x01, 0x01};
    const Bytes port2{0x00, 0xFF, 0x20, 0x01, 0x02};
    struct Case {
        const char* name;
        Bytes events;        // the chunk's events before its End of track
        int port;            // the track's port after the read
        std::size_t records; // port records the track holds after the read
        int newPort = kKeep; // a port set after the read
        Bytes written = {};  // the events written, before the End of track; empty: `events`
    };
    const Case cases[] = {
        {"notes of two channels in running status",
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0x91, 0x3E, 0x64, 0x00, 0x40, 0x64,
          0x60, 0x90, 0x3C, 0x00, 0x00, 0x91, 0x3E, 0x00, 0x00, 0x40, 0x00},
         -1,
         0},
        {"a controller and a note of one channel",
         {0x00, 0xB0, 0x07, 0x64, 0x00, 0x0A, 0x40, 0x00, 0x90, 0x3C, 0x64, 0x60, 0xB0, 0x07, 0x50},
         -1,
         0},
        {"a port record alone before the End of track", cat({notes, port2}), 2, 0},
        {"the track's port record repeated before its End of track", cat({port2, notes, port2}), 2, 2},
        {"two records of one port before the End of track", cat({notes, port2, port2}), 2, 2},
        {"a record of port 1, then one of port 2 before the End of track", cat({port1, notes, port2}), 2, 1},
        {"a record of port 2, then one of port 1 before the End of track", cat({port2, notes, port1}), 1, 1},
        {"the repeated record, and port 5 set", cat({port2, notes, port2}), 5, 2, 5,
         cat({port2, notes, port2, {0x00, 0xFF, 0x20, 0x01, 0x05}})},
        {"a record of port 2 before the End of track, and no port set", cat({port2, notes, port2}), -1, 2, -1,
         notes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = smf({kEndOfTrack, cat({c.events, kEndOfTrack})});
        ReadBack back = readBack(file);
        ASSERT_TRUE(back.status.ok()) << back.status.message;
        IMidiTrack& track = back.sequence.track(2);
        if (c.newPort != kKeep)
            track.setPort(c.newPort);
        EXPECT_EQ(track.port(), c.port);
        const auto records = std::count_if(track.events().begin(), track.events().end(), [](const CEvent& e) {
            return e.kind() == CEvent::Meta && e.firstByte() == 0x20;
        });
        EXPECT_EQ(static_cast<std::size_t>(records), c.records);

        Bytes saved;
        ASSERT_TRUE(writeSequence(back.sequence, back.texts, saved));
        const Bytes& written = c.written.empty() ? c.events : c.written;
        EXPECT_EQ(saved, smf({kEndOfTrack, cat({written, kEndOfTrack})}));
        // Read and written again, the file stays as it is.
        ReadBack again = readBack(saved);
        ASSERT_TRUE(again.status.ok());
        EXPECT_EQ(again.sequence.track(2).port(), c.port);
        Bytes savedAgain;
        ASSERT_TRUE(writeSequence(again.sequence, again.texts, savedAgain));
        EXPECT_EQ(savedAgain, saved);
    }
}

// Tempo, time-signature and key-signature events the musical time cannot use, and the events
// after an End of track that ends its chunk early, are left out of the song, and the result says
// which and where (track, tick); everything else of the file stays.
TEST(SequenceFileReader, WhatTheSongCannotUseIsLeftOutAndListed)
{
    const Bytes tempo{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    struct Case {
        const char* name;
        Bytes conductor; // events before the End of track
        Bytes track;     // the chunk's events, End of track included
        std::vector<LeftOut> leftOut;
        std::size_t conductorEvents; // the events track 1 keeps
        std::size_t trackEvents;
    };
    const Case cases[] = {
        {"a tempo of 0",
         cat({tempo, {0x87, 0x40, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}}),
         kEndOfTrack,
         {{1, 960, "a tempo of 0"}},
         1,
         0},
        {"a tempo event of two bytes",
         {0x83, 0x60, 0xFF, 0x51, 0x02, 0x07, 0xA1},
         kEndOfTrack,
         {{1, 480, "a tempo event of 2 bytes, not 3"}},
         0,
         0},
        {"a time signature of 0 beats",
         cat({tempo, {0x00, 0xFF, 0x58, 0x04, 0x00, 0x02, 0x18, 0x08}}),
         kEndOfTrack,
         {{1, 0, "a time signature of 0 beats"}},
         1,
         0},
        {"a time signature of a 1/2^31 note",
         {0x8F, 0x00, 0xFF, 0x58, 0x04, 0x03, 0x1F, 0x18, 0x08},
         kEndOfTrack,
         {{1, 1920, "a time signature whose denominator is 2 to the power of 31"}},
         0,
         0},
        {"a time signature of 2^30 still counts",
         {0x00, 0xFF, 0x58, 0x04, 0x03, 0x1E, 0x18, 0x08},
         kEndOfTrack,
         {},
         1,
         0},
        {"a time signature of three bytes",
         {0x00, 0xFF, 0x58, 0x03, 0x03, 0x02, 0x18},
         kEndOfTrack,
         {{1, 0, "a time signature of 3 bytes, not 4"}},
         0,
         0},
        {"a key signature of one byte",
         {0x00, 0xFF, 0x59, 0x01, 0x02},
         kEndOfTrack,
         {{1, 0, "a key signature of 1 byte, not 2"}},
         0,
         0},
        {"notes after an early End of track",
         tempo,
         {0x00, 0x90, 0x3C, 0x64, 0x60, 0xFF, 0x2F, 0x00, 0x60, 0x80, 0x3C, 0x00, 0x00, 0x90, 0x3E, 0x64,
          0x60, 0x3E, 0x00},
         {{2, 96, "3 events after the track's End of track (1 note)"}},
         1,
         1},
        {"a meta event after an early End of track",
         tempo,
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0xFF, 0x06, 0x01, 'A'},
         {{2, 0, "1 event after the track's End of track"}},
         1,
         1},
        // Bytes after the End of track that begin no event leave nothing out.
        {"zeros after the End of track", tempo, cat({kEndOfTrack, {0x00, 0x00, 0x00}}), {}, 1, 0},
        // A status byte that no track holds takes the running status from the notes after it,
        // whose bytes then read as no event, and so does what follows them (the End of track
        // here); alone it loses nothing.
        {"a note-off after a stray clock byte",
         tempo,
         cat({{0x00, 0x90, 0x3C, 0x64, 0x00, 0xF8, 0x60, 0x3C, 0x40}, kEndOfTrack}),
         {{2, 0, "the status byte 0xF8 and 3 data bytes after it, which read as no event"}},
         1,
         1},
        {"a stray clock byte alone",
         tempo,
         cat({{0x00, 0x90, 0x3C, 0x64, 0x00, 0xF8, 0x60, 0x80, 0x3C, 0x00}, kEndOfTrack}),
         {},
         1,
         2},
        {"a note-off in running status after a meta event",
         tempo,
         cat({{0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x06, 0x01, 'A', 0x60, 0x3C, 0x00}, kEndOfTrack}),
         {{2, 96, "3 data bytes with no status byte before them, which read as no event"}},
         1,
         2},
        {"a data byte before the first status byte",
         tempo,
         cat({{0x00, 0x3C, 0x00, 0x90, 0x3C, 0x64}, kEndOfTrack}),
         {{2, 0, "1 data byte with no status byte before it, which reads as no event"}},
         1,
         1},
        {"several in one file",
         cat({{0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}, {0x60, 0xFF, 0x58, 0x04, 0x00, 0x02, 0x18, 0x08}}),
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0x80, 0x3C, 0x00},
         {{1, 0, "a tempo of 0"},
          {1, 96, "a time signature of 0 beats"},
          {2, 0, "1 event after the track's End of track"}},
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file =
            cat({header("MThd", 6, 1, 2, 480), chunk(cat({c.conductor, kEndOfTrack})), chunk(c.track)});
        const SequenceReadResult read = readSequence(file);
        ASSERT_TRUE(read.status.ok()) << read.status.message;
        EXPECT_EQ(read.leftOut, c.leftOut);
        EXPECT_EQ(read.sequence.track(1).eventCount(), c.conductorEvents);
        EXPECT_EQ(read.sequence.track(2).eventCount(), c.trackEvents);
    }
}

// What lies after the tracks the header counts is not read: the events of a last track whose
// chunk's length ends it early (a length of 0 among them), when they end with its End of track right
// where the file ends or a further chunk begins, and every further track chunk that holds events,
// are listed; padding, bytes that begin no chunk and empty chunks are not. The song is read as
// before.
TEST(SequenceFileReader, WhatLiesAfterTheCountedTracksIsListed)
{
    const Bytes tempo = cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, kEndOfTrack});
    const Bytes notes =
        cat({{0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0x91, 0x3E, 0x64}, kEndOfTrack});
    const Bytes beyond = chunk(notes);
    struct Case {
        const char* name;
        Bytes after; // the bytes after the header and the conductor's chunk
        std::vector<LeftOut> leftOut;
        std::size_t trackEvents; // the events track 2 keeps
    };
    const Case cases[] = {
        {"a track beyond the header's count",
         cat({chunk(notes), beyond}),
         {{0, 0, "track chunk 3, beyond the 2 the file's header counts: 3 events (2 notes)"}},
         3},
        {"two of them, an unknown chunk between",
         cat({chunk(notes), beyond, {'X', 'F', 'K', 'M', 0, 0, 0, 2, 0x01, 0x02}, beyond}),
         {{0, 0, "track chunk 3, beyond the 2 the file's header counts: 3 events (2 notes)"},
          {0, 0, "track chunk 4, beyond the 2 the file's header counts: 3 events (2 notes)"}},
         3},
        {"an empty track beyond the header's count", cat({chunk(notes), chunk(kEndOfTrack)}), {}, 3},
        {"a last chunk whose length says 0",
         cat({chunkClaiming(0, {}), notes}),
         {{2, 0, "3 events beyond the length of the track's chunk (2 notes)"}},
         0},
        {"a last chunk whose length ends it at an event",
         cat({chunkClaiming(4, {}), notes}),
         {{2, 96, "2 events beyond the length of the track's chunk (1 note)"}},
         1},
        {"a length of 0, then a track beyond",
         cat({chunkClaiming(0, {}), notes, beyond}),
         {{2, 0, "3 events beyond the length of the track's chunk (2 notes)"},
          {0, 0, "track chunk 3, beyond the 2 the file's header counts: 3 events (2 notes)"}},
         0},
        {"padding after the last chunk", cat({chunk(notes), Bytes(16, 0x00)}), {}, 3},
        {"bytes that begin no chunk", cat({chunk(notes), {'e', 'n', 'd', '\n'}}), {}, 3},
        // Events that do not end with an End of track where a chunk begins are no certain track.
        {"a length of 0, then events without their End of track",
         cat({chunkClaiming(0, {}), {0x00, 0x90, 0x3C, 0x64}}),
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SequenceReadResult read =
            readSequence(cat({header("MThd", 6, 1, 2, 480), chunk(tempo), c.after}));
        ASSERT_TRUE(read.status.ok()) << read.status.message;
        EXPECT_EQ(read.leftOut, c.leftOut);
        ASSERT_EQ(read.sequence.trackCount(), 2u);
        EXPECT_EQ(read.sequence.track(2).eventCount(), c.trackEvents);
    }
}

// What an open says of a file read with losses names each loss by its track as the grid numbers it
// (a type 1 song's conductor has no row; a track's name follows its number), the bar under the
// song's meters as read, and the tick; a file of many losses gives the first ones and how many more,
// so the notice stays short.
TEST(SequenceFileReader, TheNoticeNamesEachLossByTrackAndBarAndStaysShort)
{
    const std::string header =
        "Parts of the file the song cannot use were left out, and a save writes the song without them:";
    // 4/4 for two bars, then 3/4 (1440 ticks a bar) from tick 3840.
    const Bytes meters = {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x9E,
                          0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08};
    const Bytes zeroTempo = {0xFF, 0x51, 0x03, 0x00, 0x00, 0x00};
    auto noticeOf = [](const Bytes& file) {
        SequenceReadResult read = readSequence(file);
        EXPECT_TRUE(read.status.ok()) << read.status.message;
        read.sequence.track(1).buildMeterMap(); // as the song's document does with the song it opens
        return leftOutNotice(read.leftOut, read.sequence);
    };

    // A type 1 song: a tempo of 0 at the start of bar 4, and a named track's notes after its End
    // of track at tick 4320 (bar 3, beat 2).
    const Bytes bass = cat({{0x00, 0xFF, 0x03, 0x04},
                            text("Bass"),
                            {0x00, 0x90, 0x28, 0x64, 0xA1, 0x60, 0xFF, 0x2F, 0x00, 0x00, 0x80, 0x28, 0x00}});
    EXPECT_EQ(noticeOf(smf({cat({meters, {0x8B, 0x20}, zeroTempo, kEndOfTrack}), cat({bass, kEndOfTrack})})),
              header + "\nConductor track, bar 4 (tick 5280): a tempo of 0" +
                  "\nTrack 1 (Bass), bar 3 (tick 4320): 1 event after the track's End of track");

    // A type 0 song with a tempo of 0 at the start of each of bars 3 to 14.
    Bytes song = meters;
    for (int bar = 3; bar <= 14; ++bar) {
        const Bytes delta = bar == 3 ? Bytes{0x00} : Bytes{0x8B, 0x20};
        song = cat({song, delta, zeroTempo});
    }
    std::string expected = header;
    for (int bar = 3; bar <= 12; ++bar)
        expected += "\nTrack 1, bar " + std::to_string(bar) + " (tick " +
                    std::to_string(3840 + (bar - 3) * 1440) + "): a tempo of 0";
    expected += "\nand 2 more";
    EXPECT_EQ(noticeOf(smf({cat({song, kEndOfTrack})}, 0)), expected);

    EXPECT_EQ(noticeOf(smf({cat({meters, kEndOfTrack})})), "");
}

// What the writer writes, the reader opens: a song whose file reaches the largest file the reader
// takes is written and opens again; one byte more is refused before a byte is written, and says
// why.
class SequenceFileSize : public InTempFolder
{
  protected:
    SequenceFileSize() : InTempFolder("arvelo-sequence-size") {}
    // A song of an empty conductor track and a track of one system-exclusive message of `data`
    // bytes (0xF7 included).
    static Sequence songOfMessage(std::size_t data)
    {
        Sequence song;
        song.addTrack(std::make_unique<IMidiTrack>(1, 480));
        auto track = std::make_unique<IMidiTrack>(2, 480);
        std::vector<unsigned char> bytes(data + 1, 0x11);
        bytes.front() = 0xF0;
        bytes.back() = 0xF7;
        CEvent message(0, CEvent::SysEx, {});
        message.setBytes(bytes.data(), bytes.size());
        track->addEvent(message);
        song.addTrack(std::move(track));
        return song;
    }
};

TEST_F(SequenceFileSize, TheWriterWritesNoFileTheReaderWouldRefuse)
{
    SequenceTexts texts;
    texts.trackRecords = false;
    // The file's size grows byte for byte with the message while its size takes four bytes.
    const std::size_t probe = std::size_t{1} << 22;
    Bytes out;
    ASSERT_TRUE(writeSequence(songOfMessage(probe), texts, out));
    const std::size_t largest = probe + static_cast<std::size_t>(kMaxSequenceFileBytes) - out.size();

    std::string why;
    ASSERT_TRUE(writeSequence(songOfMessage(largest), texts, out, &why)) << why;
    ASSERT_EQ(out.size(), kMaxSequenceFileBytes);
    {
        std::ofstream file("largest.mid", std::ios::binary);
        file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    }
    const SequenceReadResult read = readSequenceFile("largest.mid");
    ASSERT_TRUE(read.status.ok()) << read.status.message;
    ASSERT_EQ(read.sequence.track(2).eventCount(), 1u);
    EXPECT_EQ(read.sequence.track(2).events().firstElement().size(), largest + 1);

    EXPECT_FALSE(writeSequence(songOfMessage(largest + 1), texts, out, &why));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(why, "the file would be larger than 67108864 bytes, more than a sequence file may hold");
}

// The time between a track's last event and its End of track survives a save.
TEST_F(SequenceFile, EveryTrackKeepsItsEndTime)
{
    const Bytes file =
        smf({cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, {0x8F, 0x00, 0xFF, 0x2F, 0x00}}),
             cat({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0x80, 0x3C, 0x00}, {0x83, 0x00, 0xFF, 0x2F, 0x00}}),
             {0x82, 0x00, 0xFF, 0x2F, 0x00}});
    ASSERT_TRUE(read(file).ok());
    EXPECT_EQ(sequence.track(1).endTime(), 1920u);
    EXPECT_EQ(sequence.track(2).endTime(), 96u + 384u);
    const auto kept = keptEvents(write());
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->size(), 3u);
    EXPECT_EQ((*kept)[0].end, 1920u);
    EXPECT_EQ((*kept)[1].end, 480u);
    EXPECT_EQ((*kept)[2].end, 256u);

    // An event later than the end ends the track itself.
    IMidiTrack& track = sequence.track(2);
    track.addEvent(CEvent(1000, CEvent::Channel, {0x90, 0x3E, 0x64}));
    EXPECT_EQ((*keptEvents(write()))[1].end, 1096u);
    // An erased track has no end of its own.
    track.clear();
    EXPECT_EQ((*keptEvents(write()))[1].end, 0u);
}

// The stream forms used by files of one chunk: a chunk written and read back.
TEST_F(SequenceFile, StreamFormsOfTheTrackChunk)
{
    IMidiTrack t(2, 480);
    t.addEvent(CEvent(0, CEvent::Channel, {0x99, 0x24, 0x64}));
    t.addEvent(CEvent(120, CEvent::Channel, {0x99, 0x24, 0x00}));
    t.setPort(4);
    std::stringstream file;
    t.write(file);
    EXPECT_EQ(t.eventCount(), 2u);
    IMidiTrack back(2, 480);
    TrackSettings shown;
    EXPECT_EQ(back.read(file, &shown), 0);
    EXPECT_EQ(back.events(), t.events());
    EXPECT_EQ(back.channel(), 9);
    EXPECT_EQ(back.port(), 4);
    EXPECT_EQ(shown.port, 4); // what the chunk said

    std::stringstream cut(std::string("MTrk\0\0\0\x10\0\x90", 10));
    EXPECT_EQ(back.read(cut), -1);
    std::stringstream other(std::string("MThd\0\0\0\0", 8));
    EXPECT_EQ(back.read(other), -1);
}

// The stream forms of one event carry running status from call to call until a meta event.
TEST(EventStream, EventsWrittenAndReadOneByOne)
{
    const std::vector<CEvent> events = {
        CEvent(0, CEvent::Meta, {0x2F, 0x00}), CEvent(10, CEvent::Channel, {0x90, 0x3C, 0x64}),
        CEvent(20, CEvent::Channel, {0x90, 0x3C, 0x00}), CEvent(0, CEvent::SysExEscape, {0xF7, 0x01, 0x02}),
        CEvent(200, CEvent::Channel, {0xC3, 0x05})};
    std::stringstream s;
    for (const CEvent& e : events)
        e.write(s);
    EXPECT_EQ(s.str().size(), 4u + 4u + 3u + 5u + 4u); // the second note-on without its status
    for (const CEvent& expected : events) {
        CEvent e;
        EXPECT_GT(e.read(s), 0);
        EXPECT_EQ(e, expected);
    }
    CEvent end;
    EXPECT_EQ(end.read(s), 0);
    EXPECT_TRUE(s.fail());
}

TEST(ByteCursor, ReadsNeverPassTheEnd)
{
    const Bytes b{0x81, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x12};
    ByteCursor c(b);
    EXPECT_EQ(c.varLen(), 128u);
    EXPECT_EQ(c.varLen(), 0x0FFFFFFFu);
    EXPECT_FALSE(c.be16());
    EXPECT_TRUE(c.failed());
    EXPECT_FALSE(c.byte()); // a failed cursor answers nothing more

    const Bytes five{0x80, 0x80, 0x80, 0x80, 0x00};
    ByteCursor d(five);
    EXPECT_FALSE(d.varLen());
    EXPECT_TRUE(d.failed());

    ByteCursor e(b);
    auto part = e.take(2);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->be16(), 0x8100u);
    EXPECT_FALSE(part->byte());
    EXPECT_EQ(e.byte(), 0xFFu);
    EXPECT_FALSE(e.take(100));
}

TEST(ByteWriter, VariableLengthForms)
{
    const std::vector<std::pair<std::uint32_t, Bytes>> cases = {{0, {0x00}},
                                                                {127, {0x7F}},
                                                                {128, {0x81, 0x00}},
                                                                {0x3FFF, {0xFF, 0x7F}},
                                                                {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}};
    for (const auto& [value, bytes] : cases) {
        ByteWriter w;
        w.varLen(value);
        EXPECT_EQ(w.data(), bytes) << value;
        EXPECT_EQ(varLenBytes(value), bytes.size());
        ByteCursor c(w.data());
        EXPECT_EQ(c.varLen(), value);
    }
}

} // namespace
