#pragma once
// The arithmetic of the wave bank on a wave's samples: the stretch that Reverse turns round, the
// loop points a wave accepts, and the columns that draw a channel in a display.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Reverse keeps the first nine samples where they are and reverses the rest in place, so that a
// second reversal restores the order. A wave of ten samples or fewer keeps every byte.
constexpr std::size_t reverseKeptSamples = 9;
template <typename Sample> void reverseWaveTail(std::vector<Sample>& samples)
{
    if (samples.size() <= reverseKeptSamples + 1)
        return;
    std::size_t i = samples.size() - 1;
    std::size_t j = reverseKeptSamples;
    while (j < i)
        std::swap(samples[i--], samples[j++]);
}

// A loop plays the samples from start up to end (exclusive): it needs start < end <= count.
bool loopPointsValid(std::uint32_t start, std::uint32_t end, std::uint32_t count);

// One column of a wave display, in image coordinates (y grows downwards): the column x and the
// line from row yTop down to row yBottom (both drawn).
struct WaveBar {
    int x = 0;
    int yTop = 0;
    int yBottom = 0;
    friend bool operator==(const WaveBar&, const WaveBar&) = default;
};

// The columns that draw one channel's signed 16-bit samples over a strip `width` x `height`: the
// wave spans the whole width, each column covering its share of the samples (a sample repeats
// over several columns when there are fewer samples than columns), and shows the highest and the
// lowest of them around the middle row, full scale reaching the top and bottom rows; silence is
// the middle row alone. None when there are no samples, no width or no height.
std::vector<WaveBar> waveColumns(const std::vector<std::int16_t>& samples, int width, int height);
