/*
 * Tests the thread wrapper: its started and running state from start to join, reuse after a join,
 * a destructor that waits for the function, a failure thrown inside the function coming back out
 * of join, refusal of a join from the thread itself, and the scheduling policy that a
 * time-critical priority leads to. Event semaphores hold each function at a known point, so the
 * test can look at the state while the function is still inside. They also make the steps run in a
 * fixed order without depending on timing.
 */
#include "platform/IException.h"
#include "platform/ISemaphore.h"
#include "platform/IThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <stdexcept>

TEST(Thread, StateFollowsTheFunctionFromStartToJoin)
{
    IThread thread;
    EXPECT_FALSE(thread.isStarted());
    EXPECT_FALSE(thread.isRunning());
    // A thread that was never started must return from join at once instead of blocking.
    thread.join(); // nothing started: nothing to wait for

    IEventSemaphore release;
    std::atomic<bool> done{false};
    // The function blocks on release, so isStarted and isRunning are read while it is certainly
    // still inside the function.
    thread.start([&] {
        release.wait();
        done.store(true);
    });
    EXPECT_TRUE(thread.isStarted());
    EXPECT_TRUE(thread.isRunning());
    // A second start while the first function runs throws IInvalidRequest, and the first function
    // still finishes, as done shows after the join.
    EXPECT_THROW(thread.start([] {}), IInvalidRequest);
    release.post();
    thread.join();
    EXPECT_TRUE(done.load());
    EXPECT_FALSE(thread.isStarted());
    EXPECT_FALSE(thread.isRunning());

    // A joined thread object can run another function.
    std::atomic<int> second{0};
    thread.start([&] { second.store(2); });
    thread.join();
    EXPECT_EQ(second.load(), 2);

    // An empty std::function is refused with IInvalidParameter instead of being started.
    EXPECT_THROW(thread.start(std::function<void()>()), IInvalidParameter);
}

TEST(Thread, DestructorWaitsForTheFunction)
{
    IEventSemaphore started;
    std::atomic<bool> finished{false};
    {
        IThread thread([&] {
            started.post();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished.store(true);
        });
        // Waiting for started makes sure the function is running before the scope closes, and the
        // 20 ms sleep keeps it running past the closing brace. Only the destructor's wait can then
        // make finished true.
        started.wait();
    }
    EXPECT_TRUE(finished.load());
}

TEST(Thread, FailureOfTheFunctionIsThrownByJoin)
{
    IThread thread([] { throw IAccessError("no such key"); });
    EXPECT_THROW(thread.join(), IAccessError);
    // The stored failure is cleared once join has rethrown it, so a second join returns normally.
    EXPECT_NO_THROW(thread.join()); // reported once

    // A failure nobody joins for does not escape the destructor.
    IThread unjoined([] { throw std::runtime_error("lost"); });
}

TEST(Thread, ThreadCannotJoinItself)
{
    IThread thread;
    IEventSemaphore begin;
    bool refused = false;
    // begin keeps the inner join from running until start has returned, so the thread object is
    // fully started when it joins itself. A self-join would otherwise wait forever, so
    // IInvalidRequest is expected.
    thread.start([&] {
        begin.wait();
        try {
            thread.join();
        } catch (const IInvalidRequest&) {
            refused = true;
        }
    });
    begin.post();
    thread.join();
    EXPECT_TRUE(refused);
}

TEST(Thread, TimeCriticalPriorityIsTakenWherePermittedAndNormalOtherwise)
{
    IEventSemaphore priorityApplied;
    int policy = -1;
    sched_param param{};
    IThread thread(
        [&] {
            // Holds the function until the constructor has returned, so the policy it reads is the
            // one the thread has after construction.
            priorityApplied.wait();
            pthread_getschedparam(pthread_self(), &policy, &param);
        },
        IThread::Priority::timeCritical);
    priorityApplied.post();
    thread.join();
    // isTimeCritical tells whether real-time scheduling was actually granted, so the test accepts
    // either outcome on systems that forbid it.
    if (thread.isTimeCritical()) {
        EXPECT_EQ(policy, SCHED_FIFO);
        EXPECT_GT(param.sched_priority, 0);
    } else {
        EXPECT_EQ(policy, SCHED_OTHER); // silently normal where real time is not allowed
    }

    // A thread made without a priority runs under SCHED_OTHER and does not report itself as
    // time-critical.
    IThread normal([&] { pthread_getschedparam(pthread_self(), &policy, &param); });
    normal.join();
    EXPECT_FALSE(normal.isTimeCritical());
    EXPECT_EQ(policy, SCHED_OTHER);
}
