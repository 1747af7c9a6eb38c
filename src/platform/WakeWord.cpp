#include "platform/WakeWord.h"

#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the word must be a plain 32-bit futex word");

namespace
{

std::uint32_t* address(std::atomic<std::uint32_t>& word)
{
    return reinterpret_cast<std::uint32_t*>(&word);
}

} // namespace

void WakeWord::wake()
{
    m_Word.fetch_add(1, std::memory_order_acq_rel);
    syscall(SYS_futex, address(m_Word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

bool WakeWord::sleepUntil(std::chrono::steady_clock::time_point deadline, std::uint32_t token) const
{
    if (wokenSince(token))
        return false;
    // An absolute deadline on CLOCK_MONOTONIC (the steady clock's): the wait's own lateness does
    // not add up, as with clock_nanosleep.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
    if (ns <= 0)
        return true;
    const timespec until{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    // Returns at a wake, at the deadline, on a signal, or at once when the word is no longer `token`.
    syscall(SYS_futex, address(m_Word), FUTEX_WAIT_BITSET_PRIVATE, token, &until, nullptr,
            FUTEX_BITSET_MATCH_ANY);
    return !wokenSince(token);
}
