#include "engine/EngineGate.h"

#include <chrono>

void EngineGate::post()
{
    std::lock_guard lock(m_Mutex);
    m_Posted = true;
    ++m_Posts;
    m_Changed.notify_all();
}

unsigned long EngineGate::reset()
{
    std::lock_guard lock(m_Mutex);
    m_Posted = false;
    const unsigned long posts = m_Posts;
    m_Posts = 0;
    return posts;
}

bool EngineGate::isPosted() const
{
    std::lock_guard lock(m_Mutex);
    return m_Posted;
}

bool EngineGate::pass(bool* waited)
{
    std::unique_lock lock(m_Mutex);
    if (waited != nullptr)
        *waited = !m_Posted;
    m_Parked = true;
    m_Changed.notify_all();
    m_Changed.wait(lock, [this] { return m_Posted || m_ShutDown; });
    if (m_ShutDown)
        return false;
    m_Parked = false;
    return true;
}

bool EngineGate::pause(int ms)
{
    std::unique_lock lock(m_Mutex);
    m_Changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_ShutDown; });
    return !m_ShutDown;
}

void EngineGate::waitParked()
{
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Parked || m_ShutDown; });
}

void EngineGate::shutDown()
{
    std::lock_guard lock(m_Mutex);
    m_ShutDown = true;
    m_Changed.notify_all();
}

bool EngineGate::isShutDown() const
{
    std::lock_guard lock(m_Mutex);
    return m_ShutDown;
}
