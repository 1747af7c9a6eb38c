/*
 * Moves tempo and time-signature events between the conductor track and the rows of the map
 * windows. Reading walks the track in absolute ticks, keeps each event's own tick and, for tempos,
 * its exact microseconds, and finds the event's bar with a BarWalker over the map it is given.
 * Edits recompute only what changed, and a meter edit builds its map from the rows themselves.
 * Writing deletes every event of one type and inserts one per row with the track in absolute mode,
 * then puts the track back in delta mode if it was in it.
 */
#include "model/MapRows.h"

#include "model/IMidiTrack.h"

#include <algorithm>
#include <climits>

namespace
{

// byteAt counts from 1 here: byte 1 is the meta type and byte 2 the length, as tempoEvent and
// meterEvent lay them out.
bool isMeta(const CEvent& event, unsigned char type)
{
    return event.kind() == CEvent::Meta && event.size() >= 1 && event.byteAt(1) == type;
}

// The absolute tick of each event, whatever mode the track is in.
template <class Visit> void walkAbsolute(const IMidiTrack& track, Visit visit)
{
    // The tick is summed in 64 bits so long delta runs cannot wrap: deltas 0, 480, 960 give ticks
    // 0, 480, 1440.
    std::uint64_t tick = 0;
    for (const CEvent& event : track.events()) {
        tick = track.isAbsolute() ? event.utime() : tick + event.utime();
        visit(event, static_cast<std::uint32_t>(std::min<std::uint64_t>(tick, UINT32_MAX)));
    }
}

int clampBar(int bar)
{
    return std::clamp(bar, 1, 9999);
}

} // namespace

int barOfTick(const MeterMap& map, std::uint32_t tick, int division)
{
    // advance, not advanceStrict, so a tick on a bar line belongs to the new bar: tick 1920 in 4/4
    // at division 480 is bar 2.
    BarWalker walker(map, division);
    walker.advance(tick);
    return walker.bar();
}

std::uint32_t tickOfBar(const MeterMap& map, int bar, int division)
{
    // Bars below 1 give tick 0, and the cap keeps the tick within the int that CEvent takes. In
    // 3/4 at division 480, bar 3 starts at 2 * 1440 = 2880.
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(ticksBeforeBar(map, std::max(bar, 1), division), INT_MAX));
}

int bpmOfMicros(std::uint32_t micros)
{
    // The fraction is dropped: 500000 gives 120, and 700000 gives 85.
    return micros == 0 ? 0 : static_cast<int>(60000000u / micros);
}

std::uint32_t microsOfBpm(int bpm)
{
    // A tempo of 0 or below takes the slowest tempo three bytes can hold; bpm 1 gives 60000000,
    // which is also clamped to 0xFFFFFF.
    if (bpm <= 0)
        return 0xFFFFFF;
    return std::min<std::uint32_t>(60000000u / static_cast<std::uint32_t>(bpm), 0xFFFFFF);
}

int denominatorExponent(int denominator)
{
    int exponent = 0;
    // A denominator of 6 gives 2, so a 6/8 written through meterEvent reads back as 6/4.
    while (denominator > 1 && exponent < 30) {
        denominator >>= 1;
        ++exponent;
    }
    return exponent;
}

CEvent tempoEvent(std::uint32_t tick, std::uint32_t micros)
{
    return CEvent(static_cast<int>(tick), CEvent::Meta,
                  {0x51, 0x03, static_cast<unsigned char>((micros >> 16) & 0xFF),
                   static_cast<unsigned char>((micros >> 8) & 0xFF),
                   static_cast<unsigned char>(micros & 0xFF)});
}

CEvent meterEvent(std::uint32_t tick, int numerator, int denominator)
{
    return CEvent(static_cast<int>(tick), CEvent::Meta,
                  {0x58, 0x04, static_cast<unsigned char>(numerator & 0xFF),
                   static_cast<unsigned char>(denominatorExponent(denominator)), 0x18, 0x08});
}

std::vector<TempoRow> readTempoRows(const IMidiTrack& conductor, const MeterMap& map, int division)
{
    std::vector<TempoRow> rows;
    walkAbsolute(conductor, [&](const CEvent& event, std::uint32_t tick) {
        if (!isMeta(event, 0x51) || event.size() < 5)
            return;
        // Bytes 3..5 hold the tempo, high byte first: 07 A1 20 gives 500000.
        const std::uint32_t micros =
            (std::uint32_t{event.byteAt(3)} << 16) | (std::uint32_t{event.byteAt(4)} << 8) | event.byteAt(5);
        if (micros == 0)
            return;
        rows.push_back(TempoRow{barOfTick(map, tick, division), bpmOfMicros(micros), micros, tick});
    });
    if (rows.empty())
        rows.push_back(TempoRow{});
    return rows;
}

std::vector<MeterRow> readMeterRows(const IMidiTrack& conductor, const MeterMap& map, int division)
{
    std::vector<MeterRow> rows;
    walkAbsolute(conductor, [&](const CEvent& event, std::uint32_t tick) {
        if (!isMeta(event, 0x58) || event.size() < 4)
            return;
        const int exponent = std::min<int>(event.byteAt(4), 30);
        rows.push_back(MeterRow{barOfTick(map, tick, division), event.byteAt(3), 1 << exponent, tick});
    });
    if (rows.empty())
        rows.push_back(MeterRow{});
    return rows;
}

void editTempoRow(TempoRow& row, int bar, int bpm, const MeterMap& map, int division)
{
    bar = clampBar(bar);
    // Only a changed bar moves the tick. A row at tick 7680 whose tempo alone changes keeps 7680,
    // even if the map now starts its bar elsewhere.
    if (bar != row.bar) {
        row.bar = bar;
        row.tick = tickOfBar(map, bar, division);
    }
    if (bpm != row.bpm) {
        row.bpm = bpm;
        row.micros = microsOfBpm(bpm);
    }
}

MeterMap meterMapOfRows(const std::vector<MeterRow>& rows)
{
    // The sort is stable, so rows of one bar keep their list order and the skip below leaves the
    // last of them. For example, 4/4 at bar 1, 3/4 at bar 5 and 6/8 at bar 5 give a map of 4/4 at
    // 1 and 6/8 at 5.
    std::vector<MeterRow> sorted(rows);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MeterRow& a, const MeterRow& b) { return a.bar < b.bar; });
    MeterMap map;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Of several rows at one bar the last in list order is the one in force.
        if (i + 1 < sorted.size() && sorted[i + 1].bar == sorted[i].bar)
            continue;
        map.add(MeterMapEntry{sorted[i].numerator, sorted[i].denominator, sorted[i].bar});
    }
    return map;
}

void retimeMeterRows(std::vector<MeterRow>& rows, int fromBar, int division)
{
    // The map comes from the rows, not from the song, so ticks follow meters that are not yet
    // written to the track.
    const MeterMap map = meterMapOfRows(rows);
    for (MeterRow& row : rows) {
        if (row.bar >= fromBar)
            row.tick = tickOfBar(map, row.bar, division);
    }
}

void editMeterRow(std::vector<MeterRow>& rows, std::size_t index, int bar, int numerator, int denominator,
                  int division)
{
    if (index >= rows.size())
        return;
    MeterRow& row = rows[index];
    bar = clampBar(bar);
    if (bar == row.bar && numerator == row.numerator && denominator == row.denominator)
        return;
    // Bars after the old and the new place of the row may start at other ticks now; the row itself
    // moves to its bar's start only when its bar changed.
    const int fromBar = std::min(row.bar, bar) + (bar == row.bar ? 1 : 0);
    // Moving a row from bar 5 to bar 3 retimes from bar 3, the row included. Changing only its
    // meter at bar 5 retimes from bar 6, so the row keeps its own tick.
    row.bar = bar;
    row.numerator = numerator;
    row.denominator = denominator;
    retimeMeterRows(rows, fromBar, division);
}

void applyTempoRows(IMidiTrack& conductor, const std::vector<TempoRow>& rows)
{
    // The time mode is noted before makeAbsolute so it can be restored; insertEvent then takes
    // absolute ticks.
    const bool wasDelta = conductor.isAbsolute() == 0;
    conductor.makeAbsolute();
    conductor.removeEvents(0x51, CEvent::Meta);
    for (const TempoRow& row : rows) {
        // Microseconds above 24 bits become 0xFFFFFF here, rather than losing their top byte in
        // tempoEvent.
        const CEvent tempo = tempoEvent(row.tick, std::min<std::uint32_t>(row.micros, 0xFFFFFF));
        conductor.insertEvent(tempo, static_cast<int>(row.tick));
    }
    if (wasDelta)
        conductor.makeDelta();
}

void applyMeterRows(IMidiTrack& conductor, const std::vector<MeterRow>& rows)
{
    // Same steps as applyTempoRows, applied to the time signatures.
    const bool wasDelta = conductor.isAbsolute() == 0;
    conductor.makeAbsolute();
    conductor.removeEvents(0x58, CEvent::Meta);
    for (const MeterRow& row : rows)
        conductor.insertEvent(meterEvent(row.tick, row.numerator, row.denominator),
                              static_cast<int>(row.tick));
    if (wasDelta)
        conductor.makeDelta();
}
