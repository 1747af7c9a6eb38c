// The engine's gates: a worker passes while posted and parks while reset, and the owner's
// waitParked returns only once the worker has finished its turn and is parked.
#include "engine/EngineGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

TEST(EngineGate, WaitParkedReturnsOnlyAfterTheTurnInProgressEnds)
{
    EngineGate gate(false);
    std::atomic<bool> inTurn{false};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> turns{0};
    std::thread worker([&] {
        while (gate.pass()) {
            inTurn = true;
            ++turns;
            released.wait();
            inTurn = false;
        }
    });
    gate.post();
    while (!inTurn)
        std::this_thread::yield();
    gate.reset();
    auto parked = std::async(std::launch::async, [&] {
        gate.waitParked();
        return inTurn.load();
    });
    release.set_value();
    EXPECT_FALSE(parked.get()); // the turn was over when waitParked returned
    EXPECT_EQ(turns.load(), 1); // and no new turn began at the reset gate
    gate.shutDown();
    worker.join();
}

TEST(EngineGate, ResetCountsPostsAndAGateThatNoWorkerPassedIsParked)
{
    EngineGate gate(false);
    gate.waitParked(); // no worker: returns at once
    gate.post();
    gate.post();
    EXPECT_TRUE(gate.isPosted());
    EXPECT_EQ(gate.reset(), 2u);
    EXPECT_EQ(gate.reset(), 0u);
    EXPECT_FALSE(gate.isPosted());
}

TEST(EngineGate, ShutDownEndsAWorkerParkedOrPausing)
{
    EngineGate parkedGate(false);
    EngineGate pausingGate(true);
    std::atomic<bool> pauseResult{true};
    std::thread parked([&] {
        while (parkedGate.pass()) {
        }
    });
    std::thread pausing([&] { pauseResult = pausingGate.pause(60000); });
    parkedGate.waitParked();
    parkedGate.shutDown();
    pausingGate.shutDown();
    parked.join();
    pausing.join();
    EXPECT_FALSE(pauseResult.load());
    EXPECT_FALSE(parkedGate.pass());
}
