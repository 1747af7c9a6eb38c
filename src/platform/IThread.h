#pragma once
// A thread of the class library stand-in: runs one callable, optionally at real-time priority,
// and is always joined before the object goes away (the destructor waits for the function to
// return, so a thread never outlives what it was given).
//
// The time-critical priority is the first-in-first-out real-time class. Where the process may not
// use it (no privilege, a container without the capability) the thread runs at normal priority
// instead; that is no error, only isTimeCritical() tells.
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class IThread
{
  public:
    enum class Priority { normal, timeCritical };

    IThread() = default;
    // Starts the function at once.
    explicit IThread(std::function<void()> function, Priority priority = Priority::normal);
    // Joins: waits for the function to return. Whoever owns the object must first make the
    // function return (post its gate, set its stop flag).
    ~IThread();
    IThread(const IThread&) = delete;
    IThread& operator=(const IThread&) = delete;

    // Starts the function on a new thread. Throws IInvalidRequest when a thread was started and
    // not yet joined, IInvalidParameter for an empty function, IAccessError when the system
    // cannot create a thread.
    void start(std::function<void()> function, Priority priority = Priority::normal);
    // Waits for the function to return; nothing happens when no thread was started. An exception
    // that escaped the function is thrown here (once). Throws IInvalidRequest when called on the
    // thread itself.
    void join();

    // True from start until join.
    bool isStarted() const;
    // True while the function has not returned.
    bool isRunning() const;
    // True when the thread obtained the real-time priority it asked for (known when start returns).
    bool isTimeCritical() const;

    // The priority that a time-critical thread gets inside the real-time class.
    static constexpr int timeCriticalLevel = 20;

  private:
    void run(const std::function<void()>& function);

    std::mutex m_Mutex; // serialises start and join
    std::thread m_Thread;
    std::atomic<std::thread::id> m_Id{}; // of the started thread, readable without the lock
    std::exception_ptr m_Failure;
    std::atomic<bool> m_Started{false};
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_TimeCritical{false};
};
