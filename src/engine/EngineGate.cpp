/*
 * Implements the gate's lock-free handshake. Every change bumps m_Changes and wakes its waiters,
 * so both sides wait on that one counter. The worker loops in pass and marks itself parked before
 * each wait. waitParked returns once it sees that mark or the shutdown.
 */
#include "engine/EngineGate.h"

#include <chrono>

void EngineGate::changed()
{
    m_Changes.fetch_add(1);
    m_Changes.notify_all();
}

void EngineGate::post()
{
    m_Posts.fetch_add(1);
    m_Posted.store(true);
    changed();
}

unsigned long EngineGate::reset()
{
    m_Posted.store(false);
    // The exchange reads and clears the count in one step, so no post is lost in between.
    return m_Posts.exchange(0);
}

bool EngineGate::pass(bool* waited)
{
    if (waited != nullptr)
        *waited = !m_Posted.load();
    while (true) {
        m_Parked.store(false);
        if (m_ShutDown.load()) {
            m_Parked.store(true);
            changed();
            return false;
        }
        if (m_Posted.load())
            return true;
        m_Parked.store(true);
        changed(); // an owner in waitParked may go on
        // The counter is read before the flags are checked again. A post landing in between then
        // changes the counter, and the wait returns at once instead of missing it.
        const std::uint32_t seen = m_Changes.load();
        if (!m_Posted.load() && !m_ShutDown.load())
            m_Changes.wait(seen);
    }
}

bool EngineGate::pause(int ms)
{
    std::unique_lock lock(m_PauseMutex);
    m_PauseCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_ShutDown.load(); });
    return !m_ShutDown.load();
}

void EngineGate::waitParked()
{
    while (true) {
        const std::uint32_t seen = m_Changes.load();
        if (m_Parked.load() || m_ShutDown.load())
            return;
        m_Changes.wait(seen);
    }
}

void EngineGate::shutDown()
{
    {
        // The flag is stored under the pause mutex, so a pause that has checked its predicate but
        // not yet slept cannot miss the notify.
        std::lock_guard lock(m_PauseMutex);
        m_ShutDown.store(true);
    }
    m_PauseCv.notify_all();
    changed();
}
