// Pace on the real clock: how late each wake-up comes and whether the cycle drifts.
// A short run (1 s per period) by default; `pace_bench --full` runs 10 s per period.
// Figures: lateness p50 / p99 / max of each wake-up against the cycle's ideal grid (anchored on
// the earliest wake-up, so the figures are lateness beyond the best case), and drift: how far
// the grid of the last tenth of the run has moved from the grid of the first tenth.
#include "platform/midiservice/VirtualMidiService.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace
{

double g_Seconds = 1.0;

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

double median(std::vector<double>::const_iterator begin, std::vector<double>::const_iterator end)
{
    return percentile(std::vector<double>(begin, end), 0.5);
}

void paceOnTheRealClock(benchmark::State& state)
{
    const auto period = static_cast<std::uint32_t>(state.range(0));
    const auto cycles = static_cast<std::size_t>(g_Seconds * 1000.0 / period);
    midiservice::VirtualMidiService service; // real clock
    for (auto _ : state) {
        std::vector<double> offsets; // wake-up time minus cycle x period, in microseconds
        offsets.reserve(cycles);
        service.pace(period); // the first call sets the grid
        auto origin = std::chrono::steady_clock::now();
        for (std::size_t cycle = 1; cycle <= cycles; ++cycle) {
            service.pace(period);
            auto elapsed = std::chrono::steady_clock::now() - origin;
            double us = std::chrono::duration<double, std::micro>(elapsed).count();
            offsets.push_back(us - static_cast<double>(cycle) * period * 1000.0);
        }
        double best = *std::min_element(offsets.begin(), offsets.end());
        std::vector<double> lateness;
        lateness.reserve(offsets.size());
        for (double offset : offsets)
            lateness.push_back(offset - best);
        std::size_t tenth = std::max<std::size_t>(1, offsets.size() / 10);
        double drift = median(offsets.end() - static_cast<std::ptrdiff_t>(tenth), offsets.end()) -
                       median(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(tenth));
        state.SetIterationTime(static_cast<double>(cycles) * period / 1000.0);
        state.counters["cycles"] = static_cast<double>(cycles);
        state.counters["late_p50_us"] = percentile(lateness, 0.50);
        state.counters["late_p99_us"] = percentile(lateness, 0.99);
        state.counters["late_max_us"] = percentile(lateness, 1.0);
        state.counters["drift_us"] = drift;
    }
}

BENCHMARK(paceOnTheRealClock)->Arg(5)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0)
            g_Seconds = 10.0;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
