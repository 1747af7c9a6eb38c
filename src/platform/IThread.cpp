#include "platform/IThread.h"

#include "platform/IException.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <system_error>
#include <utility>

IThread::IThread(std::function<void()> function, Priority priority)
{
    start(std::move(function), priority);
}

IThread::~IThread()
{
    try {
        join();
    } catch (...) {
        // A failure of the function has nobody left to report to; joining is what matters.
    }
}

void IThread::start(std::function<void()> function, Priority priority)
{
    if (!function)
        throw IInvalidParameter("A thread needs a function to run");
    std::lock_guard lock(m_Mutex);
    if (m_Thread.joinable())
        throw IInvalidRequest("The thread is already started");
    m_Failure = nullptr;
    m_TimeCritical.store(false);
    m_Running.store(true);
    try {
        m_Thread = std::thread([this, function = std::move(function)] { run(function); });
    } catch (const std::system_error& error) {
        m_Running.store(false);
        throw IAccessError(std::string("A thread cannot be created: ") + error.what());
    }
    m_Id.store(m_Thread.get_id());
    m_Started.store(true);
    if (priority == Priority::timeCritical) {
        sched_param param{};
        param.sched_priority = std::clamp(timeCriticalLevel, sched_get_priority_min(SCHED_FIFO),
                                          sched_get_priority_max(SCHED_FIFO));
        // Refused without the privilege: the thread then keeps the normal class.
        if (pthread_setschedparam(m_Thread.native_handle(), SCHED_FIFO, &param) == 0)
            m_TimeCritical.store(true);
    }
}

void IThread::run(const std::function<void()>& function)
{
    std::exception_ptr failure;
    try {
        function();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The owner reads it only after the join, which orders this write before that read.
        m_Failure = failure;
    }
    m_Running.store(false);
}

void IThread::join()
{
    // Tested before the lock too: the owner may hold it while it waits for this very thread.
    if (m_Id.load() == std::this_thread::get_id())
        throw IInvalidRequest("A thread cannot wait for itself");
    std::exception_ptr failure;
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Thread.joinable())
            return;
        if (m_Thread.get_id() == std::this_thread::get_id())
            throw IInvalidRequest("A thread cannot wait for itself");
        m_Thread.join();
        m_Id.store(std::thread::id());
        m_Started.store(false);
        failure = std::exchange(m_Failure, nullptr);
    }
    if (failure)
        std::rethrow_exception(failure);
}

bool IThread::isStarted() const
{
    return m_Started.load();
}

bool IThread::isRunning() const
{
    return m_Running.load();
}

bool IThread::isTimeCritical() const
{
    return m_TimeCritical.load();
}
