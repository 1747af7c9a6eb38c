#pragma once
// The state behind ServiceCore, shared by its two source files: ServiceCore.cpp (the operations)
// and ServiceState.cpp (routing, timed dispatch and the clock).
#include "platform/midiservice/MidiServiceStatus.h"
#include "platform/midiservice/PiMutex.h"
#include "platform/midiservice/ServiceCore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace midiservice
{

namespace detail
{

using Record = MessageRecord;

struct Instance {
    std::uint32_t id = 0;
    std::uint32_t classId = 0;
    std::string name;
    std::string fullName; // hardware instances: the layer's own name of the port
    bool application = false;
    std::uint64_t portKey = 0;
    std::uint32_t attributes = 0;
    bool inputEnabled = false;
    bool outputEnabled = false;
    bool vanished = false;
    std::vector<std::uint32_t> links; // targets, in the order they were added
    std::deque<Record> received;      // application instances: kept for receive
    std::size_t blockedReceivers = 0;
};

struct Held {
    std::uint64_t due = 0;   // on the 64-bit clock, in microseconds
    std::uint64_t order = 0; // order of sending: equal times keep it
    std::uint32_t sender = 0;
    Record record;
    bool applicationsOnly = false; // its ports have it already (a driver that places in time)
};

// How long past its due time a timed message is still placed at its own frame by a driver that
// places messages in time; one later than that goes at once.
constexpr std::int64_t kLatePlacedUs = 1000000;

// Orders the held heap so that its front is the earliest (then the first sent).
struct HeldLater {
    bool operator()(const Held& a, const Held& b) const
    {
        return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
};

// One emission as the log keeps it: short messages without memory of their own.
struct LogEntry {
    std::uint32_t instance = 0;
    std::uint32_t time = 0;
    std::uint8_t length = 0;
    std::uint8_t bytes[3] = {0, 0, 0};
    std::vector<std::uint8_t> longBytes; // system exclusive
};

struct Injected {
    int status = 0;
    int remaining = 0; // < 0: until cleared
};

// When a message from a port arrived, as its driver (or a test) says: now when it says nothing.
struct Arrival {
    enum class Kind { now, driverClock, steadyClock, serviceTime } kind = Kind::now;
    std::uint64_t driverUs = 0;                     // driverClock: the driver's clockUs reading
    std::chrono::steady_clock::time_point steady{}; // steadyClock: the machine's monotonic clock
    std::uint32_t time = 0;                         // serviceTime: the service's clock
    std::uint32_t microseconds = 0;                 // and the microseconds past its millisecond
};

// Bytes of a whole message that starts with `status`; 0 when a 16-byte record cannot carry it.
std::size_t messageLength(std::uint8_t status);
// A name as the service keeps it: at most 32 characters.
std::string cutName(const char* name);

} // namespace detail

using detail::Arrival;
using detail::cutName;
using detail::Held;
using detail::HeldLater;
using detail::Injected;
using detail::Instance;
using detail::kLatePlacedUs;
using detail::LogEntry;
using detail::messageLength;
using detail::Record;

struct ServiceCore::State {
    std::unique_ptr<PortDriver> driver;
    ClockMode clock;
    std::uint32_t startTime;
    std::chrono::steady_clock::time_point epoch;

    // Inherits priority: the real-time cycle thread takes it, and so does the service thread.
    mutable PiMutex mutex;
    std::condition_variable_any receiveCv; // a message kept, an instance deleted, shut down
    std::condition_variable_any paceCv;    // the manual clock moved, shut down
    std::condition_variable_any threadCv;  // the service thread's sleep
    bool stopping = false;
    bool started = false;
    bool timerRunning = false;
    std::thread thread;

    std::map<std::uint32_t, Instance> instances; // by id: the instance list's order
    std::uint32_t nextId = 1;
    std::size_t applicationCount = 0;

    // Timed messages: a heap (earliest first) in storage reserved up front, so that a timed send
    // takes no memory while fewer than kHeldReserve wait.
    std::vector<Held> held;
    std::uint64_t sendOrder = 0;
    void hold(const Held& entry);
    Held takeEarliest();
    std::uint64_t earliestDue() const { return held.front().due; }

    std::unordered_map<std::thread::id, std::uint64_t> paceDeadlines;
    std::size_t blockedPacers = 0;
    // The calling thread's pace deadline, the one its next period counts from: afresh from `now`
    // on its first call, and for a thread more than `period` (and the resync margin) behind.
    std::uint64_t& paceDeadline(std::uint64_t now, std::uint32_t period)
    {
        auto [entry, first] = paceDeadlines.try_emplace(std::this_thread::get_id(), 0);
        if (first || now > entry->second + period + kPaceResyncMs)
            entry->second = now;
        return entry->second;
    }
    // Sleeps (without the lock) until the clock reads `target`, by `sleep(steady time)`, which
    // says whether to go on. A clock that follows the driver's is reached by an estimate: it
    // sleeps again until the clock is really there.
    template <class Sleep> void sleepUntilClock(std::uint64_t target, Sleep sleep)
    {
        for (int attempt = 0; attempt < 100 && now64() < target; ++attempt) {
            auto at = steadyAt(target);
            if (attempt > 0)
                at = std::max(at, std::chrono::steady_clock::now() + std::chrono::microseconds(100));
            if (!sleep(at))
                return;
        }
    }

    // Told when a port goes or comes back; its own lock, which the cycle thread never takes.
    std::mutex watcherMutex;
    std::function<void()> portWatcher;
    void tellPortWatcher()
    {
        std::lock_guard lock(watcherMutex);
        if (portWatcher)
            portWatcher();
    }

    std::map<int, Injected> injected;
    std::atomic<std::uint64_t> dropped{0};
    std::atomic<std::uint64_t> wakeups{0}; // passes of the service thread: its first and each wake-up

    // The emission log: a ring of `logCapacity` entries at most (storage grows up to it).
    std::vector<LogEntry> log;
    std::size_t logFirst = 0;
    std::size_t logCount = 0;
    std::size_t logCapacity = 0;

    // The clock: milliseconds on 64 bits (never wraps), the service's 32-bit clock its low half.
    std::atomic<std::uint64_t> virtualNow{0};
    mutable std::atomic<std::uint32_t> timeWord{0};

    // The real clock follows the driver's where it has one: driverOffsetUs makes the driver's
    // microseconds go on from the steady clock's value when the driver opened.
    std::atomic<bool> driverClock{false};
    std::int64_t driverOffsetUs = 0; // written before driverClock is set

    std::uint64_t steadyUs() const
    {
        auto elapsed = std::chrono::steady_clock::now() - epoch;
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
    }
    // The clock in microseconds (the real clock's fraction of a millisecond included).
    std::uint64_t nowUs() const
    {
        if (clock != ClockMode::Real)
            return virtualNow.load(std::memory_order_acquire) * 1000;
        std::uint64_t us = 0;
        if (driverClock && driver->clockUs(us))
            return std::uint64_t{startTime} * 1000 +
                   static_cast<std::uint64_t>(static_cast<std::int64_t>(us) + driverOffsetUs);
        return std::uint64_t{startTime} * 1000 + steadyUs();
    }
    std::uint64_t now64() const
    {
        if (clock != ClockMode::Real)
            return virtualNow.load(std::memory_order_acquire);
        return nowUs() / 1000;
    }

    // Moves the published time word forwards only (several threads publish).
    void publish(std::uint64_t time) const
    {
        auto value = static_cast<std::uint32_t>(time);
        std::uint32_t current = timeWord.load(std::memory_order_relaxed);
        while (timeBefore(current, value) &&
               !timeWord.compare_exchange_weak(current, value, std::memory_order_release,
                                               std::memory_order_relaxed)) {
        }
    }

    // When the steady clock reaches service time `time` (milliseconds).
    std::chrono::steady_clock::time_point steadyAt(std::uint64_t time) const
    {
        std::chrono::steady_clock::time_point at;
        const std::int64_t us = static_cast<std::int64_t>(time - startTime) * 1000 - driverOffsetUs;
        if (driverClock && us >= 0 && driver->steadyAtClock(static_cast<std::uint64_t>(us), at))
            return at;
        return epoch + std::chrono::milliseconds(time - startTime);
    }
    int injectedStatus(Operation operation);
    // Enables or disables an instance in one direction: an application instance in the service
    // alone, a hardware instance through its port.
    int switchInstance(Operation operation, std::uint32_t id, std::uint32_t direction, bool enable);
    // Emits a message on a hardware instance (when it works for output); a loopback port brings
    // it back on its input at once.
    void emitOn(Instance& port, const Record& record, std::uint32_t time, std::uint32_t lateness);
    void logEmission(std::uint32_t instance, std::uint32_t time, const std::uint8_t* bytes,
                     std::size_t length);
    // A message that came in on a hardware instance's port reaches the instances linked from it,
    // stamped `time` with `microseconds` past that millisecond in its flags.
    void input(Instance& port, Record record, std::uint32_t time, std::uint32_t microseconds = 0);
    // A message from the driver for the hardware instance of port `key`, arrived as `arrival` says.
    void fromPort(std::uint64_t key, const std::uint8_t* bytes, std::size_t length, const Arrival& arrival);
    // The service time (microseconds on the 64-bit clock) of an arrival, for a message handed over
    // at `nowUs`: never after it, nor before the clock's start. None when it counts as now (the
    // driver said nothing, or said it on a clock the service does not follow).
    std::optional<std::uint64_t> arrivalUs(const Arrival& arrival, std::uint64_t nowUs) const;
    // Messages the service thread must emit: wakes it when the earliest one changed.
    void heldChanged() { threadCv.notify_all(); }
    void keep(Instance& to, const Record& record);
    // A sent message reaches every instance linked from its sender. `lateness`: how long after
    // its due time it goes (the real clock's service thread can wake late).
    void deliver(std::uint32_t senderId, Record record, std::uint32_t time, std::uint32_t lateness = 0,
                 bool applicationsOnly = false);
    // A timed message handed at once to the ports linked from its sender, for a driver that places
    // messages in time, with its due time on the driver's clock; true when an application instance
    // is linked too (it must be held for them).
    bool deliverAt(std::uint32_t senderId, const Record& record, std::uint32_t due,
                   std::uint64_t dueDriverUs);
    // The service time (microseconds) at which the driver's clock read `driverUs`, for a message
    // that arrived then and is handed over at `nowUs`: never after `nowUs` (a reading the clock
    // has not reached comes from a driver that got ahead of itself) nor before the clock's start.
    std::uint64_t serviceUs(std::uint64_t driverUs, std::uint64_t nowUs) const
    {
        const std::uint64_t start = std::uint64_t{startTime} * 1000;
        const std::int64_t us =
            static_cast<std::int64_t>(start) + static_cast<std::int64_t>(driverUs) + driverOffsetUs;
        if (us <= static_cast<std::int64_t>(start))
            return std::min(start, nowUs);
        return std::min(static_cast<std::uint64_t>(us), nowUs);
    }
    // The driver's clock reading (clockUs) at service time `us` (microseconds; 0 for one before
    // the driver's clock began).
    std::uint64_t driverUs(std::int64_t us) const
    {
        const std::int64_t since = us - static_cast<std::int64_t>(startTime) * 1000 - driverOffsetUs;
        return since > 0 ? static_cast<std::uint64_t>(since) : 0;
    }
    // Emits every held message due at or before `time`, each at its own due time when the clock
    // is not real (the virtual clock passes through it), else at `time`.
    void dispatchDue(std::uint64_t time);
    // Moves a virtual clock to `time` (never back), emitting what comes due on the way.
    void advanceTo(std::uint64_t time);
    void serviceThread();

    Instance* find(std::uint32_t id)
    {
        auto found = instances.find(id);
        return found == instances.end() ? nullptr : &found->second;
    }
};

} // namespace midiservice
