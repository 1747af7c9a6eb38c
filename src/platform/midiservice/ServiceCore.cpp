/*
 * Implements the service's common core over one PortDriver. It keeps a table of instances
 * (application instances that callers create, hardware instances made from the driver's ports at
 * start), one-way links between them, timed sends held until due, per-instance receive queues and
 * the clock that paces callers. Operations on instances take the mutex of the shared State, and
 * the driver reports arrivals and port changes back through the PortListener methods, which hand
 * them to the State. start must come first: it opens the driver, reads its ports and, with a real
 * clock, starts the thread that emits held messages; shutdown stops that thread before closing the
 * driver. A table of injected statuses can make chosen operations fail a set number of times, and
 * an emission log can be read back and sized.
 */
#include "platform/midiservice/ServiceCore.h"

#include "platform/midiservice/ServiceState.h"

#include "platform/WakeWord.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <time.h>
#include <unordered_map>

namespace midiservice
{

// startTime seeds both the virtual clock and the published time word, so the word reads startTime
// before any call; the steady-clock epoch is taken at construction.
ServiceCore::ServiceCore(std::unique_ptr<PortDriver> driver, ClockMode clock, std::uint32_t startTime)
    : m(std::make_unique<State>())
{
    m->driver = std::move(driver);
    m->clock = clock;
    m->startTime = startTime;
    m->epoch = std::chrono::steady_clock::now();
    m->virtualNow.store(startTime);
    m->timeWord.store(startTime);
    m->held.reserve(kHeldReserve);
}

ServiceCore::~ServiceCore()
{
    shutdown();
}

int ServiceCore::start()
{
    std::unique_lock lock(m->mutex);
    // A second start reports success without reopening the driver or adding instances again.
    if (m->started)
        return kOk;
    int status = m->driver->open(*this);
    // A failed open leaves started false, so a later start tries again and shutdown will not close
    // the driver.
    if (status != kOk)
        return status;
    m->started = true;
    // driverOffsetUs is the steady clock's microseconds minus the driver's at one moment. Example:
    // steady 5 000 000 and driver 1 200 give 4 998 800, which maps later driver readings onto the
    // steady clock. Only a real clock follows a driver clock.
    if (std::uint64_t us = 0; m->clock == ClockMode::Real && m->driver->clockUs(us)) {
        m->driverOffsetUs = static_cast<std::int64_t>(m->steadyUs()) - static_cast<std::int64_t>(us);
        m->driverClock.store(true, std::memory_order_release);
    }
    // Each port present now becomes a hardware instance with the next id from the same counter
    // that application instances use; the shown name is cut to 32 characters and fullName keeps
    // the layer's whole name when there is one.
    for (const DriverPort& port : m->driver->ports()) {
        Instance instance;
        instance.id = m->nextId++;
        instance.classId = kHardwareClassId;
        instance.name = port.name.substr(0, 32);
        instance.fullName = port.layerName.empty() ? port.name : port.layerName;
        instance.portKey = port.key;
        instance.attributes = port.attributes;
        m->instances.emplace(instance.id, std::move(instance));
    }
    // Only a real clock gets the service thread; virtual and manual clocks move through pace,
    // paceCycles and advanceClock.
    if (m->clock == ClockMode::Real) {
        m->thread = std::thread([this] { m->serviceThread(); });
        // It emits the timed messages of ports that do not place them in time themselves: it runs
        // at the engine's priority where the system allows it (else at the normal one).
        sched_param param{};
        // 20 is clamped into the system's SCHED_FIFO range; the result of pthread_setschedparam is
        // not checked.
        param.sched_priority =
            std::clamp(20, sched_get_priority_min(SCHED_FIFO), sched_get_priority_max(SCHED_FIFO));
        pthread_setschedparam(m->thread.native_handle(), SCHED_FIFO, &param);
    }
    return kOk;
}

void ServiceCore::shutdown()
{
    std::thread thread;
    {
        std::lock_guard lock(m->mutex);
        // stopping is set once, so a second call, such as the destructor's after an explicit
        // shutdown, returns at once.
        if (m->stopping)
            return;
        m->stopping = true;
        // The thread is joined outside the lock because it needs the lock to see stopping; all
        // three condition variables are woken so blocked receivers, pacers and the service thread
        // notice it.
        thread = std::move(m->thread);
        m->receiveCv.notify_all();
        m->paceCv.notify_all();
        m->threadCv.notify_all();
    }
    if (thread.joinable())
        thread.join();
    bool wasStarted;
    {
        std::lock_guard lock(m->mutex);
        wasStarted = m->started;
    }
    // The driver is closed only if it was opened, and only after the service thread has ended.
    if (wasStarted)
        m->driver->close();
}

PortDriver& ServiceCore::driver() const
{
    return *m->driver;
}

// Returns the hardware instance bound to a driver key, or 0 when none has it; vanished instances
// still match.
std::uint32_t ServiceCore::instanceOfPort(std::uint64_t key) const
{
    std::lock_guard lock(m->mutex);
    for (const auto& [id, instance] : m->instances)
        if (!instance.application && instance.portKey == key)
            return id;
    return 0;
}

int ServiceCore::addLink(std::uint32_t from, std::uint32_t to, std::uint32_t flags)
{
    // The injected status is checked before the arguments, so an injected failure wins over every
    // other result.
    if (int status = m->injectedStatus(Operation::AddLink))
        return status;
    // Links are one-way and the flags word must be 0; a link from an instance to itself is
    // refused.
    if (flags != 0 || from == to)
        return kInvalidParameter;
    std::lock_guard lock(m->mutex);
    Instance* source = m->find(from);
    Instance* target = m->find(to);
    if (source == nullptr || target == nullptr)
        return kInvalidInstance;
    if (source->vanished || target->vanished)
        return kPortVanished;
    // A pair is kept at most once, so a second add of the same link reports kLinkExists.
    if (std::find(source->links.begin(), source->links.end(), to) != source->links.end())
        return kLinkExists;
    source->links.push_back(to);
    return kOk;
}

int ServiceCore::removeLink(std::uint32_t from, std::uint32_t to, std::uint32_t flags)
{
    if (int status = m->injectedStatus(Operation::RemoveLink))
        return status;
    if (flags != 0)
        return kInvalidParameter;
    std::lock_guard lock(m->mutex);
    Instance* source = m->find(from);
    // Unlike adding, removing does not look at vanished, so a link to a port that went away can
    // still be taken out.
    if (source == nullptr || m->find(to) == nullptr)
        return kInvalidInstance;
    auto found = std::find(source->links.begin(), source->links.end(), to);
    if (found == source->links.end())
        return kLinkNotFound;
    source->links.erase(found);
    return kOk;
}

int ServiceCore::createInstance(std::uint32_t classId, std::uint32_t* instance, const char* name)
{
    if (int status = m->injectedStatus(Operation::CreateInstance))
        return status;
    if (instance == nullptr || name == nullptr)
        return kInvalidParameter;
    // Only the application class creates instances; hardware instances come from the driver's
    // ports.
    if (classId != kApplicationClassId)
        return kInvalidClass;
    std::string text = cutName(name);
    std::lock_guard lock(m->mutex);
    if (m->stopping)
        return kInternalError;
    // Names are compared after the cut, and a vanished instance does not hold its name, so an
    // application may take the name of a port that went away.
    for (const auto& [id, existing] : m->instances)
        if (existing.name == text && !existing.vanished)
            return kDuplicateInstanceName;
    // applicationCount counts only application instances; hardware instances do not use up the
    // limit.
    if (m->applicationCount >= kMaxApplicationInstances)
        return kResourceNotAvailable;
    Instance created;
    created.id = m->nextId++;
    created.classId = classId;
    created.name = std::move(text);
    created.application = true;
    created.attributes = kAttributeInput | kAttributeOutput;
    // Application instances start enabled in both directions.
    created.inputEnabled = true;
    created.outputEnabled = true;
    *instance = created.id;
    m->instances.emplace(created.id, std::move(created));
    ++m->applicationCount;
    return kOk;
}

int ServiceCore::deleteInstance(std::uint32_t instance)
{
    if (int status = m->injectedStatus(Operation::DeleteInstance))
        return status;
    std::lock_guard lock(m->mutex);
    Instance* found = m->find(instance);
    if (found == nullptr)
        return kInvalidInstance;
    if (!found->application)
        return kNotApplicationInstance;
    // The count drops with the erase, and every link into the deleted id is removed from every
    // other instance, so no sender keeps a link to it.
    m->instances.erase(instance);
    --m->applicationCount;
    for (auto& [id, other] : m->instances)
        std::erase(other.links, instance);
    m->receiveCv.notify_all(); // a receive blocked on it returns
    return kOk;
}

int ServiceCore::enableInstance(std::uint32_t instance, std::uint32_t direction)
{
    return m->switchInstance(Operation::EnableInstance, instance, direction, true);
}

int ServiceCore::disableInstance(std::uint32_t instance, std::uint32_t direction)
{
    return m->switchInstance(Operation::DisableInstance, instance, direction, false);
}

// The class count is fixed at two: the application class and the hardware class.
int ServiceCore::classCount(std::uint32_t* count)
{
    if (int status = m->injectedStatus(Operation::ClassCount))
        return status;
    if (count == nullptr)
        return kInvalidParameter;
    *count = 2;
    return kOk;
}

int ServiceCore::classList(std::uint32_t count, void* entries)
{
    if (int status = m->injectedStatus(Operation::ClassList))
        return status;
    // Every entry's length word is checked before any is written, so one bad entry leaves the
    // whole array untouched.
    if (entries == nullptr && count != 0)
        return kInvalidParameter;
    static constexpr std::pair<std::uint32_t, const char*> classes[] = {
        {kApplicationClassId, "Application Class"},
        {kHardwareClassId, "Hardware Class"},
    };
    auto* out = static_cast<ClassEntry*>(entries);
    for (std::uint32_t i = 0; i < count; ++i)
        if (out[i].length != sizeof(ClassEntry))
            return kInvalidParameter;
    // At most two entries are filled; entries past them keep what the caller put there.
    for (std::uint32_t i = 0; i < count && i < std::size(classes); ++i) {
        out[i].id = classes[i].first;
        std::memset(out[i].name, 0, sizeof out[i].name);
        // After the memset, copying at most 39 characters leaves a terminating zero in the 40-byte
        // field.
        std::strncpy(out[i].name, classes[i].second, sizeof out[i].name - 1);
    }
    return kOk;
}

int ServiceCore::instanceCount(std::uint32_t* count)
{
    if (int status = m->injectedStatus(Operation::InstanceCount))
        return status;
    if (count == nullptr)
        return kInvalidParameter;
    // Vanished instances are not counted, matching what instanceList writes.
    std::lock_guard lock(m->mutex);
    *count = static_cast<std::uint32_t>(std::count_if(
        m->instances.begin(), m->instances.end(), [](const auto& entry) { return !entry.second.vanished; }));
    return kOk;
}

int ServiceCore::instanceList(std::uint32_t count, void* entries)
{
    if (int status = m->injectedStatus(Operation::InstanceList))
        return status;
    if (entries == nullptr && count != 0)
        return kInvalidParameter;
    auto* out = static_cast<InstanceEntry*>(entries);
    for (std::uint32_t i = 0; i < count; ++i)
        if (out[i].length != sizeof(InstanceEntry))
            return kInvalidParameter;
    std::lock_guard lock(m->mutex);
    std::uint32_t i = 0;
    // Vanished instances are skipped without using a slot; when count is smaller than the number
    // of live instances, the rest are left out and kOk is still returned.
    for (auto it = m->instances.begin(); it != m->instances.end() && i < count; ++it) {
        const Instance& instance = it->second;
        if (instance.vanished)
            continue;
        InstanceEntry& entry = out[i++];
        entry.id = instance.id;
        entry.classId = instance.classId;
        std::memset(entry.name, 0, sizeof entry.name);
        // A name of exactly 32 characters fills the field with no terminator, as InstanceEntry
        // allows.
        std::memcpy(entry.name, instance.name.data(), std::min(instance.name.size(), sizeof entry.name));
        entry.reserved = 0;
        entry.attributes = instance.attributes;
    }
    return kOk;
}

int ServiceCore::version(std::uint32_t* version)
{
    if (int status = m->injectedStatus(Operation::Version))
        return status;
    if (version == nullptr)
        return kInvalidParameter;
    *version = kServiceVersion;
    return kOk;
}

int ServiceCore::receive(std::uint32_t instance, void* buffer, std::uint32_t* size)
{
    // Even an injected failure zeroes the size, so the caller never reads stale bytes as records.
    if (int status = m->injectedStatus(Operation::Receive)) {
        if (size != nullptr)
            *size = 0;
        return status;
    }
    if (size == nullptr)
        return kInvalidParameter;
    if (buffer == nullptr) {
        *size = 0;
        return kInvalidParameter;
    }
    // room counts whole 16-byte records: a size of 40 gives 2, and the spare 8 bytes go unused;
    // under 16 gives kBufferTooSmall.
    std::uint32_t room = *size / kMessageRecordSize;
    *size = 0;
    if (room == 0)
        return kBufferTooSmall;
    std::unique_lock lock(m->mutex);
    Instance* found = m->find(instance);
    if (found == nullptr)
        return kInvalidInstance;
    if (!found->application)
        return kNotApplicationInstance;
    // blockedReceivers counts callers waiting on this instance; each exit that leaves the instance
    // in place takes the count back down.
    ++found->blockedReceivers;
    while (true) {
        if (m->stopping) {
            --found->blockedReceivers;
            return kInternalError;
        }
        if (!found->received.empty())
            break;
        // Waits with the lock released; shutdown and deleteInstance notify receiveCv.
        m->receiveCv.wait(lock);
        // The pointer must be looked up again because the table may have changed while the lock
        // was released.
        found = m->find(instance); // deleted while waiting?
        if (found == nullptr)
            return kInvalidInstance;
    }
    --found->blockedReceivers;
    // Takes at most room records, oldest first; the rest stay queued for the next call. Example: 5
    // queued and room 2 give 32 bytes, with 3 left.
    std::uint32_t n = std::min<std::uint32_t>(room, static_cast<std::uint32_t>(found->received.size()));
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::memcpy(out + std::size_t{i} * kMessageRecordSize, &found->received.front(), kMessageRecordSize);
        found->received.pop_front();
    }
    *size = n * kMessageRecordSize;
    return kOk;
}

int ServiceCore::sendMessages(const void* messages, std::uint32_t count)
{
    if (int status = m->injectedStatus(Operation::SendMessages))
        return status;
    if (messages == nullptr && count != 0)
        return kInvalidParameter;
    // Read record by record (the caller's buffer need not be aligned); nothing is allocated.
    const auto* bytes = static_cast<const std::uint8_t*>(messages);
    auto recordAt = [bytes](std::uint32_t i) {
        Record record;
        std::memcpy(&record, bytes + static_cast<std::size_t>(i) * sizeof(Record), sizeof record);
        return record;
    };
    std::lock_guard lock(m->mutex);
    // One reading of the clock serves the whole batch, so records with equal times compare alike.
    std::uint64_t now = m->now64();
    auto now32 = static_cast<std::uint32_t>(now);
    m->publish(now);
    m->dispatchDue(now); // what is due already goes before what is sent now
    const bool wasEmpty = m->held.empty();
    // The earliest due time before this batch; a new record earlier than it must wake the service
    // thread.
    const std::uint64_t earliest = wasEmpty ? 0 : m->earliestDue();
    // The driver places messages itself only when it says it can, its clock is being followed and
    // the clock is real.
    const bool placing = m->driver->placesInTime() && m->driverClock.load(std::memory_order_acquire) &&
                         m->clock == ClockMode::Real;
    const auto nowUs = placing ? static_cast<std::int64_t>(m->nowUs()) : 0;
    bool wake = false;
    // A record whose sender cannot send is dropped on its own: the others of the batch still go
    // out (one track on a port that went away must not silence every other track). The status
    // of the first refused record is returned.
    int status = kOk;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Record record = recordAt(i);
        const Instance* sender = m->find(record.instance);
        int refusal = kOk;
        if (sender == nullptr)
            refusal = kInvalidInstance;
        else if (sender->vanished)
            refusal = kPortVanished;
        else if (sender->application && !sender->outputEnabled)
            refusal = kInstanceNotEnabled;
        if (refusal != kOk) {
            if (status == kOk)
                status = refusal;
            m->dropped.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        // ahead is the signed distance from now to the record's time, so times up to half the
        // 32-bit range behind count as past. Example: now32 5 and time 0xFFFFFFFE give ahead -7.
        const auto ahead = static_cast<std::int32_t>(record.time - now32);
        // Time 0 means "now", whatever the clock reads.
        if (record.time == 0) {
            m->deliver(record.instance, record, now32);
            continue;
        }
        // The due time in microseconds, with the fraction of a millisecond the flags carry.
        const std::int64_t dueUs = (static_cast<std::int64_t>(now) + ahead) * 1000 +
                                   static_cast<std::int64_t>(timeMicroseconds(record.flags));
        // dueUs adds the flags' microseconds. Example: now 1000 ms, time 1003, flags 250 give 1
        // 003 250. kLatePlacedUs lets a record a little past due still go to the driver for
        // placing.
        if (placing && dueUs + kLatePlacedUs > nowUs) {
            // The driver places it at its frame, even one just past (a cycle that ran late keeps
            // its spacing): no thread of ours wakes for it on the way. What application instances
            // it reaches is held for them as for any driver.
            if (!m->deliverAt(record.instance, record, record.time, m->driverUs(dueUs)))
                continue;
            // A placed record that is already due is delivered now with the last argument set; a
            // later one is held with its flag set to true, unlike the unplaced case below.
            if (ahead <= 0) {
                m->deliver(record.instance, record, now32, 0, true);
                continue;
            }
            const auto due = static_cast<std::uint64_t>(dueUs);
            m->hold(Held{due, m->sendOrder++, record.instance, record, true});
            // The service thread is woken only if the held list was empty or this record is due
            // before everything already held.
            wake |= wasEmpty || due < earliest;
            continue;
        }
        // Without placing, a record that is due now is delivered at once rather than held.
        if (ahead <= 0) {
            m->deliver(record.instance, record, now32);
            continue;
        }
        // A clock that moves by whole milliseconds (virtual, manual) emits at the nearest one.
        const auto due = m->clock == ClockMode::Real ? static_cast<std::uint64_t>(dueUs)
                                                     : static_cast<std::uint64_t>(dueUs + 500) / 1000 * 1000;
        // A whole-millisecond clock rounds to the nearest millisecond: 1 003 250 becomes 1 003 000
        // and 1 003 600 becomes 1 004 000. A real clock keeps the microseconds.
        m->hold(Held{due, m->sendOrder++, record.instance, record, false});
        wake |= wasEmpty || due < earliest;
    }
    // One wake-up per batch, however many records moved the earliest due time.
    if (wake)
        m->heldChanged();
    return status;
}

int ServiceCore::sendSysex(const void* record, std::uint32_t byteCount)
{
    if (int status = m->injectedStatus(Operation::SendSysex))
        return status;
    // The smallest record is the 12-byte header followed by F0 and F7.
    if (record == nullptr || byteCount < sizeof(SysexRecordHeader) + 2)
        return kInvalidParameter;
    // Example: a byteCount of 18 gives a 6-byte message, F0 through F7.
    auto length = static_cast<std::uint32_t>(byteCount - sizeof(SysexRecordHeader));
    if (length > kMaxSysexLength)
        return kSysexTooLong;
    SysexRecordHeader header;
    std::memcpy(&header, record, sizeof header);
    const auto* bytes = static_cast<const std::uint8_t*>(record) + sizeof header;
    // The message must be framed by F0 and F7; the bytes between them are not checked.
    if (bytes[0] != 0xF0 || bytes[length - 1] != 0xF7)
        return kInvalidParameter;
    std::lock_guard lock(m->mutex);
    Instance* sender = m->find(header.instance);
    if (sender == nullptr)
        return kInvalidInstance;
    if (sender->vanished)
        return kPortVanished;
    std::uint64_t now = m->now64();
    m->publish(now);
    m->dispatchDue(now);
    // A 16-byte record cannot carry it, so only ports receive it.
    for (std::uint32_t target : std::vector<std::uint32_t>(sender->links)) {
        Instance* to = m->find(target);
        if (to == nullptr || to->application)
            continue;
        if (to->vanished || !to->outputEnabled ||
            m->driver->sendToPort(to->portKey, bytes, length, 0) != kOk) {
            m->dropped.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        m->logEmission(to->id, static_cast<std::uint32_t>(now), bytes, length);
    }
    return kOk;
}

int ServiceCore::setup(SetupRecord* record)
{
    if (int status = m->injectedStatus(Operation::Setup))
        return status;
    // The length word must equal sizeof(SetupRecord) on this machine, so a record laid out for
    // another word size is refused.
    if (record == nullptr || record->length != sizeof(SetupRecord))
        return kInvalidParameter;
    if (record->maxSysexLength != nullptr)
        *record->maxSysexLength = kMaxSysexLength;
    // Hands out the address of the atomic word that the calls reading the clock keep up to date.
    if (record->currentTime != nullptr)
        *record->currentTime = &m->timeWord;
    now(); // the word holds a fresh value from the start
    return kOk;
}

int ServiceCore::timer(std::uint32_t request)
{
    if (int status = m->injectedStatus(Operation::Timer))
        return status;
    if (request != kTimerStart && request != kTimerStop)
        return kInvalidParameter;
    std::lock_guard lock(m->mutex);
    // Only the flag is recorded; none of the sends shown here reads it.
    m->timerRunning = request == kTimerStart;
    return kOk;
}

int ServiceCore::pace(std::uint32_t milliseconds)
{
    if (int status = m->injectedStatus(Operation::Pace))
        return status;
    std::unique_lock lock(m->mutex);
    // paceDeadline yields this thread's deadline entry, and += moves it forward one period. From a
    // deadline of 1000 with a period of 10, calls aim at 1010, 1020 and so on, so one call's
    // lateness does not shift the next.
    const std::uint64_t target = m->paceDeadline(m->now64(), milliseconds) += milliseconds;
    switch (m->clock) {
    // A virtual clock jumps to the target, and the call returns without waiting.
    case ClockMode::Virtual:
        m->advanceTo(target);
        return kOk;
    case ClockMode::Manual:
        ++m->blockedPacers;
        // A manual clock waits until advanceClock moves it past the target or shutdown begins.
        m->paceCv.wait(lock, [&] { return m->stopping || m->now64() >= target; });
        --m->blockedPacers;
        return kOk;
    case ClockMode::Real:
        break;
    }
    lock.unlock();
    // An absolute sleep: the wake-up's lateness does not carry into the next deadline. Only a
    // clock that follows the driver's may need another.
    m->sleepUntilClock(target, [this](std::chrono::steady_clock::time_point at) {
        // Splits the steady time point into seconds and nanoseconds for an absolute
        // CLOCK_MONOTONIC sleep.
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
        timespec until{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        // A signal interrupts the sleep; it is resumed with the same absolute deadline.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        // The result tells sleepUntilClock whether the clock follows the driver's.
        return m->driverClock.load(std::memory_order_acquire);
    });
    // The time word is refreshed after the sleep, so readers see the time the caller woke at.
    m->publish(m->now64());
    return kOk;
}

std::uint32_t ServiceCore::paceCycles(std::uint32_t period, std::uint32_t cycles, const WakeWord& wake,
                                      std::uint32_t token)
{
    // Zero cycles return 0 at once and leave the thread's deadline where it was.
    if (cycles == 0)
        return 0;
    std::unique_lock lock(m->mutex);
    // The deadline the first period counts from.
    const std::uint64_t base = m->paceDeadline(m->now64(), period);
    const std::uint64_t target = base + std::uint64_t{period} * cycles;
    // The periods that have come by `time`, at most `cycles`.
    auto come = [&](std::uint64_t time) -> std::uint32_t {
        // Counts whole periods from base. Example: base 1000, period 10 and cycles 4 give a target
        // of 1040; time 1027 gives 2, time 995 gives 0 and time 1045 gives 4.
        if (time >= target)
            return cycles;
        return time <= base ? 0u
                            : static_cast<std::uint32_t>((time - base) / std::max<std::uint32_t>(1, period));
    };
    // The thread's deadline is then set to base + period × done. Example: base 1000, period 10 and
    // done 2 give 1020, so a call woken early resumes at the last whole period.
    std::uint32_t done = 0;
    switch (m->clock) {
    case ClockMode::Virtual:
        // A virtual clock is not advanced when a wake has come since the token; done then counts
        // only the periods already passed.
        if (!wake.wokenSince(token))
            m->advanceTo(target);
        done = come(m->now64());
        break;
    case ClockMode::Manual:
        // blockedPacers counts callers waiting on the manual clock.
        ++m->blockedPacers;
        // A wake does not signal the condition: look for it every millisecond of real time.
        while (!m->stopping && m->now64() < target && !wake.wokenSince(token))
            m->paceCv.wait_for(lock, std::chrono::milliseconds(1));
        --m->blockedPacers;
        // Shutdown reports every cycle done, so a caller's loop ends.
        done = m->stopping ? cycles : come(m->now64());
        break;
    case ClockMode::Real: {
        // The lock is released for the whole sleep and taken again before the deadline is stored.
        lock.unlock();
        // A wake ends the sleep early.
        m->sleepUntilClock(
            target, [&](std::chrono::steady_clock::time_point at) { return wake.sleepUntil(at, token); });
        const std::uint64_t after = m->now64();
        m->publish(after);
        done = come(after);
        lock.lock();
        break;
    }
    }
    // The thread's entry may have moved (a rehash): look it up again.
    m->paceDeadlines[std::this_thread::get_id()] = base + std::uint64_t{period} * done;
    return done;
}

std::uint32_t ServiceCore::now() const
{
    // Every read publishes the time, so the word from setup stays current between service-thread
    // updates.
    std::uint64_t time = m->now64();
    m->publish(time);
    return static_cast<std::uint32_t>(time);
}

const char* ServiceCore::backendName() const
{
    return m->driver->name();
}

ClockMode ServiceCore::clockMode() const
{
    return m->clock;
}

void ServiceCore::advanceClock(std::uint32_t milliseconds)
{
    // A real clock ignores the call; the others move forward by the given milliseconds under the
    // lock.
    if (m->clock == ClockMode::Real)
        return;
    std::lock_guard lock(m->mutex);
    m->advanceTo(m->virtualNow.load(std::memory_order_relaxed) + milliseconds);
}

void ServiceCore::injectStatus(Operation operation, int status, int times)
{
    std::lock_guard lock(m->mutex);
    // A count of 0 or a status of kOk removes the operation's entry; anything else replaces it.
    if (times == 0 || status == kOk)
        m->injected.erase(static_cast<int>(operation));
    else
        m->injected[static_cast<int>(operation)] = Injected{status, times};
}

void ServiceCore::clearInjectedStatuses()
{
    std::lock_guard lock(m->mutex);
    m->injected.clear();
}

// An unknown instance reads as zero waiters.
std::size_t ServiceCore::blockedReceivers(std::uint32_t instance) const
{
    std::lock_guard lock(m->mutex);
    auto found = m->instances.find(instance);
    return found == m->instances.end() ? 0 : found->second.blockedReceivers;
}

std::size_t ServiceCore::keptMessages(std::uint32_t instance) const
{
    std::lock_guard lock(m->mutex);
    auto found = m->instances.find(instance);
    // An unknown instance reads as zero kept messages.
    return found == m->instances.end() ? 0 : found->second.received.size();
}

std::size_t ServiceCore::blockedPacers() const
{
    std::lock_guard lock(m->mutex);
    return m->blockedPacers;
}

std::size_t ServiceCore::heldMessages() const
{
    std::lock_guard lock(m->mutex);
    return m->held.size();
}

std::uint64_t ServiceCore::serviceThreadWakeups() const
{
    return m->wakeups.load(std::memory_order_relaxed);
}

std::uint64_t ServiceCore::droppedMessages() const
{
    return m->dropped.load(std::memory_order_relaxed);
}

void ServiceCore::setLogCapacity(std::size_t capacity)
{
    std::lock_guard lock(m->mutex);
    // What the log kept, oldest first, within the new capacity.
    std::vector<LogEntry> kept;
    // Keeps the newest min(capacity, count) entries, oldest first. Example: 5 logged with capacity
    // 3 keeps the last 3; with nothing logged the loop does not run, so no modulo is taken of an
    // empty log.
    const std::size_t keep = std::min(capacity, m->logCount);
    // Reserves no more than kLogReserve.
    kept.reserve(std::min(std::max(capacity, keep), kLogReserve));
    // logFirst marks the oldest entry in the ring, so entry i is at (logFirst + i) modulo the
    // log's size.
    for (std::size_t i = m->logCount - keep; i < m->logCount; ++i)
        kept.push_back(m->log[(m->logFirst + i) % m->log.size()]);
    m->log = std::move(kept);
    m->logFirst = 0;
    m->logCount = keep;
    m->logCapacity = capacity;
}

std::vector<EmittedMessage> ServiceCore::emitted() const
{
    std::lock_guard lock(m->mutex);
    std::vector<EmittedMessage> out;
    out.reserve(m->logCount);
    for (std::size_t i = 0; i < m->logCount; ++i) {
        const LogEntry& entry = m->log[(m->logFirst + i) % m->log.size()];
        // A length of 0 marks an entry whose bytes are kept in longBytes rather than in the inline
        // array.
        out.push_back(EmittedMessage{entry.instance, entry.time,
                                     entry.length > 0
                                         ? std::vector<std::uint8_t>(entry.bytes, entry.bytes + entry.length)
                                         : entry.longBytes});
    }
    return out;
}

void ServiceCore::clearEmitted()
{
    std::lock_guard lock(m->mutex);
    // Only the ring's indices are reset; the storage and the capacity stay.
    m->logFirst = 0;
    m->logCount = 0;
}

void ServiceCore::portInput(std::uint64_t key, const std::uint8_t* bytes, std::size_t length)
{
    // A default Arrival carries no time of arrival.
    m->fromPort(key, bytes, length, Arrival{});
}

void ServiceCore::portInputAt(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                              std::uint64_t driverUs)
{
    Arrival arrival;
    // Each arrival variant tags how the time was taken, and fromPort does the routing.
    arrival.kind = Arrival::Kind::driverClock;
    arrival.driverUs = driverUs;
    m->fromPort(key, bytes, length, arrival);
}

void ServiceCore::portInputArrived(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                                   std::chrono::steady_clock::time_point arrived)
{
    Arrival arrival;
    arrival.kind = Arrival::Kind::steadyClock;
    arrival.steady = arrived;
    m->fromPort(key, bytes, length, arrival);
}

void ServiceCore::portInputAtServiceTime(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                                         std::uint32_t time, std::uint32_t microseconds)
{
    Arrival arrival;
    arrival.kind = Arrival::Kind::serviceTime;
    arrival.time = time;
    arrival.microseconds = microseconds;
    m->fromPort(key, bytes, length, arrival);
}

void ServiceCore::portVanished(std::uint64_t key)
{
    {
        std::lock_guard lock(m->mutex);
        // Every hardware instance with the key is marked, so sends to it fail with kPortVanished
        // and it drops out of counts and lists.
        for (auto& [id, instance] : m->instances)
            if (!instance.application && instance.portKey == key)
                instance.vanished = true;
    }
    // The watcher is told after the core's lock is released.
    m->tellPortWatcher();
}

void ServiceCore::portReturned(std::uint64_t key)
{
    {
        std::lock_guard lock(m->mutex);
        for (auto& [id, instance] : m->instances)
            if (!instance.application && instance.portKey == key)
                instance.vanished = false;
    }
    m->tellPortWatcher();
}

int ServiceCore::portState(std::uint32_t instance, PortState& state) const
{
    std::lock_guard lock(m->mutex);
    const auto found = m->instances.find(instance);
    // Only hardware instances have port state; application ids and unknown ids both give
    // kInvalidInstance.
    if (found == m->instances.end() || found->second.application)
        return kInvalidInstance;
    state.fullName = found->second.fullName;
    state.present = !found->second.vanished;
    return kOk;
}

void ServiceCore::setPortWatcher(std::function<void()> watcher)
{
    // The watcher has its own mutex, separate from the core's.
    std::lock_guard lock(m->watcherMutex);
    m->portWatcher = std::move(watcher);
}

} // namespace midiservice
