// The wave bank's arithmetic on sample bytes: the reversed stretch, the loop points, the bars.
#include "model/WaveShape.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{

// Builds 0, 1, …, n-1 so that each sample's value is its original index, which makes any
// reordering readable in the expected lists. The values would wrap past 255 as bytes, but no case
// here comes near that.
std::vector<std::uint8_t> counting(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), std::uint8_t{0});
    return v;
}

// In each case the first nine samples stay where they are and everything from index 9 on is
// reversed. At size 10 the tail is a single sample, so nothing moves, and sizes below 10 and the
// empty wave are left as they were.
TEST(WaveShape, ReverseTurnsRoundEverythingAfterTheNinthSample)
{
    struct Case {
        std::size_t size;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9}},
        {21, {0, 1, 2, 3, 4, 5, 6, 7, 8, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9}},
        {11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9}},
        {10, counting(10)},
        {3, counting(3)},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<std::uint8_t> wave = counting(c.size);
        reverseWaveTail(wave);
        EXPECT_EQ(wave, c.expected);
        // Reversing the same tail twice puts every sample back, so the second call must restore
        // the plain count for every size, the empty one included.
        reverseWaveTail(wave);
        EXPECT_EQ(wave, counting(c.size)) << "a second reversal restores the order";
    }
}

TEST(WaveShape, ALoopNeedsItsStartBeforeItsEndWithinTheWave)
{
    // The end is accepted when it equals the wave's length, so it works as an exclusive bound. A
    // start equal to the end gives an empty loop and is refused, as is anything on a wave of
    // length 0.
    EXPECT_TRUE(loopPointsValid(0, 22050, 22050));
    EXPECT_TRUE(loopPointsValid(100, 101, 22050));
    EXPECT_FALSE(loopPointsValid(100, 100, 22050));
    EXPECT_FALSE(loopPointsValid(200, 100, 22050));
    EXPECT_FALSE(loopPointsValid(0, 22051, 22050));
    EXPECT_FALSE(loopPointsValid(0, 0, 0));
}

TEST(WaveShape, ReverseTurnsRoundTheDrawnSamplesAsThePlayedOnes)
{
    // The same call takes 16-bit samples, the ones drawn on screen, and reverses from index 9 on
    // just as it does for bytes.
    std::vector<std::int16_t> drawn(12);
    std::iota(drawn.begin(), drawn.end(), std::int16_t{0});
    reverseWaveTail(drawn);
    EXPECT_EQ(drawn, (std::vector<std::int16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 10, 9}));
}

TEST(WaveShape, ColumnsShowEachStretchsHighestAndLowestAmplitudeScaledToTheStrip)
{
    struct Case {
        const char* name;
        std::vector<std::int16_t> samples;
        int width;
        int height;
        std::vector<WaveBar> expected;
    };
    const std::int16_t top = 32767;
    const std::int16_t bottom = -32768;
    // With height 41 the middle row is 20: 32767 maps to row 0 and -32768 to row 40, so ±16384
    // lands near rows 10 and 30. Two samples over four columns give each sample two columns, and
    // height 3 puts the edges at rows 0 and 2.
    const Case cases[] = {
        {"silence is the middle row", {0, 0, 0, 0}, 2, 41, {{0, 20, 20}, {1, 20, 20}}},
        {"full scale reaches both edges", {top, bottom}, 1, 41, {{0, 0, 40}}},
        {"half scale reaches half way", {16384, -16384}, 1, 41, {{0, 10, 30}}},
        {"each column its own stretch", {top, 0, 0, bottom}, 2, 41, {{0, 0, 20}, {1, 20, 40}}},
        {"a short wave is stretched over the width",
         {top, bottom},
         4,
         3,
         {{0, 0, 0}, {1, 0, 0}, {2, 2, 2}, {3, 2, 2}}},
        {"no samples", {}, 10, 40, {}},
        {"no height", {1, 2}, 10, 0, {}},
        {"no width", {1, 2}, 0, 40, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(waveColumns(c.samples, c.width, c.height), c.expected);
    }
}

TEST(WaveShape, ALongWaveIsDrawnWholeWithNoSampleSkipped)
{
    // One loud sample in a long quiet wave shows in its column, wherever it falls.
    for (std::size_t loud : {std::size_t{0}, std::size_t{249}, std::size_t{54321}, std::size_t{99999}}) {
        SCOPED_TRACE(loud);
        // 100000 samples over 400 columns is 250 samples per column, so index 249 falls in column
        // 0, 54321 in column 217 and 99999 in column 399. Only that column should reach row 0; all
        // the others stay at the middle row 20.
        std::vector<std::int16_t> wave(100000, 0);
        wave[loud] = 32767;
        const auto columns = waveColumns(wave, 400, 41);
        ASSERT_EQ(columns.size(), 400u);
        for (const WaveBar& bar : columns)
            ASSERT_EQ(bar.yTop, bar.x == static_cast<int>(loud / 250) ? 0 : 20) << bar.x;
    }
}

} // namespace
