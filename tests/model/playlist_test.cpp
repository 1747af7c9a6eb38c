/*
 * Tests PlayList, which turns a track's events into timed MidiMessage records and hands them out
 * for playback. build converts the events into messages with absolute times. rewind, startAt or
 * seekBar set the position, nextMessage copies out the message at the position, and advance steps
 * past it. isFinished(bar) decides from the bar playback stands in whether the list is done or a
 * loop pass starts again. Mute, volume and the echo flag are read from the track when a message is
 * handed out. playIndex is 1-based, where 1 is the first message and count + 1 is past the end.
 */
#include "model/IMidiTrack.h"
#include "model/PlayList.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace
{

// The three data bytes and the flags default to 0, so an expected record lists only the bytes it
// uses.
MidiMessage record(std::uint32_t time, std::uint8_t status, std::uint8_t d1 = 0, std::uint8_t d2 = 0,
                   std::uint8_t d3 = 0, std::uint32_t flags = 0)
{
    MidiMessage m;
    m.time = time;
    m.status = status;
    m.data1 = d1;
    m.data2 = d2;
    m.data3 = d3;
    m.flags = flags;
    return m;
}

// Hands out everything the track gives while the playback stands in `bar`, as the fill thread does.
std::vector<MidiMessage> drain(PlayList& list, int bar)
{
    std::vector<MidiMessage> out;
    for (int guard = 0; guard < 10000 && !list.isFinished(bar); ++guard) {
        MidiMessage message;
        if (list.nextMessage(message) == 1) {
            out.push_back(message);
            list.advance();
        } else if (list.playIndex() > static_cast<int>(list.messages().numberOfElements())) {
            break; // nothing more until the playback reaches a later bar
        }
    }
    return out;
}

class PlayListTest : public ::testing::Test
{
  protected:
};

TEST_F(PlayListTest, EventsBecomeMessages)
{
    IMidiTrack track(1, 480);
    track.addEvent(CEvent(0, CEvent::Meta, {0x51, 0x03, 0x07, 0xA1, 0x20}));
    track.addEvent(CEvent(10, CEvent::Meta, {0x58, 0x04, 6, 3, 24, 8}));
    track.addEvent(CEvent(0, CEvent::Meta, {0x59, 0x02, 0xFD, 0x01}));
    track.addEvent(CEvent(5, CEvent::Meta, {0x01, 0x03, 'a', 'b', 'c'}));
    track.addEvent(CEvent(5, CEvent::SysEx, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    track.addEvent(CEvent(0, CEvent::Channel, {0xC3, 12}));
    track.addEvent(CEvent(100, CEvent::Meta, {0x51, 0x01, 0x07})); // short: takes what is there
    PlayList list(track);
    list.build(0);
    // Times are the running sum of the deltas: 0, 10, 10, 15, 20, 20, 120. A meta event's type
    // byte becomes the status. Tempo, time and key signature events drop their length byte and put
    // the following bytes in data1 to data3. The text event 0x01 and the SysEx keep their length
    // byte as data1. A channel event keeps its own status and data.
    const std::vector<MidiMessage> expected{
        record(0, 0x51, 0x07, 0xA1, 0x20), record(10, 0x58, 6, 3, 24),         record(10, 0x59, 0xFD, 0x01),
        record(15, 0x01, 0x03, 'a', 'b'),  record(20, 0xF0, 0x05, 0x7E, 0x7F), record(20, 0xC3, 12),
        record(120, 0x51, 0x07),
    };
    EXPECT_EQ(list.messages().elements(), expected);
    EXPECT_EQ(track.eventCount(), 7u) << "the events are not changed";
}

TEST_F(PlayListTest, AbsoluteTracksAndTheEchoFlag)
{
    IMidiTrack track(2, 480);
    track.makeAbsolute();
    track.addEvent(noteOn(0));
    track.addEvent(noteOn(480));
    track.setEcho(1);
    PlayList list(track);
    list.build(0);
    // In an absolute track the event ticks become the message times unchanged, and the echo
    // setting goes into the flags of each stored message.
    const std::vector<MidiMessage> expected{record(0, 0x90, 60, 100, 0, 1), record(480, 0x90, 60, 100, 0, 1)};
    EXPECT_EQ(list.messages().elements(), expected);
    track.setEcho(0);
    list.build(0);
    EXPECT_EQ(list.messages().firstElement().flags, 0u);
}

TEST_F(PlayListTest, EmptyTrack)
{
    IMidiTrack track(2, 480);
    PlayList list(track);
    list.build(0);
    EXPECT_TRUE(list.messages().isEmpty());
    list.rewind();
    list.startAt(track.song().meterMap);
    MidiMessage out;
    EXPECT_EQ(list.nextMessage(out), 0);
    // An empty list starts at index 1, which is already past the end, so nextMessage gives 0,
    // isFinished(1) gives 1 and seekBar gives -1.
    EXPECT_EQ(list.playIndex(), 1);
    EXPECT_EQ(list.isFinished(1), 1);
    EXPECT_EQ(list.seekBar(track.song().meterMap, 1), -1);
    EXPECT_EQ(list.playIndex(), 1) << "seekBar without events moves nothing";
}

TEST_F(PlayListTest, VolumeScalesNoteOnVelocitiesWhenHandedOut)
{
    // A note-on velocity is scaled by volume as a percentage when it is handed out: 100 at 50
    // gives 50, and 100 at 150 gives 150, which is clamped to 127. Velocity 0, note-offs (0x80)
    // and controllers pass unchanged.
    struct Case {
        int volume;
        CEvent event;
        int velocity;
    } cases[] = {
        {50, noteOn(0, 60, 100), 50},
        {100, noteOn(0, 60, 77), 77},
        {33, noteOn(0, 60, 100), 33},
        {50, noteOn(0, 60, 0), 0},                              // a note-off stays 0
        {150, noteOn(0, 60, 100), 127},                         // never past a data byte
        {50, CEvent(0, CEvent::Channel, {0x80, 60, 100}), 100}, // not a note-on
        {50, CEvent(0, CEvent::Channel, {0xB0, 7, 100}), 100},
    };
    for (const Case& c : cases) {
        IMidiTrack track(2, 480);
        track.addEvent(c.event);
        track.setVolume(c.volume);
        PlayList list(track);
        list.build(0);
        list.rewind();
        MidiMessage out;
        ASSERT_EQ(list.nextMessage(out), 1);
        EXPECT_EQ(out.data2, c.velocity) << c.volume;
        EXPECT_EQ(list.messages().firstElement().data2, c.event.byteAt(3)) << "the list keeps the velocity";
    }
}

// The mixer's echo box changes the flag of a track whose list was built long before: the
// messages handed out carry the flag as it is now, in either direction.
TEST_F(PlayListTest, TheEchoFlagCountsAsItIsWhenHandedOut)
{
    for (const int builtWith : {0, 1}) {
        IMidiTrack track(2, 480);
        track.addEvent(noteOn(0, 60));
        track.addEvent(noteOn(10, 62));
        track.setEcho(builtWith);
        PlayList list(track);
        list.build(0);
        list.rewind();
        list.startAt(track.song().meterMap);
        MidiMessage out;
        ASSERT_EQ(list.nextMessage(out), 1);
        // The low byte of flags carries the echo setting.
        EXPECT_EQ(out.flags & 0xFF, static_cast<std::uint32_t>(builtWith));
        list.advance();
        track.setEcho(1 - builtWith);
        ASSERT_EQ(list.nextMessage(out), 1);
        EXPECT_EQ(out.flags & 0xFF, static_cast<std::uint32_t>(1 - builtWith)) << "built with " << builtWith;
    }
}

TEST_F(PlayListTest, AMutedTrackAdvancesWithoutHandingOut)
{
    IMidiTrack track(2, 480);
    for (unsigned char key : std::initializer_list<unsigned char>{60, 62, 64})
        track.addEvent(noteOn(10, key));
    PlayList list(track);
    list.build(0);
    list.rewind();
    list.startAt(track.song().meterMap);
    track.setMute(1);
    MidiMessage out;
    // While the track is muted, nextMessage returns 0 but still steps past the message it would
    // have given, so index 2 is reached with nothing handed out. Unmuting continues from note 62,
    // not 60.
    EXPECT_EQ(list.nextMessage(out), 0);
    EXPECT_EQ(list.playIndex(), 2);
    track.setMute(0);
    ASSERT_EQ(list.nextMessage(out), 1);
    EXPECT_EQ(out.data1, 62) << "unmuting resumes at the current position";
}

TEST_F(PlayListTest, AdvancePastTheEndChangesNothing)
{
    IMidiTrack track(2, 480);
    track.addEvent(noteOn(0));
    PlayList list(track);
    list.build(0);
    list.rewind();
    // advance stops at count + 1 = 2, and further calls leave the index there.
    list.advance();
    EXPECT_EQ(list.playIndex(), 2);
    list.advance();
    EXPECT_EQ(list.playIndex(), 2);
    MidiMessage out;
    EXPECT_EQ(list.nextMessage(out), 0);
    EXPECT_EQ(list.isFinished(1), 1);
}

TEST_F(PlayListTest, LoopingPlaysLoopCountPlusOnePasses)
{
    // Two bars: notes in bar 1 and an event on the end of bar 2 (a bar line counts in the bar
    // before it).
    IMidiTrack track(2, 480);
    track.addEvent(noteOn(0, 60));
    track.addEvent(noteOn(480, 62));
    // This delta puts the message at tick 480 + 3360 = 3840, the bar line closing bar 2, so the
    // list spans 2 bars.
    track.addEvent(CEvent(3360, CEvent::Channel, {0x80, 62, 0}));
    track.setLoopCount(1);
    PlayList list(track);
    list.build(0);
    list.rewind();
    list.startAt(track.song().meterMap);
    EXPECT_EQ(list.barCount(), 2);

    EXPECT_EQ(drain(list, 1).size(), 3u) << "first pass";
    EXPECT_EQ(list.isFinished(1), 0) << "waits for the end of its last bar";
    EXPECT_EQ(list.playIndex(), 4);
    // With the index past the end, isFinished(1) waits. At bar 2, the list's last bar, it rewinds
    // to index 1 and counts one loop done.
    EXPECT_EQ(list.isFinished(2), 0) << "bar 2 reached: the second pass begins";
    EXPECT_EQ(list.playIndex(), 1);
    EXPECT_EQ(list.loopsDone(), 1);
    EXPECT_EQ(drain(list, 3).size(), 3u) << "second pass";
    // With loopsDone equal to the loop count of 1, the second pass ends the list, and rewind sets
    // loopsDone back to 0.
    EXPECT_EQ(list.isFinished(4), 1);

    list.rewind();
    EXPECT_EQ(list.loopsDone(), 0);
    EXPECT_EQ(list.isFinished(1), 0);
}

TEST_F(PlayListTest, WithoutLoopFinishedAtTheLastMessage)
{
    IMidiTrack track(2, 480);
    track.addEvent(noteOn(0));
    track.addEvent(noteOn(5000));
    PlayList list(track);
    list.build(0);
    list.rewind();
    list.startAt(track.song().meterMap);
    EXPECT_EQ(drain(list, 1).size(), 2u);
    // Without a loop count, the list is finished once its last message is out, even while playback
    // is in bar 1 and tick 5000 lies in bar 3.
    EXPECT_EQ(list.isFinished(1), 1);
}

TEST_F(PlayListTest, SeekBar)
{
    struct Case {
        int bar;
        int result;
        int index;
        bool handsOut;
    } cases[] = {
        {1, 0, 1, true}, {2, 0, 2, true},   {3, 0, 3, true},
        {4, 0, 4, true}, {5, -1, 5, false}, {0, 0, 1, true},
    };
    for (const Case& c : cases) {
        IMidiTrack track(2, 480);
        for (int delta : {0, 1920, 1920, 1920}) // ticks 0, 1920, 3840, 5760
            track.addEvent(noteOn(delta, static_cast<unsigned char>(60 + track.eventCount())));
        PlayList list(track);
        list.build(0);
        EXPECT_EQ(list.seekBar(track.song().meterMap, c.bar), c.result) << c.bar;
        EXPECT_EQ(list.playIndex(), c.index) << c.bar;
        list.startAt(track.song().meterMap);
        MidiMessage out;
        EXPECT_EQ(list.nextMessage(out), c.handsOut ? 1 : 0) << c.bar;
        if (c.handsOut) {
            EXPECT_EQ(out.data1, 60 + c.index - 1) << c.bar;
        }
    }
}

TEST_F(PlayListTest, SeekBarFollowsTheMeterMap)
{
    IMidiTrack track(2, 480);
    track.song().meterMap = MeterMap(std::vector<MeterMapEntry>{{3, 4, 1}});
    track.addEvent(noteOn(0));
    track.addEvent(noteOn(1440)); // bar 2 in 3/4
    track.addEvent(noteOn(1440)); // bar 3
    PlayList list(track);
    list.build(0);
    EXPECT_EQ(list.seekBar(track.song().meterMap, 3), 0);
    // Under 3/4 the messages sit at ticks 0, 1440 and 2880, and bar 3 starts at 2 * 1440 = 2880,
    // which is index 3.
    EXPECT_EQ(list.playIndex(), 3);
}

TEST_F(PlayListTest, AMillionEventsBuildOnePlayList)
{
    constexpr int count = 1000000;
    IMidiTrack track(2, 480);
    track.events().reserve(count);
    for (int i = 0; i < count; ++i)
        track.addEvent(noteOn(10, static_cast<unsigned char>(i % 128)));
    PlayList list(track);
    list.build(0);
    ASSERT_EQ(list.messages().numberOfElements(), static_cast<std::size_t>(count));
    // The deltas of 10 accumulate, so the last message time is 10 * 1000000.
    EXPECT_EQ(list.messages().lastElement().time, 10u * count);
    list.rewind();
    list.startAt(track.song().meterMap);
    std::size_t handed = 0;
    MidiMessage out;
    while (!list.isFinished(1)) {
        handed += static_cast<std::size_t>(list.nextMessage(out));
        list.advance();
    }
    EXPECT_EQ(handed, static_cast<std::size_t>(count));
}

// The fill thread walks the play list while thread 1 moves the mixer's faders and mute buttons.
TEST_F(PlayListTest, MuteAndVolumeChangeWhileAnotherThreadPlays)
{
    IMidiTrack track(2, 480);
    constexpr int count = 20000;
    for (int i = 0; i < count; ++i)
        track.addEvent(noteOn(1, 60, 120));
    PlayList list(track);
    list.build(0);
    list.rewind();
    list.startAt(track.song().meterMap);

    std::atomic<bool> done{false};
    int handed = 0;
    int highest = 0;
    std::thread fill([&] {
        MidiMessage out;
        // advance runs only after a hand-out. While the track is muted, nextMessage steps forward
        // by itself, so the loop still reaches the end.
        while (!list.isFinished(1)) {
            if (list.nextMessage(out) == 1) {
                ++handed;
                highest = std::max<int>(highest, out.data2);
                list.advance();
            }
        }
        done = true;
    });
    for (int i = 0; !done; ++i) {
        // The volume stays within 0..100, so no handed-out velocity can exceed the stored 120.
        // Muted steps hand out nothing, so fewer than 20000 messages may come out.
        track.setVolume(i % 101);
        track.setMute(i % 3 == 0 ? 1 : 0);
    }
    fill.join();
    EXPECT_LE(handed, count);
    EXPECT_LE(highest, 120);
}

} // namespace
