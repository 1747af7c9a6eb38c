// The take's clock read on one thread while another changes it: a reading is always of one whole
// segment, never of words from two.
#include "engine/TakeClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The writer swaps the clock's one segment between two that begin at the same moment and put the
// moment 100 ms later at different ticks; their tick, fraction, tempo and division all differ, so a
// reading that mixed words of the two would give a tick that neither gives.
TEST(TakeClock, AReaderNeverSeesHalfAChangedSegment)
{
    constexpr std::uint32_t kBase = 1000;
    struct Way {
        std::uint64_t ticks;
        std::uint64_t units;
        std::uint32_t tempo;
        std::uint32_t division;
        std::uint64_t tickAfter100Ms;
    };
    // 100 ms is 96 ticks at 480 per quarter and 120 beats per minute, 384 at 960 and 240; the
    // second starts half a tick (tempo x 128 units) past its tick, and the nearest is taken.
    constexpr Way kWays[] = {{1000, 0, 500000, 480, 1096},
                             {5000, std::uint64_t{250000} * 128, 250000, 960, 5385}};
    TakeClock clock;
    clock.restart(kBase);
    const auto mark = [&](const Way& way) { clock.mark(0, way.ticks, way.units, way.tempo, way.division); };
    mark(kWays[0]);
    for (const Way& way : kWays) {
        mark(way);
        ASSERT_EQ(clock.tickAt(kBase + 100, 0), way.tickAfter100Ms);
    }

    std::atomic<bool> reading{false};
    std::atomic<bool> written{false};
    std::atomic<long> readings{0};
    std::atomic<long> mixed{0};
    std::thread reader([&] {
        reading = true;
        while (!written.load()) {
            const std::uint64_t tick = clock.tickAt(kBase + 100, 0);
            if (tick != kWays[0].tickAfter100Ms && tick != kWays[1].tickAfter100Ms)
                mixed.fetch_add(1);
            readings.fetch_add(1);
        }
    });
    while (!reading.load())
        std::this_thread::yield();
    // A change, then another once the reader has read again, until it has read a million times.
    for (long change = 0, seen = 0; seen < 1000000; ++change) {
        mark(kWays[change % 2]);
        while (readings.load() == seen)
            std::this_thread::yield();
        seen = readings.load();
    }
    written = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0) << "of " << readings.load() << " readings";
}
