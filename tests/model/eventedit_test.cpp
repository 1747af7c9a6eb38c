/*
 * Checks the event-editing helpers: turning bar:beat:tick positions into ticks through a meter
 * map, writing an event's bytes from edited fields, reading an event's absolute time in either
 * time mode, and placing an edited or new event into an absolute-mode track. The PlaceEventTest
 * fixture builds five events in time order. Each placement case restores those events before
 * calling placeEvent, since a placement changes the track. It then compares the returned 1-based
 * position and the whole event list.
 */
#include "model/EventEdit.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(EventEditTest, PositionsConvertThroughMeterChanges)
{
    // 4/4 for bars 1-2, then 6/8, 2/2 and 7/8, two bars each.
    const MeterMap map(std::vector<MeterMapEntry>{{4, 4, 1}, {6, 8, 3}, {2, 2, 5}, {7, 8, 7}});
    // Each case is a 1-based bar and beat plus a tick offset within the beat, with the tick it
    // must give at 480 ticks a quarter.
    struct Case {
        int bar, beat, tick;
        std::uint32_t expected;
    } cases[] = {
        {1, 1, 0, 0},
        {3, 2, 240, 4320}, // 4/4: 2 bars, then beat 2 of 6/8 (240 a beat)
        {3, 1, 0, 3840},
        {4, 6, 239, 5280 + 1200 + 239},
        {5, 2, 0, 6720 + 960}, // 2/2: a beat is a half note
        {7, 7, 10, 10560 + 1440 + 10},
        {1, 0, 0, 0}, // bar and beat below 1 count as 1
    };
    // Worked through the map: bars 1-2 of 4/4 take 3840 ticks and each 6/8 bar 1440, so bar 5
    // starts at 6720. Bar 7 starts at 10560, after two 2/2 bars of 1920. Beat n adds n-1 beats of
    // 240 in 6/8 and 7/8, or of 960 in 2/2.
    for (const Case& c : cases)
        EXPECT_EQ(tickOfPosition(map, c.bar, c.beat, c.tick, 480), c.expected)
            << c.bar << ":" << c.beat << ":" << c.tick;
    // With an empty map every bar counts as 4/4: bar 3 starts at 3840, beat 2 adds 480 and the
    // tick 240, giving 4560.
    EXPECT_EQ(tickOfPosition(MeterMap(), 3, 2, 240, 480), 4560u);
}

TEST(EventEditTest, BytesFromTheFields)
{
    // A pitch bend whose bytes get rewritten; with type 3 setEventBytes takes the status channel
    // from fields.channel, so channel 3 gives 0xE2.
    CEvent event(0, CEvent::Channel, {0xE0, 0, 0x40});
    EventFields fields;
    fields.channel = 3;
    // The bend amount is stored offset by 8192 as two 7-bit bytes, low first: 0 becomes 8192, that
    // is 0x00 and 0x40; -8192 becomes 0, and 8191 becomes 16383, that is 0x7F and 0x7F.
    for (const auto& [amount, low, high] :
         std::vector<std::tuple<int, int, int>>{{0, 0, 0x40}, {-8192, 0, 0}, {8191, 0x7F, 0x7F}}) {
        fields.value = amount;
        setEventBytes(event, 3, fields);
        EXPECT_EQ(event, CEvent(0, CEvent::Channel,
                                {0xE2, static_cast<unsigned char>(low), static_cast<unsigned char>(high)}));
    }
    // A tempo meta event written with type 6 from the same fields stays byte for byte the same.
    CEvent meta(5, CEvent::Meta, {0x51, 0x03, 1, 2, 3});
    setEventBytes(meta, 6, fields);
    EXPECT_EQ(meta, CEvent(5, CEvent::Meta, {0x51, 0x03, 1, 2, 3}));
}

TEST(EventEditTest, AbsoluteTimesReadTheSameInEitherTimeMode)
{
    // Delta times 0, 100, 0, 380; positions outside the track read 0.
    IMidiTrack track(2, 480);
    // In delta mode these give absolute ticks 0, 100, 100 and 480 at positions 1 to 4, since
    // positions count from 1.
    for (const int delta : {0, 100, 0, 380})
        track.addEvent(channelEvent(delta, 0xB0, 7, 100));
    struct Case {
        std::size_t position;
        std::uint32_t tick;
    } cases[] = {{0, 0}, {1, 0}, {2, 100}, {3, 100}, {4, 480}, {5, 0}};
    // A copy converted to absolute times must read the same values as the delta-mode original.
    IMidiTrack absolute = track;
    absolute.makeAbsolute();
    for (const Case& c : cases) {
        EXPECT_EQ(absoluteTimeOf(track, c.position), c.tick) << "delta, position " << c.position;
        EXPECT_EQ(absoluteTimeOf(absolute, c.position), c.tick) << "absolute, position " << c.position;
    }
}

class PlaceEventTest : public ::testing::Test
{
  protected:
    // The fixture's events: a note-on of key 60 on channel 1 and a controller at 0; that note's
    // note-off and a note-on of key 62 on channel 2 at 480; then key 62's note-off at 960. They go
    // in already in time order.
    void SetUp() override
    {
        track.makeAbsolute();
        for (const CEvent& event :
             {channelEvent(0, 0x90, 60, 100), channelEvent(0, 0xB0, 7, 100), channelEvent(480, 0x80, 60, 0),
              channelEvent(480, 0x91, 62, 90), channelEvent(960, 0x81, 62, 0)})
            track.events().add(event);
    }
    // A copy of the events in track order, so that whole lists can be compared.
    std::vector<CEvent> events() const { return {track.events().begin(), track.events().end()}; }
    IMidiTrack track{2, 480};
};

TEST_F(PlaceEventTest, AnUnchangedEditKeepsTheEventInPlace)
{
    const std::vector<CEvent> before = events();
    // The first field is the channel and the second the key. The fifth and sixth give the duration
    // in quarters and extra ticks, as the added note below shows: 1 and 10 from 480 end at 970.
    // Here the fields repeat the first note as it stands.
    EventFields fields{1, 60, 0, 100, 1, 0};
    // Editing position 1 without changes returns 1 and leaves the list as it was; the controller
    // at 2 does the same.
    EXPECT_EQ(placeEvent(track, 1, true, before[0], 0, fields), 1);
    EXPECT_EQ(events(), before);
    EXPECT_EQ(placeEvent(track, 2, true, before[1], 2, fields), 2);
    EXPECT_EQ(events(), before);
}

// A moved or added event goes before the events already at its time: a program change or a
// controller given a note's tick takes effect before the note sounds. A note-off goes there too (so
// a note of the same key struck at that tick sounds after it), but never before its own note-on.
TEST_F(PlaceEventTest, AMovedOrAddedEventGoesBeforeTheEventsAtItsTime)
{
    // Each case gives the index of the event edited (0 to add one), the event after the edit, its
    // type number, the fields used for notes, the position placeEvent must return and the whole
    // list expected afterwards.
    struct Case {
        const char* name;
        std::size_t index; // 0: added
        CEvent event;
        char eventType;
        EventFields fields;
        int position; // of the placed event
        std::vector<CEvent> events;
    };
    // Traced for the first case: the controller leaves position 2, the note-on at 0 stays first,
    // and the controller goes back in at position 2 ahead of everything already at 480.
    const Case cases[] = {
        {"the controller moved to 480",
         2,
         channelEvent(480, 0xB0, 7, 100),
         2,
         {},
         2,
         {channelEvent(0, 0x90, 60, 100), channelEvent(480, 0xB0, 7, 100), channelEvent(480, 0x80, 60, 0),
          channelEvent(480, 0x91, 62, 90), channelEvent(960, 0x81, 62, 0)}},
        {"a program change added at the tick of the note on channel 2",
         0,
         channelEvent(480, 0xC1, 5),
         4,
         {},
         3,
         {channelEvent(0, 0x90, 60, 100), channelEvent(0, 0xB0, 7, 100), channelEvent(480, 0xC1, 5),
          channelEvent(480, 0x80, 60, 0), channelEvent(480, 0x91, 62, 90), channelEvent(960, 0x81, 62, 0)}},
        {"a note added at 480, one quarter and 10 ticks long",
         0,
         channelEvent(480, 0x90, 64, 64),
         0,
         {1, 64, 0, 64, 1, 10},
         3,
         {channelEvent(0, 0x90, 60, 100), channelEvent(0, 0xB0, 7, 100), channelEvent(480, 0x90, 64, 64),
          channelEvent(480, 0x80, 60, 0), channelEvent(480, 0x91, 62, 90), channelEvent(960, 0x81, 62, 0),
          channelEvent(970, 0x80, 64, 0)}},
        {"a note of duration 0 added at 480: its note-off right after it",
         0,
         channelEvent(480, 0x90, 65, 64),
         0,
         {1, 65, 0, 64, 0, 0},
         3,
         {channelEvent(0, 0x90, 60, 100), channelEvent(0, 0xB0, 7, 100), channelEvent(480, 0x90, 65, 64),
          channelEvent(480, 0x80, 65, 0), channelEvent(480, 0x80, 60, 0), channelEvent(480, 0x91, 62, 90),
          channelEvent(960, 0x81, 62, 0)}},
        {"a note of duration 0 added at 0: its note-off right after it",
         0,
         channelEvent(0, 0x90, 65, 64),
         0,
         {1, 65, 0, 64, 0, 0},
         1,
         {channelEvent(0, 0x90, 65, 64), channelEvent(0, 0x80, 65, 0), channelEvent(0, 0x90, 60, 100),
          channelEvent(0, 0xB0, 7, 100), channelEvent(480, 0x80, 60, 0), channelEvent(480, 0x91, 62, 90),
          channelEvent(960, 0x81, 62, 0)}},
        {"a note ending where its key is struck again: its note-off before that note",
         0,
         channelEvent(0, 0x91, 62, 64),
         0,
         {2, 62, 0, 64, 1, 0},
         1,
         {channelEvent(0, 0x91, 62, 64), channelEvent(0, 0x90, 60, 100), channelEvent(0, 0xB0, 7, 100),
          channelEvent(480, 0x81, 62, 0), channelEvent(480, 0x80, 60, 0), channelEvent(480, 0x91, 62, 90),
          channelEvent(960, 0x81, 62, 0)}},
        {"the first note moved to 480, one quarter long",
         1,
         channelEvent(480, 0x90, 60, 100),
         0,
         {1, 60, 0, 100, 1, 0},
         2,
         {channelEvent(0, 0xB0, 7, 100), channelEvent(480, 0x90, 60, 100), channelEvent(480, 0x91, 62, 90),
          channelEvent(960, 0x80, 60, 0), channelEvent(960, 0x81, 62, 0)}},
    };
    const std::vector<CEvent> before = events();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from the fixture's five events, because the previous placement
        // changed the track.
        track.events().removeAll();
        for (const CEvent& e : before)
            track.events().add(e);
        // The third argument is true exactly for edits of an existing event.
        EXPECT_EQ(placeEvent(track, c.index, c.index != 0, c.event, c.eventType, c.fields), c.position);
        EXPECT_EQ(events(), c.events);
    }
}

TEST_F(PlaceEventTest, EditingANoteMovesItsOwnNoteOffOnly)
{
    // Key 60 on channel 2 has a note-off at 480 on channel 1 only: no note-off of its own.
    track.events().add(channelEvent(1000, 0x91, 60, 80));
    // Positions now run 6: the note-on of key 60 on channel 2 at 1000, 7: a channel-1 note-off at
    // 1100, 8: the channel-2 note-off at 1200.
    track.events().add(channelEvent(1100, 0x80, 60, 0));
    track.events().add(channelEvent(1200, 0x81, 60, 0));
    // From the note-on at 6 the search skips the channel-1 note-off at 7 and finds 8; from 1 it
    // finds 3; position 2, a controller, gets 0 for no note-off.
    EXPECT_EQ(findNoteOff(track.events(), 6), 8u);
    EXPECT_EQ(findNoteOff(track.events(), 1), 3u);
    EXPECT_EQ(findNoteOff(track.events(), 2), 0u);

    // The note on channel 2 becomes two quarters long: its note-off moves to 1960.
    placeEvent(track, 6, true, channelEvent(1000, 0x91, 60, 80), 0, EventFields{2, 60, 0, 80, 2, 0});
    // 1000 plus two quarters of 480 gives 1960, after every other event, so the new note-off is
    // last; a count still of 8 shows the old one at 1200 was replaced, not kept.
    EXPECT_EQ(track.events().lastElement(), channelEvent(1960, 0x81, 60, 0));
    // The channel-1 note-off of the same key at 1100 is left where it was.
    EXPECT_EQ(track.events().elementAtPosition(7), channelEvent(1100, 0x80, 60, 0));
    EXPECT_EQ(track.eventCount(), 8u);
}

} // namespace
