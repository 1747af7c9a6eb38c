// The mapping between a frame clock and microseconds that timed sends and input stamps share.
#include "platform/midiservice/FrameClock.h"

#include <gtest/gtest.h>

#include <cstdint>

using midiservice::FrameClock;

namespace
{

TEST(FrameClock, ATimeBecomesTheFirstFrameNotBeforeIt)
{
    struct Case {
        std::uint32_t openFrame;
        std::uint32_t rate;
        std::uint64_t us;
        std::uint32_t frame;
    };
    const Case cases[] = {
        {0, 48000, 0, 0},
        {0, 48000, 1000, 48},     // a millisecond is a whole number of frames
        {0, 48000, 1001, 49},     // a microsecond past a frame is the next one
        {0, 48000, 20, 1},        // 20 us: within the first frame (20.83 us)
        {0, 48000, 21, 2},        // just past the first frame
        {0, 44100, 1000, 45},     // 44.1 frames
        {1000, 48000, 500, 1024}, // counted from the open
        {0xFFFFFF00u, 48000, 1000, 0xFFFFFF30u},
        {0xFFFFFFF0u, 48000, 1000, 0x20u}, // the 32-bit frame clock wraps
        {0, 48000, 3600ull * 1000000 + 1, 3600u * 48000 + 1},
    };
    for (const Case& c : cases) {
        const FrameClock clock(c.openFrame, c.rate);
        EXPECT_EQ(clock.frameAt(c.us), c.frame) << c.us << " us at " << c.rate << " from " << c.openFrame;
    }
}

// A frame turned into a time and back is the same frame, and a time turned into a frame and back
// is never earlier (a message placed at its frame is never stamped before its time).
TEST(FrameClock, RoundTripsKeepTheFrameAndNeverGoBack)
{
    for (const std::uint32_t rate : {44100u, 48000u, 96000u}) {
        const FrameClock clock(0xFFFF0000u, rate); // wraps within the range tried
        for (std::uint32_t since = 0; since < 200000; since += 7) {
            const std::uint32_t frame = clock.openFrame() + since;
            EXPECT_EQ(clock.frameAt(clock.microsecondsAt(frame)), frame) << rate << " " << since;
        }
        for (std::uint64_t us = 0; us < 100000; us += 3) {
            const std::uint64_t back = clock.microsecondsAt(clock.frameAt(us));
            EXPECT_GE(back, us) << rate;
            EXPECT_LT(back - us, 1000000u / rate + 1) << rate; // within one frame
        }
    }
}

TEST(FrameClock, AFrameBeforeTheOpenIsTheStartOfTheClock)
{
    const FrameClock clock(5000, 48000);
    EXPECT_EQ(clock.microsecondsAt(4999), 0u);
    EXPECT_EQ(clock.microsecondsAt(5000), 0u);
    EXPECT_EQ(clock.microsecondsAt(5048), 1000u);
    EXPECT_EQ(FrameClock(10, 48000).microsecondsAt(0xFFFFFFF0u), 0u); // before it, across the wrap
}

} // namespace
