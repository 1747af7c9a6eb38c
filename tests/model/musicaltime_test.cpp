/*
 * Tests bar arithmetic over meter maps. It covers the ticks in a bar for a meter and division, the
 * meter in force at a bar, the tick where a bar starts, and walking a tick count into a bar and an
 * offset. It also builds the meter and tempo maps from a conductor track's meta events. Tracks
 * attached with setSong share the fixture's SongState, so a map assigned through globals() or
 * built by one track is the map every track of that song counts bars under. Bars before the first
 * map entry, and all bars of an empty map, count as 4/4. Degenerate meters, division 0 and huge
 * tick counts are pinned to results that stay in range.
 */
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "model/Sequence.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

namespace
{

// Entries are {numerator, denominator, first bar}, kept in the order given.
MeterMap mapOf(std::initializer_list<MeterMapEntry> entries)
{
    return MeterMap(std::vector<MeterMapEntry>(entries));
}

// Each test gets a fresh SongState, so a map set in one test never reaches another.
class MusicalTimeTest : public ::testing::Test
{
  protected:
    // The song the tracks of a case belong to.
    std::shared_ptr<SongState> song = std::make_shared<SongState>();
    SongState& globals() { return *song; }
};

TEST_F(MusicalTimeTest, TicksPerBar)
{
    // A bar is numerator * division * 4 / denominator ticks: 6/8 at 480 gives 6 * 480 * 4 / 8 =
    // 1440, and 1/64 at 96 gives 6. A denominator of 0 saturates at INT_MAX. A negative
    // denominator and a zero or negative numerator floor at 1, and 4/(1 << 30) rounds down to 0,
    // which is also lifted to 1.
    struct Case {
        int numerator;
        int denominator;
        int division;
        int expected;
    } cases[] = {
        {4, 4, 480, 1920},
        {3, 4, 480, 1440},
        {6, 8, 480, 1440},
        {7, 8, 480, 1680},
        {6, 8, 96, 288},
        {5, 16, 480, 600},
        {1, 64, 96, 6},
        // Degenerate meters and divisions: never below 1 tick, never above INT_MAX.
        {0, 4, 480, 1},
        {4, 4, 0, 1},
        {4, 0, 480, INT_MAX},
        {4, -4, 480, 1},
        {-3, 4, 480, 1},
        {4, 1 << 30, 480, 1},
        {INT_MAX, 1, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ticksPerBar(c.numerator, c.denominator, c.division), c.expected)
            << c.numerator << "/" << c.denominator << " at " << c.division;
}

TEST_F(MusicalTimeTest, MeterInForceAtABar)
{
    const MeterMap threeFour = mapOf({{3, 4, 1}});
    const MeterMap change = mapOf({{4, 4, 1}, {3, 4, 5}});
    const MeterMap lateStart = mapOf({{6, 8, 3}});
    // When two entries share bar 3, meterAt gives the first one for bar 3 and the last one from
    // bar 4 on.
    const MeterMap twoInOneBar = mapOf({{4, 4, 1}, {2, 4, 3}, {5, 8, 3}});
    const MeterMap empty;
    struct Case {
        const char* what;
        const MeterMap& map;
        int bar;
        Meter expected;
    } cases[] = {
        {"3/4 bar 1", threeFour, 1, {3, 4}},
        {"3/4 bar 2", threeFour, 2, {3, 4}},
        {"3/4 bar 50", threeFour, 50, {3, 4}},
        {"before the change", change, 4, {4, 4}},
        {"at the change", change, 5, {3, 4}},
        {"after the change", change, 9, {3, 4}},
        // The bars before the first time signature are 4/4, whatever that signature is.
        {"before every entry", lateStart, 1, {4, 4}},
        {"just before the first entry", lateStart, 2, {4, 4}},
        {"at the first entry", lateStart, 3, {6, 8}},
        {"first of two in one bar", twoInOneBar, 3, {2, 4}},
        {"after two in one bar", twoInOneBar, 4, {5, 8}},
        {"empty map", empty, 7, {4, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(meterAt(c.map, c.bar), c.expected) << c.what;
}

TEST_F(MusicalTimeTest, TicksInBarAndMeterAtBarFollowTheSongsMap)
{
    IMidiTrack track(1, 480);
    track.setSong(song);
    EXPECT_EQ(track.ticksInBar(3), 1920) << "empty map";

    // Assigning the song's map after setSong still changes the track's answers. Bar 6 lies past
    // the 3/4 change at bar 5, so it is 3 * 480 = 1440 ticks.
    globals().meterMap = mapOf({{4, 4, 1}, {3, 4, 5}});
    EXPECT_EQ(track.ticksInBar(6), 1440);

    int numerator = 0;
    int denominator = 0;
    // meterAtBar hands its result back through the two references. Bar 2 comes before the change,
    // so it is 4/4.
    track.meterAtBar(2, numerator, denominator);
    EXPECT_EQ(numerator, 4);
    EXPECT_EQ(denominator, 4);
}

TEST_F(MusicalTimeTest, TicksBeforeBarAddsEachBarsLength)
{
    const MeterMap change = mapOf({{4, 4, 1}, {3, 4, 5}});
    EXPECT_EQ(ticksBeforeBar(change, 1, 480), 0u);
    EXPECT_EQ(ticksBeforeBar(change, 5, 480), 4u * 1920);
    // Bar 7 begins after bars 1 to 4 at 1920 ticks each and bars 5 and 6 at 1440 each: 7680 + 2880
    // = 10560. Bar 1 begins at tick 0.
    EXPECT_EQ(ticksBeforeBar(change, 7, 480), 4u * 1920 + 2 * 1440);
}

TEST_F(MusicalTimeTest, BarWalkerFollowsMeterChanges)
{
    const MeterMap change = mapOf({{4, 4, 1}, {3, 4, 3}});
    BarWalker walker(change, 480);
    walker.advance(1919);
    EXPECT_EQ(walker.bar(), 1);
    walker.advance(1);
    EXPECT_EQ(walker.bar(), 2);
    EXPECT_EQ(walker.offset(), 0u);
    // From the start of bar 2, 1920 ticks finish bar 2, ten 3/4 bars of 1440 cover bars 3 to 12,
    // and the last 5 ticks land in bar 13 at offset 5.
    walker.advance(1920 + 1440 * 10 + 5);
    EXPECT_EQ(walker.bar(), 13);
    EXPECT_EQ(walker.offset(), 5u);
    EXPECT_EQ(walker.barTicks(), 1440);

    BarWalker strict(change, 480);
    // advanceStrict keeps a position that falls exactly on a bar line in the bar ending there,
    // with an offset equal to that bar's full length. advance would instead move to bar 2 at
    // offset 0.
    strict.advanceStrict(1920);
    EXPECT_EQ(strict.bar(), 1) << "on the bar line stays in the bar before";
    EXPECT_EQ(strict.offset(), 1920u);
}

TEST_F(MusicalTimeTest, BarWalksWithOneTickBarsEnd)
{
    // A numerator of 0 makes 1-tick bars: a walk over two billion ticks must still end at once.
    globals().meterMap = mapOf({{0, 4, 1}});
    BarWalker walker(globals().meterMap, 480);
    // Each tick is a whole bar here, so 2000000000 ticks from the start of bar 1 land at the start
    // of bar 2000000001.
    walker.advance(2000000000u);
    EXPECT_EQ(walker.bar(), 2000000001);
    walker.advance(0xFFFFFFFFull);
    EXPECT_EQ(walker.bar(), INT_MAX) << "bar numbers stop at INT_MAX";

    IMidiTrack track(1, 480);
    track.setSong(song);
    // An event on a bar line counts in the bar before it, so at one tick per bar an event at tick
    // 0x7FFFFFFF closes exactly bar INT_MAX.
    track.addEvent(noteOn(0x7FFFFFFF));
    EXPECT_EQ(track.barCount(), INT_MAX);
}

TEST_F(MusicalTimeTest, BuildMeterMapPutsEachTimeSignatureInItsBar)
{
    IMidiTrack conductor(1, 480);
    conductor.setSong(song);
    // Events are added as deltas, and timeSignature takes the denominator as a power of two:
    // exponent 2 is /4 and exponent 3 is /8.
    conductor.addEvent(timeSignature(0, 4, 2));
    conductor.addEvent(noteOn(3840)); // bar 3
    conductor.addEvent(timeSignature(0, 3, 2));
    // The 3/4 change at bar 3 makes the following bars 1440 ticks each, so tick 3840 + 2880 = 6720
    // starts bar 5.
    conductor.addEvent(noteOn(1440 * 2)); // bar 5
    conductor.addEvent(timeSignature(0, 6, 3));
    // buildMeterMap returns the number of entries it stored in the song's map.
    EXPECT_EQ(conductor.buildMeterMap(), 3);
    const std::vector<MeterMapEntry> expected{{4, 4, 1}, {3, 4, 3}, {6, 8, 5}};
    EXPECT_EQ(globals().meterMap.elements(), expected);
}

// The bars before the first time signature are 4/4, as meterAt counts them.
TEST_F(MusicalTimeTest, BuildMeterMapCountsFourFourBeforeTheFirstTimeSignature)
{
    IMidiTrack conductor(1, 480);
    conductor.setSong(song);
    conductor.addEvent(noteOn(1440));
    // This signature sits 1440 ticks into bar 1 and is still entered at bar 1: an entry gets the
    // bar that holds its tick, and no position within the bar is stored.
    conductor.addEvent(timeSignature(0, 4, 2));
    // The new tick is 1440 + 5760 = 7200, which at 1920 ticks a bar falls 1440 ticks into bar 4.
    conductor.addEvent(noteOn(1920 * 3)); // bar 4 of 4/4
    conductor.addEvent(timeSignature(0, 6, 3));
    conductor.buildMeterMap();
    const std::vector<MeterMapEntry> expected{{4, 4, 1}, {6, 8, 4}};
    EXPECT_EQ(globals().meterMap.elements(), expected);

    IMidiTrack late(1, 480);
    late.setSong(song);
    // Tick 3850 is 10 ticks past the 3840 that ends two 4/4 bars, so the only signature lands in
    // bar 3.
    late.addEvent(noteOn(1920 * 2 + 10));
    late.addEvent(timeSignature(0, 6, 3));
    late.buildMeterMap();
    ASSERT_EQ(globals().meterMap.numberOfElements(), 1u);
    EXPECT_EQ(globals().meterMap.firstElement(), (MeterMapEntry{6, 8, 3}));
    // Bars 1 and 2 are 4/4 for every reader of the map.
    EXPECT_EQ(ticksBeforeBar(globals().meterMap, 3, 480), 2u * 1920);
    BarWalker walker(globals().meterMap, 480);
    walker.advance(1920 * 2 + 10);
    EXPECT_EQ(walker.bar(), 3);
    EXPECT_EQ(walker.offset(), 10u);
    EXPECT_EQ(walker.barTicks(), 1440);
}

TEST_F(MusicalTimeTest, InvalidTimeSignaturesAndTemposAreLeftOut)
{
    IMidiTrack conductor(1, 480);
    conductor.setSong(song);
    conductor.addEvent(timeSignature(0, 0, 2));                            // numerator 0
    conductor.addEvent(timeSignature(0, 4, 31));                           // exponent overflows
    conductor.addEvent(CEvent(0, CEvent::Meta, {0x58, 0x02, 3, 2}));       // too short
    conductor.addEvent(CEvent(0, CEvent::Meta, {0x58, 0x04, 3, 2}));       // length beyond the bytes
    conductor.addEvent(tempo(0, 0));                                       // tempo 0
    conductor.addEvent(CEvent(0, CEvent::Meta, {0x51, 0x02, 0x07, 0xA1})); // too short
    conductor.addEvent(timeSignature(0, 5, 2));
    conductor.addEvent(tempo(0, 600000));
    // Of the eight events, only the 5/4 signature and the 600000 tempo are accepted, so each map
    // holds exactly one entry.
    EXPECT_EQ(conductor.buildMeterMap(), 1);
    EXPECT_EQ(globals().meterMap.firstElement(), (MeterMapEntry{5, 4, 1}));
    EXPECT_EQ(conductor.buildTempoMap(), 1);
    EXPECT_EQ(globals().tempoMap.firstElement().tempo, tempo(0, 600000));
}

TEST_F(MusicalTimeTest, BuildTempoMapFindsTheBarOfEachTempo)
{
    // 4/4 in bars 1 and 2, 3/4 from bar 3; tempos at the start of bar 3 and 1000 ticks into it.
    IMidiTrack conductor(1, 480);
    conductor.setSong(song);
    conductor.addEvent(timeSignature(0, 4, 2));
    conductor.addEvent(tempo(0));
    conductor.addEvent(timeSignature(3840, 3, 2));
    conductor.addEvent(tempo(0, 400000));
    conductor.addEvent(tempo(1000, 300000));
    conductor.addEvent(tempo(440, 250000)); // bar 4 starts 1440 ticks after bar 3
    // With 4/4 throughout, tick 5280 would still be in bar 3, which ends at 5760. It reaches bar 4
    // only through the 3/4 map built here, which is why the meter map is built before the tempo
    // map.
    conductor.buildMeterMap();
    EXPECT_EQ(conductor.buildTempoMap(), 4);
    std::vector<int> bars;
    for (const TempoMapEntry& entry : globals().tempoMap)
        bars.push_back(entry.bar);
    EXPECT_EQ(bars, (std::vector<int>{1, 3, 3, 4}));

    CEvent found;
    // tempoAtBar returns 0 and copies the bar's first tempo event, or returns -1 when the bar has
    // no tempo entry. An earlier bar's tempo is not carried forward.
    EXPECT_EQ(conductor.tempoAtBar(3, found), 0);
    EXPECT_EQ(found, tempo(0, 400000)) << "the first entry of the bar";
    EXPECT_EQ(conductor.tempoAtBar(2, found), -1) << "bar 1 has one, bar 2 has none";
    EXPECT_EQ(conductor.tempoAtBar(5, found), -1);
}

TEST_F(MusicalTimeTest, BarCount)
{
    struct Case {
        const char* what;
        std::vector<int> deltas;
        int expected;
    } cases[] = {
        {"no events", {}, 0},
        {"one event at tick 0", {0}, 1},
        {"event on the bar line", {1920}, 1},
        {"one tick past the bar line", {1921}, 2},
        {"several", {0, 480, 1920, 1920}, 3},
        {"exactly three bars", {5760}, 3},
    };
    for (const Case& c : cases) {
        IMidiTrack track(2, 480);
        track.setSong(song);
        for (int delta : c.deltas)
            track.addEvent(noteOn(delta));
        EXPECT_EQ(track.barCount(), c.expected) << c.what << " (delta)";
        // makeAbsolute turns the deltas into absolute ticks, and the count must come out the same
        // in both time modes.
        track.makeAbsolute();
        EXPECT_EQ(track.barCount(), c.expected) << c.what << " (absolute)";
    }
}

TEST_F(MusicalTimeTest, BarCountFollowsTheMeterMap)
{
    globals().meterMap = mapOf({{4, 4, 1}, {3, 4, 2}});
    IMidiTrack track(2, 480);
    track.setSong(song);
    track.addEvent(noteOn(1920 + 1440 + 1)); // into bar 3
    EXPECT_EQ(track.barCount(), 3);
}

TEST_F(MusicalTimeTest, DivisionZeroStillEnds)
{
    IMidiTrack track(2, 0);
    track.setSong(song);
    track.addEvent(noteOn(100));
    // Division 0 lifts each bar to 1 tick, so the event at tick 100 closes bar 100.
    EXPECT_EQ(track.ticksInBar(1), 1);
    EXPECT_EQ(track.barCount(), 100);
}

// Bar arithmetic only reads: a worker may count bars while thread 1 asks for bar lengths.
TEST_F(MusicalTimeTest, BarArithmeticOnAWorkerBesideThread1)
{
    globals().meterMap = mapOf({{4, 4, 1}, {3, 4, 3}});
    IMidiTrack counted(2, 480);
    counted.setSong(song);
    counted.addEvent(noteOn(10000)); // 2 bars of 1920, then 4 of 1440 and 400 ticks into bar 7
    IMidiTrack shown(3, 480);
    shown.setSong(song);
    int counts = 0;
    // Both tracks share the song's meter map, which neither thread changes, and all 2000 counts
    // must still come out as 7.
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i)
            counts += counted.barCount() == 7 ? 1 : 0;
    });
    for (int i = 0; i < 2000; ++i)
        shown.ticksInBar(i % 5 + 1);
    worker.join();
    EXPECT_EQ(counts, 2000);
}

TEST_F(MusicalTimeTest, EachSequenceHasASongOfItsOwn)
{
    // A new song is the start-up state.
    Sequence first;
    EXPECT_TRUE(first.song().meterMap.isEmpty());
    EXPECT_TRUE(first.song().tempoMap.isEmpty());
    EXPECT_TRUE(first.song().sysExList.isEmpty());

    // The conductor's maps are its sequence's, and every track of it counts bars under them; a
    // second sequence is not touched.
    Sequence second;
    for (Sequence* sequence : {&first, &second}) {
        // addTrack attaches each track to its own sequence's song, as the address check below
        // confirms, so no setSong call is needed here.
        sequence->addTrack(std::make_unique<IMidiTrack>(1, 480));
        sequence->addTrack(std::make_unique<IMidiTrack>(2, 480));
    }
    IMidiTrack& conductor = first.track(1);
    conductor.addEvent(CEvent(0, CEvent::Meta, {0x58, 0x04, 3, 2, 24, 8}));
    conductor.addEvent(tempo(0, 600000));
    conductor.buildMeterMap();
    conductor.buildTempoMap();
    // Tick 3000 lies past two 3/4 bars (2880) but inside two 4/4 bars (3840). That gives 3 bars in
    // the first sequence and 2 in the second.
    first.track(2).addEvent(CEvent(3000, CEvent::Channel, {0x90, 60, 100}));
    second.track(2).addEvent(CEvent(3000, CEvent::Channel, {0x90, 60, 100}));
    EXPECT_EQ(&first.track(2).song(), &first.song());
    EXPECT_EQ(first.track(2).barCount(), 3) << "3/4 bars of 1440 ticks";
    EXPECT_EQ(second.track(2).barCount(), 2) << "4/4 bars of 1920 ticks";
    EXPECT_EQ(second.track(2).ticksInBar(1), 1920);
    EXPECT_EQ(first.track(2).ticksInBar(1), 1440);
    EXPECT_TRUE(second.song().meterMap.isEmpty());
    EXPECT_EQ(first.song().tempoMap.numberOfElements(), 1u);

    // A moved sequence takes its song along.
    Sequence moved = std::move(first);
    EXPECT_EQ(&moved.track(1).song(), &moved.song());
    EXPECT_EQ(moved.song().meterMap.numberOfElements(), 1u);
    // The moved-from sequence is left empty with a song of its own (it stays usable).
    EXPECT_TRUE(first.song().meterMap.isEmpty()); // NOLINT(bugprone-use-after-move)
}

} // namespace
