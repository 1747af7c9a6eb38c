#include "model/WaveShape.h"

#include <algorithm>
#include <utility>

void reverseWaveTail(std::vector<std::uint8_t>& samples)
{
    if (samples.size() <= reverseKeptSamples + 1)
        return;
    std::size_t i = samples.size() - 1;
    std::size_t j = reverseKeptSamples;
    while (j < i)
        std::swap(samples[i--], samples[j++]);
}

bool loopPointsValid(std::uint32_t start, std::uint32_t end, std::uint32_t count)
{
    return start < end && end <= count;
}

std::vector<WaveBar> waveBars(const std::vector<std::uint8_t>& samples, int x0, int y0, int x1, int y1)
{
    std::vector<WaveBar> bars;
    const std::size_t count = samples.size();
    const int half = (y1 - y0) / 2;
    if (count == 0 || half <= 0 || x1 < x0)
        return bars;
    std::size_t step = 1;
    if (x1 > 0 && count > static_cast<std::size_t>(x1))
        step = count / static_cast<std::size_t>(x1);
    bars.reserve(std::min(count, static_cast<std::size_t>(x1 - x0) + 1));
    std::size_t p = 0;
    for (int i = 0; x0 + i <= x1 && p < count; ++i, p += step) {
        const int r = samples[p] % half;
        bars.push_back(WaveBar{x0 + i, y1 - half - r, y0 + half + r});
    }
    return bars;
}
