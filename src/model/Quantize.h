#pragma once
// The quantize rule: event times move toward a grid of note values by a percentage of their
// distance to the nearer grid line. The rule runs over a copy of a track's events (absolute
// times), so a worker thread can run it while the track stays untouched; the caller then commits
// the result to the track on thread 1, or drops it when the run was stopped.
#include "model/CEvent.h"
#include "model/FilterSettings.h"
#include "model/IMidiTrack.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

enum class QuantizeResolution { Whole, Half, Quarter, Eighth, Sixteenth, ThirtySecond };

// The texts of the resolution choices, in the order of QuantizeResolution.
inline constexpr std::array<const char*, 6> kQuantizeResolutionTexts = {
    "Whole", "Half", "Quarter", "Eighth", "Sixteenth", "Thirty-second"};

// Grid ticks of a resolution at a division (ticks per quarter note): 4q, 2q, q, q div 2, q div 4,
// q div 8, never below 1 tick.
std::uint32_t quantizeGrid(QuantizeResolution resolution, int division);

// The time an event at `time` moves to: up is the first grid line at or after it, down the one
// before; the event moves toward the nearer one by percentage/100 of the distance (whole ticks,
// the remainder dropped) and stays when both are equally far. The percentage is held to 0..100.
std::uint32_t quantizedTime(std::uint32_t time, std::uint32_t grid, int percentage);

// Whether the rule moves the event: note-offs and note-ons of velocity 0 (both end a note) only
// with durations, sounding note-ons only with start times, cue points (meta type 7) never, every
// other event always.
bool quantizeMoves(const CEvent& event, bool startTimes, bool durations);

struct QuantizeOptions {
    int percentage = 100;
    bool startTimes = true;
    bool durations = false;
    QuantizeResolution resolution = QuantizeResolution::Sixteenth;
    int division = 480;
    // Move only the events the data filter lets pass (decided on the events before any move).
    bool useFilter = false;
    // Copies of the data filter's filters, taken when the options are made (at Ok): the worker
    // reads nothing the dialog may change meanwhile.
    EditFilters filters;
};

enum class QuantizeStatus { Completed, Stopped };

// Called on the thread that runs the rule with the events done and the total, about 50 times in a
// run (each time another fiftieth is done) and once at the end.
using QuantizeProgress = std::function<void(std::size_t done, std::size_t total)>;

// Moves the events (absolute times) by the rule, then orders them by time, events of equal times
// keeping their order. A note's end that would come before its start (one moved and the other
// not) is placed at the start, so no note is left without its end. When `stop` becomes true the
// run ends between two events with Stopped, and the events are left part-way: drop them.
QuantizeStatus quantizeEvents(std::vector<CEvent>& events, const QuantizeOptions& options,
                              const std::atomic<bool>* stop = nullptr, const QuantizeProgress& progress = {});

// A copy of the track's events in absolute times, whatever mode the track is in.
std::vector<CEvent> absoluteEventsOf(const IMidiTrack& track);

// Thread 1, engine stopped: the track takes the events (absolute times, in time order), goes back
// to delta times and recounts its chunk length. Its play list is rebuilt by whoever made the edit.
void commitEvents(IMidiTrack& track, std::vector<CEvent> events);
