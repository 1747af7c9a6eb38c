#pragma once
// A gate of one engine thread: the thread passes it while it is posted and parks at it while it
// is reset, and the thread that resets it can wait until the other one is really parked there
// (not merely about to finish its turn). Closing the gate for good lets the thread leave its loop.
//
//   worker:  while (gate.pass()) { one turn of work }
//   owner:   gate.reset(); gate.waitParked();   // the worker touches nothing of its turn now
//
// Posting, resetting, asking and passing take no lock: the real-time cycle thread posts the fill
// thread's gate and passes its own, and must never wait for a lock that a thread of normal
// priority holds. Waiting is done on an atomic word (a futex), bumped at every change.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class EngineGate
{
  public:
    explicit EngineGate(bool posted = false) : m_Posted(posted) {}
    EngineGate(const EngineGate&) = delete;
    EngineGate& operator=(const EngineGate&) = delete;

    void post();
    // Returns the number of posts since the previous reset.
    unsigned long reset();
    bool isPosted() const { return m_Posted.load(); }

    // The worker's side: parks until the gate is posted (true) or closed for good (false).
    // *waited tells whether the gate was reset when the worker came to it.
    bool pass(bool* waited = nullptr);
    // The worker's side: waits up to `ms` milliseconds unless the gate is closed for good (used
    // to back off after a failed service call). Returns false once closed for good.
    bool pause(int ms);

    // The owner's side: returns once the worker is parked at the gate (at once when no worker
    // ever passed it). Call after reset, or the worker may pass again at once.
    void waitParked();
    // Closes the gate for good and wakes the worker so that it leaves its loop.
    void shutDown();
    bool isShutDown() const { return m_ShutDown.load(); }

  private:
    void changed();

    // Every flag is sequentially consistent: the worker clears `parked` before it looks at
    // `posted`, the owner clears `posted` before it looks at `parked`, so an owner that sees the
    // worker parked knows that the worker will see the gate reset.
    std::atomic<bool> m_Posted;
    std::atomic<bool> m_Parked{true};
    std::atomic<bool> m_ShutDown{false};
    std::atomic<unsigned long> m_Posts{0};
    std::atomic<std::uint32_t> m_Changes{0};
    // Only for pause(): a timed wait that shutDown() cuts short (never used by the cycle thread).
    std::mutex m_PauseMutex;
    std::condition_variable m_PauseCv;
};
