#include "platform/midiservice/ServiceState.h"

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
    if (log.size() >= logCapacity)
        log.pop_front();
    log.push_back(EmittedMessage{instance, time, std::vector<std::uint8_t>(bytes, bytes + length)});
}

// A message that came in on a hardware instance's port reaches the instances linked from it.
void ServiceCore::State::input(Instance& port, Record record, std::uint32_t time)
{
    if (port.vanished || !port.inputEnabled) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    record.instance = port.id;
    record.time = time;
    record.flags = 0;
    for (std::uint32_t target : port.links)
        if (Instance* to = find(target); to != nullptr && to->application)
            keep(*to, record);
}

void ServiceCore::State::keep(Instance& to, const Record& record)
{
    if (!to.inputEnabled || to.received.size() >= kReceiveQueueLimit) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    to.received.push_back(record);
    receiveCv.notify_all();
}

// A sent message reaches every instance linked from its sender. `lateness`: how long after
// its due time it goes (the real clock's service thread can wake late).
void ServiceCore::State::deliver(std::uint32_t senderId, Record record, std::uint32_t time,
                                 std::uint32_t lateness)
{
    Instance* sender = find(senderId);
    if (sender == nullptr) { // deleted while its message was held
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::vector<std::uint32_t> targets = sender->links; // a loopback may add to queues, not links
    for (std::uint32_t target : targets) {
        Instance* to = find(target);
        if (to == nullptr)
            continue;
        if (to->application) {
            Record kept = record;
            kept.instance = senderId;
            kept.time = time;
            kept.flags = 0;
            keep(*to, kept);
        } else {
            emitOn(*to, record, time, lateness);
        }
    }
}

// Emits every held message due at or before `time`, each at its own due time when the clock
// is not real (the virtual clock passes through it), else at `time`.
void ServiceCore::State::dispatchDue(std::uint64_t time)
{
    while (!held.empty() && held.begin()->first.first <= time) {
        auto node = held.extract(held.begin());
        const std::uint64_t due = node.key().first;
        const std::uint64_t at = clock == ClockMode::Real ? time : due;
        deliver(node.mapped().sender, node.mapped().record, static_cast<std::uint32_t>(at),
                static_cast<std::uint32_t>(at - due));
    }
}

// Moves a virtual clock to `time` (never back), emitting what comes due on the way.
void ServiceCore::State::advanceTo(std::uint64_t time)
{
    std::uint64_t current = virtualNow.load(std::memory_order_relaxed);
    if (time <= current)
        return;
    while (!held.empty() && held.begin()->first.first <= time) {
        std::uint64_t due = std::max(held.begin()->first.first, current);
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
    std::unique_lock lock(mutex);
    while (!stopping) {
        std::uint64_t now = now64();
        publish(now);
        dispatchDue(now);
        std::uint64_t next = now + 1;
        if (!held.empty())
            next = std::min(next, held.begin()->first.first);
        threadCv.wait_until(lock, steadyAt(next));
    }
}

} // namespace midiservice
