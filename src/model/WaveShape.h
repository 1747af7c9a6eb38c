#pragma once
// The arithmetic of the wave bank on a wave's unsigned 8-bit samples: the stretch that Reverse
// turns round, the loop points a wave accepts, and the bars that draw a wave in a display.
#include <cstdint>
#include <vector>

// Reverse keeps the first nine samples where they are and reverses the rest in place, so that a
// second reversal restores the order. A wave of ten samples or fewer keeps every byte.
constexpr std::size_t reverseKeptSamples = 9;
void reverseWaveTail(std::vector<std::uint8_t>& samples);

// A loop plays the samples from start up to end (exclusive): it needs start < end <= count.
bool loopPointsValid(std::uint32_t start, std::uint32_t end, std::uint32_t count);

// One bar of a wave display, in window coordinates with y growing upwards: the column x and the
// line from yFrom to yTo (both ends drawn).
struct WaveBar {
    int x = 0;
    int yFrom = 0;
    int yTo = 0;
    friend bool operator==(const WaveBar&, const WaveBar&) = default;
};

// The bars that draw `samples` over the rectangle with left and bottom edges x0, y0 and right and
// top edges x1, y1: one column per sample from x0 up to and including x1, every step-th sample
// when there are more samples than x1 (step = count / x1), each bar centred on the middle with
// the half-length sample mod half the height. None when there are no samples or no height.
std::vector<WaveBar> waveBars(const std::vector<std::uint8_t>& samples, int x0, int y0, int x1, int y1);
