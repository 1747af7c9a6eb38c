// Pace keeps an absolute deadline per thread, so cycles never drift.
#include "platform/midiservice/service_test_support.h"

#include "platform/WakeWord.h"

#include <atomic>
#include <thread>

using namespace midiservice;
using namespace servicetest;

namespace
{

TEST(ServicePace, TenThousandCyclesOnTheVirtualClockDoNotDrift)
{
    VirtualMidiService service(virtualClock(1000));
    ASSERT_EQ(service.pace(5), kOk); // the first call sets the grid: 1005, 1010, ...
    for (int cycle = 2; cycle <= 10001; ++cycle) {
        service.advanceClock(static_cast<std::uint32_t>(cycle % 5)); // the work of the cycle: 0 to 4 ms
        ASSERT_EQ(service.pace(5), kOk);
        ASSERT_EQ(service.now(), 1000u + 5u * static_cast<std::uint32_t>(cycle)) << "cycle " << cycle;
    }
    EXPECT_EQ(service.now(), 1000u + 5u * 10001u);
}

TEST(ServicePace, ACycleThatOverrunsIsCaughtUpOnTheSameGrid)
{
    VirtualMidiService service(virtualClock(1000));
    std::vector<std::uint32_t> returns;
    ASSERT_EQ(service.pace(5), kOk); // deadline 1005
    returns.push_back(service.now());
    service.advanceClock(12); // the work took 12 ms: now 1017
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(service.pace(5), kOk); // deadlines 1010, 1015 (past: at once), 1020
        returns.push_back(service.now());
    }
    EXPECT_EQ(returns, (std::vector<std::uint32_t>{1005, 1017, 1017, 1020}));
}

TEST(ServicePace, AThreadThatPausedLongStartsAfresh)
{
    VirtualMidiService service(virtualClock(1000));
    ASSERT_EQ(service.pace(5), kOk);
    service.advanceClock(kPaceResyncMs + 100); // an engine stopped at its gate
    std::uint32_t resumed = service.now();
    ASSERT_EQ(service.pace(5), kOk);
    EXPECT_EQ(service.now(), resumed + 5); // no burst of catch-up cycles
}

TEST(ServicePace, EachThreadHasItsOwnDeadline)
{
    VirtualMidiService service(virtualClock(1000));
    std::thread first([&] {
        EXPECT_EQ(service.pace(5), kOk);
        EXPECT_EQ(service.pace(5), kOk);
    });
    first.join();
    EXPECT_EQ(service.now(), 1010u);
    ASSERT_EQ(service.pace(3), kOk); // this thread's first call counts from now
    EXPECT_EQ(service.now(), 1013u);
    ASSERT_EQ(service.pace(3), kOk);
    EXPECT_EQ(service.now(), 1016u);
}

TEST(ServicePace, OnTheManualClockPaceWaitsForTheTestToMoveTheClock)
{
    VirtualMidiService::Options options = virtualClock(1000);
    options.clock = ClockMode::Manual;
    VirtualMidiService service(options);
    std::uint32_t returnedAt = 0;
    std::thread pacer([&] {
        EXPECT_EQ(service.pace(5), kOk);
        returnedAt = service.now();
    });
    while (service.blockedPacers() == 0)
        std::this_thread::yield();
    service.advanceClock(4);
    EXPECT_EQ(service.blockedPacers(), 1u);
    service.advanceClock(1);
    pacer.join();
    EXPECT_EQ(returnedAt, 1005u);
}

TEST(ServicePace, OnTheRealClockPaceNeverReturnsBeforeItsDeadline)
{
    VirtualMidiService service;
    std::uint32_t start = service.now();
    ASSERT_EQ(service.pace(2), kOk);
    std::uint32_t first = service.now();
    EXPECT_TRUE(timeAtOrBefore(start + 2, first));
    for (std::uint32_t cycle = 1; cycle <= 20; ++cycle) {
        ASSERT_EQ(service.pace(2), kOk);
        // The deadlines lie on the grid of the first one however late the wake-ups are.
        EXPECT_TRUE(timeAtOrBefore(start + 2 + 2 * cycle, service.now())) << cycle;
    }
}

// Several periods paced in one sleep stay on the grid of single paces; a wake that came before
// the call returns at once with no period come, and the grid goes on from where it stood.
TEST(ServicePace, PeriodsPacedInOneSleepStayOnTheGrid)
{
    VirtualMidiService service(virtualClock(1000));
    WakeWord wake;
    ASSERT_EQ(service.pace(5), kOk); // deadline 1005
    EXPECT_EQ(service.paceCycles(5, 4, wake, wake.token()), 4u);
    EXPECT_EQ(service.now(), 1025u);
    const std::uint32_t token = wake.token();
    wake.wake();
    EXPECT_EQ(service.paceCycles(5, 3, wake, token), 0u);
    EXPECT_EQ(service.now(), 1025u);
    service.advanceClock(7); // 1032: one period (to 1030) has come meanwhile
    ASSERT_EQ(service.pace(5), kOk);
    EXPECT_EQ(service.now(), 1032u); // 1030: past, at once
    ASSERT_EQ(service.pace(5), kOk);
    EXPECT_EQ(service.now(), 1035u);
}

// On the manual clock a sleep over several periods waits for the clock, and a wake from another
// thread ends it with the periods that had come by then; the deadline moves on by those only.
TEST(ServicePace, AWakeCutsASleepOfSeveralPeriodsShort)
{
    VirtualMidiService::Options options = virtualClock(1000);
    options.clock = ClockMode::Manual;
    VirtualMidiService service(options);
    WakeWord wake;
    std::atomic<std::uint32_t> come{99};
    std::atomic<bool> gridSet{false};
    std::thread sleeper([&] {
        EXPECT_EQ(service.paceCycles(5, 1, wake, wake.token()), 1u); // sets the grid: 1005
        gridSet = true;
        come = service.paceCycles(5, 20, wake, wake.token());
        EXPECT_EQ(service.pace(5), kOk);
    });
    while (service.blockedPacers() == 0)
        std::this_thread::yield();
    service.advanceClock(5);
    // Blocked again after the first sleep returned: in the second one.
    while (!gridSet.load() || service.blockedPacers() == 0)
        std::this_thread::yield();
    service.advanceClock(12); // 1017: two of the twenty periods
    wake.wake();
    while (come.load() == 99u)
        std::this_thread::yield();
    EXPECT_EQ(come.load(), 2u);
    // The next deadline is 1020, three periods after 1005.
    while (service.blockedPacers() == 0)
        std::this_thread::yield();
    service.advanceClock(3);
    sleeper.join();
    EXPECT_EQ(service.now(), 1020u);
}

// On the real clock the sleep ends at its deadline, or at once when woken from another thread.
TEST(ServicePace, OnTheRealClockAWakeEndsASleepOfSeveralPeriods)
{
    VirtualMidiService service;
    WakeWord wake;
    const std::uint32_t start = service.now();
    EXPECT_EQ(service.paceCycles(2, 3, wake, wake.token()), 3u);
    EXPECT_TRUE(timeAtOrBefore(start + 6, service.now()));
    std::atomic<bool> asleep{false};
    std::thread waker([&] {
        while (!asleep.load())
            std::this_thread::yield();
        wake.wake();
    });
    // A sleep of 1000 periods of 100 ms (100 s) that only the wake can end in a test's time.
    const std::uint32_t token = wake.token();
    asleep = true;
    const std::uint32_t come = service.paceCycles(100, 1000, wake, token);
    waker.join();
    EXPECT_LT(come, 1000u);
}

} // namespace
