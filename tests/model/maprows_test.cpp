#include "model/IMidiTrack.h"
#include "model/MapRows.h"
#include "model/MusicalTime.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

MeterMap mapOf(std::initializer_list<MeterMapEntry> entries)
{
    return MeterMap(std::vector<MeterMapEntry>(entries));
}

// 4/4 for bars 1-2, 6/8 for 3-4, 2/2 for 5-6, 7/8 from 7 at 480 ticks per quarter: bars start at
// 0, 1920, 3840, 5280, 6720, 8640, 10560, 12240.
MeterMap mixedMeters()
{
    return mapOf({{4, 4, 1}, {6, 8, 3}, {2, 2, 5}, {7, 8, 7}});
}

class MapRowsTest : public ::testing::Test
{
  protected:
    // A delta-mode conductor track built from absolute events.
    IMidiTrack conductorOf(const std::vector<CEvent>& absolute)
    {
        IMidiTrack track(1, 480);
        track.makeAbsolute();
        for (const CEvent& event : absolute)
            track.insertEvent(event, event.time());
        track.makeDelta();
        track.computeLength();
        return track;
    }
    // What the song's edit does with the conductor after the rows went in: the meter map first,
    // then the tempo map, whose bars depend on it.
    static void rebuildMaps(IMidiTrack& track)
    {
        track.buildMeterMap();
        track.buildTempoMap();
    }
};

TEST_F(MapRowsTest, BarsAndTicksConvertThroughTheMeterMap)
{
    const MeterMap map = mixedMeters();
    struct Case {
        int bar;
        std::uint32_t tick;
    } cases[] = {{1, 0},    {2, 1920},  {3, 3840},  {4, 5280}, {5, 6720},
                 {6, 8640}, {7, 10560}, {8, 12240}, {9, 13920}};
    for (const Case& c : cases) {
        EXPECT_EQ(tickOfBar(map, c.bar, 480), c.tick) << "bar " << c.bar;
        EXPECT_EQ(barOfTick(map, c.tick, 480), c.bar) << "tick " << c.tick;
        if (c.tick > 0) {
            EXPECT_EQ(barOfTick(map, c.tick - 1, 480), c.bar - 1) << "tick before bar " << c.bar;
        }
    }
    // An empty map counts 4/4.
    EXPECT_EQ(tickOfBar(MeterMap(), 3, 480), 3840u);
}

TEST_F(MapRowsTest, TempoRowsKeepExactMicrosecondsThroughAnUnchangedApply)
{
    // 500001 us lists as 119 and 461538 (130.000026 bpm) as 130: neither may drift on Apply.
    IMidiTrack track = conductorOf({timeSignature(0, 3, 2), tempo(0, 500001), tempo(7680, 461538)});
    const std::vector<CEvent> before(track.events().begin(), track.events().end());
    std::vector<TempoRow> rows = readTempoRows(track, MeterMap(), 480);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (TempoRow{1, 119, 500001, 0}));
    EXPECT_EQ(rows[1], (TempoRow{5, 130, 461538, 7680}));

    // The dialog's Ok without changes: same bar, same tempo.
    editTempoRow(rows[1], 5, 130, MeterMap(), 480);
    EXPECT_EQ(rows[1], (TempoRow{5, 130, 461538, 7680}));
    applyTempoRows(track, rows);
    EXPECT_EQ(track.isAbsolute(), 0) << "the track keeps its time mode";
    const std::vector<CEvent> after(track.events().begin(), track.events().end());
    EXPECT_EQ(after, before);
    rebuildMaps(track);
    EXPECT_EQ(track.song().tempoMap.numberOfElements(), 2u);

    // A track in absolute times stays in them.
    track.makeAbsolute();
    applyTempoRows(track, rows);
    EXPECT_EQ(track.isAbsolute(), 1);
    EXPECT_EQ(track.events().elementAtPosition(3), tempo(7680, 461538));
}

TEST_F(MapRowsTest, EditingATempoRowMovesOnlyWhatChanged)
{
    const MeterMap map = mixedMeters();
    TempoRow row{2, 119, 500001, 1925}; // a tempo a little after bar 2's start
    editTempoRow(row, 2, 90, map, 480);
    EXPECT_EQ(row, (TempoRow{2, 90, 666666, 1925})) << "the tick stays when the bar stays";
    editTempoRow(row, 7, 90, map, 480);
    EXPECT_EQ(row, (TempoRow{7, 90, 666666, 10560})) << "bar 7 lies after 6/8 and 2/2 bars";
    editTempoRow(row, 8, 90, map, 480);
    EXPECT_EQ(row.tick, 12240u) << "a 7/8 bar is 1680 ticks";
}

TEST_F(MapRowsTest, EmptyConductorListsOneDefaultRowOfEach)
{
    IMidiTrack track = conductorOf({});
    EXPECT_EQ(readTempoRows(track, MeterMap(), 480), (std::vector<TempoRow>{TempoRow{1, 120, 500000, 0}}));
    EXPECT_EQ(readMeterRows(track, MeterMap(), 480), (std::vector<MeterRow>{MeterRow{1, 4, 4, 0}}));

    // Applying the default tempo row writes 0x51 0x03 0x07 0xA1 0x20 at tick 0.
    applyTempoRows(track, readTempoRows(track, MeterMap(), 480));
    ASSERT_EQ(track.eventCount(), 1u);
    EXPECT_EQ(track.events().elementAtPosition(1), tempo(0, 500000));
}

TEST_F(MapRowsTest, TempoRowsAtOneTickKeepTheirListOrderAndNoRowsRemoveAll)
{
    IMidiTrack track = conductorOf({tempo(0, 500000), CEvent(0, CEvent::Meta, {0x03, 0x01, 'x'})});
    applyTempoRows(track, {TempoRow{1, 100, 600000, 0}, TempoRow{1, 150, 400000, 0}});
    rebuildMaps(track);
    ASSERT_EQ(track.song().tempoMap.numberOfElements(), 2u);
    std::vector<std::uint32_t> micros;
    for (const TempoRow& row : readTempoRows(track, MeterMap(), 480))
        micros.push_back(row.micros);
    EXPECT_EQ(micros, (std::vector<std::uint32_t>{600000, 400000}));

    applyTempoRows(track, {});
    ASSERT_EQ(track.eventCount(), 1u) << "only the track name stays";
    EXPECT_EQ(track.events().elementAtPosition(1).byteAt(1), 0x03);
    rebuildMaps(track);
    EXPECT_TRUE(track.song().tempoMap.isEmpty());
}

TEST_F(MapRowsTest, MeterRowsListThroughTheMapAndRetimeLaterRowsOnEdit)
{
    // 4/4 at 0, 6/8 at bar 3 (3840), 2/2 at bar 5 (6720), 7/8 at bar 7 (10560).
    IMidiTrack track =
        conductorOf({timeSignature(0, 4, 2), timeSignature(3840, 6, 3), timeSignature(6720, 2, 1),
                     timeSignature(10560, 7, 3), tempo(13920, 500000)});
    track.buildMeterMap();
    std::vector<MeterRow> rows = readMeterRows(track, track.song().meterMap, 480);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (MeterRow{3, 6, 8, 3840}));
    EXPECT_EQ(rows[2], (MeterRow{5, 2, 2, 6720}));
    EXPECT_EQ(rows[3], (MeterRow{7, 7, 8, 10560}));

    // Ok without changes moves nothing.
    const std::vector<MeterRow> unchanged = rows;
    editMeterRow(rows, 2, 5, 2, 2, 480);
    EXPECT_EQ(rows, unchanged);

    // 6/8 becomes 3/4 (same length): later rows keep their ticks. Then 2/2 becomes 7/16 (bar 5
    // and 6 of 840 ticks), so the 7/8 at bar 7 moves to 6720 + 2 * 840.
    editMeterRow(rows, 1, 3, 3, 4, 480);
    EXPECT_EQ(rows[2].tick, 6720u);
    editMeterRow(rows, 2, 5, 7, 16, 480);
    EXPECT_EQ(rows[2], (MeterRow{5, 7, 16, 6720}));
    EXPECT_EQ(rows[3], (MeterRow{7, 7, 8, 8400}));

    // Moving the 7/16 row to bar 4 puts it at bar 4's start.
    editMeterRow(rows, 2, 4, 7, 16, 480);
    EXPECT_EQ(rows[2], (MeterRow{4, 7, 16, 5280}));
}

TEST_F(MapRowsTest, MeterApplyWritesWhatBothMapsFollowAndSetsTheCurrentMeterFromBarOne)
{
    // A tempo change at bar 9 under 4/4 lies at 15360.
    IMidiTrack track = conductorOf({timeSignature(0, 4, 2), tempo(0, 500000), tempo(15360, 400000)});
    track.buildMeterMap();
    track.buildTempoMap();
    ASSERT_EQ(track.song().tempoMap.elementAtPosition(2).bar, 9);

    // 3/4 from the start: the tempo change at 15360 now lies in bar 11 (15360 / 1440 = 10.67).
    std::vector<MeterRow> rows = readMeterRows(track, track.song().meterMap, 480);
    editMeterRow(rows, 0, 1, 3, 4, 480);
    rows.push_back(MeterRow{2, 6, 8, 0});
    retimeMeterRows(rows, 2, 480);
    EXPECT_EQ(rows[1].tick, 1440u);
    applyMeterRows(track, rows);
    EXPECT_EQ(track.isAbsolute(), 0);
    rebuildMaps(track);

    ASSERT_EQ(track.song().meterMap.numberOfElements(), 2u);
    EXPECT_EQ(track.song().meterMap.elementAtPosition(2), (MeterMapEntry{6, 8, 2}));
    EXPECT_EQ(track.song().tempoMap.elementAtPosition(2).bar, 11);
    // The exact bytes of a written time signature.
    EXPECT_EQ(track.events().elementAtPosition(2), timeSignature(0, 3, 2));

    // No rows removes every time signature.
    applyMeterRows(track, {});
    for (const CEvent& event : track.events())
        EXPECT_NE(event.byteAt(1), 0x58);
}

TEST_F(MapRowsTest, DenominatorsAndTempoLimits)
{
    EXPECT_EQ(denominatorExponent(1), 0);
    EXPECT_EQ(denominatorExponent(16), 4);
    EXPECT_EQ(denominatorExponent(32), 5);
    EXPECT_EQ(microsOfBpm(120), 500000u);
    EXPECT_EQ(microsOfBpm(3), 0xFFFFFFu) << "20000000 does not fit three bytes";
    EXPECT_EQ(bpmOfMicros(500001), 119);
    // A time signature of nn 7, dd 4 lists as 7/16.
    IMidiTrack track = conductorOf({timeSignature(0, 7, 4)});
    EXPECT_EQ(readMeterRows(track, MeterMap(), 480)[0], (MeterRow{1, 7, 16, 0}));
}

} // namespace
