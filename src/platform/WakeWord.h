#pragma once
// A word one thread sleeps on and others bump to wake it at once: a futex of its own, with a
// deadline on the monotonic clock. Neither side takes a lock, so a real-time thread may sleep on
// it while threads of normal priority wake it.
//
//   sleeper:  token = word.token(); ...decide...; word.sleepUntil(deadline, token);
//   waker:    ...change what the sleeper decided on...; word.wake();
//
// A wake that comes between token() and sleepUntil() is not lost: the sleep returns at once.
#include <atomic>
#include <chrono>
#include <cstdint>

class WakeWord
{
  public:
    WakeWord() = default;
    WakeWord(const WakeWord&) = delete;
    WakeWord& operator=(const WakeWord&) = delete;

    std::uint32_t token() const { return m_Word.load(std::memory_order_acquire); }
    // True when a wake came after `token` was taken.
    bool wokenSince(std::uint32_t token) const { return this->token() != token; }
    // Bumps the word and wakes every sleeper.
    void wake();
    // Sleeps until the steady clock reaches `deadline` or a wake comes after `token`; returns
    // false when woken (or already woken before the call), else true. It may return early
    // without a wake (a signal): callers look at the clock again.
    bool sleepUntil(std::chrono::steady_clock::time_point deadline, std::uint32_t token) const;

  private:
    mutable std::atomic<std::uint32_t> m_Word{0};
};
