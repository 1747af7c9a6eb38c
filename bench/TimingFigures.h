#pragma once
// How far received messages lie from their song's times, for the benchmarks that read timing at a
// port: each pair is (the song's time, the time it was received), both in milliseconds. The
// median offset (the start of playing and the constant latency) is taken out; what is left is
// each message's deviation.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace timingfigures
{

// A message for pairing: what it is (its status and key, say) and its time in milliseconds.
struct Timed {
    int kind = 0;
    double ms = 0;
};

// A received message further than this from every song message of its kind pairs with none.
constexpr double kPairWithinMs = 100.0;

struct Pairing {
    std::vector<std::pair<double, double>> pairs; // (song ms, received ms), in received order
    std::vector<std::size_t> received;            // the received message of each pair
    std::vector<bool> songPaired;                 // per song message: it was received
    std::size_t extra = 0;                        // received messages that pair with none
};

// Without an offset each received message takes the next song message of its kind in order;
// with one, the nearest to its time less the offset among those not yet passed, so that a message
// missing or received twice does not shift every later pair of its kind.
inline Pairing pairInOrder(const std::vector<Timed>& song, const std::vector<Timed>& got,
                           std::optional<double> offset)
{
    std::map<int, std::vector<std::size_t>> byKind;
    for (std::size_t i = 0; i < song.size(); ++i)
        byKind[song[i].kind].push_back(i);
    std::map<int, std::size_t> next;
    Pairing pairing;
    pairing.songPaired.assign(song.size(), false);
    for (std::size_t r = 0; r < got.size(); ++r) {
        const auto found = byKind.find(got[r].kind);
        std::size_t& n = next[got[r].kind];
        if (found == byKind.end() || n >= found->second.size()) {
            ++pairing.extra;
            continue;
        }
        const std::vector<std::size_t>& indices = found->second;
        const auto ms = [&](std::size_t k) { return song[indices[k]].ms; };
        if (offset) {
            const double at = got[r].ms - *offset;
            while (n + 1 < indices.size() && std::abs(ms(n + 1) - at) < std::abs(ms(n) - at))
                ++n;
            if (std::abs(ms(n) - at) > kPairWithinMs) {
                ++pairing.extra;
                continue;
            }
        }
        pairing.songPaired[indices[n]] = true;
        pairing.pairs.emplace_back(ms(n), got[r].ms);
        pairing.received.push_back(r);
        ++n;
    }
    return pairing;
}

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

// Pairs by order first, for the median offset, then by time.
inline Pairing pairByTime(const std::vector<Timed>& song, const std::vector<Timed>& got)
{
    Pairing pairing = pairInOrder(song, got, std::nullopt);
    if (pairing.pairs.size() < 10)
        return pairing;
    return pairInOrder(song, got, deviationOf(pairing.pairs).median);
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
