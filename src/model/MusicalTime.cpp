#include "model/MusicalTime.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <limits>

int ticksPerBar(int numerator, int denominator, int division)
{
    const double ticks = 4.0 / denominator * division * numerator;
    // NaN, 0 and negative lengths (numerator, division 0 or below, a negative denominator) become
    // 1 tick; infinite or huge ones (denominator 0) INT_MAX.
    if (!(ticks >= 1.0))
        return 1;
    if (ticks >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(std::trunc(ticks));
}

int ticksPerBar(const Meter& meter, int division)
{
    return ticksPerBar(meter.numerator, meter.denominator, division);
}

namespace
{

// The first entry whose bar is at or after `bar` (the map is in bar order).
std::vector<MeterMapEntry>::const_iterator firstAtOrAfter(const MeterMap& map, std::int64_t bar)
{
    return std::lower_bound(map.begin(), map.end(), bar,
                            [](const MeterMapEntry& entry, std::int64_t b) { return entry.bar < b; });
}

} // namespace

Meter meterAt(const MeterMap& map, int bar)
{
    auto found = firstAtOrAfter(map, bar);
    if (found != map.end() && found->bar == bar)
        return Meter{found->numerator, found->denominator};
    if (found != map.begin()) {
        --found;
        return Meter{found->numerator, found->denominator};
    }
    return meterBeforeFirstSignature();
}

int barTicksAt(const MeterMap& map, int bar, int division)
{
    return ticksPerBar(meterAt(map, bar), division);
}

std::int64_t nextMeterChange(const MeterMap& map, std::int64_t bar)
{
    // Bars before the first entry have the meter before the first time signature: the first change
    // comes at the first entry's bar. Two entries in one bar give that bar the first of them and
    // the bar after it the last.
    auto at = firstAtOrAfter(map, bar);
    auto after = std::upper_bound(map.begin(), map.end(), bar,
                                  [](std::int64_t b, const MeterMapEntry& entry) { return b < entry.bar; });
    if (at != after && std::next(at) != after)
        return bar + 1;
    if (after == map.end())
        return std::numeric_limits<std::int64_t>::max();
    return after->bar;
}

std::uint64_t ticksBeforeBar(const MeterMap& map, int bar, int division)
{
    std::uint64_t total = 0;
    std::int64_t at = 1;
    while (at < bar) {
        const std::int64_t next = std::min<std::int64_t>(nextMeterChange(map, at), bar);
        total += static_cast<std::uint64_t>(next - at) *
                 static_cast<std::uint64_t>(barTicksAt(map, static_cast<int>(at), division));
        at = next;
    }
    return total;
}

BarWalker::BarWalker(const MeterMap& map, int division) : m_Map(map), m_Division(division)
{
    enterBar(1);
}

int BarWalker::bar() const
{
    return m_Bar > INT_MAX ? INT_MAX : static_cast<int>(m_Bar);
}

void BarWalker::enterBar(std::int64_t bar)
{
    m_Bar = bar;
    m_BarTicks = barTicksAt(m_Map, this->bar(), m_Division);
    m_NextChange = nextMeterChange(m_Map, m_Bar);
}

void BarWalker::step(std::uint64_t ticks, bool strict)
{
    m_Offset += ticks;
    for (;;) {
        const auto length = static_cast<std::uint64_t>(m_BarTicks);
        if (strict ? m_Offset <= length : m_Offset < length)
            return;
        // Whole bars of this meter that the offset crosses, at most up to the next meter change and
        // never past the last bar number a caller can name.
        std::uint64_t bars = strict ? (m_Offset - 1) / length : m_Offset / length;
        bars = std::min(bars, static_cast<std::uint64_t>(m_NextChange - m_Bar));
        bars = std::min(bars, static_cast<std::uint64_t>(INT_MAX - m_Bar));
        if (bars == 0)
            return;
        m_Offset -= bars * length;
        enterBar(m_Bar + static_cast<std::int64_t>(bars));
    }
}
