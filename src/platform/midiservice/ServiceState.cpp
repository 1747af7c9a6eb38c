#include "platform/midiservice/ServiceState.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

namespace midiservice
{

namespace detail
{

// Bytes of a whole message that starts with `status`; 0 when a 16-byte record cannot carry it
// (a data byte, system exclusive, undefined system common).
std::size_t messageLength(std::uint8_t status)
{
    if (status < 0x80)
        return 0;
    if (status < 0xF0)
        return (status & 0xE0) == 0xC0 ? 2 : 3;
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF6:
        return 1;
    case 0xF0:
    case 0xF4:
    case 0xF5:
    case 0xF7:
        return 0;
    default:
        return 1; // real-time messages F8 to FF
    }
}

std::string cutName(const char* name)
{
    std::string text(name, strnlen(name, 32));
    return text;
}

} // namespace detail

int ServiceCore::State::switchInstance(Operation operation, std::uint32_t id, std::uint32_t direction,
                                       bool enable)
{
    if (int status = injectedStatus(operation))
        return status;
    if (direction != kDirectionInput && direction != kDirectionOutput)
        return kInvalidParameter;
    std::lock_guard lock(mutex);
    Instance* found = find(id);
    if (found == nullptr)
        return kInvalidInstance;
    if (found->vanished)
        return kPortVanished;
    bool& enabled = direction == kDirectionInput ? found->inputEnabled : found->outputEnabled;
    if (enabled == enable)
        return kOk;
    if (found->application) {
        enabled = enable;
        return kOk;
    }
    if (!enable) {
        enabled = false; // off in the service even when the port cannot be told
        return driver->disable(found->portKey, direction);
    }
    if (direction == kDirectionInput && (found->attributes & kAttributeInput) == 0)
        return kCanOnlyReceive;
    if (direction == kDirectionOutput && (found->attributes & kAttributeOutput) == 0)
        return kCanOnlySend;
    const int status = driver->enable(found->portKey, direction);
    if (status == kOk)
        enabled = true;
    return status;
}

int ServiceCore::State::injectedStatus(Operation operation)
{
    std::lock_guard lock(mutex);
    auto found = injected.find(static_cast<int>(operation));
    if (found == injected.end())
        return kOk;
    int status = found->second.status;
    if (found->second.remaining > 0 && --found->second.remaining == 0)
        injected.erase(found);
    return status;
}

// Emits a message on a hardware instance (when it works for output); a loopback port brings
// it back on its input at once.
void ServiceCore::State::emitOn(Instance& port, const Record& record, std::uint32_t time,
                                std::uint32_t lateness)
{
    std::size_t length = messageLength(record.status);
    if (port.vanished || !port.outputEnabled || length == 0) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const std::uint8_t bytes[3] = {record.status, record.data1, record.data2};
    if (driver->sendToPort(port.portKey, bytes, length, lateness) != kOk) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    logEmission(port.id, time, bytes, length);
    if (driver->loopsBack(port.portKey))
        input(port, record, time);
}

void ServiceCore::State::logEmission(std::uint32_t instance, std::uint32_t time, const std::uint8_t* bytes,
                                     std::size_t length)
{
    if (logCapacity == 0)
        return;
    LogEntry* entry;
    if (logCount < logCapacity) {
        if (log.size() < logCapacity && logFirst + logCount == log.size()) {
            log.emplace_back();
            entry = &log.back();
        } else {
            entry = &log[(logFirst + logCount) % log.size()];
        }
        ++logCount;
    } else {
        entry = &log[logFirst]; // full: the oldest goes
        logFirst = (logFirst + 1) % log.size();
    }
    entry->instance = instance;
    entry->time = time;
    entry->longBytes.clear();
    if (length <= sizeof entry->bytes) {
        entry->length = static_cast<std::uint8_t>(length);
        std::memcpy(entry->bytes, bytes, length);
    } else {
        entry->length = 0;
        entry->longBytes.assign(bytes, bytes + length);
    }
}

void ServiceCore::State::hold(const Held& entry)
{
    held.push_back(entry);
    std::push_heap(held.begin(), held.end(), HeldLater{});
}

Held ServiceCore::State::takeEarliest()
{
    std::pop_heap(held.begin(), held.end(), HeldLater{});
    Held entry = held.back();
    held.pop_back();
    return entry;
}

// A message that came in on a hardware instance's port reaches the instances linked from it.
void ServiceCore::State::input(Instance& port, Record record, std::uint32_t time, std::uint32_t microseconds)
{
    if (port.vanished || !port.inputEnabled) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    record.instance = port.id;
    record.time = time;
    record.flags = microseconds;
    for (std::uint32_t target : port.links)
        if (Instance* to = find(target); to != nullptr && to->application)
            keep(*to, record);
}

void ServiceCore::State::fromPort(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                                  const Arrival& arrival)
{
    if (bytes == nullptr || length == 0 || messageLength(bytes[0]) != length) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return; // system exclusive and broken messages do not fit a record
    }
    Record record;
    record.status = bytes[0];
    record.data1 = length > 1 ? bytes[1] : 0;
    record.data2 = length > 2 ? bytes[2] : 0;
    std::lock_guard lock(mutex);
    for (auto& [id, instance] : instances) {
        if (!instance.application && instance.portKey == key && !instance.vanished) {
            const std::uint64_t now = nowUs();
            publish(now / 1000);
            const std::optional<std::uint64_t> at = arrivalUs(arrival, now);
            if (!at)
                input(instance, record, static_cast<std::uint32_t>(now / 1000));
            else
                input(instance, record, static_cast<std::uint32_t>(*at / 1000),
                      static_cast<std::uint32_t>(*at % 1000));
            return;
        }
    }
    dropped.fetch_add(1, std::memory_order_relaxed);
}

std::optional<std::uint64_t> ServiceCore::State::arrivalUs(const Arrival& arrival, std::uint64_t nowUs) const
{
    const std::uint64_t start = std::uint64_t{startTime} * 1000;
    const bool real = clock == ClockMode::Real;
    const bool followsDriver = real && driverClock.load(std::memory_order_acquire);
    std::int64_t us = 0;
    switch (arrival.kind) {
    case Arrival::Kind::driverClock:
        // The driver's reading is on the service's clock only while that clock follows it.
        if (!followsDriver)
            return std::nullopt;
        return serviceUs(arrival.driverUs, nowUs);
    case Arrival::Kind::steadyClock:
        // The machine's clock is the service's only while no driver's clock leads it.
        if (!real || followsDriver)
            return std::nullopt;
        us = static_cast<std::int64_t>(start) +
             std::chrono::duration_cast<std::chrono::microseconds>(arrival.steady - epoch).count();
        break;
    case Arrival::Kind::serviceTime:
        // Its millisecond as the 32-bit clock compares it with now's.
        us =
            static_cast<std::int64_t>(nowUs / 1000 * 1000) +
            std::int64_t{static_cast<std::int32_t>(arrival.time - static_cast<std::uint32_t>(nowUs / 1000))} *
                1000 +
            std::min<std::uint32_t>(arrival.microseconds, kMaxTimeMicroseconds);
        break;
    case Arrival::Kind::now:
        return std::nullopt;
    }
    if (us <= static_cast<std::int64_t>(start))
        return std::min(start, nowUs);
    return std::min(static_cast<std::uint64_t>(us), nowUs);
}

void ServiceCore::State::keep(Instance& to, const Record& record)
{
    if (!to.inputEnabled || to.received.size() >= kReceiveQueueLimit) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    to.received.push_back(record);
    // Only a receiver waiting on this instance needs waking: the condition is shared by every
    // instance, and a message for one nobody waits on would wake all other receivers for nothing
    // (a receive that comes later finds the message queued).
    if (to.blockedReceivers > 0)
        receiveCv.notify_all();
}

// A sent message reaches every instance linked from its sender. `lateness`: how long after
// its due time it goes (the real clock's service thread can wake late).
void ServiceCore::State::deliver(std::uint32_t senderId, Record record, std::uint32_t time,
                                 std::uint32_t lateness, bool applicationsOnly)
{
    Instance* sender = find(senderId);
    if (sender == nullptr) { // deleted while its message was held
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // By index, without a copy: a loopback adds to receive queues, never to links.
    for (std::size_t i = 0; i < sender->links.size(); ++i) {
        Instance* to = find(sender->links[i]);
        if (to == nullptr)
            continue;
        if (to->application) {
            Record kept = record;
            kept.instance = senderId;
            kept.time = time;
            kept.flags = 0;
            keep(*to, kept);
        } else if (!applicationsOnly) {
            emitOn(*to, record, time, lateness);
        }
    }
}

bool ServiceCore::State::deliverAt(std::uint32_t senderId, const Record& record, std::uint32_t due,
                                   std::uint64_t dueDriverUs)
{
    Instance* sender = find(senderId);
    if (sender == nullptr)
        return false;
    bool applications = false;
    for (std::size_t i = 0; i < sender->links.size(); ++i) {
        Instance* to = find(sender->links[i]);
        if (to == nullptr)
            continue;
        if (to->application) {
            applications = true;
            continue;
        }
        const std::size_t length = messageLength(record.status);
        const std::uint8_t bytes[3] = {record.status, record.data1, record.data2};
        if (to->vanished || !to->outputEnabled || length == 0 ||
            driver->sendToPortAt(to->portKey, bytes, length, dueDriverUs) != kOk) {
            dropped.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        logEmission(to->id, due, bytes, length); // logged at the time it sounds
    }
    return applications;
}

// Emits every held message due at or before `time`, each at its own due time when the clock
// is not real (the virtual clock passes through it), else at `time`.
void ServiceCore::State::dispatchDue(std::uint64_t time)
{
    const std::uint64_t timeUs = time * 1000;
    while (!held.empty() && earliestDue() <= timeUs) {
        const Held entry = takeEarliest();
        const std::uint64_t due = entry.due / 1000;
        const std::uint64_t at = clock == ClockMode::Real ? time : due;
        deliver(entry.sender, entry.record, static_cast<std::uint32_t>(at),
                static_cast<std::uint32_t>(at - due));
    }
}

// Moves a virtual clock to `time` (never back), emitting what comes due on the way.
void ServiceCore::State::advanceTo(std::uint64_t time)
{
    std::uint64_t current = virtualNow.load(std::memory_order_relaxed);
    if (time <= current)
        return;
    while (!held.empty() && earliestDue() <= time * 1000) {
        std::uint64_t due = std::max(earliestDue() / 1000, current);
        virtualNow.store(due, std::memory_order_release);
        publish(due);
        dispatchDue(due);
    }
    virtualNow.store(time, std::memory_order_release);
    publish(time);
    paceCv.notify_all();
}

void ServiceCore::State::serviceThread()
{
    // Sleeps until the earliest held message is due, or until a send holds an earlier one; with
    // nothing held it sleeps until woken.
    pthread_setname_np(pthread_self(), "arvelo midi");
    std::unique_lock lock(mutex);
    while (!stopping) {
        // Counted as the pass begins, so that the first pass counts too: under load the thread can
        // first run only after a message it then emits was already due.
        wakeups.fetch_add(1, std::memory_order_relaxed);
        std::uint64_t now = now64();
        publish(now);
        dispatchDue(now);
        if (held.empty())
            threadCv.wait(lock);
        else
            threadCv.wait_until(lock, steadyAt((earliestDue() + 999) / 1000));
    }
}

} // namespace midiservice
