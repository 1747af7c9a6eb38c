// The service lock lends its owner the priority of a real-time thread that waits for it.
#include "platform/midiservice/PiMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <thread>

using midiservice::PiMutex;

namespace
{

// The calling thread's scheduling priority as the kernel now applies it (the "priority" field of
// its stat line: 20 for a normal thread of nice 0, below 0 for a real-time one).
int effectivePriority()
{
    std::ifstream file("/proc/thread-self/stat");
    std::string line;
    std::getline(file, line);
    const std::size_t end = line.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(end + 2));
    std::string field;
    // Fields 3 to 18 follow the name; the priority is field 18.
    for (int i = 3; i <= 18 && fields >> field; ++i) {
    }
    return std::stoi(field);
}

} // namespace

TEST(PiMutex, LocksExclusivelyAndTriesWithoutWaiting)
{
    PiMutex mutex;
    std::unique_lock lock(mutex);
    std::atomic<bool> got{true};
    std::thread other([&] { got = mutex.try_lock(); });
    other.join();
    EXPECT_FALSE(got.load());
    lock.unlock();
    ASSERT_TRUE(mutex.try_lock());
    mutex.unlock();
}

// A normal-priority owner of the lock runs at the real-time priority of the thread that waits for
// it, until it lets the lock go.
TEST(PiMutex, TheOwnerInheritsTheWaitersRealTimePriority)
{
    PiMutex mutex;
    if (!mutex.inheritsPriority())
        GTEST_SKIP() << "this system has no priority-inheriting mutex";

    std::atomic<bool> ownerHolds{false};
    std::atomic<int> boosted{0}; // 0 waiting, 1 boosted, -1 never boosted
    std::atomic<int> normal{0};
    std::thread owner([&] {
        std::lock_guard lock(mutex);
        normal = effectivePriority();
        ownerHolds = true;
        // A bound on waiting for the state, far beyond any scheduling delay.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int outcome = 1;
        while (boosted.load() == 0 && effectivePriority() >= normal.load()) {
            if (std::chrono::steady_clock::now() > deadline) {
                outcome = -1;
                break;
            }
            std::this_thread::yield();
        }
        int expected = 0;
        boosted.compare_exchange_strong(expected, outcome);
    });
    while (!ownerHolds.load())
        std::this_thread::yield();

    std::thread waiter([&] {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_FIFO);
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) {
            // Not permitted here: let the owner stop waiting for a boost that cannot come.
            boosted = 2;
            return;
        }
        std::lock_guard lock(mutex);
    });
    waiter.join();
    owner.join();
    if (boosted.load() == 2)
        GTEST_SKIP() << "real-time priority is not permitted here";
    EXPECT_EQ(boosted.load(), 1) << "the owner stayed at priority " << normal.load();
}
