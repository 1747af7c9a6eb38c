/*
 * Moves event times toward a grid. quantizeGrid turns a resolution into grid ticks, quantizedTime
 * moves one time, and quantizeMoves decides which events move at all. quantizeEvents applies these
 * to a vector of absolute-time events, sets note ends that fell before their starts to their
 * start, and reorders the events stably by time. absoluteEventsOf makes that vector from a track,
 * and commitEvents gives the result back, converting it to delta times.
 */
#include "model/Quantize.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace
{

// Orders the events by time, equal times keeping their order: the sort runs over (time, position)
// keys, and each event is then moved once.
void orderByTime(std::vector<CEvent>& events)
{
    const auto earlier = [](const CEvent& a, const CEvent& b) { return a.utime() < b.utime(); };
    // Nothing to do when no move changed the order.
    if (std::is_sorted(events.begin(), events.end(), earlier))
        return;
    // The key keeps the position in 32 bits; past that count the library's stable sort is used
    // instead.
    if (events.size() > std::numeric_limits<std::uint32_t>::max()) {
        std::stable_sort(events.begin(), events.end(), earlier);
        return;
    }
    std::vector<std::uint64_t> keys(events.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        keys[i] = (static_cast<std::uint64_t>(events[i].utime()) << 32) | static_cast<std::uint32_t>(i);
    std::sort(keys.begin(), keys.end());
    std::vector<CEvent> ordered;
    ordered.reserve(events.size());
    for (std::uint64_t key : keys)
        ordered.push_back(std::move(events[static_cast<std::uint32_t>(key)]));
    events = std::move(ordered);
}

} // namespace

std::uint32_t quantizeGrid(QuantizeResolution resolution, int division)
{
    // A negative division counts as 0, and the clamp below then gives a grid of 1; division 480 at
    // Sixteenth gives 120, division 4 at ThirtySecond gives 0 and so 1.
    const std::int64_t q = std::max(division, 0);
    std::int64_t grid = q;
    switch (resolution) {
    case QuantizeResolution::Whole:
        grid = 4 * q;
        break;
    case QuantizeResolution::Half:
        grid = 2 * q;
        break;
    case QuantizeResolution::Quarter:
        grid = q;
        break;
    case QuantizeResolution::Eighth:
        grid = q / 2;
        break;
    case QuantizeResolution::Sixteenth:
        grid = q / 4;
        break;
    case QuantizeResolution::ThirtySecond:
        grid = q / 8;
        break;
    }
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(grid, 1, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t quantizedTime(std::uint32_t time, std::uint32_t grid, int percentage)
{
    if (grid == 0)
        return time;
    const std::int64_t p = std::clamp(percentage, 0, 100);
    const std::int64_t t = time;
    const std::int64_t g = grid;
    // Rounds t up to the grid: t = 130, g = 120 gives up 240, down 120; 10 < 110, so at 50% it
    // moves to 130 - 5 = 125. A time on a grid line has up = t and stays.
    const std::int64_t up = (t + g - 1) / g * g;
    const std::int64_t down = up - g;
    std::int64_t moved = t;
    if (t - down < up - t)
        moved = t - (t - down) * p / 100;
    else if (up - t < t - down)
        moved = t + (up - t) * p / 100;
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(moved, 0, std::numeric_limits<std::uint32_t>::max()));
}

bool quantizeMoves(const CEvent& event, bool startTimes, bool durations)
{
    // An empty meta event moves.
    if (event.kind() == CEvent::Meta)
        return !(event.size() >= 1 && event.firstByte() == 7);
    if (event.kind() != CEvent::Channel || event.size() == 0)
        return true;
    const unsigned status = event.firstByte() & 0xF0;
    if (status == 0x80)
        return durations;
    if (status == 0x90) {
        // A note-on without its velocity byte counts as a note end.
        const bool sounding = event.size() >= 3 && event.data()[2] != 0;
        return sounding ? startTimes : durations;
    }
    return true;
}

QuantizeStatus quantizeEvents(std::vector<CEvent>& events, const QuantizeOptions& options,
                              const std::atomic<bool>* stop, const QuantizeProgress& progress)
{
    const std::size_t count = events.size();
    const std::uint32_t grid = quantizeGrid(options.resolution, options.division);
    std::optional<FilterTest> filter;
    if (options.useFilter)
        filter.emplace(options.filters.primary, options.filters.secondary, events);
    // Each note's end, found before anything moves.
    const std::vector<std::uint32_t> ends = noteEndIndex(events.data(), count);

    // With 1000 events the step is 20; the report at 1000 is left for the one after sorting.
    const std::size_t step = std::max<std::size_t>(count / 50, 1);
    std::size_t nextReport = step;
    for (std::size_t i = 0; i < count; ++i) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return QuantizeStatus::Stopped;
        CEvent& event = events[i];
        // The filter numbers events from 1.
        if ((!filter || filter->passes(i + 1)) && quantizeMoves(event, options.startTimes, options.durations))
            event.setTime(static_cast<int>(quantizedTime(event.utime(), grid, options.percentage)));
        if (i + 1 == nextReport) {
            nextReport += step;
            if (progress && i + 1 < count)
                progress(i + 1, count);
        }
    }

    // A note whose start moved past its end (or whose end moved before its start) ends where it
    // starts; it stays after its start in the list, so it still ends the note.
    for (std::size_t i = 0; i < count; ++i) {
        if (ends[i] == 0)
            continue;
        CEvent& end = events[ends[i] - 1];
        if (end.utime() < events[i].utime())
            end.setTime(events[i].time());
    }
    orderByTime(events);
    if (progress)
        progress(count, count);
    return QuantizeStatus::Completed;
}

std::vector<CEvent> absoluteEventsOf(const IMidiTrack& track)
{
    std::vector<CEvent> events = track.events().elements();
    // A delta-mode track is summed into absolute ticks.
    if (!track.isAbsolute()) {
        std::uint32_t sum = 0;
        for (CEvent& event : events) {
            sum += event.utime();
            event.setTime(static_cast<int>(sum));
        }
    }
    return events;
}

void commitEvents(IMidiTrack& track, std::vector<CEvent> events)
{
    // The track is switched to absolute mode before it takes the absolute times, so makeDelta
    // converts them back to deltas.
    track.makeAbsolute();
    track.events().elements() = std::move(events);
    track.makeDelta();
    track.computeLength();
    track.setEventCursor(0);
}
