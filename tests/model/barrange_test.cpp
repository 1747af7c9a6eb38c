#include "model/BarRange.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

constexpr int kBar = 1920; // 4/4 at 480 ticks per quarter

using Content = std::vector<std::pair<int, int>>; // (absolute tick, key or meta type)

// A tempo near 120 a minute (exactly 120 by default) whose lowest byte tells it apart.
CEvent tempoEvent(int time, unsigned char t3 = 0x20)
{
    return tempo(time, 0x07A100u | t3);
}

// A delta-mode track from events given with absolute times.
IMidiTrack trackOf(const std::vector<CEvent>& events, int division = 480)
{
    IMidiTrack track(2, division);
    int previous = 0;
    for (CEvent e : events) {
        const int t = e.time();
        e.setTime(t - previous);
        previous = t;
        track.addEvent(e);
    }
    return track;
}

// One note-on at each tick, the key numbering them from 0; in the song when one is given.
IMidiTrack trackAt(std::vector<int> ticks, const std::shared_ptr<SongState>& song = nullptr)
{
    std::vector<CEvent> events;
    for (std::size_t i = 0; i < ticks.size(); ++i)
        events.push_back(noteOn(ticks[i], static_cast<unsigned char>(i)));
    IMidiTrack track = trackOf(events);
    track.setSong(song);
    return track;
}

int keyOf(const CEvent& e)
{
    return e.kind() == CEvent::Meta ? 1000 + e.firstByte() : (e.size() >= 2 ? e.data()[1] : -1);
}

Content contentOf(const IMidiTrack& track)
{
    Content c;
    int sum = 0;
    for (const CEvent& e : track.events()) {
        sum = track.isAbsolute() ? e.time() : sum + e.time();
        c.emplace_back(sum, keyOf(e));
    }
    return c;
}

Content contentOf(const Scrap& scrap)
{
    Content c;
    for (const CEvent& e : scrap.events)
        c.emplace_back(e.time(), keyOf(e));
    return c;
}

void expectConsistent(const IMidiTrack& track)
{
    EXPECT_FALSE(track.isAbsolute());
    const Content c = contentOf(track);
    EXPECT_TRUE(
        std::is_sorted(c.begin(), c.end(), [](const auto& a, const auto& b) { return a.first < b.first; }));
    IMidiTrack recount(track);
    recount.computeLength();
    EXPECT_EQ(track.trackLength(), recount.trackLength());
}

class BarRange : public ::testing::Test
{
  protected:
    std::shared_ptr<SongState> song = std::make_shared<SongState>();
};

TEST_F(BarRange, TableFollowsTheMeterMapAndNeverHasAnEmptyBar)
{
    MeterMap map;
    map.add(MeterMapEntry{4, 4, 1});
    map.add(MeterMapEntry{3, 4, 3});
    map.add(MeterMapEntry{7, 8, 5});
    const BarTable bars(map, 480);
    const struct {
        std::int64_t bar;
        std::uint64_t start, length;
    } cases[] = {{1, 0, 1920},    {2, 1920, 1920}, {3, 3840, 1440},
                 {4, 5280, 1440}, {5, 6720, 1680}, {7, 10080, 1680}};
    for (const auto& c : cases) {
        EXPECT_EQ(bars.start(c.bar), c.start) << c.bar;
        EXPECT_EQ(bars.length(c.bar), c.length) << c.bar;
        EXPECT_EQ(bars.barAt(c.start), c.bar);
        EXPECT_EQ(bars.barAt(c.start + c.length - 1), c.bar);
    }
    EXPECT_EQ(bars.start(0), 0u);
    EXPECT_EQ(bars.start(4294967296LL), 6720u + (4294967296ULL - 5) * 1680);

    // A division of 0 gives bars of one tick: every tick is a bar, and nothing walks for ever.
    const BarTable tiny(MeterMap{}, 0);
    EXPECT_EQ(tiny.length(1), 1u);
    EXPECT_EQ(tiny.barAt(4000000000ULL), 4000000001LL);
    IMidiTrack track = trackOf({noteOn(0, 1), noteOn(5, 2), noteOn(10, 3)}, 0);
    EXPECT_EQ(cutBars(track, nullptr, 6, 6, CutOptions{.closeGap = true, .keepInScrap = false}), 1);
    EXPECT_EQ(contentOf(track), (Content{{0, 1}, {9, 3}}));
}

TEST_F(BarRange, CutTakesTheBarsEventsAndClosesTheGap)
{
    // One event at the start of each of bars 1..4, one inside bar 2.
    IMidiTrack track = trackAt({0, kBar, kBar + 100, 2 * kBar, 3 * kBar});
    Scrap scrap;
    scrap.events.add(noteOn(0, 99));
    EXPECT_EQ(cutBars(track, &scrap, 2, 2, CutOptions{.closeGap = true}), 2);
    // The event exactly at S(3) was not taken and is the first that moves.
    EXPECT_EQ(contentOf(track), (Content{{0, 0}, {kBar, 3}, {2 * kBar, 4}}));
    EXPECT_EQ(contentOf(scrap), (Content{{0, 1}, {100, 2}}));
    EXPECT_EQ(scrap.division, 480);
    expectConsistent(track);

    // Bars 1 to 1 take the event at tick 0; keep gap leaves the rest in place.
    EXPECT_EQ(cutBars(track, &scrap, 1, 1, CutOptions{}), 1);
    EXPECT_EQ(contentOf(track), (Content{{kBar, 3}, {2 * kBar, 4}}));
    EXPECT_EQ(contentOf(scrap), (Content{{0, 0}}));
}

TEST_F(BarRange, TheLastRangeBarHoldsTheTracksLastEvent)
{
    const struct {
        std::vector<int> ticks;
        int lastBar;
    } cases[] = {
        {{}, 0}, {{0}, 1}, {{0, kBar - 1}, 1}, {{0, kBar}, 2}, {{kBar + 1}, 2}, {{5 * kBar}, 6},
    };
    for (const auto& c : cases) {
        IMidiTrack track = trackAt(c.ticks);
        EXPECT_EQ(lastRangeBar(track), c.lastBar) << (c.ticks.empty() ? -1 : c.ticks.back());
        track.makeAbsolute();
        EXPECT_EQ(lastRangeBar(track), c.lastBar) << "absolute";
    }
    // Under the meter map: 3/4 from bar 2.
    song->meterMap.add(MeterMapEntry{4, 4, 1});
    song->meterMap.add(MeterMapEntry{3, 4, 2});
    EXPECT_EQ(lastRangeBar(trackAt({kBar + 1440}, song)), 3);
    EXPECT_EQ(lastRangeBar(trackAt({kBar + 1439}, song)), 2);
}

TEST_F(BarRange, CuttingBarsOneToTheLastRangeBarTakesEveryNoteWhole)
{
    // A whole note: its note-off lies on the line after bar 1, in bar 2.
    IMidiTrack track = trackOf({noteOn(0, 60), channelEvent(kBar, 0x80, 60, 0)});
    Scrap scrap;
    const auto last = static_cast<unsigned>(lastRangeBar(track));
    EXPECT_EQ(cutBars(track, &scrap, 1, last, CutOptions{.closeGap = true}), 2);
    EXPECT_EQ(track.eventCount(), 0u);
    EXPECT_EQ(contentOf(scrap), (Content{{0, 60}, {kBar, 60}}));
    expectConsistent(track);
}

TEST_F(BarRange, DeleteLeavesTheScrapAlone)
{
    IMidiTrack track = trackAt({0, kBar, 2 * kBar});
    Scrap scrap;
    scrap.events.add(noteOn(7, 99));
    scrap.division = 96;
    EXPECT_EQ(cutBars(track, &scrap, 2, 3, CutOptions{.keepInScrap = false}), 2);
    EXPECT_EQ(contentOf(scrap), (Content{{7, 99}}));
    EXPECT_EQ(scrap.division, 96);
    EXPECT_EQ(contentOf(track), (Content{{0, 0}}));
    // No scrap at all is fine for a delete.
    EXPECT_EQ(cutBars(track, nullptr, 1, 1, CutOptions{.keepInScrap = false}), 1);
    EXPECT_EQ(track.eventCount(), 0u);
}

TEST_F(BarRange, GapClosesOnlyByWhatWasRemoved)
{
    // Events off: nothing is taken, so nothing moves back over bar 2's events.
    IMidiTrack track = trackAt({0, kBar, 2 * kBar});
    Scrap scrap;
    EXPECT_EQ(cutBars(track, &scrap, 2, 2, CutOptions{.closeGap = true, .events = false}), 0);
    EXPECT_EQ(contentOf(track), (Content{{0, 0}, {kBar, 1}, {2 * kBar, 2}}));

    // The filter keeps one event of the range back: the later events stay where they are.
    FilterSettings lowKeys;
    lowKeys.noteHigh = 1;
    IMidiTrack filtered = trackAt({0, kBar, kBar + 10, 2 * kBar});
    EXPECT_EQ(cutBars(filtered, &scrap, 2, 2,
                      CutOptions{.closeGap = true,
                                 .useFilter = true,
                                 .filters = {lowKeys, FilterSettings::selectingNothing()}}),
              1);
    EXPECT_EQ(contentOf(filtered), (Content{{0, 0}, {kBar + 10, 2}, {2 * kBar, 3}}));
    expectConsistent(filtered);

    // Empty bars removed with the gap closed: the later bars move up.
    IMidiTrack sparse = trackAt({0, 3 * kBar});
    EXPECT_EQ(cutBars(sparse, &scrap, 2, 3, CutOptions{.closeGap = true}), 0);
    EXPECT_EQ(contentOf(sparse), (Content{{0, 0}, {kBar, 1}}));
}

TEST_F(BarRange, TheTracksEndClosesUpWithItsEvents)
{
    // Events at the start of bars 1 and 4; the track's End of track as a file gave it.
    const struct {
        std::uint32_t end;
        bool closeGap;
        std::uint32_t after;
    } cases[] = {
        {6 * kBar, true, 4 * kBar},  // after the range: earlier by the two bars cut
        {2 * kBar + 5, true, kBar},  // inside the range: at the range's start
        {kBar, true, kBar},          // at the range's start: stays
        {6 * kBar, false, 6 * kBar}, // gap kept: nothing moves
        {0, true, 0},                // none given
    };
    for (const auto& c : cases) {
        IMidiTrack track = trackAt({0, 3 * kBar});
        track.setEndTime(c.end);
        cutBars(track, nullptr, 2, 3, CutOptions{.closeGap = c.closeGap, .keepInScrap = false});
        EXPECT_EQ(track.endTime(), c.after) << c.end << (c.closeGap ? " closed" : " kept");
    }
}

TEST_F(BarRange, FilteredCutKeepsEachNoteWithItsEnd)
{
    // Key 60 (in the filter's range) and key 40 (outside), overlapping in bar 1.
    IMidiTrack track = trackOf({noteOn(0, 60), noteOn(100, 40), channelEvent(400, 0x80, 60, 0),
                                channelEvent(500, 0x80, 40, 0), noteOn(kBar, 60)});
    FilterSettings high;
    high.noteLow = 50;
    Scrap scrap;
    EXPECT_EQ(cutBars(track, &scrap, 1, 1,
                      CutOptions{.useFilter = true, .filters = {high, FilterSettings::selectingNothing()}}),
              2);
    EXPECT_EQ(contentOf(scrap), (Content{{0, 60}, {400, 60}}));
    EXPECT_EQ(contentOf(track), (Content{{100, 40}, {500, 40}, {kBar, 60}}));
}

// A filtered cut, delete or copy chooses among the music's events: the track's port records
// (FF 20, FF 21) stay in the track and stay out of the scrap, while an unfiltered one takes them
// with the rest of the range.
TEST_F(BarRange, TheDataFilterNeverTakesTheTracksPortRecords)
{
    enum class Edit { cut, del, copy };
    const struct {
        const char* what;
        Edit edit;
        bool filtered;
        Content track;
        Content scrap;
    } cases[] = {
        {"filtered cut", Edit::cut, true, {{0, 1000 + 0x21}, {0, 1000 + 0x20}, {kBar, 2}}, {{0, 0}, {10, 1}}},
        {"filtered delete", Edit::del, true, {{0, 1000 + 0x21}, {0, 1000 + 0x20}, {kBar, 2}}, {}},
        {"filtered copy",
         Edit::copy,
         true,
         {{0, 1000 + 0x21}, {0, 0}, {0, 1000 + 0x20}, {10, 1}, {kBar, 2}},
         {{0, 0}, {10, 1}}},
        {"cut", Edit::cut, false, {{kBar, 2}}, {{0, 1000 + 0x21}, {0, 0}, {0, 1000 + 0x20}, {10, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IMidiTrack track =
            trackOf({metaEvent(0, 0x21), noteOn(0, 0), metaEvent(0, 0x20), noteOn(10, 1), noteOn(kBar, 2)});
        track.computeLength();
        Scrap scrap;
        const FilterSettings all;
        switch (c.edit) {
        case Edit::cut:
        case Edit::del:
            cutBars(track, &scrap, 1, 1,
                    CutOptions{
                        .useFilter = c.filtered, .keepInScrap = c.edit == Edit::cut, .filters = {all, all}});
            break;
        case Edit::copy:
            copyBars(track, scrap, 1, 1, CopyOptions{.useFilter = c.filtered, .filters = {all, all}});
            break;
        }
        EXPECT_EQ(contentOf(track), c.track);
        EXPECT_EQ(contentOf(scrap), c.scrap);
        expectConsistent(track);
    }
}

TEST_F(BarRange, TempoChangesOfTheRangeGoBeforeTheirBarsEvents)
{
    song->tempoMap.add(TempoMapEntry{tempoEvent(0, 1), 1});
    song->tempoMap.add(TempoMapEntry{tempoEvent(0, 2), 2});
    song->tempoMap.add(TempoMapEntry{tempoEvent(0, 3), 2}); // a second one in bar 2 is not used
    song->tempoMap.add(TempoMapEntry{tempoEvent(0, 4), 3});
    song->tempoMap.add(TempoMapEntry{tempoEvent(0, 5), 9}); // after the track's last event
    IMidiTrack track = trackAt({10, kBar, kBar + 5, 2 * kBar + 1, 5 * kBar}, song);
    Scrap scrap;

    // Cut with events off: the track keeps everything; the scrap holds the map's changes only.
    EXPECT_EQ(cutBars(track, &scrap, 2, 20, CutOptions{.events = false, .tempoChanges = true}), 0);
    EXPECT_EQ(contentOf(scrap), (Content{{0, 1081}, {kBar, 1081}}));
    EXPECT_EQ(track.eventCount(), 5u);

    EXPECT_EQ(copyBars(track, scrap, 1, 3, CopyOptions{.tempoChanges = true}), 4);
    EXPECT_EQ(contentOf(scrap), (Content{{0, 1081},
                                         {10, 0},
                                         {kBar, 1081},
                                         {kBar, 1},
                                         {kBar + 5, 2},
                                         {2 * kBar, 1081},
                                         {2 * kBar + 1, 3}}));
    EXPECT_EQ(scrap.events.elementAtPosition(3).data()[4], 2);

    // Delete does not put tempo changes anywhere.
    Scrap untouched;
    EXPECT_EQ(cutBars(track, &untouched, 1, 1, CutOptions{.tempoChanges = true, .keepInScrap = false}), 1);
    EXPECT_TRUE(untouched.isEmpty());
}

TEST_F(BarRange, CopyOfTempoEventsWithEventsOff)
{
    // A conductor track: its own tempo events are copied (and counted) with events off.
    IMidiTrack conductor =
        trackOf({tempoEvent(0), CEvent(0, CEvent::Meta, {0x58, 0x04, 4, 2, 24, 8}), tempoEvent(kBar + 3)});
    Scrap scrap;
    EXPECT_EQ(copyBars(conductor, scrap, 2, 2, CopyOptions{.events = false, .tempoChanges = true}), 1);
    EXPECT_EQ(contentOf(scrap), (Content{{3, 1081}}));
    EXPECT_EQ(conductor.eventCount(), 3u);
    EXPECT_FALSE(conductor.isAbsolute());
}

TEST_F(BarRange, CopyLeavesTheTrackAndReplacesTheScrap)
{
    IMidiTrack track = trackAt({0, kBar, 2 * kBar + 7});
    const Content before = contentOf(track);
    Scrap scrap;
    scrap.events.add(noteOn(0, 99));
    EXPECT_EQ(copyBars(track, scrap, 1, 3, CopyOptions{}), 3);
    EXPECT_EQ(contentOf(scrap), (Content{{0, 0}, {kBar, 1}, {2 * kBar + 7, 2}}));
    EXPECT_EQ(contentOf(track), before);
    EXPECT_EQ(copyBars(track, scrap, 3, 2, CopyOptions{}), 0);
    EXPECT_TRUE(scrap.isEmpty());
}

Scrap scrapOf(const std::vector<int>& ticks, int division = 480, int firstKey = 100)
{
    Scrap scrap;
    scrap.division = division;
    for (int t : ticks)
        scrap.events.add(noteOn(t, static_cast<unsigned char>(firstKey++)));
    return scrap;
}

TEST_F(BarRange, PasteMergesIntoAnEmptyTrackAtTheScrapTimes)
{
    IMidiTrack track(2, 480);
    const Scrap scrap = scrapOf({0, 480, 1920, 2400});
    EXPECT_EQ(pasteBars(track, scrap, 1, 1, true), 4);
    EXPECT_EQ(contentOf(track), (Content{{0, 100}, {480, 101}, {1920, 102}, {2400, 103}}));
    expectConsistent(track);
    EXPECT_EQ(pasteBars(track, Scrap{}, 1, 3, true), 0);
    EXPECT_EQ(pasteBars(track, scrap, 1, 0, true), 0);
    EXPECT_EQ(track.eventCount(), 4u);
}

TEST_F(BarRange, PasteInGapModeOpensRoomForEveryCopy)
{
    // The copy of bars 3..4 of notes 480 ticks long, pasted at bar 10 twice.
    IMidiTrack track = trackAt({0, 9 * kBar, 9 * kBar + 5, 12 * kBar});
    const Scrap scrap = scrapOf({0, 480, 1920, 2400});
    EXPECT_EQ(pasteBars(track, scrap, 10, 2, false), 8);
    const int s10 = 9 * kBar; // 17280
    EXPECT_EQ(contentOf(track), (Content{{0, 0},
                                         {s10, 100},
                                         {s10 + 480, 101},
                                         {s10 + 1920, 102},
                                         {s10 + 2400, 103},
                                         {s10 + 3840, 100},
                                         {s10 + 4320, 101},
                                         {s10 + 5760, 102},
                                         {s10 + 6240, 103},
                                         {s10 + 7680, 1},
                                         {s10 + 7685, 2},
                                         {12 * kBar + 7680, 3}}));
    expectConsistent(track);
}

TEST_F(BarRange, RepetitionsStepByTheBarsThatReachTheLastEvent)
{
    const struct {
        std::vector<int> scrap;
        bool merge;
        std::vector<int> starts; // where each copy's first event lands
        int own;                 // where the track's own event at tick 0 ends up
    } cases[] = {
        {{0, 3000}, true, {0, 3840, 7680}, 0}, // last event inside bar 2: two bars each
        {{0, 3840}, true, {0, 3840, 7680}, 0}, // last event on a bar line: still two bars
        {{0, 3000}, false, {0, 3840, 7680}, 7680 + 2 * kBar},
        // Gap mode with the last event on a bar line: the copies step by two bars, but the room
        // reaches past the bar line, so the moved event does not share the last event's tick.
        {{0, 3840}, false, {0, 3840, 7680}, 7680 + 3 * kBar},
        {{0}, true, {0, kBar, 2 * kBar}, 0}, // one event: one bar
        {{0}, false, {0, kBar, 2 * kBar}, 3 * kBar},
        {{500, 600}, false, {500, kBar + 500, 2 * kBar + 500}, 0}, // the own event lies before them
    };
    for (const auto& c : cases) {
        IMidiTrack track = trackAt({0});
        const Scrap scrap = scrapOf(c.scrap);
        ASSERT_EQ(pasteBars(track, scrap, 1, 3, c.merge), static_cast<int>(3 * c.scrap.size()));
        std::vector<int> starts;
        const Content content = contentOf(track);
        for (const auto& [tick, key] : content) {
            if (key == 100)
                starts.push_back(tick);
        }
        EXPECT_EQ(starts, c.starts) << c.scrap.back() << (c.merge ? " merge" : " gap");
        // Each copy keeps its last event beside it.
        for (std::size_t r = 0; r < 3; ++r) {
            const auto lastKey = static_cast<int>(100 + c.scrap.size() - 1);
            const int expected = c.starts[r] + c.scrap.back() - c.scrap.front();
            EXPECT_NE(std::find(content.begin(), content.end(), std::make_pair(expected, lastKey)),
                      content.end())
                << "copy " << r;
        }
        EXPECT_NE(std::find(content.begin(), content.end(), std::make_pair(c.own, 0)), content.end())
            << c.scrap.back() << (c.merge ? " merge" : " gap");
        expectConsistent(track);
    }
}

TEST_F(BarRange, EqualTicksKeepTheTracksEventsFirstAndTheScrapsOrder)
{
    IMidiTrack track = trackOf({channelEvent(kBar, 0x80, 1, 0)}); // a note-off on the bar line
    Scrap scrap = scrapOf({0, 0, 0});
    EXPECT_EQ(pasteBars(track, scrap, 2, 1, true), 3);
    EXPECT_EQ(contentOf(track), (Content{{kBar, 1}, {kBar, 100}, {kBar, 101}, {kBar, 102}}));
}

TEST_F(BarRange, PasteRescalesAScrapOfAnotherDivision)
{
    IMidiTrack track(2, 480);
    const Scrap scrap = scrapOf({0, 960, 3841, 7680}, 960); // last event: two bars at 960
    EXPECT_EQ(pasteBars(track, scrap, 1, 2, true), 8);
    EXPECT_EQ(contentOf(track), (Content{{0, 100},
                                         {480, 101},
                                         {1921, 102},
                                         {3840, 103},
                                         {3840, 100},
                                         {4320, 101},
                                         {5761, 102},
                                         {7680, 103}}));
}

TEST_F(BarRange, PasteUnderAChangeOfMeterStartsEveryCopyOnABarLine)
{
    song->meterMap.add(MeterMapEntry{4, 4, 1});
    song->meterMap.add(MeterMapEntry{3, 4, 3});
    IMidiTrack track(2, 480);
    track.setSong(song);
    const Scrap scrap = scrapOf({0, 1920}); // one 4/4 bar: two 3/4 bars hold it
    pasteBars(track, scrap, 2, 3, true);
    // Bar 2 is 4/4: the second copy starts at bar 3; from there on two 3/4 bars per copy.
    EXPECT_EQ(contentOf(track), (Content{{kBar, 100},
                                         {2 * kBar, 101},
                                         {2 * kBar, 100},
                                         {3 * kBar, 101},
                                         {2 * kBar + 2880, 100},
                                         {2 * kBar + 2880 + 1920, 101}}));
}

} // namespace

namespace
{

// Paste in merge mode places each event where one insertion after the events already at its tick
// would: a seeded run of random tracks and scraps against that rule.
TEST_F(BarRange, MergePasteAgreesWithInsertingEachEvent)
{
    std::uint32_t seed = 12345;
    const auto next = [&](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int run = 0; run < 20; ++run) {
        std::vector<int> ticks;
        for (std::uint32_t i = 0, n = next(40); i < n; ++i)
            ticks.push_back(static_cast<int>(next(6) * 480));
        std::sort(ticks.begin(), ticks.end());
        IMidiTrack track = trackAt(ticks);
        std::vector<int> scrapTicks;
        for (std::uint32_t i = 0, n = 1 + next(10); i < n; ++i)
            scrapTicks.push_back(static_cast<int>(next(5) * 480));
        std::sort(scrapTicks.begin(), scrapTicks.end());
        const Scrap scrap = scrapOf(scrapTicks);
        const int bar = 1 + static_cast<int>(next(3));
        const unsigned repetitions = 1 + next(3);

        IMidiTrack expected(track);
        expected.makeAbsolute();
        std::uint64_t offset = static_cast<std::uint64_t>(bar - 1) * kBar;
        for (unsigned r = 0; r < repetitions; ++r) {
            for (const CEvent& e : scrap.events)
                expected.insertEvent(e, static_cast<int>(offset + e.utime()));
            offset += std::max<std::uint64_t>(
                          (static_cast<std::uint64_t>(scrapTicks.back()) + kBar - 1) / kBar, 1) *
                      kBar;
        }

        ASSERT_EQ(pasteBars(track, scrap, bar, repetitions, true),
                  static_cast<int>(scrap.size() * repetitions));
        EXPECT_EQ(contentOf(track), contentOf(expected)) << "run " << run;
    }
}

} // namespace
