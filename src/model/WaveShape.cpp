/*
 * Checks loop points, and turns one channel's samples into one bar per display column, each bar
 * running from the highest to the lowest sample it covers.
 */
#include "model/WaveShape.h"

#include <algorithm>
#include <cmath>
#include <iterator>

bool loopPointsValid(std::uint32_t start, std::uint32_t end, std::uint32_t count)
{
    return start < end && end <= count;
}

namespace
{

// The row of an amplitude: +32767 the top row, -32768 the bottom row, 0 the middle.
int rowOf(int sample, int height)
{
    const double bottom = height - 1;
    // With height 101, the middle row is 50: sample 0 maps to row 50, 32767 to about 0.0008 (row
    // 0) and -32768 to about 100.0008 (row 100).
    const double row = bottom / 2.0 - static_cast<double>(sample) * bottom / 65535.0;
    return std::clamp(static_cast<int>(std::lround(row)), 0, height - 1);
}

} // namespace

std::vector<WaveBar> waveColumns(const std::vector<std::int16_t>& samples, int width, int height)
{
    std::vector<WaveBar> bars;
    const std::size_t count = samples.size();
    if (count == 0 || width <= 0 || height <= 0)
        return bars;
    const auto columns = static_cast<std::size_t>(width);
    bars.reserve(columns);
    for (std::size_t x = 0; x < columns; ++x) {
        const std::size_t first = x * count / columns;
        // Column x covers samples from x·count/width up to (x+1)·count/width, and always at least
        // one; with 3 samples over 6 columns, columns 0 and 1 both show sample 0.
        const std::size_t end = std::max((x + 1) * count / columns, first + 1);
        const auto [low, high] = std::minmax_element(samples.begin() + static_cast<std::ptrdiff_t>(first),
                                                     samples.begin() + static_cast<std::ptrdiff_t>(end));
        // The highest sample gives the smaller row number, which is the top of the bar, since y
        // grows downwards.
        bars.push_back(WaveBar{static_cast<int>(x), rowOf(*high, height), rowOf(*low, height)});
    }
    return bars;
}
