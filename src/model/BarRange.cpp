#include "model/BarRange.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <optional>
#include <utility>

// ---- bar table ---------------------------------------------------------------------------------

BarTable::BarTable(const MeterMap& map, int division)
{
    std::int64_t bar = 1;
    std::uint64_t tick = 0;
    for (;;) {
        const auto length = static_cast<std::uint64_t>(
            barTicksAt(map, static_cast<int>(std::min<std::int64_t>(bar, INT_MAX)), division));
        m_Runs.push_back(Run{bar, tick, length});
        const std::int64_t next = nextMeterChange(map, bar);
        if (next == std::numeric_limits<std::int64_t>::max() || next <= bar)
            break;
        tick += static_cast<std::uint64_t>(next - bar) * length;
        bar = next;
    }
}

const BarTable::Run& BarTable::runOfBar(std::int64_t bar) const
{
    // The last run that starts at or before the bar; the first run starts at bar 1.
    auto after = std::upper_bound(m_Runs.begin(), m_Runs.end(), bar,
                                  [](std::int64_t b, const Run& run) { return b < run.firstBar; });
    return after == m_Runs.begin() ? m_Runs.front() : *std::prev(after);
}

std::uint64_t BarTable::start(std::int64_t bar) const
{
    bar = std::max<std::int64_t>(bar, 1);
    const Run& run = runOfBar(bar);
    return run.firstTick + static_cast<std::uint64_t>(bar - run.firstBar) * run.length;
}

std::uint64_t BarTable::length(std::int64_t bar) const
{
    return runOfBar(std::max<std::int64_t>(bar, 1)).length;
}

std::int64_t BarTable::barAt(std::uint64_t tick) const
{
    auto after = std::upper_bound(m_Runs.begin(), m_Runs.end(), tick,
                                  [](std::uint64_t t, const Run& run) { return t < run.firstTick; });
    const Run& run = after == m_Runs.begin() ? m_Runs.front() : *std::prev(after);
    return run.firstBar + static_cast<std::int64_t>((tick - run.firstTick) / run.length);
}

int lastRangeBar(const IMidiTrack& track)
{
    if (track.eventCount() == 0)
        return 0;
    const std::int64_t bar = BarTable(track.song().meterMap, track.division()).barAt(track.lastEventTime());
    return static_cast<int>(std::min<std::int64_t>(bar, INT_MAX));
}

// ---- cut and copy ------------------------------------------------------------------------------

namespace
{

constexpr std::uint64_t kLastTick = INT_MAX;

int tickValue(std::uint64_t tick)
{
    return static_cast<int>(std::min(tick, kLastTick));
}

bool isTempo(const CEvent& event)
{
    return event.kind() == CEvent::Meta && event.size() >= 1 && event.firstByte() == 0x51;
}

// What the walk over a bar range takes.
struct TakeRule {
    bool events;
    bool tempoEvents; // tempo meta events even when events is off (copy only)
    const FilterTest* filter;
};

struct RangeWalk {
    std::uint64_t rangeStart;
    std::uint64_t rangeEnd;
    std::size_t begin; // first candidate (0-based)
    std::size_t end;   // one past the last candidate: the event at which the walk stops
};

// The candidates of bars from..thru in a list of absolute times: the events from the first one at
// or after S(from), up to the first one at or after S(thru + 1).
RangeWalk findRange(const std::vector<CEvent>& events, const BarTable& bars, unsigned from, unsigned thru)
{
    RangeWalk walk{};
    walk.rangeStart = bars.start(from);
    walk.rangeEnd = from > thru ? walk.rangeStart : bars.start(static_cast<std::int64_t>(thru) + 1);
    std::size_t i = 0;
    while (i < events.size() && events[i].utime() < walk.rangeStart)
        ++i;
    walk.begin = i;
    while (i < events.size() && events[i].utime() < walk.rangeEnd)
        ++i;
    walk.end = i;
    return walk;
}

// The tempo map's changes of the bars from..thru that the walk reaches (up to the bar of the event
// at which it stops, or of the track's last event), one per bar, in bar order, timed from the
// start of the range.
std::vector<CEvent> tempoChangesOf(const std::vector<CEvent>& events, const TempoMap& tempos,
                                   const BarTable& bars, const RangeWalk& walk, unsigned from, unsigned thru)
{
    std::vector<CEvent> result;
    if (events.empty() || from > thru)
        return result;
    const std::uint64_t lastTick =
        walk.end < events.size() ? events[walk.end].utime() : events.back().utime();
    const std::int64_t lastBar = std::min<std::int64_t>(bars.barAt(lastTick), thru);
    std::int64_t previousBar = 0;
    for (const TempoMapEntry& entry : tempos) {
        if (entry.bar < static_cast<std::int64_t>(from) || entry.bar > lastBar || entry.bar == previousBar)
            continue;
        previousBar = entry.bar;
        CEvent tempo = entry.tempo;
        tempo.setTime(tickValue(bars.start(entry.bar) - walk.rangeStart));
        result.push_back(std::move(tempo));
    }
    return result;
}

// A port record (FF 20, FF 21): it says where the whole track plays, whatever bar it lies in.
bool isPortRecord(const CEvent& event)
{
    return event.kind() == CEvent::Meta && event.size() >= 1 &&
           (event.firstByte() == 0x20 || event.firstByte() == 0x21);
}

bool taken(const CEvent& event, std::size_t index, const TakeRule& rule)
{
    const bool wanted = rule.events || (rule.tempoEvents && isTempo(event));
    if (!wanted)
        return false;
    if (rule.filter == nullptr)
        return true;
    // The data filter chooses among the events of the music; it never takes the track's port.
    return !isPortRecord(event) && rule.filter->passes(index + 1);
}

// Fills the scrap with the taken candidates and the tempo changes, each tempo change before the
// events of its bar. Returns the number of track events taken.
int fillScrap(Scrap& scrap, int division, const std::vector<CEvent>& events, const RangeWalk& walk,
              const TakeRule& rule, std::vector<CEvent> tempoChanges)
{
    scrap.clear();
    scrap.division = division;
    int count = 0;
    std::size_t nextTempo = 0;
    for (std::size_t i = walk.begin; i < walk.end; ++i) {
        if (!taken(events[i], i, rule))
            continue;
        const std::uint64_t time = events[i].utime() - walk.rangeStart;
        while (nextTempo < tempoChanges.size() && tempoChanges[nextTempo].utime() <= time)
            scrap.events.add(std::move(tempoChanges[nextTempo++]));
        CEvent copy = events[i];
        copy.setTime(tickValue(time));
        scrap.events.add(std::move(copy));
        ++count;
    }
    while (nextTempo < tempoChanges.size())
        scrap.events.add(std::move(tempoChanges[nextTempo++]));
    return count;
}

} // namespace

int cutBars(IMidiTrack& track, Scrap* scrap, unsigned from, unsigned thru, const CutOptions& options)
{
    const bool keep = options.keepInScrap && scrap != nullptr;
    if (keep) {
        scrap->clear();
        scrap->division = track.division();
    }
    track.makeAbsolute();
    std::vector<CEvent>& events = track.events().elements();
    const BarTable bars(track.song().meterMap, track.division());
    const RangeWalk walk = findRange(events, bars, from, thru);

    std::optional<FilterTest> filter;
    if (options.useFilter && options.events && walk.begin < walk.end)
        filter.emplace(options.filters.primary, options.filters.secondary, events);
    const TakeRule rule{options.events, false, filter ? &*filter : nullptr};

    if (keep) {
        std::vector<CEvent> tempoChanges;
        if (options.tempoChanges)
            tempoChanges = tempoChangesOf(events, track.song().tempoMap, bars, walk, from, thru);
        fillScrap(*scrap, track.division(), events, walk, rule, std::move(tempoChanges));
    }

    // One pass: the events of the range that are taken leave, the rest close up, and the events
    // from the one at which the walk stopped move earlier by the gap.
    std::size_t kept = walk.begin;
    int removed = 0;
    for (std::size_t i = walk.begin; i < walk.end; ++i) {
        if (taken(events[i], i, rule)) {
            ++removed;
            continue;
        }
        if (kept != i)
            events[kept] = std::move(events[i]);
        ++kept;
    }
    const bool rangeEmptied = kept == walk.begin;
    const std::uint64_t gap =
        options.closeGap && options.events && rangeEmptied ? walk.rangeEnd - walk.rangeStart : 0;
    for (std::size_t i = walk.end; i < events.size(); ++i) {
        if (gap != 0)
            events[i].setTime(static_cast<int>(events[i].utime() - gap));
        if (kept != i)
            events[kept] = std::move(events[i]);
        ++kept;
    }
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(kept), events.end());
    // The track's end closes up with its events: an end after the range moves earlier by the gap,
    // an end inside it comes to the range's start.
    if (gap != 0 && track.endTime() > walk.rangeStart)
        track.setEndTime(static_cast<std::uint32_t>(track.endTime() >= walk.rangeEnd ? track.endTime() - gap
                                                                                     : walk.rangeStart));

    track.makeDelta();
    track.computeLength();
    return removed;
}

int copyBars(const IMidiTrack& track, Scrap& scrap, unsigned from, unsigned thru, const CopyOptions& options)
{
    // A copy in absolute times: the track itself stays as it is (the events are small values).
    std::vector<CEvent> events = track.events().elements();
    if (track.isAbsolute() == 0) {
        std::uint32_t sum = 0;
        for (CEvent& event : events) {
            sum += event.utime();
            event.setTime(static_cast<int>(sum));
        }
    }
    const BarTable bars(track.song().meterMap, track.division());
    const RangeWalk walk = findRange(events, bars, from, thru);

    std::optional<FilterTest> filter;
    if (options.useFilter && walk.begin < walk.end)
        filter.emplace(options.filters.primary, options.filters.secondary, events);
    const TakeRule rule{options.events, options.tempoChanges, filter ? &*filter : nullptr};

    std::vector<CEvent> tempoChanges;
    if (options.tempoChanges)
        tempoChanges = tempoChangesOf(events, track.song().tempoMap, bars, walk, from, thru);
    return fillScrap(scrap, track.division(), events, walk, rule, std::move(tempoChanges));
}

// ---- paste -------------------------------------------------------------------------------------

namespace
{

// A scrap time in the track's division, rounded to the nearest tick.
std::uint64_t rescaled(std::uint32_t time, int from, int to)
{
    if (from <= 0 || to <= 0 || from == to)
        return time;
    return (static_cast<std::uint64_t>(time) * static_cast<std::uint64_t>(to) +
            static_cast<std::uint64_t>(from) / 2) /
           static_cast<std::uint64_t>(from);
}

// The number of whole bars from `bar` on that reach `ticks`: at least one.
std::int64_t barsReaching(const BarTable& bars, std::int64_t bar, std::uint64_t ticks)
{
    const std::uint64_t target = bars.start(bar) + ticks;
    const std::int64_t k = bars.barAt(target);
    const std::int64_t m = (bars.start(k) == target ? k : k + 1) - bar;
    return std::max<std::int64_t>(m, 1);
}

// The number of whole bars from `bar` on that reach beyond `ticks`: at least one.
std::int64_t barsBeyond(const BarTable& bars, std::int64_t bar, std::uint64_t ticks)
{
    return bars.barAt(bars.start(bar) + ticks) - bar + 1;
}

} // namespace

int pasteBars(IMidiTrack& track, const Scrap& scrap, int bar, unsigned repetitions, bool merge)
{
    if (scrap.isEmpty() || repetitions == 0)
        return 0;
    const BarTable bars(track.song().meterMap, track.division());
    const std::vector<CEvent>& source = scrap.events.elements();

    std::vector<std::uint64_t> times;
    times.reserve(source.size());
    std::uint64_t first = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t last = 0;
    for (const CEvent& event : source) {
        times.push_back(rescaled(event.utime(), scrap.division, track.division()));
        first = std::min(first, times.back());
        last = std::max(last, times.back());
    }

    // The pasted block, built once: the copies one after the other, each starting on the bar
    // after the bars of the copy before it.
    std::vector<CEvent> block;
    block.reserve(source.size() * repetitions);
    std::int64_t startBar = std::max(bar, 1);
    const std::uint64_t pasteAt = bars.start(startBar);
    std::int64_t lastCopyBar = startBar;
    for (unsigned r = 0; r < repetitions; ++r) {
        const std::uint64_t offset = bars.start(startBar);
        for (std::size_t i = 0; i < source.size(); ++i) {
            block.push_back(source[i]);
            block.back().setTime(tickValue(offset + times[i]));
        }
        lastCopyBar = startBar;
        startBar += barsReaching(bars, startBar, last);
    }
    // The copies follow each other bar to bar, but the moved events start only after the bar
    // that holds the last copy's last event.
    const std::uint64_t room = bars.start(lastCopyBar + barsBeyond(bars, lastCopyBar, last)) - pasteAt;
    // A scrap out of time order would break the merge: order it, equal times keeping their order.
    if (!std::is_sorted(block.begin(), block.end(),
                        [](const CEvent& a, const CEvent& b) { return a.utime() < b.utime(); }))
        std::stable_sort(block.begin(), block.end(),
                         [](const CEvent& a, const CEvent& b) { return a.utime() < b.utime(); });

    track.makeAbsolute();
    std::vector<CEvent>& events = track.events().elements();
    if (!merge) {
        const std::uint64_t threshold = pasteAt + first;
        auto from = std::find_if(events.begin(), events.end(),
                                 [&](const CEvent& e) { return e.utime() >= threshold; });
        for (auto it = from; it != events.end(); ++it)
            it->setTime(tickValue(it->utime() + room));
    }

    // One stable merge from the back, in place: at equal ticks the track's events stay before the
    // pasted ones, and each side keeps its order.
    std::size_t i = events.size();
    std::size_t j = block.size();
    events.resize(i + j);
    std::size_t k = events.size();
    while (j > 0) {
        if (i > 0 && events[i - 1].utime() > block[j - 1].utime())
            events[--k] = std::move(events[--i]);
        else
            events[--k] = std::move(block[--j]);
    }

    track.makeDelta();
    track.computeLength();
    const std::uint64_t inserted = static_cast<std::uint64_t>(source.size()) * repetitions;
    return static_cast<int>(std::min<std::uint64_t>(inserted, INT_MAX));
}
