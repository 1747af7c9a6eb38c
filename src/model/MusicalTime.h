#pragma once
// Musical time: ticks per bar, the meter in force at a bar, the tempo and meter maps rebuilt from
// the conductor track, and the state a song keeps beside its tracks (the maps, the
// system-exclusive list taken out of a file).
//
// Bar lengths are never below 1 tick and never above INT_MAX, whatever the meter or division
// (a numerator or division of 0, a denominator of 0 or a huge one), and bar walks step over runs
// of bars of one meter in one go, so no walk over bars runs long or forever.
#include "model/CEvent.h"
#include "platform/ISequence.h"

#include <cstdint>

// One entry per tempo event of the conductor track: a copy of the event (0x51 0x03 t1 t2 t3) and
// the 1-based bar it lies in.
struct TempoMapEntry {
    CEvent tempo;
    int bar = 1;
    bool operator==(const TempoMapEntry&) const = default;
};

// One entry per time-signature event of the conductor track: the denominator is the note value
// itself (4 for a quarter), not the exponent.
struct MeterMapEntry {
    int numerator = 4;
    int denominator = 4;
    int bar = 1;
    bool operator==(const MeterMapEntry&) const = default;
};

struct Meter {
    int numerator = 4;
    int denominator = 4;
    bool operator==(const Meter&) const = default;
};

// The meter of the bars before a song's first time signature, and of every bar of a song without
// one. One rule for the whole program (the meter map, the bar counter, the event list, the
// transport and the engine all count bars through it), so that every window shows the same bars:
// a song whose opening time signature was deleted counts 4/4 up to its next one.
constexpr Meter meterBeforeFirstSignature()
{
    return Meter{4, 4};
}

// Both maps are in time order, so their bars never decrease.
using TempoMap = ILinkedSequence<TempoMapEntry>;
using MeterMap = ILinkedSequence<MeterMapEntry>;

// trunc(4.0 / denominator * division * numerator), kept within 1 .. INT_MAX: 1920 for 4/4, 1440 for
// 3/4 and 6/8, 1680 for 7/8 at division 480.
int ticksPerBar(int numerator, int denominator, int division);
int ticksPerBar(const Meter& meter, int division);

// The meter in force at a bar: the first entry of that bar, else the last entry before it, else
// (a bar before every entry, or an empty map) meterBeforeFirstSignature(). Changes nothing.
Meter meterAt(const MeterMap& map, int bar);
// The ticks of a bar under the map's meter there. Changes nothing.
int barTicksAt(const MeterMap& map, int bar, int division);
// The first bar after `bar` at which the map's meter may differ from the meter at `bar`; INT64_MAX
// when none.
std::int64_t nextMeterChange(const MeterMap& map, std::int64_t bar);
// Ticks from the start of bar 1 to the start of `bar` (the sum of the lengths of bars 1 .. bar-1).
std::uint64_t ticksBeforeBar(const MeterMap& map, int bar, int division);

// Walks ticks bar by bar under a meter map: bar 1, offset 0 at the start; advance adds ticks and,
// while the offset reaches a whole bar, moves to the next bar. Runs of bars of one meter are
// crossed by division, so a walk costs one step per meter change, not one per bar.
class BarWalker
{
  public:
    BarWalker(const MeterMap& map, int division);
    // Moves on while offset >= the bar's length (an event on a bar line starts the new bar).
    void advance(std::uint64_t ticks) { step(ticks, false); }
    // Moves on while offset > the bar's length (an event on a bar line stays in the bar before it).
    void advanceStrict(std::uint64_t ticks) { step(ticks, true); }
    // The bar reached (clamped to INT_MAX), the ticks into it and its length.
    int bar() const;
    std::int64_t bar64() const { return m_Bar; }
    std::uint64_t offset() const { return m_Offset; }
    int barTicks() const { return m_BarTicks; }

  private:
    void step(std::uint64_t ticks, bool strict);
    void enterBar(std::int64_t bar);

    const MeterMap& m_Map;
    int m_Division;
    std::int64_t m_Bar = 1;
    std::uint64_t m_Offset = 0;
    int m_BarTicks = 1;
    std::int64_t m_NextChange = 0;
};

// The state of one song kept beside its tracks: its maps and the system-exclusive list taken out
// of a file. The sequence owns one and its tracks point at it; a track outside a sequence carries
// one of its own. The maps and the list are written on thread 1 while the engine is stopped (file
// reading, the map dialogs); the engine plays from a copy of the maps taken when it starts or
// moves, and the bar counter's worker reads them only while no one edits the song.
struct SongState {
    TempoMap tempoMap;
    MeterMap meterMap;
    // System-exclusive events taken out of a file by the reader, for the librarian.
    ILinkedSequence<CEvent> sysExList;
};

// The track-chunk tag used by the file reader and writer.
inline constexpr char kChunkTag[] = "MTrk";
