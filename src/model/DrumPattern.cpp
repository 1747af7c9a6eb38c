/*
 * Maps the rhythm editor's grid onto an absolute-time track and edits that track by cell.
 * stepColumns and stepOfColumn translate grid columns into steps, barStart and stepTime turn a
 * step into a tick from the track's bar lengths, and cellsOf scans the track to rebuild the cells.
 * noteAt, enterNote and deleteNote use that scan to find a cell's note afresh on each call, since
 * positions shift with every edit. fillPattern and copyPatternScaled copy a pattern's events into
 * another track, scaling times between the two divisions with scaleTicks.
 */
#include "model/DrumPattern.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace drumgrid
{
// Columns 6, 11, 16, 26, 31 and 36 are separators and 21 is the bar line, so none of them appears:
// step 1 is column 2, step 5 is column 7, step 17 is column 22.
const std::array<int, kSteps> stepColumns = {2,  3,  4,  5,  7,  8,  9,  10, 12, 13, 14, 15, 17, 18, 19, 20,
                                             22, 23, 24, 25, 27, 28, 29, 30, 32, 33, 34, 35, 37, 38, 39, 40};

int stepOfColumn(int column)
{
    // A linear search of 32 entries: column 22 gives step 17, and a separator such as column 6
    // gives 0.
    for (std::size_t k = 0; k < stepColumns.size(); ++k)
        if (stepColumns[k] == column)
            return static_cast<int>(k) + 1;
    return 0;
}
} // namespace drumgrid

namespace drumpattern
{
namespace
{

bool isNoteOn(const CEvent& e)
{
    // A note-on with velocity 0 is not counted, so such events never fill a cell.
    return e.kind() == CEvent::Channel && e.size() >= 3 && (e.firstByte() & 0xF0) == 0x90 && e.byteAt(3) > 0;
}

bool isNoteOffOf(const CEvent& e, int key)
{
    return e.kind() == CEvent::Channel && e.size() >= 2 && (e.firstByte() & 0xF0) == 0x80 &&
           e.byteAt(2) == key;
}

} // namespace

int stepLength(const IMidiTrack& pattern)
{
    // A quarter note's ticks divided by four; at division 96 a step is 24 ticks, and the floor of
    // 1 keeps divisions below 4 from giving zero-length steps.
    return std::max(1, pattern.division() / 4);
}

long long barStart(IMidiTrack& pattern, int firstBar)
{
    long long offset = 0;
    // Bars count from 1, so firstBar 1 or less starts at tick 0; in 4/4 at division 96, bar 3
    // starts at 2 x 384 = 768.
    for (int bar = 1; bar < firstBar; ++bar)
        offset += pattern.ticksInBar(bar);
    return offset;
}

long long stepTime(IMidiTrack& pattern, int firstBar, int column)
{
    const int step = drumgrid::stepOfColumn(column);
    if (step == 0)
        return -1;
    const bool secondBar = step > drumgrid::kStepsPerBar;
    const long long offset =
        static_cast<long long>((step - 1) % drumgrid::kStepsPerBar) * stepLength(pattern);
    // In 3/4 at division 96 a bar has 288 ticks, so step 13 (offset 12 x 24 = 288) and every later
    // step of that bar give -1.
    if (offset >= pattern.ticksInBar(secondBar ? firstBar + 1 : firstBar))
        return -1; // the bar ends before this step
    // In 4/4 at division 96 with firstBar 1, column 22 is step 17, so the time is 0 + 384 + 0 =
    // 384.
    const long long time =
        barStart(pattern, firstBar) + (secondBar ? pattern.ticksInBar(firstBar) : 0) + offset;
    // The note-off goes one tick before the next step, so that tick must fit an int as well as the
    // note-on's.
    return time + stepLength(pattern) - 1 <= std::numeric_limits<int>::max() ? time : -1;
}

std::vector<DrumCell> cellsOf(IMidiTrack& pattern, int firstBar)
{
    std::vector<DrumCell> cells;
    const long long start = barStart(pattern, firstBar);
    const long long firstLength = pattern.ticksInBar(firstBar);
    // The two bars shown end here; later events have no cell.
    const long long end = start + firstLength + pattern.ticksInBar(firstBar + 1);
    const long long step = stepLength(pattern);
    const ILinkedSequence<CEvent>& events = pattern.events();
    for (std::size_t position = 1; position <= events.numberOfElements(); ++position) {
        const CEvent& e = events.elementAtPosition(position);
        const long long time = e.utime();
        if (time >= end)
            break; // the events are in time order
        if (time < start || !isNoteOn(e))
            continue;
        // Each bar's steps count from its own start.
        const bool secondBar = time - start >= firstLength;
        // A note between steps falls into the step before it: in 4/4 at division 96 with firstBar
        // 1, a note at tick 400 lies in the second bar, index (400 - 384) / 24 = 0, k = 16, column
        // 22.
        const long long index = (time - start - (secondBar ? firstLength : 0)) / step;
        const int row = drumgrid::rowOfKey(e.byteAt(2));
        // An index of 16 or more is a sixteenth beyond the 16th of a long bar; keys below 35 or
        // above 81 give rows outside 2..48.
        if (index >= drumgrid::kStepsPerBar || !drumgrid::isInstrumentRow(row))
            continue;
        const long long k = index + (secondBar ? drumgrid::kStepsPerBar : 0);
        cells.push_back({row, drumgrid::stepColumns[static_cast<std::size_t>(k)], e.byteAt(3), position});
    }
    return cells;
}

std::size_t noteAt(IMidiTrack& pattern, int firstBar, int row, int column)
{
    // The last note of the cell is the one it shows (a later one overwrote the earlier).
    std::size_t found = 0;
    for (const DrumCell& cell : cellsOf(pattern, firstBar))
        if (cell.row == row && cell.column == column)
            found = cell.position;
    return found;
}

bool enterNote(IMidiTrack& pattern, int firstBar, int row, int column, int velocity)
{
    if (!pattern.isAbsolute() || !drumgrid::isInstrumentRow(row) || velocity < 0 || velocity > 127)
        return false;
    // A velocity-0 note-on would be a note-off that no cell shows and none could delete.
    if (velocity == 0)
        return deleteNote(pattern, firstBar, row, column);
    const long long time = stepTime(pattern, firstBar, column);
    if (time < 0)
        return false;
    const auto key = static_cast<unsigned char>(drumgrid::keyOfRow(row));
    const auto v = static_cast<unsigned char>(velocity);
    const int t = static_cast<int>(time);
    if (const std::size_t existing = noteAt(pattern, firstBar, row, column); existing != 0) {
        // A new velocity for the note: its note-off stays where it is.
        const int at = pattern.events().elementAtPosition(existing).time();
        pattern.deleteEvent(existing, 0);
        pattern.insertEvent(CEvent(at, CEvent::Channel, {drumgrid::kNoteOn, key, v}), at);
        return true;
    }
    pattern.insertEvent(CEvent(t, CEvent::Channel, {drumgrid::kNoteOn, key, v}), t);
    // At division 96 a note-on at tick 384 gets its note-off at 407, so notes on neighbouring
    // steps never overlap.
    const int off = t + stepLength(pattern) - 1;
    pattern.insertEvent(CEvent(off, CEvent::Channel, {drumgrid::kNoteOff, key, drumgrid::kNoteOffVelocity}),
                        off);
    return true;
}

bool deleteNote(IMidiTrack& pattern, int firstBar, int row, int column)
{
    if (!pattern.isAbsolute())
        return false;
    const std::size_t on = noteAt(pattern, firstBar, row, column);
    if (on == 0)
        return false;
    const ILinkedSequence<CEvent>& events = pattern.events();
    const int key = events.elementAtPosition(on).byteAt(2);
    // Only events after the note-on are searched and only the first note-off of that key is
    // removed; when there is none, only the note-on goes.
    for (std::size_t q = on + 1; q <= events.numberOfElements(); ++q) {
        if (isNoteOffOf(events.elementAtPosition(q), key)) {
            // The note-off lies at a higher position, so removing it first leaves position on
            // still pointing at the note-on.
            pattern.deleteEvent(q, 0);
            break;
        }
    }
    pattern.deleteEvent(on, 0);
    return true;
}

} // namespace drumpattern

long long scaleTicks(long long tick, int from, int to)
{
    // A missing or equal division leaves the tick as it is.
    if (from <= 0 || from == to)
        return tick;
    // Multiplying before dividing truncates only once: tick 100 from division 96 to 480 gives 500,
    // and tick 7 from 480 to 96 gives 1.
    return tick * to / from;
}

int fillPattern(const IMidiTrack& pattern, IMidiTrack& destination, int fromBar, int toBar)
{
    const ILinkedSequence<CEvent>& events = pattern.events();
    // The pattern's times as absolute ticks, whatever mode it is in.
    std::vector<long long> times;
    times.reserve(events.numberOfElements());
    long long running = 0;
    for (const CEvent& e : events) {
        // In delta mode each time adds to the running sum; in absolute mode it replaces it.
        running = pattern.isAbsolute() ? static_cast<long long>(e.utime()) : running + e.utime();
        times.push_back(running);
    }

    destination.makeAbsolute();
    int inserted = 0;
    if (!times.empty() && fromBar >= 1) {
        long long origin = 0;
        // origin becomes the tick where bar fromBar starts in the destination's meter, counting no
        // bar past toBar.
        for (int bar = 1; bar < fromBar && bar <= toBar; ++bar)
            origin += destination.ticksInBar(bar);
        int bar = fromBar;
        // end is counted from origin: the tick, relative to the pass's start, where the current
        // bar ends.
        long long end = destination.ticksInBar(bar);
        bool stopped = false;
        while (!stopped && bar <= toBar) {
            for (std::size_t k = 0; k < times.size(); ++k) {
                const long long s = scaleTicks(times[k], pattern.division(), destination.division());
                while (s >= end && bar <= toBar) {
                    ++bar;
                    end += destination.ticksInBar(bar);
                }
                const long long at = s + origin;
                // A note past toBar ends the whole fill, not only the pass, so the last pass may
                // be partial.
                if (bar > toBar || at > std::numeric_limits<int>::max()) {
                    stopped = true;
                    break;
                }
                // times[k] belongs to the event at position k + 1, since positions count from 1.
                destination.insertEvent(events.elementAtPosition(k + 1), static_cast<int>(at));
                ++inserted;
            }
            if (stopped)
                break;
            // The next pass starts at the bar after the one holding the pattern's last event. In
            // 4/4 with both divisions 96, events at 0 and 400, bars 1..4: the first pass puts them
            // at 0 and 400 (end grows to 768), the second at 768 and 1168, then bar 5 exceeds
            // toBar and 4 events were inserted.
            origin += end;
            ++bar;
            end = destination.ticksInBar(bar);
        }
    }
    // Delta times are computed once, after all inserts were made at absolute ticks.
    destination.makeDelta();
    return inserted;
}

int copyPatternScaled(const IMidiTrack& pattern, IMidiTrack& destination)
{
    destination.clear();
    // The destination is left in absolute times, unlike fillPattern's.
    destination.makeAbsolute();
    int copied = 0;
    long long running = 0;
    for (const CEvent& e : pattern.events()) {
        running = pattern.isAbsolute() ? static_cast<long long>(e.utime()) : running + e.utime();
        const long long at = scaleTicks(running, pattern.division(), destination.division());
        if (at > std::numeric_limits<int>::max())
            break; // the times only grow
        destination.insertEvent(e, static_cast<int>(at));
        ++copied;
    }
    return copied;
}
