/*
 * Checks how events become text: the columns CEvent::describe fills for each kind of event, and
 * the lines IMidiTrack::eventText sends to a sink. ListRecord is that sink; it keeps every line
 * and every progress value set. That lets the tests check the bar:beat:tick position that opens
 * each line, the events left out and how the progress indicator advances.
 */
#include "model/EventText.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct Columns {
    std::string time, size, type, channel, data;
};

Columns describe(const CEvent& e)
{
    Columns c;
    e.describe(0, c.time, c.size, c.type, c.channel, c.data);
    return c;
}

// Records what eventText sends: each line, and each progress value in the order set; progress
// reads back the last value set.
class ListRecord : public IEventTextSink
{
  public:
    std::vector<std::string> lines;
    std::vector<int> positions;
    int position = 0;
    void addLine(const std::string& line) override { lines.push_back(line); }
    int progress() const override { return position; }
    void setProgress(int p) override
    {
        position = p;
        positions.push_back(p);
    }
};

TEST(EventText, ColumnsByKind)
{
    struct Case {
        CEvent event;
        Columns expected;
    };
    // A complete system-exclusive message; below, its expected data column is built as every byte
    // written with 0x%02X followed by a space.
    std::vector<unsigned char> sysex{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0x00, 0xF7};
    std::string sysexData;
    for (unsigned char b : sysex) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X ", b);
        sysexData += hex;
    }
    // The cases show that the size column counts all stored bytes, meta type and length included,
    // and that channels count from 1. A note-on of velocity 0 is a Note Off, and key 0x3C shows as
    // C5. Text meta events show their characters, read as Latin-1 when not UTF-8 (0xFC becomes ü);
    // other data shows as hex.
    const std::vector<Case> cases = {
        {CEvent(960, CEvent::Channel, {0x90, 0x3C, 0x64}), {"960", "3", "Note On", "1", "0x90 C5 0x64 "}},
        {CEvent(0, CEvent::Channel, {0x93, 0x3C, 0x00}), {"0", "3", "Note Off", "4", "0x93 C5 0x00 "}},
        {CEvent(0, CEvent::Channel, {0x8F, 0x0D, 0x00}), {"0", "3", "Note Off", "16", "0x8F C#1 0x00 "}},
        {CEvent(0, CEvent::Channel, {0xB9, 0x07, 0x64}), {"0", "3", "Controller", "10", "0xB9 0x07 0x64 "}},
        {CEvent(0, CEvent::Channel, {0xC0, 0x05}), {"0", "2", "Program", "1", "0xC0 0x05 "}},
        {CEvent(0, CEvent::Channel, {0xD0, 0x05}), {"0", "2", "Channel pressure", "1", "0xD0 0x05 "}},
        {CEvent(0, CEvent::Channel, {0xE0, 0x00, 0x40}), {"0", "3", "Pitchbend", "1", "0xE0 0x00 0x40 "}},
        {CEvent(0, CEvent::Channel, {0xA0, 0x3C, 0x10}), {"0", "3", "Aftertouch", "1", "0xA0 0x3C 0x10 "}},
        {CEvent(0, CEvent::Meta, {0x51, 0x03, 0x07, 0xA1, 0x20}),
         {"0", "5", "Tempo change", "", "0x51 0x03 0x07 0xA1 0x20 "}},
        {CEvent(0, CEvent::Meta, {0x01, 0x05, 'I', 'n', 't', 'r', 'o'}), {"0", "7", "Text", "", "Intro"}},
        {CEvent(0, CEvent::Meta, {0x03, 0x01, 'x'}), {"0", "3", "Sequence/track name", "", "x"}},
        // Text that is not UTF-8 shows as Latin-1.
        {CEvent(0, CEvent::Meta, {0x03, 0x03, 'F', 0xFC, 'r'}),
         {"0", "5", "Sequence/track name", "", "F\xC3\xBCr"}},
        {CEvent(0, CEvent::Meta, {0x60, 0x00}), {"0", "2", "Unknown meta event", "", "0x60 0x00 "}},
        {CEvent(0, CEvent::Meta, {0x2F}), {"0", "1", "End of track", "", ""}},
        {CEvent(0, CEvent::SysEx, sysex.data(), sysex.size()), {"0", "12", "SysEx", "", sysexData}},
        {CEvent(0, CEvent::SysExEscape, {0xF7, 0x01}), {"0", "2", "SysEx", "", "0xF7 0x01 "}},
        {CEvent(7, CEvent::Empty, {}), {"7", "0", "", "", ""}},
    };
    for (const Case& c : cases) {
        const Columns got = describe(c.event);
        SCOPED_TRACE(c.expected.type + " " + c.expected.data);
        EXPECT_EQ(got.time, c.expected.time);
        EXPECT_EQ(got.size, c.expected.size);
        EXPECT_EQ(got.type, c.expected.type);
        EXPECT_EQ(got.channel, c.expected.channel);
        EXPECT_EQ(got.data, c.expected.data);
    }
}

// A text of any length shows whole, also when its size takes two bytes.
TEST(EventText, LongTextShowsWhole)
{
    const std::string text(300, 'w');
    // Meta type 0x05 with a variable-length size: 0x82 0x2C is 2 * 128 + 44 = 300, so the event
    // holds 303 bytes.
    std::vector<unsigned char> bytes{0x05, 0x82, 0x2C};
    for (char c : text)
        bytes.push_back(static_cast<unsigned char>(c));
    const Columns c = describe(CEvent(0, CEvent::Meta, bytes.data(), bytes.size()));
    EXPECT_EQ(c.type, "Lyric");
    EXPECT_EQ(c.data, text);

    IMidiTrack t(2, 480);
    t.addEvent(CEvent(0, CEvent::Meta, bytes.data(), bytes.size()));
    ListRecord list;
    t.eventText(list);
    ASSERT_EQ(list.lines.size(), 1u);
    // Fields are separated by ~: the position, one less than the track's first constructor value
    // (2 here), the delta time, size, type, channel (empty for meta), data and the event's 1-based
    // position in the track.
    EXPECT_EQ(list.lines[0], "01:01:000    ~ 1 ~ 0 ~ 303 ~ Lyric ~  ~ " + text + " ~ 1");
}

TEST(EventText, LinesCarryBarBeatAndTickAndLeaveOutNoteOffs)
{
    IMidiTrack t(3, 480);
    // Deltas 0, 960, 0, 960, 0 put the events at 0, 960, 960, 1920 and 1920; in 4/4 at 480 a
    // quarter, 960 is bar 1 beat 3 and 1920 is bar 2 beat 1.
    t.addEvent(CEvent(0, CEvent::Channel, {0x90, 0x3C, 0x64}));
    t.addEvent(CEvent(960, CEvent::Channel, {0xB0, 0x40, 0x7F}));
    t.addEvent(CEvent(0, CEvent::Channel, {0x90, 0x3C, 0x00})); // note-off: not listed, still counted
    t.addEvent(CEvent(960, CEvent::Channel, {0xB0, 0x07, 0x64}));
    t.addEvent(CEvent(0, CEvent::Channel, {0xF0, 0x00, 0x00})); // unknown: not listed
    ListRecord list;
    t.eventText(list);
    // Three lines for five events: the velocity-0 note-on and the 0xF0 event are skipped, yet the
    // last field still counts them, so the third line ends in 4.
    ASSERT_EQ(list.lines.size(), 3u);
    // The time column holds the stored delta, 960, while the opening position comes from the
    // accumulated time.
    EXPECT_EQ(list.lines[0], "01:01:000    ~ 2 ~ 0 ~ 3 ~ Note On ~ 1 ~ 0x90 C5 0x64  ~ 1");
    EXPECT_EQ(list.lines[1], "01:03:000    ~ 2 ~ 960 ~ 3 ~ Controller ~ 1 ~ 0xB0 0x40 0x7F  ~ 2");
    EXPECT_EQ(list.lines[2], "02:01:000    ~ 2 ~ 960 ~ 3 ~ Controller ~ 1 ~ 0xB0 0x07 0x64  ~ 4");

    // The same events in absolute mode give the same positions.
    t.makeAbsolute();
    ListRecord absolute;
    t.eventText(absolute);
    ASSERT_EQ(absolute.lines.size(), 3u);
    // The first twelve characters are the position column: nine characters padded with spaces.
    EXPECT_EQ(absolute.lines[1].substr(0, 12), "01:03:000   ");
    EXPECT_EQ(absolute.lines[2].substr(0, 12), "02:01:000   ");
}

TEST(EventText, BeatsFollowTheMeterOfEachBar)
{
    struct Case {
        const char* what;
        std::vector<MeterMapEntry> meters;
        std::vector<int> deltas; // of controller events, at 480 ticks a quarter
        std::vector<std::string> positions;
    };
    const Case cases[] = {
        // A beat is an eighth (240 ticks); 720 ticks into the bar is beat 4.
        {"6/8", {{6, 8, 1}}, {720, 730}, {"01:04:000   ", "02:01:010   "}},
        // 3/4 from bar 2; a meter of 4/3 counts ticks from the bar line.
        {"4/4, 3/4, 4/3",
         {{4, 4, 1}, {3, 4, 2}, {4, 3, 3}},
         {1920 + 1440 - 1, 1 + 100},
         {"02:03:479   ", "03:01:100   "}},
    };
    // Worked: in 6/8 a bar is 1440 ticks, so 720 is beat 4 and 720 + 730 = 1450 is bar 2, beat 1,
    // tick 10. In the second case bar 3 starts at 1920 + 1440 = 3360. That makes 3359 bar 2, 1439
    // ticks in, which is beat 3 tick 479, and 3460 lies 100 ticks into bar 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IMidiTrack t(2, 480);
        // The meters go into the song's map before any event is added.
        for (const MeterMapEntry& meter : c.meters)
            t.song().meterMap.add(meter);
        for (const int delta : c.deltas)
            t.addEvent(CEvent(delta, CEvent::Channel, {0xB0, 0x07, 0x64}));
        ListRecord list;
        t.eventText(list);
        ASSERT_EQ(list.lines.size(), c.positions.size());
        for (std::size_t i = 0; i < c.positions.size(); ++i)
            EXPECT_EQ(list.lines[i].substr(0, 12), c.positions[i]) << i;
    }
}

TEST(EventText, ProgressMovesHalfAPositionPerEventForAHundredEvents)
{
    IMidiTrack t(2, 480);
    for (int i = 0; i < 100; ++i)
        t.addEvent(CEvent(10, CEvent::Channel, {0xB0, 0x07, 0x64}));
    ListRecord list;
    t.eventText(list);
    // The indicator is set after each event while the sum stays below 50; then it stands at 49.
    ASSERT_EQ(list.positions.size(), 98u);
    EXPECT_EQ(list.positions[0], 1); // 0.5 + 0.5
    EXPECT_EQ(list.positions[1], 1); // 1.5
    EXPECT_EQ(list.positions[2], 2); // 2.0
    // Event 98 brings the sum to 0.5 + 98 * 0.5 = 49.5, shown as 49; event 99 would reach 50, so
    // 49 is the last value set.
    EXPECT_EQ(list.positions.back(), 49);
    EXPECT_EQ(list.position, 49);
    for (int p : list.positions)
        EXPECT_LE(p, 49);
    // Progress stops moving, but every event still gives a line.
    EXPECT_EQ(list.lines.size(), 100u);
}

} // namespace
