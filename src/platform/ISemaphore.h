#pragma once
// Semaphores of the class library stand-in.
//
// IEventSemaphore is a gate, not a counter: once posted it stays open, and every wait passes,
// until it is reset. It counts the posts since the last reset, so a thread that resets it learns
// how many signals arrived meanwhile (several posts before a waiter wakes are still one opening).
//
// IMutexSemaphore is a mutual-exclusion lock that its owner may request again (each request needs
// its own release) and that refuses a release from a thread that does not own it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class IEventSemaphore
{
  public:
    enum class InitialState { reset, posted };

    explicit IEventSemaphore(InitialState state = InitialState::reset);
    IEventSemaphore(const IEventSemaphore&) = delete;
    IEventSemaphore& operator=(const IEventSemaphore&) = delete;

    // Opens the gate and wakes every waiter; posting an open gate only adds to the count.
    void post();
    // Closes the gate and returns the number of posts since the previous reset (0 when it was
    // already reset).
    unsigned long reset();
    // Waits until the gate is open; returns at once when it already is.
    void wait();
    // As wait(), giving up after timeoutMs milliseconds (0: only test, negative: no time limit).
    // True when the gate was open, false on time-out.
    bool wait(long timeoutMs);

    bool isPosted() const;
    unsigned long postCount() const;

  private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    unsigned long m_PostCount = 0;
    bool m_Posted = false;
};

class IMutexSemaphore
{
  public:
    IMutexSemaphore() = default;
    IMutexSemaphore(const IMutexSemaphore&) = delete;
    IMutexSemaphore& operator=(const IMutexSemaphore&) = delete;
    // Destroying a semaphore that some thread still holds is a fault of the owner; it is not
    // checked here.
    ~IMutexSemaphore() = default;

    // Waits until no other thread holds the semaphore; the owner may lock it again.
    void lock();
    // Takes the semaphore only when that needs no wait.
    bool tryLock();
    // Gives back one request. Throws IInvalidRequest when the calling thread is not the owner.
    void unlock();
    // True when the calling thread holds the semaphore.
    bool isOwnedByCurrentThread() const;
    // Gives back one request the calling thread is known to hold (a guard's release).
    void releaseOwned() noexcept;

    // Holds the semaphore for the lifetime of the guard.
    class Guard
    {
      public:
        explicit Guard(IMutexSemaphore& semaphore) : m_Semaphore(semaphore) { m_Semaphore.lock(); }
        // The guard's own thread took the semaphore in the constructor, so it still owns it here.
        ~Guard() { m_Semaphore.releaseOwned(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

      private:
        IMutexSemaphore& m_Semaphore;
    };

  private:
    std::recursive_mutex m_Mutex;
    std::atomic<std::thread::id> m_Owner{};
    unsigned long m_Depth = 0; // touched only by the owner
};
