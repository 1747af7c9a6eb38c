// The window side of the sequence file: the song a read gives, what it hands to the windows that
// keep the key, the comments and the library, and what a save takes from them. What the views show
// of an opened song is tested on the real main window (mainwindow_openviews_test.cpp).
#include "PianoSong.h"
#include "mainwindow/SequenceApply.h"
#include "mainwindow/SequenceWindowRecord.h"
#include "model/FileEvents.h"
#include "model/MusicalTime.h"
#include "model/SequenceFile.h"
#include "model/SmfBuilder.h"
#include "model/TrackChunk.h"
#include "model/TrackEvents.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>

namespace
{

class SequenceFile : public ::testing::Test
{
  protected:
    FileStatus read(const Bytes& bytes) { return readAndShow(bytes, host, sequence); }
    Bytes write()
    {
        Bytes out;
        EXPECT_TRUE(writeSequenceWithWindowTexts(sequence, host, out));
        return out;
    }

    SequenceWindowRecord host;
    Sequence sequence;
};

// A file that anything else could not read: the windows and the sequence keep what they had.
TEST_F(SequenceFile, RefusalsCarryTheirMessageAndCodeAndChangeNothing)
{
    const Bytes good = smf({cat({{0x00, 0x90, 0x3C, 0x64}, kEndOfTrack})});
    Bytes noEnd = smf({{0x00, 0x90, 0x3C}}); // the chunk ends inside a note-on
    Bytes longChunk = good;
    longChunk[21] = 0x20; // chunk length beyond the file
    Bytes fiveByteDelta = smf({{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x64}});
    Bytes metaTooLong = smf({{0x00, 0xFF, 0x01, 0x10, 'a', 'b'}});
    Bytes notMTrk = good;
    notMTrk[14] = 'X';
    Bytes tooLate;
    for (int i = 0; i < 8; ++i)
        tooLate = cat({tooLate, {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64}});
    tooLate = cat({tooLate, {0x08, 0x90, 0x3C, 0x64}, kEndOfTrack});
    const std::string damaged = "Error reading file - Aborting: ";
    // Three tracks, the second's length wrong: the reader names the second, whose length it is,
    // and not the third, whose chunk then does not begin where the second says it ends.
    const Bytes note = cat({{0x00, 0x90, 0x3C, 0x64}, kEndOfTrack}); // 8 bytes
    auto secondClaiming = [&](std::uint32_t length, const Bytes& events, const Bytes& third) {
        return cat({header("MThd", 6, 1, 3, 480), chunk(kEndOfTrack), chunkClaiming(length, events), third});
    };
    const Bytes damagedThird = cat({text("MTrx"), {0, 0, 0, 4}, kEndOfTrack});

    struct Case {
        const char* name;
        Bytes bytes;
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"empty file", {}, -10, "This is not a valid MIDI or Arvelo Sequencer file"},
        {"short tag", text("MTh"), -10, "This is not a valid MIDI or Arvelo Sequencer file"},
        {"other tag", smf({kEndOfTrack}, 1, 480, "RIFF"), -10,
         "This is not a valid MIDI or Arvelo Sequencer file"},
        {"header length 8", cat({header("MThd", 8, 1, 1, 480), Bytes{0, 0}, chunk(kEndOfTrack)}), -14,
         "Invalid Header Length: the header says 8 bytes, not 6"},
        {"header cut short", cat({text("MThd"), Bytes{0, 0}}), -14,
         "Invalid Header Length: the file ends inside its header"},
        {"format 2", smf({kEndOfTrack}, 2), -10, "Type 2 files not supported"},
        {"format 3", smf({kEndOfTrack}, 3), -10,
         "Invalid format: the header says format 3; formats 0 and 1 are read"},
        {"no tracks", header("MThd", 6, 1, 0, 480), -12, "Wrong number of tracks"},
        {"SMPTE", smf({kEndOfTrack}, 1, 0xE728), -1, " File has SMPTE timing.\n SMPTE timing not supported."},
        {"division 0", smf({kEndOfTrack}, 1, 0), -1, damaged + "the division is 0 ticks per quarter note"},
        {"header without division", Bytes(good.begin(), good.begin() + 13), -1,
         damaged + "the file ends inside its header"},
        {"chunk not MTrk", notMTrk, -1, damaged + "track 1 does not begin with \"MTrk\""},
        {"chunk past the file", longChunk, -1,
         damaged + "track 1 claims 32 bytes but the file holds only 8 after its header"},
        {"event past the chunk", noEnd, -1,
         damaged + "track 1: the event at byte 0 of its chunk is cut short or malformed"},
        {"five-byte number", fiveByteDelta, -1,
         damaged + "track 1: the event at byte 0 of its chunk is cut short or malformed"},
        {"meta size past the chunk", metaTooLong, -1,
         damaged + "track 1: the event at byte 0 of its chunk is cut short or malformed"},
        {"status byte in a data place", smf({{0x00, 0x90, 0x91, 0x40}}), -1,
         damaged + "track 1: the event at byte 0 of its chunk is cut short or malformed"},
        {"a later event of a later track",
         smf({kEndOfTrack, {0x00, 0x90, 0x3C, 0x64, 0x00, 0x90, 0x91, 0x40}}), -1,
         damaged + "track 2: the event at byte 4 of its chunk is cut short or malformed"},
        {"later than a track can last", smf({tooLate}), -1,
         damaged + "track 1 lasts longer than 2147483647 ticks"},
        {"fewer chunks than announced", cat({header("MThd", 6, 1, 3, 480), chunk(kEndOfTrack)}), -1,
         damaged + "the file ends after 1 of its 3 tracks"},
        {"a track one byte too long", secondClaiming(9, note, chunk(kEndOfTrack)), -1,
         damaged + "the length of track 2 is wrong: it claims 9 bytes, but its End of track ends it after 8, "
                   "where the next \"MTrk\" begins"},
        {"a track one byte too short", secondClaiming(7, note, chunk(kEndOfTrack)), -1,
         damaged + "the length of track 2 is wrong: it claims 7 bytes, but its End of track ends it after 8, "
                   "where the next \"MTrk\" begins"},
        {"a track too short for its End of track", secondClaiming(4, note, chunk(kEndOfTrack)), -1,
         damaged + "the length of track 2 is wrong: it claims 4 bytes, but its End of track ends it after 8, "
                   "where the next \"MTrk\" begins"},
        // A length of 0 claims no events, not even an End of track: the events that follow are the
        // track's own, up to the next "MTrk".
        {"a track whose length is 0", secondClaiming(0, note, chunk(kEndOfTrack)), -1,
         damaged + "the length of track 2 is wrong: it claims 0 bytes, but its End of track ends it after 8, "
                   "where the next \"MTrk\" begins"},
        {"the last track one byte too short",
         cat({header("MThd", 6, 1, 2, 480), chunk(kEndOfTrack), chunkClaiming(7, note)}), -1,
         damaged + "the length of track 2 is wrong: it claims 7 bytes, but its End of track ends it after 8, "
                   "where the file ends"},
        // A damaged "MTrk" after a track whose events do not tell where they end is that chunk's own.
        {"a track without End of track before a damaged chunk",
         secondClaiming(4, {0x00, 0x90, 0x3C, 0x64}, damagedThird), -1,
         damaged + "track 3 does not begin with \"MTrk\""},
        {"bytes after an End of track before a damaged chunk",
         secondClaiming(6, cat({kEndOfTrack, {0, 0}}), damagedThird), -1,
         damaged + "track 3 does not begin with \"MTrk\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SequenceWindowRecord fresh;
        fresh.keyField = "D+ ";
        fresh.comments = "kept";
        Sequence kept;
        kept.addTrack(std::make_unique<IMidiTrack>(1, 96));
        kept.division = 96;
        const FileStatus status = readAndShow(c.bytes, fresh, kept);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(status.message, c.message);
        EXPECT_EQ(fresh.keyField, "D+ ");
        EXPECT_EQ(fresh.comments, "kept");
        EXPECT_EQ(kept.trackCount(), 1u);
        EXPECT_EQ(kept.division, 96u);
        EXPECT_EQ(kept.fileFormatTag, "MThd");
    }
    EXPECT_TRUE(read(good).ok());
    // An empty sequencer-specific event only carries time, however long the gap it leaves.
    ASSERT_TRUE(read(smf({{0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x01, 0x90, 0x3C, 0x64}})).ok());
    EXPECT_EQ(eventsOf(sequence.track(1)),
              (std::vector<std::pair<int, Bytes>>{{0x10000000, {0x90, 0x3C, 0x64}}}));
}

TEST_F(SequenceFile, CannotOpenNamesThePathAndTheReason)
{
    const FileStatus status = readSequenceFile("/nonexistent/x.mid").status;
    EXPECT_EQ(status.code, -13);
    EXPECT_EQ(status.message, "Can't open file: /nonexistent/x.mid: " + std::string(std::strerror(ENOENT)));
}

TEST_F(SequenceFile, ReadsAType1FileIntoTracksAndTheWindowsTexts)
{
    ASSERT_TRUE(read(pianoSong()).ok());

    ASSERT_EQ(sequence.trackCount(), 2u);
    EXPECT_EQ(sequence.division, 96u);
    EXPECT_EQ(sequence.fileType, 1u);
    EXPECT_EQ(host.keyField, "C- ");
    EXPECT_EQ(host.comments, "Intro");
    // A message without a library description is part of the song, not of the library.
    EXPECT_TRUE(host.loadedLibrary.empty());

    // The conductor keeps tempo, meter, key and the system-exclusive message; the comments left it.
    const IMidiTrack& t1 = sequence.track(1);
    EXPECT_EQ(t1.channel(), -1);
    EXPECT_EQ(eventsOf(t1), (std::vector<std::pair<int, Bytes>>{{0, {0x51, 0x03, 0x07, 0xA1, 0x20}},
                                                                {0, {0x58, 0x04, 0x03, 0x02, 0x18, 0x08}},
                                                                {0, {0x59, 0x02, 0xFD, 0x01}},
                                                                {0, {0xF0, 0x7E, 0x01, 0xF7}}}));
    EXPECT_EQ(sequence.song().meterMap.numberOfElements(), 1u);
    EXPECT_EQ(sequence.song().tempoMap.numberOfElements(), 1u);

    const IMidiTrack& t2 = sequence.track(2);
    EXPECT_EQ(t2.channel(), 2);
    EXPECT_EQ(t2.port(), 3);
    EXPECT_EQ(eventsOf(t2), (std::vector<std::pair<int, Bytes>>{
                                {0, {0xB2, 0x00, 0x02}}, {0, {0xC2, 0x05}}, {0x60, {0x92, 0x3C, 0x64}}}));
    EXPECT_EQ(t2.name(), "Piano");
    EXPECT_EQ(t2.startBank(), 2);
    EXPECT_EQ(t2.startProgram(), 5);
}

TEST_F(SequenceFile, DefaultsWhenTheConductorHasNoKey)
{
    host.keyField = "G+ ";
    ASSERT_TRUE(read(smf({kEndOfTrack, cat({{0x00, 0x91, 0x40, 0x40}, kEndOfTrack})})).ok());
    EXPECT_EQ(host.keyField, "C+ ");
    EXPECT_TRUE(host.loadedLibrary.empty());
    EXPECT_EQ(sequence.track(2).startBank(), -1);
    EXPECT_EQ(sequence.track(2).startProgram(), -1);
}

TEST_F(SequenceFile, SettingsRecordsAreMatchedWhole)
{
    auto record = [](const std::string& data) {
        return cat({{0x00, 0xFF, 0x7F, static_cast<std::uint8_t>(data.size())}, text(data)});
    };
    const Bytes track = cat({record("LOOP007"),
                             record("VOLM050"),
                             record("BANK012"),
                             record("PROG000"),
                             record("XTRA123"),                                      // another program's
                             record(std::string("\x43\x7B\x01\x00\x00\x00\x01", 7)), // another program's
                             record("CHAN017"),                                      // channel out of range
                             record("VOLM150"),                                      // volume out of range
                             record("LOOP"),                // no digits: not a record
                             {0x00, 0xFF, 0x06, 0x01, 'M'}, // a marker stays
                             kEndOfTrack});
    ASSERT_TRUE(read(smf({kEndOfTrack, track})).ok());
    const IMidiTrack& t = sequence.track(2);
    EXPECT_EQ(t.loopCount(), 7);
    EXPECT_EQ(t.volume(), 50);
    EXPECT_EQ(t.channel(), 0); // preset of track 2
    // Records of another program stay in the track, at their time, as they were.
    auto stored = [](const std::string& data) {
        return cat({{0x7F, static_cast<std::uint8_t>(data.size())}, text(data)});
    };
    EXPECT_EQ(eventsOf(t),
              (std::vector<std::pair<int, Bytes>>{{0, stored("XTRA123")},
                                                  {0, stored(std::string("\x43\x7B\x01\x00\x00\x00\x01", 7))},
                                                  {0, stored("LOOP")},
                                                  {0, {0x06, 0x01, 'M'}}}));

    // A channel record wins over the first channel message.
    ASSERT_TRUE(
        read(smf({kEndOfTrack,
                  cat({record("CHAN010"), record("LOOP000"), {0x00, 0x93, 0x3C, 0x64}, kEndOfTrack})}))
            .ok());
    EXPECT_EQ(sequence.track(2).channel(), 9);
    EXPECT_EQ(sequence.track(2).loopCount(), 0);
}

// Events that leave the track (text, names, records, invalid time events, system messages) give
// their delta time to the next event, so every note keeps its tick.
TEST_F(SequenceFile, EventsThatLeaveTheTrackKeepLaterTimes)
{
    const Bytes t = cat({{0x00, 0xFF, 0x01, 0x01, 'x'},                    // the comments
                         {0x10, 0xFF, 0x51, 0x02, 0x07, 0xA1},             // tempo too short
                         {0x10, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00},       // tempo 0
                         {0x10, 0xFF, 0x58, 0x04, 0x00, 0x02, 0x18, 0x08}, // numerator 0
                         {0x10, 0xFF, 0x58, 0x04, 0x04, 0x40, 0x18, 0x08}, // exponent 64
                         {0x10, 0xFF, 0x59, 0x01, 0x00},                   // key too short
                         {0x10, 0xF8},                                     // a system message: empty
                         {0x10, 0x90, 0x3C, 0x64},
                         kEndOfTrack});
    ASSERT_TRUE(read(smf({t})).ok());
    EXPECT_EQ(eventsOf(sequence.track(1)), (std::vector<std::pair<int, Bytes>>{{0x70, {0x90, 0x3C, 0x64}}}));
    EXPECT_TRUE(sequence.song().tempoMap.isEmpty());
    EXPECT_TRUE(sequence.song().meterMap.isEmpty());
}

TEST_F(SequenceFile, TextAndConductorNameSurviveARoundTrip)
{
    const Bytes conductor =
        cat({{0x00, 0xFF, 0x03, 0x05}, text("Title"), {0x00, 0xFF, 0x01, 0x04}, text("note"), kEndOfTrack});
    const Bytes lyrics = cat({{0x00, 0x90, 0x3C, 0x64},
                              {0x60, 0xFF, 0x01, 0x03},
                              text("la "),
                              {0x60, 0x80, 0x3C, 0x00},
                              kEndOfTrack});
    ASSERT_TRUE(read(smf({conductor, lyrics})).ok());
    EXPECT_EQ(host.comments, "note");
    const auto expected = std::vector<std::pair<int, Bytes>>{
        {0, {0x90, 0x3C, 0x64}}, {0x60, {0x01, 0x03, 'l', 'a', ' '}}, {0x60, {0x80, 0x3C, 0x00}}};
    EXPECT_EQ(eventsOf(sequence.track(2)), expected);

    const Bytes written = write();
    SequenceWindowRecord again;
    Sequence reread;
    ASSERT_TRUE(readAndShow(written, again, reread).ok());
    EXPECT_EQ(again.comments, "note");
    EXPECT_EQ(eventsOf(reread.track(2)), expected);
    // The conductor track's name is not a grid row's name: it stays an event and is written back.
    bool named = false;
    for (const CEvent& e : reread.track(1).events())
        named = named || Bytes(e.begin(), e.end()) == cat({{0x03, 0x05}, text("Title")});
    EXPECT_TRUE(named);
}

TEST_F(SequenceFile, LongTextAndSystemExclusiveSizesSurviveARoundTrip)
{
    const std::string comment(200, 'c');
    Bytes sysex{0xF0};
    for (int i = 0; i < 300; ++i)
        sysex.push_back(static_cast<std::uint8_t>(i & 0x7F));
    sysex.push_back(0xF7);
    Bytes t = cat({{0x00, 0xFF, 0x01, 0x81, 0x48}, text(comment), {0x00, 0xF0, 0x82, 0x2D}});
    t.insert(t.end(), sysex.begin() + 1, sysex.end());
    t = cat({t, kEndOfTrack});
    ASSERT_TRUE(read(smf({t})).ok());
    EXPECT_EQ(host.comments, comment);
    ASSERT_EQ(sequence.track(1).eventCount(), 1u);
    const CEvent& read = sequence.track(1).events().firstElement();
    EXPECT_EQ(Bytes(read.begin(), read.end()), sysex);

    const Bytes written = write();
    EXPECT_EQ(written, smf({t}));
    SequenceWindowRecord again;
    Sequence reread;
    ASSERT_TRUE(readAndShow(written, again, reread).ok());
    EXPECT_EQ(again.comments, comment);
    EXPECT_EQ(reread.track(1).events(), sequence.track(1).events());
}

TEST_F(SequenceFile, WriterPutsRecordsAroundEachTrackInTheirOrder)
{
    ASSERT_TRUE(read(smf({kEndOfTrack, cat({{0x00, 0x90, 0x3C, 0x64}, kEndOfTrack})})).ok());
    sequence.track(2).setName("Lead");
    sequence.track(2).setLoopCount(2);
    sequence.track(2).setVolume(90);
    sequence.track(2).setPort(1);
    host.comments = "";
    host.keyField = "D+ ";
    const Bytes expected =
        cat({header("MThd", 6, 1, 2, 480), chunk(cat({{0x00, 0xFF, 0x59, 0x02, 0x02, 0x00}, kEndOfTrack})),
             chunk(cat({{0x00, 0xFF, 0x7F, 0x07},
                        text("LOOP002"),
                        {0x00, 0xFF, 0x7F, 0x07},
                        text("VOLM090"),
                        {0x00, 0xFF, 0x03, 0x04},
                        text("Lead"),
                        {0x00, 0x90, 0x3C, 0x64},
                        {0x00, 0xFF, 0x20, 0x01, 0x01},
                        kEndOfTrack}))});
    EXPECT_EQ(write(), expected);
    // The tracks hold what they held before the write.
    EXPECT_EQ(sequence.track(1).eventCount(), 0u);
    EXPECT_EQ(sequence.track(2).eventCount(), 1u);
}

TEST_F(SequenceFile, LibraryCarriesDescriptionsOnlyInTheOwnFormat)
{
    ASSERT_TRUE(read(smf({kEndOfTrack})).ok());
    host.comments = "";
    host.keyField = "Err";
    host.library = {{"A", CEvent(0, CEvent::SysEx, {0xF0, 0x01, 0xF7})},
                    {"B", CEvent(0, CEvent::SysEx, {0xF0, 0x02, 0xF7})}};
    const Bytes messages = cat({{0x00, 0xF0, 0x02, 0x01, 0xF7}, {0x00, 0xF0, 0x02, 0x02, 0xF7}});
    Bytes plain = write();
    EXPECT_EQ(plain, cat({header("MThd", 6, 1, 1, 480), chunk(cat({messages, kEndOfTrack}))}));

    sequence.fileFormatTag = "Arvq";
    Bytes own = write();
    EXPECT_EQ(own, cat({header("Arvq", 6, 1, 1, 480), chunk(cat({{0x00, 0xFF, 0x7F, 0x05},
                                                                 text("SYSXA"),
                                                                 {0x00, 0xF0, 0x02, 0x01, 0xF7},
                                                                 {0x00, 0xFF, 0x7F, 0x05},
                                                                 text("SYSXB"),
                                                                 {0x00, 0xF0, 0x02, 0x02, 0xF7},
                                                                 kEndOfTrack}))}));
    // Read back: the descriptions and messages reach the librarian in file order.
    SequenceWindowRecord again;
    Sequence reread;
    ASSERT_TRUE(readAndShow(own, again, reread).ok());
    ASSERT_EQ(again.loadedLibrary.size(), 4u);
    EXPECT_EQ(again.loadedLibrary[0].kind(), CEvent::Meta);
    EXPECT_EQ(again.loadedLibrary[1].kind(), CEvent::SysEx);
    EXPECT_EQ(reread.fileFormatTag, "Arvq");

    // Only the own format carries descriptions: in a Standard MIDI File the messages are the song's,
    // and so are the records in front of them.
    std::copy(plain.begin(), plain.begin() + 4, own.begin());
    SequenceWindowRecord midi;
    Sequence song;
    ASSERT_TRUE(readAndShow(own, midi, song).ok());
    EXPECT_TRUE(midi.loadedLibrary.empty());
    EXPECT_EQ(song.track(1).eventCount(), 4u);
}

TEST_F(SequenceFile, OpenSaveOpenSaveGivesTheSameBytes)
{
    const Bytes conductor = cat({{0x00, 0xFF, 0x59, 0x02, 0x01, 0x00},
                                 {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                                 {0x00, 0xFF, 0x01, 0x03},
                                 text("abc"),
                                 {0x83, 0x60, 0xFF, 0x06, 0x01, 'B'},
                                 {0x00, 0xF0, 0x02, 0x41, 0xF7},
                                 kEndOfTrack});
    const Bytes t2 = cat({{0x00, 0xFF, 0x03, 0x04},
                          text("Bass"),
                          {0x00, 0xB1, 0x00, 0x01, 0x00, 0xC1, 0x21},
                          {0x60, 0x91, 0x28, 0x50, 0x60, 0x28, 0x00},
                          {0x00, 0xF7, 0x02, 0x01, 0x02},
                          {0x00, 0xFF, 0x20, 0x01, 0x02},
                          kEndOfTrack});
    for (const char* tag : {"MThd", "Arvq"}) {
        SCOPED_TRACE(tag);
        SequenceWindowRecord h1;
        Sequence s1;
        ASSERT_TRUE(readAndShow(smf({conductor, t2}, 1, 480, tag), h1, s1).ok());
        h1.library.clear();
        for (std::size_t i = 0; i < h1.loadedLibrary.size(); ++i)
            if (h1.loadedLibrary[i].kind() == CEvent::SysEx)
                h1.library.emplace_back("", h1.loadedLibrary[i]);
        Bytes first;
        ASSERT_TRUE(writeSequenceWithWindowTexts(s1, h1, first));
        Bytes firstAgain;
        ASSERT_TRUE(writeSequenceWithWindowTexts(s1, h1, firstAgain));
        EXPECT_EQ(first, firstAgain);

        SequenceWindowRecord h2;
        Sequence s2;
        ASSERT_TRUE(readAndShow(first, h2, s2).ok());
        h2.library.clear();
        for (const CEvent& e : h2.loadedLibrary)
            if (e.kind() == CEvent::SysEx)
                h2.library.emplace_back("", e);
        Bytes second;
        ASSERT_TRUE(writeSequenceWithWindowTexts(s2, h2, second));
        EXPECT_EQ(first, second);
        EXPECT_EQ(h2.keyField, "G+ ");
        EXPECT_EQ(h2.comments, "abc");
        // The key field shows the file's key signature, so saving adds no second one.
        int keys = 0;
        for (const CEvent& e : s2.track(1).events())
            keys += e.kind() == CEvent::Meta && e.firstByte() == 0x59 ? 1 : 0;
        EXPECT_EQ(keys, 1);
    }
}

// Saving keeps every system-exclusive message of a file in its track at its time (a reset at tick 0
// ahead of the notes, a setup track's messages at their ticks); a message of the library goes to
// tick 0 of track 1, ahead of its events.
TEST_F(SequenceFile, SystemExclusiveMessagesKeepTheirTrackAndTime)
{
    const Bytes reset{0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const Bytes conductor = cat({reset, {0x60, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, kEndOfTrack});
    const Bytes setup = cat({{0x00, 0xF0, 0x03, 0x41, 0x10, 0xF7},
                             {0x81, 0x38, 0xF0, 0x03, 0x41, 0x11, 0xF7}, // tick 184
                             {0x00, 0x90, 0x3C, 0x64},
                             kEndOfTrack});
    const Bytes file = smf({conductor, setup});
    ASSERT_TRUE(read(file).ok());
    const Bytes saved = write();
    EXPECT_EQ(keptEvents(saved), keptEvents(file));

    // A message of the library goes first in track 1.
    host.library = {{"", CEvent(0, CEvent::SysEx, {0xF0, 0x43, 0xF7})}};
    const Bytes withLibrary = write();
    const Bytes first{0x00, 0xF0, 0x02, 0x43, 0xF7}; // behind the header and the chunk's head
    EXPECT_TRUE(std::equal(first.begin(), first.end(), withLibrary.begin() + 22));
    const auto kept = keptEvents(withLibrary);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ((*kept)[0].events.front(), (KeptEvent{0, {0xF0, 0x43, 0xF7}}));
    EXPECT_EQ((*kept)[1], (*keptEvents(file))[1]);
}

// A port record of a file keeps its tick and its place among the events of that tick (other
// programs use it as a channel prefix, at the start, in the middle or at the end of a track); a
// port changed since is saved behind the events, and a track set to no port keeps no record.
TEST_F(SequenceFile, PortRecordsKeepTheirPlace)
{
    const Bytes prefix{0x00, 0xFF, 0x20, 0x01, 0x09};
    const Bytes notes{0x00, 0x90, 0x3C, 0x64, 0x60, 0xFF, 0x20, 0x01, 0x02, 0x00, 0x80, 0x3C, 0x00};
    const Bytes last{0x10, 0xFF, 0x20, 0x01, 0x02}; // after the notes
    const Bytes file = smf({kEndOfTrack, cat({prefix, notes, last, kEndOfTrack})});
    ASSERT_TRUE(read(file).ok());
    EXPECT_EQ(sequence.track(2).port(), 2); // the last record
    // Written back behind the writer's loop and volume records.
    const Bytes records =
        cat({{0x00, 0xFF, 0x7F, 0x07}, text("LOOP000"), {0x00, 0xFF, 0x7F, 0x07}, text("VOLM100")});
    EXPECT_EQ(write(), smf({kEndOfTrack, cat({records, prefix, notes, last, kEndOfTrack})}));

    struct Case {
        const char* name;
        int port;
        Bytes track;
    };
    const std::vector<Case> cases = {
        {"port changed", 5, cat({records, prefix, notes, last, {0x00, 0xFF, 0x20, 0x01, 0x05}, kEndOfTrack})},
        {"no port", -1,
         cat({records, {0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x10, 0xFF, 0x2F, 0x00}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(read(file).ok());
        sequence.track(2).setPort(c.port);
        const Bytes saved = write();
        EXPECT_EQ(saved, smf({kEndOfTrack, c.track}));
        SequenceWindowRecord again;
        Sequence reread;
        ASSERT_TRUE(readAndShow(saved, again, reread).ok());
        EXPECT_EQ(reread.track(2).port(), c.port);
        SequenceWindowRecord third;
        Sequence back;
        ASSERT_TRUE(readAndShow(saved, third, back).ok());
        Bytes savedAgain;
        ASSERT_TRUE(writeSequenceWithWindowTexts(back, third, savedAgain));
        EXPECT_EQ(savedAgain, saved); // the record the writer added is no second one next time
    }
}

// Texts keep their bytes, whatever their encoding, until the user edits them; they are shown as
// UTF-8 when they are UTF-8 and as Latin-1 otherwise. Of several texts in track 1 the first at
// tick 0 is the comments; the others stay where they were.
TEST_F(SequenceFile, TextsKeepTheirBytesUntilEdited)
{
    const Bytes shiftJis{0x93, 0xFA, 0x96, 0x7B}; // not UTF-8
    const Bytes conductor = cat({{0x00, 0xFF, 0x01, 0x04},
                                 shiftJis,
                                 {0x00, 0xFF, 0x01, 0x0A},
                                 text("Created by"),
                                 {0x00, 0xFF, 0x01, 0x00},
                                 {0x60, 0xFF, 0x01, 0x0B},
                                 text("DURATION: 3"),
                                 kEndOfTrack});
    const Bytes piano = cat({{0x00, 0xFF, 0x03, 0x04},
                             text("Pi\xF1o"), // Latin-1
                             {0x00, 0x90, 0x3C, 0x64},
                             {0x10, 0xFF, 0x03, 0x03},
                             text("2nd"),
                             kEndOfTrack});
    const Bytes utf8 =
        cat({{0x00, 0xFF, 0x03, 0x05}, text("\xC3\xA9t\xC3\xA9"), {0x00, 0x91, 0x3C, 0x64}, kEndOfTrack});
    const Bytes file = smf({conductor, piano, utf8});
    ASSERT_TRUE(read(file).ok());
    EXPECT_EQ(host.comments, "\xC2\x93\xC3\xBA\xC2\x96\x7B");
    EXPECT_EQ(sequence.track(2).name(), "Pi\xC3\xB1o");
    EXPECT_EQ(sequence.track(3).name(), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(keptEvents(write()), keptEvents(file));

    // Edited texts are written as the user typed them.
    host.comments = "new";
    sequence.track(2).setName("Bass");
    const auto kept = keptEvents(write());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ((*kept)[0].events, (std::vector<KeptEvent>{{0, {0xFF, 0x01}},
                                                         {0, cat({{0xFF, 0x01}, text("Created by")})},
                                                         {0, cat({{0xFF, 0x01}, text("new")})},
                                                         {96, cat({{0xFF, 0x01}, text("DURATION: 3")})}}));
    EXPECT_EQ((*kept)[1].events, (std::vector<KeptEvent>{{0, cat({{0xFF, 0x03}, text("Bass")})},
                                                         {16, cat({{0xFF, 0x03}, text("2nd")})}}));

    // A text or a name that first comes after tick 0 (a lyric of a type 0 song, a name of a part) is
    // neither the comments nor the row's name: it stays at its tick.
    const Bytes later =
        smf({cat({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0xFF, 0x01, 0x03}, text("la "), kEndOfTrack}),
             cat({{0x00, 0x90, 0x3C, 0x64}, {0x10, 0xFF, 0x03, 0x03}, text("2nd"), kEndOfTrack})});
    SequenceWindowRecord laterHost;
    Sequence laterSong;
    ASSERT_TRUE(readAndShow(later, laterHost, laterSong).ok());
    EXPECT_EQ(laterHost.comments, "");
    EXPECT_EQ(laterSong.track(2).name(), "");
    Bytes laterSaved;
    ASSERT_TRUE(writeSequenceWithWindowTexts(laterSong, laterHost, laterSaved));
    EXPECT_EQ(keptEvents(laterSaved), keptEvents(later));
}

// The key field shows track 1's first key signature wherever it lies; saving adds no second one,
// and a key chosen in the field takes that signature's place.
TEST_F(SequenceFile, KeyFieldShowsTheFirstKeySignatureWhereverItLies)
{
    const Bytes conductor = cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                                 {0x87, 0x40, 0xFF, 0x59, 0x02, 0x02, 0x00}, // D major at tick 960
                                 kEndOfTrack});
    const Bytes file = smf({conductor});
    ASSERT_TRUE(read(file).ok());
    EXPECT_EQ(host.keyField, "D+ ");
    EXPECT_EQ(write(), file);

    host.keyField = "A- ";
    EXPECT_EQ(write(), smf({cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                                 {0x87, 0x40, 0xFF, 0x59, 0x02, 0x00, 0x01},
                                 kEndOfTrack})}));
    // Without a key signature, C major adds none; another key goes first.
    ASSERT_TRUE(read(smf({kEndOfTrack})).ok());
    EXPECT_EQ(host.keyField, "C+ ");
    EXPECT_EQ(write(), smf({kEndOfTrack}));
    host.keyField = "G+ ";
    EXPECT_EQ(write(), smf({cat({{0x00, 0xFF, 0x59, 0x02, 0x01, 0x00}, kEndOfTrack})}));
}

// Every setting of a track without events survives a save: its channel too.
TEST_F(SequenceFile, AnEmptyTrackKeepsItsChannel)
{
    Bytes seven = header("MThd", 6, 1, 7, 480);
    for (int n = 0; n < 7; ++n)
        seven = cat({seven, chunk(kEndOfTrack)});
    ASSERT_TRUE(read(seven).ok());
    IMidiTrack& track = sequence.track(7);
    EXPECT_EQ(track.channel(), 5);
    track.rechannel(2);
    track.setPort(1);
    track.setVolume(70);
    track.setName("Empty");
    track.setLoopCount(3);
    const Bytes saved = write();
    SequenceWindowRecord again;
    Sequence reread;
    ASSERT_TRUE(readAndShow(saved, again, reread).ok());
    const IMidiTrack& back = reread.track(7);
    EXPECT_EQ(back.channel(), 2);
    EXPECT_EQ(back.port(), 1);
    EXPECT_EQ(back.volume(), 70);
    EXPECT_EQ(back.loopCount(), 3);
    EXPECT_EQ(back.name(), "Empty");
    EXPECT_EQ(back.eventCount(), 0u);
    // A track whose notes tell its channel gets no record: the file stays as other programs wrote it.
    const Bytes notes = smf({kEndOfTrack, cat({{0x00, 0x93, 0x3C, 0x64}, kEndOfTrack})});
    ASSERT_TRUE(read(notes).ok());
    const Bytes plain = write();
    EXPECT_EQ(std::search(plain.begin(), plain.end(), std::begin("CHAN"), std::end("CHAN") - 1), plain.end());
}

} // namespace
