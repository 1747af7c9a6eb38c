// The wave bank's arithmetic on sample bytes: the reversed stretch, the loop points, the bars.
#include "model/WaveShape.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{

std::vector<std::uint8_t> counting(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), std::uint8_t{0});
    return v;
}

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
        reverseWaveTail(wave);
        EXPECT_EQ(wave, counting(c.size)) << "a second reversal restores the order";
    }
}

TEST(WaveShape, ALoopNeedsItsStartBeforeItsEndWithinTheWave)
{
    EXPECT_TRUE(loopPointsValid(0, 22050, 22050));
    EXPECT_TRUE(loopPointsValid(100, 101, 22050));
    EXPECT_FALSE(loopPointsValid(100, 100, 22050));
    EXPECT_FALSE(loopPointsValid(200, 100, 22050));
    EXPECT_FALSE(loopPointsValid(0, 22051, 22050));
    EXPECT_FALSE(loopPointsValid(0, 0, 0));
}

TEST(WaveShape, BarsAreCentredWithTheSampleModuloHalfTheHeight)
{
    // 128 in a display 40 high: half 20, half-length 128 mod 20 = 8.
    const auto bars = waveBars({128, 0, 19, 20, 255}, 0, 0, 400, 40);
    ASSERT_EQ(bars.size(), 5u);
    EXPECT_EQ(bars[0], (WaveBar{0, 12, 28}));
    EXPECT_EQ(bars[1], (WaveBar{1, 20, 20}));
    EXPECT_EQ(bars[2], (WaveBar{2, 1, 39}));
    EXPECT_EQ(bars[3], (WaveBar{3, 20, 20}));
    EXPECT_EQ(bars[4], (WaveBar{4, 5, 35}));
    // The paint rectangle's own origin.
    EXPECT_EQ(waveBars({128}, 10, 5, 50, 45).front(), (WaveBar{10, 17, 33}));
}

TEST(WaveShape, AShortWaveFillsOnlyItsColumnsAndALongOneIsSampled)
{
    const std::vector<std::uint8_t> shortWave(100, 7);
    const auto few = waveBars(shortWave, 0, 0, 400, 70);
    ASSERT_EQ(few.size(), 100u);
    EXPECT_EQ(few.back().x, 99);

    std::vector<std::uint8_t> longWave(100000, 0);
    for (std::size_t p = 0; p < longWave.size(); p += 250)
        longWave[p] = 30; // only every 250th sample shows
    const auto many = waveBars(longWave, 0, 0, 400, 70);
    ASSERT_EQ(many.size(), 400u);
    for (const WaveBar& bar : many)
        ASSERT_EQ(bar.yTo - bar.yFrom, 60) << bar.x;

    // A wave as long as the width reaches the right edge column.
    EXPECT_EQ(waveBars(std::vector<std::uint8_t>(401, 1), 0, 0, 400, 70).size(), 401u);
    EXPECT_TRUE(waveBars({}, 0, 0, 400, 70).empty());
    EXPECT_TRUE(waveBars({1, 2}, 0, 0, 400, 1).empty()) << "no height, no bars";
}

} // namespace
