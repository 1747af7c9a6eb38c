/*
 * Tests for a MIDI track's events, kept either as delta or absolute ticks, and for the chunk
 * length it keeps as events are added, removed or recounted. Small helpers build tracks and read
 * back their times, and the fixture holds no state, so each test starts from its own track. Edits
 * that work in ticks refuse on a delta track. Changes to the start program and bank, the channel,
 * the text and the key signature act on the events at the front of the track. A track's length is
 * checked against computeLength, which counts running status the way a file would be written.
 */
#include "model/IMidiTrack.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace
{

// Times as stored: deltas on a delta track, ticks on an absolute one.
std::vector<int> timesOf(const IMidiTrack& track)
{
    std::vector<int> times;
    for (const CEvent& event : track.events())
        times.push_back(event.time());
    return times;
}

// Absolute times whatever the track's mode.
std::vector<int> absoluteTimesOf(const IMidiTrack& track)
{
    // Works on a copy, so the track under test keeps its mode.
    IMidiTrack copy(track);
    copy.makeAbsolute();
    return timesOf(copy);
}

// Track number 2 at 480 ticks per quarter, made absolute first so that the given values are ticks.
IMidiTrack absoluteTrack(std::initializer_list<int> times)
{
    IMidiTrack track(2, 480);
    track.makeAbsolute();
    for (int time : times)
        track.addEvent(noteOn(time));
    return track;
}

class TrackTest : public ::testing::Test
{
  protected:
};

TEST_F(TrackTest, NewTrackDefaults)
{
    IMidiTrack track(5, 96);
    EXPECT_EQ(track.number(), 5);
    EXPECT_EQ(track.division(), 96);
    // Channel 1 is the default. -1 for the port, program and bank means none is set.
    EXPECT_EQ(track.channel(), 1);
    EXPECT_EQ(track.port(), -1);
    EXPECT_EQ(track.volume(), 100);
    EXPECT_EQ(track.isMuted(), 0);
    EXPECT_EQ(track.isAbsolute(), 0);
    EXPECT_EQ(track.trackLength(), 0u);
    EXPECT_EQ(track.eventCount(), 0u);
    EXPECT_EQ(track.program(), -1);
    EXPECT_EQ(track.bank(), -1);
}

TEST_F(TrackTest, InsertEventGoesAfterEventsAtTheSameTick)
{
    IMidiTrack track = absoluteTrack({0, 480, 960});
    // insertEvent returns the 1-based position, after any events at the same tick. With 0, 480,
    // 960, a note at 480 lands at position 3. Then 2000 follows 0, 480, 480, 960 at position 5,
    // and 0 lands after the existing 0 at position 2.
    EXPECT_EQ(track.insertEvent(noteOn(0, 61), 480), 3);
    EXPECT_EQ(track.insertEvent(noteOn(0, 62), 2000), 5);
    EXPECT_EQ(track.insertEvent(noteOn(0, 63), 0), 2);
    EXPECT_EQ(timesOf(track), (std::vector<int>{0, 0, 480, 480, 960, 2000}));

    // A bank select and its program change inserted one after the other stay in that order.
    IMidiTrack run = absoluteTrack({0, 960});
    // The bank select and the program change share tick 480, and each goes after what is already
    // there, so they keep the order in which they were inserted.
    run.insertEvent(controller(0, 0, 3), 480);
    run.insertEvent(programChange(0, 7), 480);
    EXPECT_EQ(run.events().elementAtPosition(2).firstByte(), 0xB0);
    EXPECT_EQ(run.events().elementAtPosition(3).firstByte(), 0xC0);
}

TEST_F(TrackTest, TimeEditsRefuseOnADeltaTrack)
{
    IMidiTrack track(2, 480);
    track.addEvent(noteOn(0));
    track.addEvent(tempo(10));
    const IMidiTrack before(track);
    // On a delta track each tick-based edit returns -1, and the check that follows shows the track
    // unchanged.
    EXPECT_EQ(track.insertEvent(noteOn(0), 5), -1);
    EXPECT_EQ(track.removeEvents(0x51, CEvent::Meta), -1);
    EXPECT_EQ(track.deleteEvent(1, 0), -1);
    EXPECT_EQ(track, before);
}

TEST_F(TrackTest, RemoveEventsMatchesFirstByteAndKind)
{
    IMidiTrack track = absoluteTrack({0, 100});
    track.addEvent(tempo(200));
    track.addEvent(tempo(300));
    // The system-exclusive event starts with 0x51 as the tempo does, but it is of another kind, so
    // it stays.
    track.addEvent(CEvent(400, CEvent::SysEx, {0x51, 0x01})); // same first byte, other kind
    const std::uint32_t tempoBytes =
        IMidiTrack::contribution(tempo(200)) + IMidiTrack::contribution(tempo(300));
    const std::uint32_t before = track.trackLength();
    EXPECT_EQ(track.removeEvents(0x51, CEvent::Meta), 2);
    EXPECT_EQ(timesOf(track), (std::vector<int>{0, 100, 400}));
    // The length drops by exactly what the two removed tempo events contributed, and a second call
    // finds nothing to remove.
    EXPECT_EQ(track.trackLength(), before - tempoBytes);
    EXPECT_EQ(track.removeEvents(0x51, CEvent::Meta), 0);
}

// Positions are 1-based. Closing the gap moves the later events back so that the next one lands on
// the deleted event's tick: deleting 100 from 0, 100, 300, 600 gives 0, 100, 400. Deleting the
// first or the last event moves nothing. Position 0 or past the end returns -1 and leaves the
// track alone.
TEST_F(TrackTest, DeleteEvent)
{
    struct Case {
        const char* what;
        std::size_t position;
        int closeGap;
        int result;
        std::vector<int> times;
    } cases[] = {
        {"close the gap", 2, 1, 0, {0, 100, 400}},
        {"keep the gap", 2, 0, 0, {0, 300, 600}},
        {"first: no gap to close", 1, 1, 0, {100, 300, 600}},
        {"last: no gap to close", 4, 1, 0, {0, 100, 300}},
        {"position 0", 0, 0, -1, {0, 100, 300, 600}},
        {"beyond the last", 5, 0, -1, {0, 100, 300, 600}},
    };
    for (const Case& c : cases) {
        IMidiTrack track = absoluteTrack({0, 100, 300, 600});
        EXPECT_EQ(track.deleteEvent(c.position, c.closeGap), c.result) << c.what;
        EXPECT_EQ(timesOf(track), c.times) << c.what;
    }
}

// Each event is counted as its delta byte plus its bytes: note-ons are 1 + 3, and the tempo is 1 +
// FF 51 03 and 3 data bytes, 7 in all. Only a recount drops the status byte of the second note,
// which follows the first under running status.
TEST_F(TrackTest, ComputeLengthCountsRunningStatusLikeTheWriter)
{
    IMidiTrack track(2, 480);
    track.addEvent(noteOn(0));
    track.addEvent(noteOn(0, 62)); // running status: no status byte
    track.addEvent(tempo(0));      // cancels running status
    track.addEvent(noteOn(0, 64)); // status written again
    // Without the rebate while events are added...
    EXPECT_EQ(track.trackLength(), 4u + 4u + 7u + 4u);
    track.computeLength();
    EXPECT_EQ(track.trackLength(), 4u + 3u + 7u + 4u);
}

// A delta of 0x4000 (16384) takes 3 variable-length bytes. A system-exclusive event adds the size
// of its data, 1 byte up to 127 and 2 bytes for 200. The empty event's 100 ticks are added to the
// next event's, and 200 needs a 2-byte delta. Channels 0 and 1 differ in status, so each note
// keeps its status byte.
TEST_F(TrackTest, ComputeLengthOfOtherKinds)
{
    struct Case {
        const char* what;
        std::vector<CEvent> events;
        std::uint32_t expected;
    } cases[] = {
        {"long delta", {noteOn(0x4000)}, 3 + 3},
        {"system exclusive cancels running status",
         {noteOn(0), CEvent(0, CEvent::SysEx, {0xF0, 0x02, 0x41, 0xF7}), noteOn(0)},
         4 + 6 + 4},
        {"escape adds its data size", {CEvent(0, CEvent::SysExEscape, {0xF7, 1, 2, 3})}, 1 + 4 + 1},
        {"a long system exclusive has a two-byte size",
         {CEvent(0, CEvent::SysEx, std::vector<unsigned char>(200).data(), 200)},
         1 + 200 + 2},
        {"empty event: its delta goes to the next", {CEvent(100, CEvent::Empty, {}), noteOn(100)}, 2 + 3},
        {"different channels keep their status", {noteOn(0, 60, 100, 0), noteOn(0, 60, 100, 1)}, 4 + 4},
    };
    for (const Case& c : cases) {
        IMidiTrack track(2, 480);
        for (const CEvent& event : c.events)
            track.addEvent(event);
        track.computeLength();
        EXPECT_EQ(track.trackLength(), c.expected) << c.what;
    }
}

TEST_F(TrackTest, AddMessageRecordsChannelMessagesOnly)
{
    IMidiTrack track(2, 480);
    MidiMessage on;
    on.status = 0x92;
    on.data1 = 60;
    on.data2 = 90;
    on.time = 200;
    // Running status is carried between calls in this variable.
    unsigned char runningStatus = 0;
    track.addMessage(on, runningStatus);
    MidiMessage running;
    // A status below 0x80 is taken as the first data byte under the running status 0x92. The event
    // becomes 92 3E 50 at delta 0, counted as 1 + 2 with no status byte.
    running.status = 62;
    running.data1 = 80;
    track.addMessage(running, runningStatus);
    MidiMessage clock;
    // A clock message is not a channel message, so no event is added.
    clock.status = 0xF8;
    track.addMessage(clock, runningStatus);
    ASSERT_EQ(track.eventCount(), 2u);
    EXPECT_EQ(track.events().elementAtPosition(2), CEvent(0, CEvent::Channel, {0x92, 62, 80}));
    // The first event is a 2-byte delta for 200 plus 3 bytes, and the second is 1 delta byte plus
    // 2 data bytes.
    EXPECT_EQ(track.trackLength(), (3u + 2u) + (2u + 1u));
}

// setProgram puts one program change at the start on the track's channel, removes the one at 480,
// and leaves the other events at their ticks. Setting -1 removes it again, dropping the length by
// its delta byte plus C1 05.
TEST_F(TrackTest, SetProgramKeepsEveryOtherEventInPlace)
{
    for (bool absolute : {false, true}) {
        IMidiTrack track(2, 480);
        // Absolute ticks 0, 0, 480, 960, 1440.
        track.addEvent(programChange(0, 1));
        track.addEvent(noteOn(0));
        track.addEvent(noteOn(480));
        track.addEvent(programChange(480, 2));
        track.addEvent(noteOn(480));
        if (absolute)
            track.makeAbsolute();
        track.setProgram(5);
        EXPECT_EQ(track.program(), 5);
        EXPECT_EQ(track.events().firstElement(), CEvent(0, CEvent::Channel, {0xC1, 5}))
            << "on the track's channel";
        EXPECT_EQ(absoluteTimesOf(track), (std::vector<int>{0, 0, 480, 1440})) << absolute;
        track.computeLength();
        const std::uint32_t exact = track.trackLength();
        track.setProgram(-1);
        EXPECT_EQ(track.program(), -1);
        EXPECT_EQ(absoluteTimesOf(track), (std::vector<int>{0, 480, 1440})) << absolute;
        EXPECT_EQ(track.trackLength(), exact - 3);
    }
}

// setBank replaces the bank select (controller 0) at the start on the track's channel, 3, leaving
// both volume controllers (7) alone. Setting -1 removes it.
TEST_F(TrackTest, SetBankTouchesOnlyBankSelects)
{
    IMidiTrack track(2, 480);
    track.setChannel(3);
    track.addEvent(controller(0, 7, 100));
    track.addEvent(controller(0, 0, 1));
    track.addEvent(controller(100, 7, 90));
    track.setBank(3);
    EXPECT_EQ(track.bank(), 3);
    EXPECT_EQ(track.events().firstElement(), CEvent(0, CEvent::Channel, {0xB3, 0, 3}));
    EXPECT_EQ(track.eventCount(), 3u) << "both volume events stay";
    track.setBank(-1);
    EXPECT_EQ(track.bank(), -1);
    EXPECT_EQ(track.eventCount(), 2u);
}

// What a track starts with is changed alone: every program change and bank select later in the
// song keeps its value and time, and so does every other event.
TEST_F(TrackTest, StartProgramAndBankChangeOnlyWhatTheTrackStartsWith)
{
    using Bytes = std::vector<std::uint8_t>;
    using Events = std::vector<std::pair<int, Bytes>>;
    struct Case {
        const char* name;
        std::vector<CEvent> events; // delta times
        int program;                // for setStartProgram, or -2: not called
        int bank;                   // for setStartBank, or -2: not called
        Events expected;            // absolute times
    };
    // Bank 2 and program 10 come before the first note, on channel 0. Bank 4 and program 20 come
    // at 1920, after it, and must not change.
    const CEvent bankAt0 = controller(0, 0, 2);
    const std::vector<CEvent> song = {
        bankAt0, programChange(0, 10), noteOn(0), controller(1920, 0, 4), programChange(0, 20), noteOn(0)};
    const Case cases[] = {
        // A value set takes the track's channel (1 here), as one put in does.
        {"program changed in place",
         song,
         76,
         -2,
         {{0, {0xB0, 0, 2}},
          {0, {0xC1, 76}},
          {0, {0x90, 60, 100}},
          {1920, {0xB0, 0, 4}},
          {1920, {0xC0, 20}},
          {1920, {0x90, 60, 100}}}},
        {"bank changed in place",
         song,
         -2,
         9,
         {{0, {0xB1, 0, 9}},
          {0, {0xC0, 10}},
          {0, {0x90, 60, 100}},
          {1920, {0xB0, 0, 4}},
          {1920, {0xC0, 20}},
          {1920, {0x90, 60, 100}}}},
        {"program removed, the mid-song one stays",
         song,
         -1,
         -2,
         {{0, {0xB0, 0, 2}},
          {0, {0x90, 60, 100}},
          {1920, {0xB0, 0, 4}},
          {1920, {0xC0, 20}},
          {1920, {0x90, 60, 100}}}},
        {"both removed",
         song,
         -1,
         -1,
         {{0, {0x90, 60, 100}}, {1920, {0xB0, 0, 4}}, {1920, {0xC0, 20}}, {1920, {0x90, 60, 100}}}},
        // Only a change after the first note: the track starts with none, and one is put in front.
        {"mid-song only: a start program is added",
         {noteOn(0), programChange(960, 20), noteOn(0)},
         5,
         3,
         {{0, {0xB1, 0, 3}},
          {0, {0xC1, 5}},
          {0, {0x90, 60, 100}},
          {960, {0xC0, 20}},
          {960, {0x90, 60, 100}}}},
        {"a program is added after the bank at time 0",
         {bankAt0, noteOn(0)},
         7,
         -2,
         {{0, {0xB0, 0, 2}}, {0, {0xC1, 7}}, {0, {0x90, 60, 100}}}},
        // A rest before the first note: the change there is the start, and keeps its time.
        {"the start may come after a rest",
         {programChange(480, 10), noteOn(0)},
         11,
         -2,
         {{480, {0xC1, 11}}, {480, {0x90, 60, 100}}}},
        {"removing nothing changes nothing", {noteOn(100)}, -1, -1, {{100, {0x90, 60, 100}}}},
    };
    // Each case is run on a delta track and on an absolute one. Only a delta track keeps a chunk
    // length, which is checked against a recount before the track is made absolute to compare
    // ticks.
    for (const Case& c : cases) {
        for (bool absolute : {false, true}) {
            IMidiTrack track(2, 480);
            track.setChannel(1);
            for (const CEvent& event : c.events)
                track.addEvent(event);
            if (absolute)
                track.makeAbsolute();
            if (c.bank != -2)
                track.setStartBank(c.bank);
            if (c.program != -2)
                track.setStartProgram(c.program);
            if (!absolute) {
                // The chunk length kept along the way is the one a recount gives.
                const std::uint32_t length = track.trackLength();
                track.computeLength();
                EXPECT_EQ(track.trackLength(), length) << c.name;
                track.makeAbsolute();
            }
            Events got;
            for (const CEvent& event : track.events())
                got.emplace_back(event.time(), Bytes(event.begin(), event.end()));
            EXPECT_EQ(got, c.expected) << c.name << " absolute " << absolute;
        }
    }
}

// The start program and bank come from changes before the first note, so a change at 480 after a
// note at 0 leaves the start at -1. program() still reports 20. Setting a start value puts one in
// front.
TEST_F(TrackTest, StartProgramAndBankAreThoseBeforeTheFirstNote)
{
    IMidiTrack track(2, 480);
    EXPECT_EQ(track.startProgram(), -1);
    EXPECT_EQ(track.startBank(), -1);
    track.addEvent(noteOn(0));
    track.addEvent(programChange(480, 20));
    track.addEvent(controller(0, 0, 4));
    EXPECT_EQ(track.startProgram(), -1) << "the track starts on the device's own program";
    EXPECT_EQ(track.startBank(), -1);
    EXPECT_EQ(track.program(), 20);
    track.setStartProgram(3);
    track.setStartBank(1);
    EXPECT_EQ(track.startProgram(), 3);
    EXPECT_EQ(track.startBank(), 1);
    // A note-on of velocity 0 is a note-off: it does not start the track.
    IMidiTrack quiet(2, 480);
    quiet.addEvent(channelEvent(0, 0x90, 60, 0));
    quiet.addEvent(programChange(0, 9));
    // The velocity-0 note-on does not start the track, so the program change after it is the start
    // program.
    EXPECT_EQ(quiet.startProgram(), 9);
}

TEST_F(TrackTest, ModeConversions)
{
    IMidiTrack single(2, 480);
    single.makeAbsolute();
    single.addEvent(noteOn(700));
    single.makeDelta();
    EXPECT_EQ(single.isAbsolute(), 0);
    EXPECT_EQ(timesOf(single), (std::vector<int>{700}));

    IMidiTrack track(2, 480);
    for (int delta : {0, 10, 0, 2000, 5})
        track.addEvent(noteOn(delta));
    track.makeAbsolute();
    track.makeAbsolute(); // nothing the second time
    // Deltas 0, 10, 0, 2000, 5 add up to ticks 0, 10, 10, 2010, 2015. Converting to the mode the
    // track is already in changes nothing.
    EXPECT_EQ(timesOf(track), (std::vector<int>{0, 10, 10, 2010, 2015}));
    track.makeDelta();
    track.makeDelta();
    EXPECT_EQ(timesOf(track), (std::vector<int>{0, 10, 0, 2000, 5}));
}

// The track grid shows these settings from the track (mainwindow/TrackGrid.h).
TEST_F(TrackTest, RechannelAndVolume)
{
    struct Case {
        int number;
        int channel;
    } cases[] = {{3, 9}, {3, 0}, {1, 15}, {7, 8}};
    for (const Case& c : cases) {
        IMidiTrack track(c.number, 480);
        track.addEvent(noteOn(0, 60, 100, 2));
        // rechannel rewrites the channel in each event's status byte as well as the track's
        // channel.
        track.rechannel(c.channel);
        EXPECT_EQ(track.channel(), c.channel);
        EXPECT_EQ(track.events().firstElement().firstByte(), 0x90 | c.channel);
        track.setVolume(75);
        EXPECT_EQ(track.volume(), 75);
    }
}

TEST_F(TrackTest, FindMeta)
{
    IMidiTrack track(1, 480);
    // A time signature needs at least 4 data bytes, so this 2-byte one is passed over.
    track.addEvent(CEvent(0, CEvent::Meta, {0x58, 0x02, 3, 2})); // too short: passed over
    track.addEvent(CEvent(0, CEvent::Meta, {0x58, 0x04, 6, 3, 24, 8}));
    track.addEvent(CEvent(0, CEvent::Meta, {0x59, 0x02, 0xFD, 0x00}));
    track.addEvent(CEvent(0, CEvent::Meta, {0x07, 0x01, 0x41}));
    track.addEvent(tempo(0));
    struct Case {
        int type;
        int result;
        int a;
        int b;
    } cases[] = {{0x58, 0, 6, 8}, {0x59, 0, -3, 0}, {7, -1, 99, 99}, {0x51, -1, 99, 99}, {0x03, -1, 99, 99}};
    for (const Case& c : cases) {
        int a = 99;
        int b = 99;
        EXPECT_EQ(track.findMeta(c.type, a, b), c.result) << c.type;
        EXPECT_EQ(a, c.a) << c.type;
        EXPECT_EQ(b, c.b) << c.type;
    }
    IMidiTrack empty(1, 480);
    int a = 99;
    int b = 99;
    EXPECT_EQ(empty.findMeta(0x59, a, b), -1);
    EXPECT_EQ(a, 99);
}

TEST_F(TrackTest, FindTempo)
{
    IMidiTrack track(1, 480);
    track.addEvent(tempo(0, 0)); // tempo 0: passed over, never a division by zero
    track.addEvent(tempo(0, 600000));
    track.addEvent(CEvent(0, CEvent::Meta, {0x03, 0x01, 0x41}));
    int bpm = -1;
    EXPECT_EQ(track.findTempo(0x51, bpm), 0);
    // 600000 microseconds per quarter gives 60000000 / 600000 = 100 beats per minute. The tempo 0
    // before it is passed over.
    EXPECT_EQ(bpm, 100);
    bpm = -1;
    EXPECT_EQ(track.findTempo(7, bpm), 0);
    EXPECT_EQ(bpm, -1);
    EXPECT_EQ(track.findTempo(0x03, bpm), -1);
    EXPECT_EQ(track.findTempo(0x58, bpm), -1);
    EXPECT_EQ(bpm, -1);
}

TEST_F(TrackTest, TextAndKeySignatureGoFirst)
{
    IMidiTrack track(1, 480);
    track.addEvent(noteOn(100));
    track.addText("Hello");
    EXPECT_EQ(track.events().firstElement(), CEvent(0, CEvent::Meta, {0x01, 0x05, 'H', 'e', 'l', 'l', 'o'}));
    // The text event is its delta byte, FF, type 01, size 05 and "Hello", 9 bytes, put before the
    // note.
    EXPECT_EQ(track.trackLength(), 4u + (5u + 1u + 3u));
    track.addKeySignature(-3, 1);
    EXPECT_EQ(track.events().firstElement(), CEvent(0, CEvent::Meta, {0x59, 0x02, 0xFD, 0x01}));
    // The key signature is 6 bytes: delta, FF 59 02, sf and minor. It too goes in front.
    EXPECT_EQ(track.trackLength(), 4u + 9u + 6u);
    EXPECT_EQ(timesOf(track), (std::vector<int>{0, 0, 100}));

    // sf outside -7 to 7 or minor other than 0 or 1 is refused and adds no event.
    for (auto [sf, minor] : {std::pair{8, 0}, std::pair{-8, 0}, std::pair{0, 2}, std::pair{0, -1}}) {
        track.addKeySignature(sf, minor);
        EXPECT_EQ(track.eventCount(), 3u) << sf << "/" << minor;
    }

    IMidiTrack longText(1, 480);
    longText.addText(std::string(200, 'x'));
    // 200 characters need a 2-byte size, so the event is the type byte, 2 size bytes and 200 text
    // bytes.
    EXPECT_EQ(longText.events().firstElement().size(), 1u + 2u + 200u);
    EXPECT_EQ(longText.events().firstElement().metaDataLength(), 200u);
}

TEST_F(TrackTest, ClearKeepsIdentityAndResetsTheRest)
{
    IMidiTrack track(4, 480);
    track.setChannel(5);
    track.setPort(2);
    track.setText("Strings");
    track.setLoopCount(2);
    track.setVolume(40);
    track.setMute(1);
    track.setEcho(1);
    track.makeAbsolute();
    track.addEvent(noteOn(0));
    // clear empties the events and resets the length, mode, volume, mute, echo and loop count, but
    // keeps the channel, port, text and number.
    track.clear();
    EXPECT_EQ(track.eventCount(), 0u);
    EXPECT_EQ(track.trackLength(), 0u);
    EXPECT_EQ(track.isAbsolute(), 0);
    EXPECT_EQ(track.volume(), 100);
    EXPECT_EQ(track.isMuted(), 0);
    EXPECT_EQ(track.echo(), 0);
    EXPECT_EQ(track.loopCount(), 0);
    EXPECT_EQ(track.channel(), 5);
    EXPECT_EQ(track.port(), 2);
    EXPECT_EQ(track.text(), "Strings");
    EXPECT_EQ(track.number(), 4);
}

TEST_F(TrackTest, RepeatAppendsTheTrackAfterItsLastBar)
{
    IMidiTrack track(2, 480);
    track.addEvent(noteOn(0));
    track.addEvent(noteOn(1000));
    track.addEvent(noteOn(1000)); // tick 2000: bar 2
    // At 1920 ticks to the bar (4 × 480), tick 2000 lies in bar 2, so the copy starts at 2 × 1920
    // = 3840. repeat returns the 3 events added and leaves the track in delta mode.
    EXPECT_EQ(track.repeat(), 3);
    EXPECT_EQ(track.isAbsolute(), 0);
    EXPECT_EQ(absoluteTimesOf(track), (std::vector<int>{0, 1000, 2000, 3840, 4840, 5840}));
    IMidiTrack check(track);
    check.computeLength();
    // The length kept during repeat equals a full recount.
    EXPECT_EQ(track.trackLength(), check.trackLength());

    IMidiTrack empty(2, 480);
    EXPECT_EQ(empty.repeat(), 0);
    EXPECT_EQ(empty.eventCount(), 0u);
}

TEST_F(TrackTest, TransposeEveryEvent)
{
    IMidiTrack track(2, 480);
    track.addEvent(noteOn(0, 60));
    track.addEvent(CEvent(0, CEvent::Channel, {0x80, 64, 0}));
    track.addEvent(controller(0, 7, 100));
    // Transposing moves the key of note-ons and note-offs (60 → 58, 64 → 62) and leaves the
    // controller number 7 as it is.
    track.transpose(-2);
    EXPECT_EQ(track.events().elementAtPosition(1).byteAt(2), 58);
    EXPECT_EQ(track.events().elementAtPosition(2).byteAt(2), 62);
    EXPECT_EQ(track.events().elementAtPosition(3).byteAt(2), 7);
}

TEST_F(TrackTest, CopyAssignAndCompare)
{
    IMidiTrack source(3, 480);
    source.addEvent(noteOn(0));
    source.addEvent(noteOn(10));
    source.setChannel(6);
    source.setLoopCount(2);
    source.setMute(1);

    IMidiTrack copy(source);
    EXPECT_EQ(copy, source);

    IMidiTrack target(9, 480);
    target.addEvent(tempo(0));
    target.setVolume(30);
    // Assignment clears the target first, so its volume goes back to 100, copies the events and
    // settings, and keeps the target's own number, 9.
    target = source;
    EXPECT_EQ(target, source);
    EXPECT_EQ(target.channel(), 6);
    EXPECT_EQ(target.loopCount(), 2);
    EXPECT_EQ(target.isLooping(), 1);
    EXPECT_EQ(target.isMuted(), 1);
    EXPECT_EQ(target.volume(), 100) << "the target was cleared first";
    EXPECT_EQ(target.number(), 9);
    const IMidiTrack& alias = target;
    // Assigning a track to itself leaves it unchanged.
    target = alias;
    EXPECT_EQ(target, source);

    // Comparison takes event times into account, so changing one time makes the copies differ.
    copy.events().elementAtPosition(2).setTime(11);
    EXPECT_FALSE(copy == source);
}

TEST_F(TrackTest, CurrentEventNeedsTheCursorOnAnEvent)
{
    IMidiTrack track(2, 480);
    CEvent out;
    // The cursor is 1-based. With no events, or with the cursor past the last event, currentEvent
    // returns 0.
    EXPECT_EQ(track.currentEvent(out), 0);
    track.addEvent(noteOn(5));
    track.setEventCursor(1);
    EXPECT_EQ(track.currentEvent(out), 1);
    EXPECT_EQ(out, noteOn(5));
    track.setEventCursor(2);
    EXPECT_EQ(track.currentEvent(out), 0);
}

TEST_F(TrackTest, AMillionEventsAppendConvertAndCount)
{
    constexpr int count = 1000000;
    IMidiTrack track(2, 480);
    track.events().reserve(count);
    for (int i = 0; i < count; ++i)
        track.addEvent(noteOn(i % 2 == 0 ? 0 : 120, static_cast<unsigned char>(i % 128)));
    track.makeAbsolute();
    // Half the million deltas are 120, so the last event is at 120 × 500000 ticks.
    EXPECT_EQ(track.events().lastElement().time(), 120 * (count / 2));
    track.makeDelta();
    EXPECT_EQ(track.events().lastElement().time(), 120);
    track.computeLength();
    // Every delta fits one byte, and running status leaves a status byte in the first event only.
    EXPECT_EQ(track.trackLength(), static_cast<std::uint32_t>(count) * 3 + 1);
    // 60000000 ticks / 1920 ticks per bar gives 31250 bars.
    EXPECT_EQ(track.barCount(), 120 * (count / 2) / 1920);
    track.setProgram(3);
    // The track had no program change, so setProgram adds exactly one event.
    EXPECT_EQ(track.eventCount(), static_cast<std::size_t>(count) + 1);
}

} // namespace
