// Whole-track and bar-range edits at 100k and 1M events: merge of two tracks holding half the
// events each, the data filter test over a track, a filtered cut and a cut with the gap closed,
// paste of a 10k-event scrap 10 times (merge and gap mode), and quantize. Figure: s_per_event
// (time per event of the track worked on); t(1M) / t(100k) near 10 means linear.
//
// Large blocks stay in the heap once freed (mallopt below): on these virtual machines the first
// touch of a fresh page costs tens of microseconds, so a block of 1M events mapped anew in every
// iteration would measure the page faults and not the edit. Pass --fresh-pages to keep the
// allocator's defaults and see what a first edit of a new track costs.
#include "model/BarRange.h"
#include "model/FilterSettings.h"
#include "model/MusicalTime.h"
#include "model/Quantize.h"
#include "model/TrackTools.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

namespace
{

// Notes 60 ticks apart, each ended 30 ticks later, keys 36..83, a controller every 16 events:
// `events` events in delta times (16 bars hold about 1k events).
std::unique_ptr<IMidiTrack> songTrack(long events, int number = 2, int phase = 0)
{
    auto track = std::make_unique<IMidiTrack>(number, 480);
    track->events().reserve(static_cast<std::size_t>(events));
    for (long i = 0; i < events; ++i) {
        const auto key = static_cast<unsigned char>(36 + ((i / 2) + phase) % 48);
        const int delta = i == 0 ? phase : 30;
        if (i % 16 == 15)
            track->events().add(
                CEvent(delta, CEvent::Channel, {0xB0, 7, static_cast<unsigned char>(i % 128)}));
        else if (i % 2 == 0)
            track->events().add(CEvent(delta, CEvent::Channel, {0x90, key, 100}));
        else
            track->events().add(CEvent(delta, CEvent::Channel, {0x80, key, 0}));
    }
    track->computeLength();
    return track;
}

void perEvent(benchmark::State& state, long events)
{
    state.counters["s_per_event"] =
        benchmark::Counter(static_cast<double>(events),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The bars of a track built by songTrack: 1920 ticks each, 64 events per bar.
unsigned barsOf(long events)
{
    return static_cast<unsigned>(events * 30 / 1920 + 1);
}

void merge(benchmark::State& state)
{
    const long events = state.range(0);
    ISequence<IMidiTrack*> tracks;
    auto conductor = std::make_unique<IMidiTrack>(1, 480);
    auto a = songTrack(events / 2, 2, 0);
    auto b = songTrack(events / 2, 3, 7);
    auto target = std::make_unique<IMidiTrack>(4, 480);
    for (IMidiTrack* t : {conductor.get(), a.get(), b.get(), target.get()})
        tracks.add(t);
    for (auto _ : state) {
        state.PauseTiming();
        target->clear();
        state.ResumeTiming();
        const MergePlan plan = planMerge(SongTracks(tracks), 1, 2, 3);
        if (plan.outcome != MergeOutcome::Merged) {
            state.SkipWithError("merge refused");
            break;
        }
        mergeInto(*plan.first, *plan.second, *target);
        benchmark::DoNotOptimize(target->eventCount());
    }
    perEvent(state, events);
}

void filterTest(benchmark::State& state)
{
    const long events = state.range(0);
    auto track = songTrack(events);
    track->makeAbsolute();
    FilterSettings primary;
    primary.noteLow = 48;
    primary.noteHigh = 72;
    primary.durationHigh = 40;
    FilterSettings secondary = FilterSettings::selectingNothing();
    secondary.controllerEnabled = 1;
    for (auto _ : state) {
        const FilterTest test(primary, secondary, track->events());
        benchmark::DoNotOptimize(test.passes(static_cast<std::size_t>(events)));
    }
    perEvent(state, events);
}

// Cuts the middle half of the track's bars.
void cut(benchmark::State& state, const CutOptions& options)
{
    const long events = state.range(0);
    const auto original = songTrack(events);
    const unsigned bars = barsOf(events);
    Scrap scrap;
    for (auto _ : state) {
        state.PauseTiming();
        IMidiTrack track(*original);
        state.ResumeTiming();
        benchmark::DoNotOptimize(cutBars(track, &scrap, bars / 4, bars / 4 * 3, options));
    }
    perEvent(state, events);
}

void filteredCut(benchmark::State& state)
{
    CutOptions options;
    options.useFilter = true;
    options.filters.primary.noteLow = 48;
    options.filters.primary.noteHigh = 72;
    options.filters.secondary = FilterSettings::selectingNothing();
    cut(state, options);
}

void cutClosingGap(benchmark::State& state)
{
    CutOptions options;
    options.closeGap = true;
    cut(state, options);
}

// A 10k-event scrap pasted 10 times in the middle of the track.
void paste(benchmark::State& state, bool merge)
{
    const long events = state.range(0);
    const auto original = songTrack(events);
    Scrap scrap;
    {
        IMidiTrack source(*songTrack(10'000));
        copyBars(source, scrap, 1, barsOf(10'000), CopyOptions{});
    }
    const int bar = static_cast<int>(barsOf(events) / 2);
    for (auto _ : state) {
        state.PauseTiming();
        IMidiTrack track(*original);
        state.ResumeTiming();
        benchmark::DoNotOptimize(pasteBars(track, scrap, bar, 10, merge));
    }
    perEvent(state, events);
}

void pasteMerge(benchmark::State& state)
{
    paste(state, true);
}

void pasteGap(benchmark::State& state)
{
    paste(state, false);
}

void quantize(benchmark::State& state)
{
    const long events = state.range(0);
    const auto track = songTrack(events);
    QuantizeOptions options;
    options.durations = true;
    options.resolution = QuantizeResolution::Eighth;
    options.percentage = 75;
    for (auto _ : state) {
        std::vector<CEvent> copy = absoluteEventsOf(*track);
        benchmark::DoNotOptimize(quantizeEvents(copy, options));
    }
    perEvent(state, events);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(merge)->Apply(sizes);
BENCHMARK(filterTest)->Apply(sizes);
BENCHMARK(filteredCut)->Apply(sizes);
BENCHMARK(cutClosingGap)->Apply(sizes);
BENCHMARK(pasteMerge)->Apply(sizes);
BENCHMARK(pasteGap)->Apply(sizes);
BENCHMARK(quantize)->Apply(sizes);

int main(int argc, char** argv)
{
    bool freshPages = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fresh-pages") == 0) {
            freshPages = true;
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    if (!freshPages) {
        // Every block from the heap, and the heap never given back.
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, INT_MAX);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
