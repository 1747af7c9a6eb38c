/*
 * Checks the drum pattern file reader and writer byte for byte. encodeDrumPattern turns a pattern
 * into a header and one track chunk. decodeDrumPattern reads such bytes back into an IMidiTrack
 * and a DrumPatternHeader, returning a DrumPatternError, an optional reason text and an optional
 * list of LeftOut entries. The helpers header and withChunk build files by hand, so each test can
 * bend one field: the tag, the header length, the track count, the division or a chunk's contents.
 * writeDrumPatternFile and readDrumPatternFile wrap the same coding with file access and report
 * the system's error text.
 */
#include "model/DrumPatternFile.h"

#include "model/DrumPattern.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Gives a pattern in absolute mode at a division of 480. Decoded patterns are expected to match
// this state, and enterNote is used on it directly.
IMidiTrack newPattern()
{
    IMidiTrack pattern(2, 480);
    pattern.makeAbsolute();
    return pattern;
}

// Builds the 14 bytes of a pattern file header: the four tag bytes, the length as a big-endian
// 32-bit number, then format 1, the track count and the division, each as big-endian 16 bits. The
// length is written as given and is not matched to the six bytes that follow, so header(1, 480,
// "MDrm", 7) makes a header that claims 7. With the defaults the last six bytes are 0 1 0 1 0x01
// 0xE0.
Bytes header(std::uint16_t tracks = 1, std::uint16_t division = 480, const char* tag = "MDrm",
             std::uint32_t length = 6)
{
    Bytes b(tag, tag + 4);
    for (int shift : {24, 16, 8, 0})
        b.push_back(static_cast<std::uint8_t>(length >> shift));
    b.insert(b.end(), {0x00, 0x01, static_cast<std::uint8_t>(tracks >> 8), static_cast<std::uint8_t>(tracks),
                       static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)});
    return b;
}

// Appends an MTrk chunk holding the events. Only the lowest byte of the length is set from
// events.size(), so callers keep each event list under 256 bytes.
Bytes withChunk(Bytes b, const Bytes& events)
{
    b.insert(b.end(), {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<std::uint8_t>(events.size())});
    b.insert(b.end(), events.begin(), events.end());
    return b;
}

TEST(DrumPatternFile, ANewPatternIsAHeaderAndAnEndOfTrack)
{
    const auto bytes = encodeDrumPattern(newPattern(), 1);
    ASSERT_TRUE(bytes);
    // The expected bytes are header()'s 14 bytes, with the format set to the 1 passed to the
    // encoder. They are followed by a track chunk of length 4 that holds only a zero delta time
    // and End of track.
    const Bytes expected = {0x4D, 0x44, 0x72, 0x6D, 0,   0, 0, 6, 0, 1, 0,    1,    0x01,
                            0xE0, 'M',  'T',  'r',  'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    EXPECT_EQ(*bytes, expected);
}

TEST(DrumPatternFile, NotesComeBackAtTheirTicks)
{
    IMidiTrack pattern = newPattern();
    drumpattern::enterNote(pattern, 1, 2, 2, 100);
    drumpattern::enterNote(pattern, 1, 10, 40, 64);
    // Encodes with format 7 to show that the read header keeps the number given to the encoder,
    // while the division comes back as the pattern's 480.
    const auto bytes = encodeDrumPattern(pattern, 7);
    ASSERT_TRUE(bytes);
    IMidiTrack read = newPattern();
    DrumPatternHeader h;
    ASSERT_EQ(decodeDrumPattern(*bytes, read, h), DrumPatternError::none);
    EXPECT_TRUE(read.isAbsolute());
    EXPECT_EQ(h.format, 7);
    EXPECT_EQ(h.division, 480);
    ASSERT_EQ(read.eventCount(), pattern.eventCount());
    // Event positions start at 1, so the loop runs from 1 to eventCount inclusive.
    for (std::size_t i = 1; i <= read.eventCount(); ++i)
        EXPECT_EQ(read.events().elementAtPosition(i), pattern.events().elementAtPosition(i)) << i;
}

TEST(DrumPatternFile, MalformedFilesAreRefusedAndLeaveAnEmptyPattern)
{
    // A note on at delta 0, its note off after a delta of 0x77, then End of track: 12 bytes in
    // all. The cut and header cases below count from this length.
    const Bytes note = {0x00, 0x99, 36, 100, 0x77, 0x89, 36, 64, 0x00, 0xFF, 0x2F, 0x00};
    struct Case {
        const char* what;
        Bytes bytes;
        DrumPatternError error;
        std::string why; // what the reader says was wrong with a file it could not read
    };
    Bytes truncated = withChunk(header(), note);
    // Dropping the last 5 of the chunk's 12 event bytes leaves 7, the numbers this case's reason
    // text quotes.
    truncated.resize(truncated.size() - 5);
    Bytes smf = withChunk(header(1, 480, "MThd"), note);
    Bytes shortHeader = header();
    // Eleven bytes: the tag, the length and only 3 of the 6 header field bytes.
    shortHeader.resize(11);
    // The status 0x99 stands where the note's velocity belongs, so the first event at byte 0
    // cannot be read.
    Bytes badEvent = withChunk(header(), {0x00, 0x99, 36, 0x99, 0x00, 0xFF, 0x2F, 0x00});
    // The two wrongType cases give no reason text, and every other case explains itself in why. A
    // division with its top bit set, 0xE728, is refused as readFailure, like a division of 0.
    const Case cases[] = {
        {"empty", {}, DrumPatternError::wrongType, ""},
        {"a standard MIDI file", smf, DrumPatternError::wrongType, ""},
        {"header length 7", withChunk(header(1, 480, "MDrm", 7), note), DrumPatternError::headerLength,
         "the header says 7 bytes, not 6"},
        {"header cut inside its length", Bytes{'M', 'D', 'r', 'm', 0, 0}, DrumPatternError::headerLength,
         "the file ends inside its header"},
        {"two tracks", withChunk(header(2), note), DrumPatternError::tooManyTracks,
         "the header says 2 tracks; a pattern file holds one"},
        {"division 0", withChunk(header(1, 0), note), DrumPatternError::readFailure,
         "the division is 0 ticks per quarter note"},
        {"frames per second", withChunk(header(1, 0xE728), note), DrumPatternError::readFailure,
         "the division counts SMPTE frames, not ticks per quarter note"},
        {"header cut short", shortHeader, DrumPatternError::readFailure, "the file ends inside its header"},
        {"no track chunk", header(), DrumPatternError::readFailure, "the file holds no track"},
        {"chunk cut short", truncated, DrumPatternError::readFailure,
         "the pattern's track claims 12 bytes but the file holds only 7 after its header"},
        {"a status byte where a data byte belongs", badEvent, DrumPatternError::readFailure,
         "the pattern's track: the event at byte 0 of its chunk is cut short or malformed"},
    };
    for (const Case& c : cases) {
        // Each case starts from a pattern holding a note and a header with format 9. The checks
        // then show that a refused file empties the pattern, keeps it absolute and leaves the
        // header as it was.
        IMidiTrack pattern = newPattern();
        drumpattern::enterNote(pattern, 1, 2, 2, 100);
        DrumPatternHeader h;
        h.format = 9;
        std::string why;
        EXPECT_EQ(decodeDrumPattern(c.bytes, pattern, h, &why), c.error) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
        EXPECT_EQ(pattern.eventCount(), 0u) << c.what;
        EXPECT_TRUE(pattern.isAbsolute()) << c.what; // notes can be entered at once
        EXPECT_EQ(h.format, 9) << c.what;
    }
    // For cannotOpen the path follows a colon. For readFailure with a reason, the reason follows
    // the colon and the path does not appear.
    EXPECT_EQ(drumPatternMessage(DrumPatternError::cannotOpen, "/x.dpf"), "Can't open file: /x.dpf");
    EXPECT_EQ(drumPatternMessage(DrumPatternError::readFailure), "Fail on read of file");
    EXPECT_EQ(drumPatternMessage(DrumPatternError::readFailure, "/x.dpf", "the file holds no track"),
              "Fail on read of file: the file holds no track");
}

// What a pattern file holds that the pattern cannot use is left out as a song's reader leaves it
// out, and listed at the pattern's ticks: a tempo of 0, the notes after an early End of track or
// beyond a length of 0, a second track chunk, and notes whose bytes a stray status byte leaves
// without a meaning. The pattern keeps the rest.
TEST(DrumPatternFile, WhatThePatternLeavesOutIsListed)
{
    const Bytes end = {0x00, 0xFF, 0x2F, 0x00};
    // A note on and, 0x60 = 96 ticks later, its note off. The tempo cases place their tempo event
    // right after it, at tick 96.
    const Bytes note = {0x00, 0x99, 36, 100, 0x60, 0x89, 36, 0x00};
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    struct Case {
        const char* name;
        Bytes file;
        std::vector<LeftOut> leftOut; // the track numbered 2, as the pattern
        std::size_t events;           // the pattern keeps
    };
    // Traced: at division 480 the tempo of 0 is reported at tick 96. At division 240 the same 96
    // ticks are scaled to the pattern's 480 and reported at tick 192. A second chunk is reported
    // against track 0 at tick 0. In the stray byte case the note on is kept, but 0xF8 takes the
    // note off's three bytes with it, so one event remains.
    const Case cases[] = {
        {"a whole file", withChunk(header(), cat({note, end})), {}, 2},
        {"a tempo of 0",
         withChunk(header(), cat({note, {0x00, 0xFF, 0x51, 0x03, 0, 0, 0}, end})),
         {{2, 96, "a tempo of 0"}},
         2},
        {"at another division",
         withChunk(header(1, 240), cat({note, {0x00, 0xFF, 0x51, 0x03, 0, 0, 0}, end})),
         {{2, 192, "a tempo of 0"}},
         2},
        {"notes after an early End of track",
         withChunk(header(), cat({end, note})),
         {{2, 0, "2 events after the track's End of track (1 note)"}},
         0},
        {"a second track chunk",
         withChunk(withChunk(header(), cat({note, end})), cat({note, end})),
         {{0, 0, "track chunk 2, beyond the one a pattern file holds: 2 events (1 note)"}},
         2},
        {"a length of 0",
         cat({withChunk(header(), {}), note, end}),
         {{2, 0, "2 events beyond the length of the track's chunk (1 note)"}},
         0},
        {"a stray status byte",
         withChunk(header(), cat({{0x00, 0x99, 36, 100, 0x00, 0xF8, 0x60, 36, 0x00}, end})),
         {{2, 0, "the status byte 0xF8 and 3 data bytes after it, which read as no event"}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMidiTrack pattern = newPattern();
        DrumPatternHeader h;
        // The list starts with an entry from an earlier read, so an equal result shows that
        // decoding replaces the list rather than adding to it.
        std::vector<LeftOut> leftOut{{9, 9, "from an earlier read"}};
        ASSERT_EQ(decodeDrumPattern(c.file, pattern, h, nullptr, &leftOut), DrumPatternError::none);
        EXPECT_EQ(leftOut, c.leftOut);
        EXPECT_EQ(pattern.eventCount(), c.events);
    }
    std::vector<LeftOut> leftOut{{9, 9, "from an earlier read"}};
    IMidiTrack pattern = newPattern();
    DrumPatternHeader h;
    EXPECT_EQ(decodeDrumPattern(withChunk(header(2), cat({note, end})), pattern, h, nullptr, &leftOut),
              DrumPatternError::tooManyTracks);
    // A refused file still clears the list, even though nothing was read.
    EXPECT_TRUE(leftOut.empty());

    // An empty list gives no notice. Otherwise a lead sentence is followed by one line per entry,
    // "Tick N" for a pattern entry and "After the pattern's track" for track 0, with no trailing
    // newline.
    EXPECT_EQ(drumPatternLeftOutNotice({}), "");
    EXPECT_EQ(
        drumPatternLeftOutNotice(
            {{2, 192, "a tempo of 0"},
             {0, 0, "track chunk 2, beyond the one a pattern file holds: 2 events (1 note)"}}),
        "Parts of the file the pattern cannot use were left out, and a save writes the pattern without "
        "them:\n"
        "Tick 192: a tempo of 0\n"
        "After the pattern's track: track chunk 2, beyond the one a pattern file holds: 2 events (1 note)");
}

TEST(DrumPatternFile, ZeroTracksReadsLikeOne)
{
    const Bytes note = {0x00, 0x99, 36, 100, 0x00, 0xFF, 0x2F, 0x00};
    IMidiTrack pattern = newPattern();
    DrumPatternHeader h;
    // A track count of 0 is read as one track. The note on is kept and End of track is not
    // counted, which gives one event.
    ASSERT_EQ(decodeDrumPattern(withChunk(header(0), note), pattern, h), DrumPatternError::none);
    EXPECT_EQ(pattern.eventCount(), 1u);
}

TEST(DrumPatternFile, AnotherDivisionIsScaledToThePatterns)
{
    // A note on beat 2 lies one quarter (the file's division) after the first: the grid shows it
    // on step 5 whatever the division.
    for (const int division : {96, 1, 960}) {
        // The delta before the second note is one quarter at the file's division, written as a
        // variable-length number. 96 and 1 fit in one byte, while 960 becomes 0x87 0x40, that is 7
        // × 128 + 64.
        Bytes events = {0x00, 0x99, 36, 100};
        if (division >= 128)
            events.push_back(static_cast<std::uint8_t>(0x80 | (division >> 7)));
        events.push_back(static_cast<std::uint8_t>(division & 0x7F));
        events.insert(events.end(), {0x99, 38, 90, 0x00, 0xFF, 0x2F, 0x00});
        IMidiTrack pattern = newPattern();
        DrumPatternHeader h;
        ASSERT_EQ(
            decodeDrumPattern(withChunk(header(1, static_cast<std::uint16_t>(division)), events), pattern, h),
            DrumPatternError::none)
            << division;
        // Once the ticks are scaled, the header reports the pattern's division rather than the
        // file's.
        EXPECT_EQ(h.division, 480);
        const std::vector<DrumCell> cells = drumpattern::cellsOf(pattern, 1);
        ASSERT_EQ(cells.size(), 2u) << division;
        EXPECT_EQ(cells[1].column, 7) << division; // step 5
    }
}

TEST(DrumPatternFile, WritingReplacesTheFileWholeOrNotAtAll)
{
    // Each run writes into its own temporary folder, which is removed at the end.
    const std::filesystem::path dir = makeTempFolder("drumpatternfile_test");
    const std::string path = (dir / "groove.dpf").string();
    IMidiTrack pattern = newPattern();
    drumpattern::enterNote(pattern, 1, 2, 2, 100);
    std::string reason;
    ASSERT_TRUE(writeDrumPatternFile(path, pattern, 1, reason));
    EXPECT_EQ(reason, "");
    IMidiTrack read = newPattern();
    DrumPatternHeader h;
    EXPECT_EQ(readDrumPatternFile(path, read, h, reason), DrumPatternError::none);
    EXPECT_EQ(read.eventCount(), 2u);
    // A failure gives the system's reason.
    EXPECT_FALSE(writeDrumPatternFile((dir / "missing" / "x.dpf").string(), pattern, 1, reason));
    EXPECT_EQ(reason, std::strerror(ENOENT));
    EXPECT_EQ(readDrumPatternFile((dir / "missing.dpf").string(), read, h, reason),
              DrumPatternError::cannotOpen);
    EXPECT_EQ(reason, std::strerror(ENOENT));
    // A failed open empties the pattern too, as a malformed file does.
    EXPECT_EQ(read.eventCount(), 0u);
    std::filesystem::remove_all(dir);
}

} // namespace
