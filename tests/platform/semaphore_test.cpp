#include "platform/IException.h"
#include "platform/ISemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(EventSemaphore, StaysOpenUntilResetAndCountsThePosts)
{
    IEventSemaphore gate;
    EXPECT_FALSE(gate.isPosted());
    EXPECT_FALSE(gate.wait(0));
    EXPECT_EQ(gate.reset(), 0u); // resetting a closed gate

    gate.post();
    gate.post();
    gate.post();
    EXPECT_TRUE(gate.isPosted());
    EXPECT_EQ(gate.postCount(), 3u);
    // Waits do not consume anything: the gate stays open for every waiter.
    gate.wait();
    gate.wait();
    EXPECT_TRUE(gate.wait(0));
    EXPECT_TRUE(gate.wait(1000));

    EXPECT_EQ(gate.reset(), 3u);
    EXPECT_FALSE(gate.isPosted());
    EXPECT_EQ(gate.reset(), 0u);
    EXPECT_FALSE(gate.wait(20)); // times out closed

    IEventSemaphore open(IEventSemaphore::InitialState::posted);
    EXPECT_TRUE(open.wait(0));
    EXPECT_EQ(open.reset(), 0u); // created open, but never posted
}

TEST(EventSemaphore, WaitersOnOtherThreadsPassOnlyAfterThePost)
{
    IEventSemaphore gate;
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    waiters.reserve(3);
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            gate.wait();
            passed.fetch_add(1);
        });
    std::thread timed([&] {
        if (gate.wait(60'000))
            passed.fetch_add(1);
    });
    std::thread unlimited([&] {
        if (gate.wait(-1))
            passed.fetch_add(1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(passed.load(), 0);
    gate.post(); // one post opens the gate for all of them
    for (auto& waiter : waiters)
        waiter.join();
    timed.join();
    unlimited.join();
    EXPECT_EQ(passed.load(), 5);
}

TEST(EventSemaphore, GateHandOverLosesNoWakeUp)
{
    // Two threads hand the turn back and forth through two gates, as the engine's fill and cycle
    // threads do: each waits at its gate, closes it, works, and opens the other's.
    IEventSemaphore pingGate;
    IEventSemaphore pongGate;
    constexpr int rounds = 2000;
    int sharedCounter = 0; // guarded by the hand-over alone
    std::thread pong([&] {
        for (int i = 0; i < rounds; ++i) {
            pongGate.wait();
            pongGate.reset();
            ++sharedCounter;
            pingGate.post();
        }
    });
    for (int i = 0; i < rounds; ++i) {
        pongGate.post();
        pingGate.wait();
        EXPECT_EQ(pingGate.reset(), 1u);
        ++sharedCounter;
    }
    pong.join();
    EXPECT_EQ(sharedCounter, 2 * rounds);
}

TEST(EventSemaphore, SeveralPostsBeforeTheWorkerWakesAreOneRound)
{
    // The bar counter's worker: posts while it works are folded into at most one more round,
    // and a stop flag with a post ends it even while it waits.
    IEventSemaphore signal;
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    IEventSemaphore roundDone;
    std::thread worker([&] {
        for (;;) {
            signal.wait();
            if (stop.load())
                return;
            rounds.fetch_add(1);
            signal.reset();
            roundDone.post();
        }
    });
    for (int i = 0; i < 50; ++i)
        signal.post();
    roundDone.wait();
    EXPECT_GE(rounds.load(), 1);
    EXPECT_LE(rounds.load(), 50);
    stop.store(true);
    signal.post();
    worker.join();
}

TEST(MutexSemaphore, OwnerMayLockAgainAndOnlyTheOwnerMayUnlock)
{
    IMutexSemaphore mutex;
    EXPECT_THROW(mutex.unlock(), IInvalidRequest); // nobody holds it
    mutex.lock();
    mutex.lock();
    EXPECT_TRUE(mutex.isOwnedByCurrentThread());
    std::thread other([&] {
        EXPECT_FALSE(mutex.isOwnedByCurrentThread());
        EXPECT_FALSE(mutex.tryLock());
        EXPECT_THROW(mutex.unlock(), IInvalidRequest);
    });
    other.join();
    mutex.unlock();
    EXPECT_TRUE(mutex.isOwnedByCurrentThread()); // one request still held
    mutex.unlock();
    EXPECT_FALSE(mutex.isOwnedByCurrentThread());
    std::thread taker([&] {
        EXPECT_TRUE(mutex.tryLock());
        mutex.unlock();
    });
    taker.join();
}

TEST(MutexSemaphore, GuardSerialisesThreads)
{
    IMutexSemaphore mutex;
    long counter = 0; // plain on purpose: the guard is all that protects it
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                IMutexSemaphore::Guard guard(mutex);
                ++counter;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
    EXPECT_FALSE(mutex.isOwnedByCurrentThread());
}
