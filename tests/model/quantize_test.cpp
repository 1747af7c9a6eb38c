/*
 * Tests that move event times onto a grid: the grid comes from a resolution and the ticks per
 * quarter note, and each time moves a percentage of the way to its nearer grid line. Event kinds
 * decide which times move, and moved lists come out sorted by time. A note never ends before it
 * starts, and filters keep rejected events where they were. Runs report progress and can be
 * stopped, and a result is committed back into a track in its delta form. The helpers reduce each
 * result to times, or to (time, first byte) pairs, so a whole list compares in one check.
 */
#include "model/Quantize.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

std::vector<int> timesOf(const std::vector<CEvent>& events)
{
    std::vector<int> times;
    times.reserve(events.size());
    for (const CEvent& e : events)
        times.push_back(e.time());
    return times;
}

// Takes the events by value, so each case starts from its own list, and a run that does not
// complete fails the test before its times are compared.
std::vector<int> quantized(std::vector<CEvent> events, const QuantizeOptions& options)
{
    EXPECT_EQ(quantizeEvents(events, options), QuantizeStatus::Completed);
    return timesOf(events);
}

// At 480 ticks a quarter note, a sixteenth grid is 120 ticks, the grid every test in this file
// assumes. Start times move by default and durations stay.
QuantizeOptions sixteenths(int percentage, bool startTimes = true, bool durations = false)
{
    QuantizeOptions options;
    options.percentage = percentage;
    options.startTimes = startTimes;
    options.durations = durations;
    options.resolution = QuantizeResolution::Sixteenth;
    options.division = 480;
    return options;
}

TEST(Quantize, GridFollowsTheResolutionAndIsNeverZero)
{
    // A whole note is four quarters, so 480 gives 1920, and each smaller value halves it down to
    // 60. Where that falls below one tick (4 for a thirty-second, 3 for a sixteenth), or the
    // division is 0 or negative, the grid is held at 1.
    const struct {
        QuantizeResolution resolution;
        int division;
        std::uint32_t grid;
    } cases[] = {
        {QuantizeResolution::Whole, 480, 1920},    {QuantizeResolution::Half, 480, 960},
        {QuantizeResolution::Quarter, 480, 480},   {QuantizeResolution::Eighth, 480, 240},
        {QuantizeResolution::Sixteenth, 480, 120}, {QuantizeResolution::ThirtySecond, 480, 60},
        {QuantizeResolution::ThirtySecond, 4, 1},  {QuantizeResolution::Sixteenth, 3, 1},
        {QuantizeResolution::Quarter, 0, 1},       {QuantizeResolution::Eighth, -96, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quantizeGrid(c.resolution, c.division), c.grid)
            << static_cast<int>(c.resolution) << " " << c.division;
    // The texts are indexed by the enum's value.
    EXPECT_STREQ(kQuantizeResolutionTexts[static_cast<int>(QuantizeResolution::ThirtySecond)],
                 "Thirty-second");
}

TEST(Quantize, PercentageMovesTowardTheNearerGridLine)
{
    const struct {
        int percentage;
        std::vector<std::uint32_t> times; // of 50, 70, 60, 130, 0, 240 on a grid of 120
    } cases[] = {
        {100, {0, 120, 60, 120, 0, 240}}, {50, {25, 95, 60, 125, 0, 240}},
        {0, {50, 70, 60, 130, 0, 240}},   {150, {0, 120, 60, 120, 0, 240}}, // held to 100
        {-5, {50, 70, 60, 130, 0, 240}},                                    // held to 0
    };
    // On a grid of 120, 60 lies exactly halfway and stays where it is even at 100. At 50, 70 goes
    // half of its 50-tick way to 120, giving 95.
    for (const auto& c : cases) {
        std::vector<std::uint32_t> times;
        for (std::uint32_t t : {50u, 70u, 60u, 130u, 0u, 240u})
            times.push_back(quantizedTime(t, 120, c.percentage));
        EXPECT_EQ(times, c.times) << c.percentage;
    }
    // The largest 32-bit time lies 255 ticks past 4294967040, under half of 1920, so it moves
    // down. With a grid of 1 every time is already on a line.
    EXPECT_EQ(quantizedTime(4294967295u, 1920, 100), 4294967040u);
    EXPECT_EQ(quantizedTime(4294967295u, 1, 100), 4294967295u);
}

// (time, first byte) of each event, in list order.
std::vector<std::pair<int, int>> listOf(const std::vector<CEvent>& events)
{
    std::vector<std::pair<int, int>> result;
    result.reserve(events.size());
    for (const CEvent& e : events)
        result.emplace_back(e.time(), e.firstByte());
    return result;
}

TEST(Quantize, MovedEventsEndInTimeOrderKeepingListOrderAtEqualTimes)
{
    std::vector<CEvent> events = {controller(50, 1), controller(70, 2), controller(100, 3),
                                  controller(130, 4)};
    // 50 goes to 0, while 70, 100 and 130 all go to 120.
    ASSERT_EQ(quantizeEvents(events, sixteenths(100)), QuantizeStatus::Completed);
    EXPECT_EQ(timesOf(events), (std::vector<int>{0, 120, 120, 120}));
    // The three events tied at 120 keep their list order, shown by the numbers they were built
    // with.
    EXPECT_EQ(events[1].data()[1], 2);
    EXPECT_EQ(events[2].data()[1], 3);
    EXPECT_EQ(events[3].data()[1], 4);
}

TEST(Quantize, WhichEventsMove)
{
    // Each event is chosen to land apart from its neighbours, so listOf shows both which events
    // moved and where they were sorted to.
    const std::vector<CEvent> events = {
        noteOn(50, 60),       // sounding note-on: start times
        noteOff(70, 61),      // note-off: durations
        noteOn(110, 62, 0),   // velocity 0 ends a note: durations
        metaEvent(130, 0x07), // cue point: never
        metaEvent(170, 0x51), // other meta events: always
        controller(190),      // other channel events: always
        CEvent(230, CEvent::SysEx, {0xF0, 0x01, 0xF7}),
    };
    std::vector<CEvent> moved = events;
    // With start times only, the note-off and the zero-velocity note-on keep 70 and 110, while 170
    // goes to 120 and 190 and 230 go to 240.
    quantizeEvents(moved, sixteenths(100, true, false));
    EXPECT_EQ(listOf(moved),
              (std::vector<std::pair<int, int>>{
                  {0, 0x90}, {70, 0x80}, {110, 0x90}, {120, 0x51}, {130, 0x07}, {240, 0xB0}, {240, 0xF0}}));
    moved = events;
    quantizeEvents(moved, sixteenths(100, false, true));
    EXPECT_EQ(listOf(moved),
              (std::vector<std::pair<int, int>>{
                  {50, 0x90}, {120, 0x80}, {120, 0x90}, {120, 0x51}, {130, 0x07}, {240, 0xB0}, {240, 0xF0}}));
}

TEST(Quantize, NoNoteIsLeftWithoutItsEnd)
{
    // The note-on moves to 120 past its note-off at 115, which stays (start times only): the
    // note-off follows it to 120 and stays after it.
    std::vector<CEvent> events = {noteOn(100, 60), noteOff(115, 60), controller(118)};
    // The controller at 118 also moves to 120 and keeps its place after the note's pair.
    ASSERT_EQ(quantizeEvents(events, sixteenths(100)), QuantizeStatus::Completed);
    EXPECT_EQ(listOf(events), (std::vector<std::pair<int, int>>{{120, 0x90}, {120, 0x80}, {120, 0xB0}}));

    // The note-off moves back before its note-on, which stays (durations only).
    events = {noteOn(130, 60), noteOff(170, 60)};
    // The note-off would go to 120, but it is held at its note-on's 130.
    quantizeEvents(events, sixteenths(100, false, true));
    EXPECT_EQ(listOf(events), (std::vector<std::pair<int, int>>{{130, 0x90}, {130, 0x80}}));
}

TEST(Quantize, FilterKeepsRejectedEventsInPlace)
{
    QuantizeOptions options = sixteenths(100);
    options.useFilter = true;
    options.filters.primary.controllerLow = 10;
    options.filters.secondary = FilterSettings::selectingNothing();
    // Only the controllers numbered 10 and 11 pass the filter and move. Those numbered 5 keep 70
    // and 130.
    EXPECT_EQ(
        quantized({controller(50, 10), controller(70, 5), controller(110, 11), controller(130, 5)}, options),
        (std::vector<int>{0, 70, 120, 130}));
}

TEST(Quantize, StopEndsTheRunAndProgressIsReported)
{
    std::vector<CEvent> events;
    events.reserve(1000);
    for (int i = 0; i < 1000; ++i)
        events.push_back(controller(i * 7));
    std::vector<std::size_t> reports;
    const auto record = [&](std::size_t done, std::size_t) { reports.push_back(done); };
    std::vector<CEvent> copy = events;
    // With 1000 events there are 50 reports, one every 20 events, ending at the full count.
    EXPECT_EQ(quantizeEvents(copy, sixteenths(100), nullptr, record), QuantizeStatus::Completed);
    ASSERT_EQ(reports.size(), 50u);
    EXPECT_EQ(reports.front(), 20u);
    EXPECT_EQ(reports.back(), 1000u);

    // A stop flag set before the run ends it with Stopped.
    std::atomic<bool> stop{true};
    copy = events;
    EXPECT_EQ(quantizeEvents(copy, sixteenths(100), &stop), QuantizeStatus::Stopped);

    // A list shorter than 50 events reports every event.
    reports.clear();
    copy = {controller(1), controller(2), controller(3)};
    quantizeEvents(copy, sixteenths(100), nullptr, record);
    EXPECT_EQ(reports, (std::vector<std::size_t>{1, 2, 3}));
}

TEST(Quantize, CommitTurnsTheResultIntoTheTrack)
{
    IMidiTrack track(2, 480);
    track.addEvent(controller(50));
    track.addEvent(controller(20)); // absolute 70
    // The copy is in absolute times (50 and 70), and the track itself stays in delta form.
    std::vector<CEvent> events = absoluteEventsOf(track);
    EXPECT_EQ(timesOf(events), (std::vector<int>{50, 70}));
    EXPECT_FALSE(track.isAbsolute());
    quantizeEvents(events, sixteenths(100));
    commitEvents(track, std::move(events));
    EXPECT_FALSE(track.isAbsolute());
    // The commit leaves the track in delta form, so 0 and 120 read as deltas here. They match the
    // absolute times only because the first event is at 0.
    EXPECT_EQ(timesOf(track.events().elements()), (std::vector<int>{0, 120}));
    IMidiTrack recount(track);
    recount.computeLength();
    // The track's stored length must equal one recounted from its new events.
    EXPECT_EQ(track.trackLength(), recount.trackLength());
}

} // namespace
