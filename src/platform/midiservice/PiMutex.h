#pragma once
// A mutex that lends its owner the priority of the highest-priority thread waiting for it
// (priority inheritance). The engine's real-time cycle thread and the service's normal-priority
// thread share the service lock: without inheritance, a thread of middle priority could hold the
// service thread off the processor while it holds the lock, and the cycle thread would wait on
// both. Where the system refuses the protocol it is a plain mutex.
//
// It meets the standard Lockable requirements, so std::lock_guard and std::unique_lock take it
// and std::condition_variable_any waits on it.
#include <pthread.h>

namespace midiservice
{

class PiMutex
{
  public:
    PiMutex();
    ~PiMutex();
    PiMutex(const PiMutex&) = delete;
    PiMutex& operator=(const PiMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    // True when the mutex inherits priority (false where the system has no such mutex).
    bool inheritsPriority() const { return m_Inherits; }

  private:
    pthread_mutex_t m_Mutex;
    bool m_Inherits = false;
};

} // namespace midiservice
