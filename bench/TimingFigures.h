#pragma once
// How far received messages lie from their song's times, for the benchmarks that read timing at a
// port: each pair is (the song's time, the time it was received), both in milliseconds. The
// median offset (the start of playing and the constant latency) is taken out; what is left is
// each message's deviation.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

namespace timingfigures
{

struct Deviation {
    std::vector<double> offsets; // received minus song time, in the pairs' order
    double median = 0;
    double p50 = 0, p99 = 0, max = 0;
    double drift = 0;     // the last tenth's mean offset against the first tenth's
    std::size_t late = 0; // messages more than 0.1 ms after their time
};

// The deviation of at least one pair.
inline Deviation deviationOf(const std::vector<std::pair<double, double>>& pairs)
{
    Deviation figures;
    figures.offsets.reserve(pairs.size());
    for (const auto& [songMs, gotMs] : pairs)
        figures.offsets.push_back(gotMs - songMs);
    const std::vector<double>& offsets = figures.offsets;
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    figures.median = sorted[sorted.size() / 2];
    std::vector<double> deviation;
    deviation.reserve(offsets.size());
    for (double offset : offsets)
        deviation.push_back(std::abs(offset - figures.median));
    std::sort(deviation.begin(), deviation.end());
    const auto at = [&](double f) {
        return deviation[static_cast<std::size_t>(f * static_cast<double>(deviation.size() - 1))];
    };
    figures.p50 = at(0.5);
    figures.p99 = at(0.99);
    figures.max = deviation.back();
    figures.late = static_cast<std::size_t>(std::count_if(
        offsets.begin(), offsets.end(), [&](double offset) { return offset - figures.median > 0.1; }));
    const std::size_t tenth = std::max<std::size_t>(1, offsets.size() / 10);
    double first = 0, last = 0;
    for (std::size_t i = 0; i < tenth; ++i) {
        first += offsets[i];
        last += offsets[offsets.size() - 1 - i];
    }
    figures.drift = (last - first) / static_cast<double>(tenth);
    return figures;
}

// The indices of the messages furthest from their time, as many as ARVELO_BENCH_WORST asks (none
// when it is unset), furthest first: to see where they fall.
inline std::vector<std::size_t> worstAsked(const Deviation& figures)
{
    const char* text = std::getenv("ARVELO_BENCH_WORST");
    if (text == nullptr)
        return {};
    std::vector<std::size_t> order(figures.offsets.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const std::size_t n = std::min(order.size(), static_cast<std::size_t>(std::max(0, std::atoi(text))));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), order.end(),
                      [&](std::size_t a, std::size_t b) {
                          return std::abs(figures.offsets[a] - figures.median) >
                                 std::abs(figures.offsets[b] - figures.median);
                      });
    order.resize(n);
    return order;
}

} // namespace timingfigures
