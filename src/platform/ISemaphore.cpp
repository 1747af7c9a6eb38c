/*
 * Implements the event gate and the owner-checked recursive lock. The gate keeps its open flag and
 * post count under one mutex, and waiters sleep on a condition variable until the flag is set. The
 * lock wraps a recursive mutex and records the owner's id and nesting depth, so that unlock can
 * refuse a thread that does not hold it.
 */
#include "platform/ISemaphore.h"

#include "platform/IException.h"

#include <chrono>

IEventSemaphore::IEventSemaphore(InitialState state) : m_Posted(state == InitialState::posted) {}

void IEventSemaphore::post()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Posted = true;
        ++m_PostCount;
    }
    // Notified after the lock is released; each waiter re-tests m_Posted under the mutex, so it
    // loses nothing.
    m_Changed.notify_all();
}

unsigned long IEventSemaphore::reset()
{
    std::lock_guard lock(m_Mutex);
    // Read and cleared under the same lock as the flag, so a concurrent post is either counted
    // here or leaves the gate open afterwards.
    const unsigned long count = m_PostCount;
    m_PostCount = 0;
    m_Posted = false;
    return count;
}

void IEventSemaphore::wait()
{
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Posted; });
}

bool IEventSemaphore::wait(long timeoutMs)
{
    std::unique_lock lock(m_Mutex);
    if (timeoutMs < 0) {
        m_Changed.wait(lock, [this] { return m_Posted; });
        return true;
    }
    if (timeoutMs == 0)
        return m_Posted;
    // The deadline is fixed once, so spurious wake-ups do not stretch the time-out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return m_Changed.wait_until(lock, deadline, [this] { return m_Posted; });
}

bool IEventSemaphore::isPosted() const
{
    std::lock_guard lock(m_Mutex);
    return m_Posted;
}

unsigned long IEventSemaphore::postCount() const
{
    std::lock_guard lock(m_Mutex);
    return m_PostCount;
}

void IMutexSemaphore::lock()
{
    m_Mutex.lock();
    m_Owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // Counts nested requests: two locks give depth 2, and the first unlock keeps the owner.
    ++m_Depth;
}

bool IMutexSemaphore::tryLock()
{
    if (!m_Mutex.try_lock())
        return false;
    m_Owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++m_Depth;
    return true;
}

void IMutexSemaphore::unlock()
{
    // Only the owner can see its own id here: another thread reads either no id or someone else's.
    if (!isOwnedByCurrentThread())
        throw IInvalidRequest("The mutex semaphore is not owned by the calling thread");
    releaseOwned();
}

void IMutexSemaphore::releaseOwned() noexcept
{
    // The owner is cleared before the mutex is released, so it cannot overwrite the id of the next
    // thread to take it.
    if (--m_Depth == 0)
        m_Owner.store(std::thread::id(), std::memory_order_relaxed);
    m_Mutex.unlock();
}

bool IMutexSemaphore::isOwnedByCurrentThread() const
{
    return m_Owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}
