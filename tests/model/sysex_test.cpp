// The system-exclusive librarian's model: `.syx` files, the editor's text, and the library as the
// sequence files store it and give it back.
#include "model/FileEvents.h"
#include "model/MusicalTime.h"
#include "model/SequenceFile.h"
#include "model/SmfBuilder.h"
#include "model/SysExFile.h"
#include "model/SysExLibrary.h"
#include "model/TrackChunk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace
{

// Builds a message of exactly `length` bytes: F0, then 0x11 filler, then F7. For example, 200
// gives F0, 198 filler bytes and F7.
Bytes longMessage(std::size_t length)
{
    Bytes m(length, 0x11);
    m.front() = 0xF0;
    m.back() = 0xF7;
    return m;
}

// Every byte of the file is either kept in a message or counted as skipped. In "other status
// inside a message", F0 43 is cut when 0x90 arrives, and 0x90 is counted as a stray byte, so 2 + 1
// = 3 bytes are skipped. A message open at the end of the file, like F0 43 12, is counted as open
// at the end and is not cut.
TEST(SyxReader, ReadsWhatItCanAndSaysWhatItSkipped)
{
    const Bytes a{0xF0, 0x41, 0x10, 0xF7};
    const Bytes b{0xF0, 0x7E, 0xF7};
    // A message of exactly the limit is kept. One byte more and the whole message is dropped and
    // counted as too long, even with no F7, so openOverLimit counts as too long rather than open
    // at the end.
    const Bytes atLimit = longMessage(kMaxSysExMessageBytes);
    const Bytes overLimit = longMessage(kMaxSysExMessageBytes + 1);
    Bytes openOverLimit(kMaxSysExMessageBytes + 1, 0x11); // no F7
    openOverLimit.front() = 0xF0;
    struct Case {
        const char* name;
        Bytes file;
        std::vector<Bytes> messages;
        std::size_t stray, cut, open, tooLong, skipped;
    } cases[] = {
        {"empty file", {}, {}, 0, 0, 0, 0, 0},
        {"three messages", cat({a, b, a}), {a, b, a}, 0, 0, 0, 0, 0},
        {"stray bytes before, between and after",
         cat({{0x00, 0x41}, a, {0x90}, b, {0x12}}),
         {a, b},
         4,
         0,
         0,
         0,
         4},
        {"missing F7 at the end", cat({a, {0xF0, 0x43, 0x12}}), {a}, 0, 0, 1, 0, 3},
        {"F0 inside a message begins the next", cat({{0xF0, 0x43, 0x12}, b}), {b}, 0, 1, 0, 0, 3},
        {"other status inside a message", cat({{0xF0, 0x43, 0x90}, a}), {a}, 1, 1, 0, 0, 3},
        {"a message at the length limit", cat({atLimit, b}), {atLimit, b}, 0, 0, 0, 0, 0},
        {"a message over the limit", cat({overLimit, b}), {b}, 0, 0, 0, 1, overLimit.size()},
        {"an open message over the limit", cat({a, openOverLimit}), {a}, 0, 0, 0, 1, openOverLimit.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SyxReadResult r = parseSyx(c.file);
        EXPECT_EQ(r.messages, c.messages);
        EXPECT_EQ(r.strayBytes, c.stray);
        EXPECT_EQ(r.cutMessages, c.cut);
        EXPECT_EQ(r.openAtEnd, c.open);
        EXPECT_EQ(r.tooLong, c.tooLong);
        EXPECT_EQ(r.skippedBytes, c.skipped);
        // The report is empty exactly when no byte was skipped.
        EXPECT_EQ(r.report().empty(), c.skipped == 0) << r.report();
        std::size_t kept = 0;
        for (const Bytes& m : r.messages)
            kept += m.size();
        // Checks that no byte is lost or counted twice between the kept messages and the skip
        // counters.
        EXPECT_EQ(kept + r.skippedBytes, c.file.size());
    }
    // One stray 00 plus the open F0 01 gives 3 skipped bytes, and the report names each reason.
    EXPECT_EQ(
        parseSyx(cat({{0x00}, a, {0xF0, 0x01}})).report(),
        "Skipped 3 bytes: 1 byte outside any message, a message without its F7 at the end of the file.");
}

TEST(SyxReader, FilesReadBackWhatWasWrittenAndMissingFilesAreNamed)
{
    // The empty middle message writes no bytes, so reading the file back gives two messages, not
    // three.
    const std::vector<Bytes> messages{{0xF0, 0x41, 0xF7}, {}, {0xF0, 0x01, 0x02, 0xF7}};
    const Bytes file = syxBytes(messages);
    EXPECT_EQ(file, (Bytes{0xF0, 0x41, 0xF7, 0xF0, 0x01, 0x02, 0xF7})); // the empty one writes nothing

    const std::string path = ::testing::TempDir() + "sysex_test.syx";
    {
        // The stream lives in its own block, so it is closed and flushed before readSyxFile opens
        // the same path.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    const SyxFileRead read = readSyxFile(path);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.result.messages, (std::vector<Bytes>{messages[0], messages[2]}));
    // The file is deleted so that the second read takes the cannot-open path, whose error joins
    // the path with strerror(ENOENT).
    std::remove(path.c_str());

    const SyxFileRead missing = readSyxFile(path);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "Can't open file: " + path + ": " + std::strerror(ENOENT));
}

// Words are split on any whitespace, tabs and newlines included, and a single digit like "4" means
// 0x04. Lowercase is accepted in the data, but a lowercase f0 or f7 at the ends is refused. A data
// byte above 7F, including an F0 or f7 in the middle, gives dataTooLarge. Empty or whitespace-only
// text is neither an error nor a message.
TEST(SysExText, ParsesTheEditorsTextOrRefusesItWithItsReason)
{
    struct Case {
        const char* text;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"F0 41 10 42 12 F7", {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}, ""},
        {"  F0\t4\n7f F7 ", {0xF0, 0x04, 0x7F, 0xF7}, ""},
        {"", {}, ""},
        {" \n ", {}, ""},
        {"f0 41 F7", {}, SysExTextError::notStartingF0},
        {"F0 41", {}, SysExTextError::notEndingF7},
        {"F0 41 f7", {}, SysExTextError::notEndingF7},
        {"F0 123 F7", {}, SysExTextError::tooLongWord},
        {"F0 F7 F0 F7", {}, SysExTextError::twoMessages},
        {"F0 ZZ F7", {}, SysExTextError::notHex},
        {"F0 4G F7", {}, SysExTextError::notHex},
        {"F0 80 F7", {}, SysExTextError::dataTooLarge},
        {"F0 41 F0 F7", {}, SysExTextError::dataTooLarge},
        {"F0 41 f7 F7", {}, SysExTextError::dataTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SysExTextResult r = parseSysExText(c.text);
        EXPECT_EQ(r.error, c.error);
        // On a refusal the bytes are empty, never partly parsed.
        EXPECT_EQ(r.bytes, c.bytes);
    }
    const Bytes message{0xF0, 0x41, 0x0A, 0xF7};
    // Each byte is written as two uppercase digits followed by a space, so the trailing space is
    // expected and the text parses back to the same bytes.
    EXPECT_EQ(sysExText(message), "F0 41 0A F7 ");
    EXPECT_EQ(parseSysExText(sysExText(message)).bytes, message);
}

// A description event as the writer stores it: FF 7F, a variable-length size, "SYSX" and the text.
CEvent description(const std::string& text)
{
    return metaEvent(0x7F, "SYSX" + text);
}

CEvent message(std::initializer_list<unsigned char> bytes)
{
    return CEvent(0, CEvent::SysEx, bytes);
}

// Collects only the library's own entries, leaving out song messages, as description and byte
// pairs.
std::vector<std::pair<std::string, Bytes>> libraryOf(const SysExLibrary& library)
{
    std::vector<std::pair<std::string, Bytes>> out;
    for (const SysExMessage& m : library.messages())
        if (!m.isSong())
            out.emplace_back(m.description, m.bytes);
    return out;
}

// takeSyx with false appends. add returns the zero-based index of the new entry, which equals the
// count before it is added. remove takes zero-based indices, so removing 1 moves the third message
// up to index 1.
TEST(SysExLibraryList, AddAndDeleteKeepTheNumbersInOrder)
{
    SysExLibrary library;
    SyxReadResult read;
    read.messages = {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}, {0xF0, 0x03, 0xF7}};
    library.takeSyx(read, false);
    EXPECT_EQ(library.count(), 3u);
    // The size column is decimal text.
    EXPECT_EQ(library.at(2).size, "3");
    EXPECT_EQ(library.add(), 3u); // the next Add is message 4
    ASSERT_TRUE(library.remove({1}, nullptr));
    ASSERT_EQ(library.count(), 3u);
    EXPECT_EQ(library.at(1).bytes, (Bytes{0xF0, 0x03, 0xF7}));
    // After the removal the count is 3 again, because the earlier empty Add is still there, so the
    // next Add is index 3 once more.
    EXPECT_EQ(library.add(), 3u);
}

// Format 0 stores the messages alone. Format 1 puts a description event before each message, even
// one with no text, so two messages give four events. The empty Add is left out of both.
TEST(SysExLibraryList, StoreToTrackWritesDescriptionsWithVariableLengthSizes)
{
    SysExLibrary library;
    SyxReadResult read;
    read.messages = {longMessage(200), {0xF0, 0x7E, 0xF7}};
    library.takeSyx(read, false);
    const std::string longText(200, 'd');
    ASSERT_TRUE(library.replace(1, {0xF0, 0x7E, 0xF7}, longText, nullptr));
    library.add(); // empty: not stored

    ILinkedSequence<CEvent> plain;
    library.storeToTrack(plain, 0);
    ASSERT_EQ(plain.numberOfElements(), 2u);
    EXPECT_EQ(plain.elementAtPosition(1), CEvent(0, CEvent::SysEx, longMessage(200).data(), 200));

    ILinkedSequence<CEvent> own;
    library.storeToTrack(own, 1);
    ASSERT_EQ(own.numberOfElements(), 4u);
    EXPECT_EQ(own.elementAtPosition(3), description(longText));
    // 204 bytes of data: the size takes two bytes, 0x81 0x4C.
    EXPECT_EQ(own.elementAtPosition(3).byteAt(2), 0x81);
    EXPECT_EQ(own.elementAtPosition(3).byteAt(3), 0x4C);

    // The own format keeps them through a save; the 199 bytes after F0 are sized 0x81 0x47.
    Sequence sequence;
    sequence.fileFormatTag = Sequence::kOwnTag;
    sequence.addTrack(std::make_unique<IMidiTrack>(1, 480));
    SequenceTexts texts;
    texts.library = own;
    texts.trackRecords = false;
    Bytes file;
    ASSERT_TRUE(writeSequence(sequence, texts, file));
    // In the file a system-exclusive event is F0, then a size counting the bytes after F0, then
    // the data. For 199 bytes the size is 0x81 0x47 (128 + 71), and 0x11 is the first filler byte.
    const Bytes sized{0xF0, 0x81, 0x47, 0x11};
    EXPECT_NE(std::search(file.begin(), file.end(), sized.begin(), sized.end()), file.end());
    const SequenceReadResult reread = readSequence(file);
    ASSERT_TRUE(reread.status.ok());
    ILinkedSequence<CEvent> list;
    for (const CEvent& e : reread.sysEx)
        list.add(e);
    SysExLibrary again;
    // modified is set beforehand to show that loading clears it.
    again.setModified(1);
    again.loadFromTrack(list);
    // loadFromTrack takes the events out of the list it is given.
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(again.modified(), 0);
    EXPECT_EQ(libraryOf(again), (std::vector<std::pair<std::string, Bytes>>{{"", longMessage(200)},
                                                                            {longText, {0xF0, 0x7E, 0xF7}}}));
}

// A description counts only when the very next event is a message. "lost" is followed by another
// description, "third" is followed by a text meta event, and "dangling" is followed by nothing, so
// all three are dropped. Their messages get an empty description.
TEST(SysExLibraryList, LoadFromTrackPairsEachDescriptionWithTheMessageAfterIt)
{
    ILinkedSequence<CEvent> list;
    list.add(description("lost")); // its message never comes
    list.add(description("first"));
    list.add(message({0xF0, 0x01, 0xF7}));
    list.add(message({0xF0, 0x02, 0xF7})); // no description
    list.add(description("third"));
    list.add(CEvent(0, CEvent::Meta, {0x01, 0x01, 'x'})); // not a description: breaks the pair
    list.add(message({0xF0, 0x03, 0xF7}));
    list.add(description("dangling"));
    SysExLibrary library;
    library.loadFromTrack(list);
    EXPECT_EQ(libraryOf(library),
              (std::vector<std::pair<std::string, Bytes>>{
                  {"first", {0xF0, 0x01, 0xF7}}, {"", {0xF0, 0x02, 0xF7}}, {"", {0xF0, 0x03, 0xF7}}}));
    EXPECT_EQ(library.at(0).size, "3");
}

// takeSyx with true drops every library message and its description before taking the file, and
// marks the sequence as changed.
TEST(SysExLibraryList, OverwriteReplacesEveryLibraryMessageAndItsDescription)
{
    SysExLibrary library;
    ILinkedSequence<CEvent> list;
    list.add(description("old"));
    list.add(message({0xF0, 0x01, 0xF7}));
    list.add(message({0xF0, 0x02, 0xF7}));
    library.loadFromTrack(list);
    SyxReadResult read;
    read.messages = {{0xF0, 0x09, 0xF7}};
    library.takeSyx(read, true);
    EXPECT_EQ(libraryOf(library), (std::vector<std::pair<std::string, Bytes>>{{"", {0xF0, 0x09, 0xF7}}}));
    EXPECT_EQ(library.modified(), 1); // the sequence has changed
}

// The song's own messages: listed where they are, edited and deleted in their tracks, saved there.
class SongMessages : public ::testing::Test
{
  protected:
    // The setup track holds a note-on at 0, then a system-exclusive event at delta 0x81 0x38 (128
    // + 56 = 184), then a note-off 0x10 later, at 200. In the file each message carries its own
    // size byte after F0, as in F0 03 7E 01 F7.
    void SetUp() override
    {
        const Bytes conductor = cat({{0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7}, kEndOfTrack});
        const Bytes setup = cat({{0x00, 0x90, 0x3C, 0x64},
                                 {0x81, 0x38, 0xF0, 0x03, 0x41, 0x11, 0xF7}, // tick 184
                                 {0x10, 0x80, 0x3C, 0x00},                   // tick 200
                                 kEndOfTrack});
        file = smf({conductor, setup});
        SequenceReadResult read = readSequence(file);
        ASSERT_TRUE(read.status.ok());
        sequence = std::move(read.sequence);
        key = read.key;
        comments = read.comments;
        // refreshSong lists the song's own messages from the tracks as read.
        library.refreshSong(&tracks);
    }
    Bytes save()
    {
        // The texts as the windows show them after the read: the file's key and comments.
        SequenceTexts texts;
        texts.key = key;
        texts.comments = comments;
        texts.trackRecords = false;
        // Format 0: the library messages go out without description events.
        library.storeToTrack(texts.library, 0);
        Bytes out;
        EXPECT_TRUE(writeSequence(sequence, texts, out));
        return out;
    }

    Bytes file;
    std::string key;
    std::string comments;
    Sequence sequence;
    // The song as the librarian sees it, and its tracks for writing, as the song's edit hands them
    // out: a track asked for counts as changed (the song recounts it, rebuilds it and tells of it).
    SongTracks tracks{sequence.tracks()};
    std::vector<int> asked;
    // Records the number of every track handed out for writing, so tests can check which tracks an
    // edit touched. It returns the sequence's track at the position the track list gives it.
    SysExLibrary::TrackForWriting write = [this](const IMidiTrack& track) -> IMidiTrack& {
        asked.push_back(track.number());
        return sequence.track(tracks.positionOf(track));
    };
    SysExLibrary library;
};

// A song place holds a track position, a place in the track and a tick. In the stale-place test
// the middle value moves from 2 to 3 once an event is put before the message. The description
// names track number 2 as "Track 1", as the grid numbers it.
TEST_F(SongMessages, AreListedAtTheirPlacesAndSavedThere)
{
    ASSERT_EQ(library.count(), 2u);
    EXPECT_EQ(library.at(0).song, (SysExSongPlace{1, 1, 0}));
    EXPECT_EQ(library.at(1).song, (SysExSongPlace{2, 2, 184}));
    EXPECT_EQ(library.at(1).description, "Track 1 at tick 184");
    // Bytes are shown as the message itself, F0 to F7, without the size byte the file stores.
    EXPECT_EQ(library.at(1).bytes, (Bytes{0xF0, 0x41, 0x11, 0xF7}));

    // A library message goes to tick 0 of track 1; the song's stay where they were.
    library.add();
    // After add, index 0 is the new library entry, so library entries are listed before the
    // song's. Changing it touches no song track.
    ASSERT_TRUE(library.replace(0, {0xF0, 0x43, 0xF7}, "mine", &tracks, write));
    EXPECT_TRUE(asked.empty()); // no track changes
    const auto kept = keptEvents(save());
    ASSERT_TRUE(kept.has_value());
    const auto before = keptEvents(file);
    EXPECT_EQ((*kept)[1], (*before)[1]);
    ASSERT_EQ((*kept)[0].events.size(), 2u);
    EXPECT_EQ((*kept)[0].events[0], (KeptEvent{0, {0xF0, 0x43, 0xF7}}));
    // The new library message goes first at tick 0 of track 1, followed by the conductor's own
    // message, and the setup track is unchanged.
    EXPECT_EQ((*kept)[0].events[1], (*before)[0].events[0]);
    // A .syx file gets every message.
    EXPECT_EQ(library.allBytes().size(), 3u);
}

TEST_F(SongMessages, AnEditChangesTheEventInItsTrackAndADeleteKeepsTheNextEventsTime)
{
    // For a song message the description is built from its place, so the one passed in is not
    // used.
    ASSERT_TRUE(library.replace(1, {0xF0, 0x41, 0x12, 0x13, 0xF7}, "ignored", &tracks, write));
    EXPECT_EQ(library.at(1).description, "Track 1 at tick 184");
    EXPECT_EQ(library.at(1).size, "5");
    auto kept = keptEvents(save());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ((*kept)[1].events, (std::vector<KeptEvent>{{184, {0xF0, 0x41, 0x12, 0x13, 0xF7}}}));

    ASSERT_TRUE(library.remove({1}, &tracks, write));
    // Both the edit and the delete asked for track 2 for writing.
    EXPECT_EQ(asked, (std::vector<int>{2, 2}));
    EXPECT_EQ(library.count(), 1u);
    kept = keptEvents(save());
    EXPECT_TRUE((*kept)[1].events.empty());
    const ILinkedSequence<CEvent>& events = sequence.track(2).events();
    ASSERT_EQ(events.numberOfElements(), 2u);
    // The note-on is at 0, so 200 is the note-off's tick whether the time is read as delta or
    // absolute. The removed event's 184 ticks were carried over to it.
    EXPECT_EQ(events.elementAtPosition(2).time(), 200); // the note-off stays at tick 200
    EXPECT_EQ(library.modified(), 1);
}

TEST_F(SongMessages, AStalePlaceIsRefusedAndChangesNothing)
{
    // The track changed since the list was made: the event moved.
    IMidiTrack& setup = sequence.track(2);
    // Putting an event at the front moves the message from place 2 to place 3 in its track.
    setup.events().addAsFirst(CEvent(0, CEvent::Channel, {0xC0, 0x05}));
    const ILinkedSequence<CEvent> before = setup.events();
    EXPECT_FALSE(library.replace(1, {0xF0, 0x01, 0xF7}, "", &tracks, write));
    // Index 0, the conductor's message, has not moved, but the whole removal is refused because
    // index 1 is stale.
    EXPECT_FALSE(library.remove({0, 1}, &tracks, write));
    // Without a writer a song message is not changed either.
    EXPECT_FALSE(library.remove({0}, &tracks));
    EXPECT_TRUE(asked.empty()); // a refusal changes no track
    EXPECT_TRUE(setup.events() == before);
    EXPECT_EQ(library.count(), 2u);
    // refreshSong returns true only when the listing changed, so a second call returns false.
    EXPECT_TRUE(library.refreshSong(&tracks));
    EXPECT_FALSE(library.refreshSong(&tracks));
    EXPECT_EQ(library.at(1).song, (SysExSongPlace{2, 3, 184}));
    EXPECT_TRUE(library.replace(1, {0xF0, 0x01, 0xF7}, "", &tracks, write));
}

TEST_F(SongMessages, AnEmptiedSongMessageLeavesItsTrackAndClearAllKeepsTheSong)
{
    // Emptying a song message removes its event from the track, which drops from 3 to 2 events.
    // The entry becomes an empty library message, listed first, and the conductor's message moves
    // to index 1.
    ASSERT_TRUE(library.replace(1, {}, "", &tracks, write));
    EXPECT_EQ(sequence.track(2).eventCount(), 2u);
    ASSERT_EQ(library.count(), 2u);
    EXPECT_FALSE(library.at(0).isSong()); // an empty library message now
    EXPECT_EQ(library.at(0).size, "0");
    EXPECT_TRUE(library.at(1).isSong());

    // clearAll removes the library messages only, so the song's message remains.
    library.clearAll();
    EXPECT_EQ(library.count(), 1u);
    EXPECT_TRUE(library.at(0).isSong());
    EXPECT_EQ(library.modified(), 0);
}

TEST(SongMessagePlaces, NameTheTrackAsTheGridNumbersIt)
{
    // The grid shows the track numbered n as n - 1 (the conductor track, which it does not show,
    // is 0 as in the event list); a type 0 song's one track is the grid's track 1.
    const Bytes gsReset = {0x00, 0xF0, 0x05, 0x41, 0x10, 0x42, 0x12, 0xF7};
    const Bytes note = {0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00};
    struct Case {
        const char* name;
        Bytes file;
        std::vector<std::string> expected;
    };
    // In the third track the message comes 0x60 (96) ticks after the note-on and then 0x10 later:
    // 96 + 16 = 112. Its track number 2 is shown as "Track 2". The conductor is "Track 0", and the
    // fourth track is "Track 3".
    const Case cases[] = {
        {"type 0", smf({cat({gsReset, note, kEndOfTrack})}, 0), {"Track 1 at tick 0"}},
        {"type 1, in the third track",
         smf({kEndOfTrack, cat({note, kEndOfTrack}),
              cat({note, {0x10, 0xF0, 0x05, 0x41, 0x10, 0x42, 0x12, 0xF7}, kEndOfTrack})}),
         {"Track 2 at tick 112"}},
        {"type 1, in the conductor and the fourth track",
         smf({cat({gsReset, kEndOfTrack}), cat({note, kEndOfTrack}), cat({note, kEndOfTrack}),
              cat({gsReset, kEndOfTrack})}),
         {"Track 0 at tick 0", "Track 3 at tick 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SequenceReadResult read = readSequence(c.file);
        ASSERT_TRUE(read.status.ok());
        const SongTracks tracks(read.sequence.tracks());
        SysExLibrary library;
        library.refreshSong(&tracks);
        std::vector<std::string> descriptions;
        for (std::size_t i = 0; i < library.count(); ++i)
            descriptions.push_back(library.at(i).description);
        EXPECT_EQ(descriptions, c.expected);
    }
}

} // namespace
