/*
 * Tests the conversions between a type 0 Standard MIDI File, a type 1 one and the own format, plus
 * replaceExtension. The fixture builds each track from a list of absolute times and raw bytes and
 * stores them as deltas. It reads a track back by switching it to absolute time and then back to
 * delta. Each test checks the returned Conversion code together with the track count, the file
 * type and the format tag, which must stay as they were whenever nothing is converted.
 */
#include "model/Conversion.h"
#include "model/MusicalTime.h"

#include <gtest/gtest.h>

namespace
{

using Timed = std::vector<std::pair<unsigned, std::vector<unsigned char>>>; // absolute time, bytes

// Owns the one Sequence each test converts; gtest makes a fresh fixture per test, so tracks never
// carry over.
class ConversionTest : public ::testing::Test
{
  protected:
    // Appends a track numbered one past the current count, with division 480 and the given
    // channel. The events must be in rising time order, since each delta is the unsigned
    // difference from the one before.
    IMidiTrack& addTrack(int channel, const Timed& events)
    {
        const int number = static_cast<int>(sequence.trackCount()) + 1;
        auto t = std::make_unique<IMidiTrack>(number, 480);
        t->setChannel(channel);
        unsigned previous = 0;
        for (const auto& [time, bytes] : events) {
            // The first byte picks the kind: 0x80 to 0xEF is a channel message, 0xF0 a SysEx, and
            // anything else is taken as a meta event written from its type byte on, as kTempo and
            // kMeter are.
            const unsigned char kind = bytes[0] >= 0x80 && bytes[0] < 0xF0 ? CEvent::Channel
                                       : bytes[0] == 0xF0                  ? CEvent::SysEx
                                                                           : CEvent::Meta;
            // Times 0, 10, 20 become deltas 0, 10, 10.
            t->addEvent(CEvent(static_cast<int>(time - previous), kind, bytes.data(), bytes.size()));
            previous = time;
        }
        sequence.addTrack(std::move(t));
        // Track numbers count from 1, so the track just added is the one at trackCount().
        return sequence.track(sequence.trackCount());
    }
    // The track is put back into delta time before returning, so later isAbsolute checks still see
    // what the conversion left.
    static Timed timed(IMidiTrack& t)
    {
        t.makeAbsolute();
        Timed out;
        for (const CEvent& e : t.events())
            out.emplace_back(e.utime(), std::vector<unsigned char>(e.begin(), e.end()));
        t.makeDelta();
        return out;
    }

    Sequence sequence;
};

const std::vector<unsigned char> kTempo{0x51, 0x03, 0x07, 0xA1, 0x20};
const std::vector<unsigned char> kMeter{0x58, 0x04, 0x03, 0x02, 0x18, 0x08};

// The same sequence goes through all three conversions in turn, which works only because an Empty
// result changes nothing.
TEST_F(ConversionTest, EmptySequenceIsNotConverted)
{
    addTrack(-1, {});
    addTrack(0, {});
    for (auto convert : {convertToType0, convertToType1, convertToOwnFormat}) {
        EXPECT_EQ(convert(sequence), Conversion::Empty);
        EXPECT_EQ(sequence.trackCount(), 2u);
        EXPECT_EQ(sequence.fileFormatTag, "MThd");
    }
}

// Tracks follow the first appearance of each channel: 2 at tick 0, 0 at 20, 9 at 30, then the
// marker's 6 at 50. The SysEx at 60 lands on the channel 0 track, and the tempo and meter go to
// the conductor.
TEST_F(ConversionTest, Type0SplitsByChannelBehindAConductorTrack)
{
    sequence.fileType = 0;
    // The first event is a note on channel 3: the conductor track is still made first.
    addTrack(-1, {{0, {0x92, 0x3C, 0x64}},
                  {0, kTempo},
                  {10, kMeter},
                  {20, {0x90, 0x40, 0x64}},
                  {30, {0x99, 0x24, 0x64}},
                  {40, {0x92, 0x3C, 0x00}},
                  {50, {0x06, 0x01, 'M'}}, // a marker: low bits 6
                  {60, {0xF0, 0x7E, 0xF7}}});
    ASSERT_EQ(convertToType1(sequence), Conversion::Done);
    ASSERT_EQ(sequence.trackCount(), 5u);
    EXPECT_EQ(sequence.fileType, 1u);
    EXPECT_EQ(sequence.track(1).channel(), -1);
    EXPECT_EQ(timed(sequence.track(1)), (Timed{{0, kTempo}, {10, kMeter}}));
    EXPECT_EQ(sequence.track(2).channel(), 2);
    EXPECT_EQ(timed(sequence.track(2)), (Timed{{0, {0x92, 0x3C, 0x64}}, {40, {0x92, 0x3C, 0x00}}}));
    EXPECT_EQ(sequence.track(3).channel(), 0);
    EXPECT_EQ(timed(sequence.track(3)), (Timed{{20, {0x90, 0x40, 0x64}}, {60, {0xF0, 0x7E, 0xF7}}}));
    EXPECT_EQ(sequence.track(4).channel(), 9);
    EXPECT_EQ(sequence.track(5).channel(), 6);
    // Every result track is back in delta time and renumbered 1 to 5 in order.
    for (std::size_t i = 1; i <= 5; ++i) {
        EXPECT_FALSE(sequence.track(i).isAbsolute());
        EXPECT_EQ(sequence.track(i).number(), static_cast<int>(i));
    }
}

// At tick 0 the tempo from track 1 comes first, then track 2's note, then track 3's. At tick 50
// the note-offs keep the same order, and the SysEx at 0xFFFFFF keeps its large absolute time.
TEST_F(ConversionTest, Type1MergesEarliestFirstAndFrontTrackOnTies)
{
    sequence.fileFormatTag = "Arvq";
    // A marker, a lyric, a copyright notice and a port record are dropped with every meta event
    // but tempo, time signature and key signature.
    addTrack(-1, {{0, kTempo},
                  {0, {0x06, 0x01, 'M'}},
                  {0, {0x02, 0x01, 'C'}},
                  {0, {0x21, 0x01, 0x02}},
                  {100, {0x05, 0x01, 'L'}}});
    addTrack(1, {{0, {0x91, 0x3C, 0x64}}, {50, {0x81, 0x3C, 0x00}}});
    addTrack(2, {{0, {0x92, 0x3D, 0x64}}, {50, {0x82, 0x3D, 0x00}}, {0xFFFFFF, {0xF0, 0x01, 0xF7}}});
    ASSERT_EQ(convertToType0(sequence), Conversion::Done);
    ASSERT_EQ(sequence.trackCount(), 1u);
    EXPECT_EQ(timed(sequence.track(1)), (Timed{{0, kTempo},
                                               {0, {0x91, 0x3C, 0x64}},
                                               {0, {0x92, 0x3D, 0x64}},
                                               {50, {0x81, 0x3C, 0x00}},
                                               {50, {0x82, 0x3D, 0x00}},
                                               {0xFFFFFF, {0xF0, 0x01, 0xF7}}}));
    // The channel of its first channel message, as the song's file read back gives it.
    EXPECT_EQ(sequence.track(1).channel(), 1);
    EXPECT_EQ(sequence.fileType, 0u);
    // Merging also resets the own-format tag to the standard one.
    EXPECT_EQ(sequence.fileFormatTag, "MThd");
}

TEST_F(ConversionTest, OwnFormatAndTagOnlyConversions)
{
    addTrack(-1, {{0, kTempo}, {0, {0x90, 0x3C, 0x64}}});
    sequence.fileType = 0;
    // Type 0 to the own format goes through type 1.
    ASSERT_EQ(convertToOwnFormat(sequence), Conversion::Done);
    EXPECT_EQ(sequence.fileFormatTag, "Arvq");
    EXPECT_EQ(sequence.fileType, 1u);
    // The single track splits into a conductor track with the tempo and a channel 0 track with the
    // note.
    EXPECT_EQ(sequence.trackCount(), 2u);

    // An own-format sequence keeps its tracks on the way to type 1; it now saves as a Standard
    // MIDI File.
    ASSERT_EQ(convertToType1(sequence), Conversion::TagOnly);
    // TagOnly means only fileFormatTag changed; the tracks stay as they are.
    EXPECT_EQ(sequence.fileFormatTag, "MThd");
    EXPECT_EQ(sequence.trackCount(), 2u);

    // A type 0 own-format sequence stays type 0 with the own tag.
    Sequence zero;
    zero.fileType = 0;
    zero.fileFormatTag = "Arvq";
    auto t = std::make_unique<IMidiTrack>(1, 480);
    t->addEvent(CEvent(0, CEvent::Channel, {0x90, 0x3C, 0x64}));
    zero.addTrack(std::move(t));
    ASSERT_EQ(convertToOwnFormat(zero), Conversion::Done);
    EXPECT_EQ(zero.fileType, 0u);
    EXPECT_EQ(zero.fileFormatTag, "Arvq");
    EXPECT_EQ(zero.trackCount(), 1u);
}

TEST_F(ConversionTest, Type1OfSeveralTracksIsRefused)
{
    addTrack(-1, {{0, kTempo}});
    addTrack(0, {{0, {0x90, 0x3C, 0x64}}});
    // Refusal leaves both tracks and their events in place.
    EXPECT_EQ(convertToType1(sequence), Conversion::Refused);
    EXPECT_EQ(sequence.trackCount(), 2u);
    EXPECT_EQ(sequence.track(2).eventCount(), 1u);
}

TEST_F(ConversionTest, RoundTripThroughType0KeepsEveryChannelEvent)
{
    addTrack(-1, {{0, kTempo}, {0, kMeter}});
    addTrack(
        0, {{0, {0xB0, 0x00, 0x01}}, {0, {0xC0, 0x05}}, {0, {0x90, 0x3C, 0x64}}, {480, {0x80, 0x3C, 0x00}}});
    addTrack(9, {{0, {0x99, 0x24, 0x64}}, {240, {0x99, 0x24, 0x00}}});
    // Captured in absolute time before the round trip, to compare against the rebuilt tracks.
    const Timed t2 = timed(sequence.track(2));
    const Timed t3 = timed(sequence.track(3));
    ASSERT_EQ(convertToType0(sequence), Conversion::Done);
    ASSERT_EQ(convertToType1(sequence), Conversion::Done);
    ASSERT_EQ(sequence.trackCount(), 3u);
    EXPECT_EQ(timed(sequence.track(1)), (Timed{{0, kTempo}, {0, kMeter}}));
    EXPECT_EQ(timed(sequence.track(2)), t2); // bank select stays ahead of its program change
    EXPECT_EQ(timed(sequence.track(3)), t3);
}

TEST(ReplaceExtension, OnlyTheFileNamesOwnExtensionChanges)
{
    const struct {
        const char* path;
        const char* from;
        const char* capitals;
        const char* to;
        const char* expected;
    } cases[] = {
        {"a.arv", ".arv", ".ARV", ".mid", "a.mid"},
        {"A.ARV", ".arv", ".ARV", ".mid", "A.mid"},
        {"a.arv.arv", ".arv", ".ARV", ".mid", "a.arv.mid"},
        {"song.midnight.mid", ".mid", ".MID", ".arv", "song.midnight.arv"},
        {"/music/mid.mid/song.midnight", ".mid", ".MID", ".arv", "/music/mid.mid/song.midnight"},
        {"/x.arv/song.arv", ".arv", ".ARV", ".mid", "/x.arv/song.mid"},
        {"/x.mid/.mid", ".mid", ".MID", ".arv", "/x.mid/.mid"}, // a hidden name, no extension
        {"a.midi", ".mid", ".MID", ".arv", "a.midi"},
        {"a.txt", ".arv", ".ARV", ".mid", "a.txt"},
        {"", ".mid", ".MID", ".arv", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replaceExtension(c.path, c.from, c.capitals, c.to), c.expected) << c.path;
}

} // namespace
