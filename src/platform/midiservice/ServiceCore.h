#pragma once
// The part of the real-time MIDI service that every backend shares: classes, instances, links,
// timed sends, receive queues, the clock, pace and injected statuses. A backend supplies only a
// PortDriver for its hardware ports.
#include "platform/midiservice/MidiService.h"
#include "platform/midiservice/PortDriver.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace midiservice
{

enum class ClockMode {
    Real,    // the monotonic clock of the machine, in milliseconds
    Virtual, // moves only by advanceClock and by pace (pace moves it to the caller's deadline)
    Manual,  // moves only by advanceClock; pace blocks until the clock reaches the deadline
};

// The operations, numbered by their ordinals, for injected statuses.
enum class Operation : int {
    AddLink = 1,
    CreateInstance = 2,
    DeleteInstance = 3,
    DisableInstance = 4,
    EnableInstance = 5,
    ClassList = 6,
    InstanceList = 10,
    ClassCount = 12,
    InstanceCount = 14,
    Version = 15,
    RemoveLink = 16,
    Receive = 17,
    SendMessages = 18,
    SendSysex = 19,
    Setup = 23,
    Timer = 26,
    Pace = 28,
};

// One message a hardware instance emitted, with the service time of the emission.
struct EmittedMessage {
    std::uint32_t instance = 0; // the hardware instance
    std::uint32_t time = 0;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const EmittedMessage&, const EmittedMessage&) = default;
};

// The class whose instances are ours ("Application..."), and the class of the ports.
constexpr std::uint32_t kApplicationClassId = 1;
constexpr std::uint32_t kHardwareClassId = 2;
// The version word the service reports: 1.0.0.0.1 read as bits 14-15, 10-13, 6-9, 4-5, 0-3.
constexpr std::uint32_t kServiceVersion = 0x4001;
// Most messages one application instance keeps for receive; further ones are dropped.
constexpr std::size_t kReceiveQueueLimit = 8192;
// Timed messages the service holds without taking memory (more may wait, at a cost).
constexpr std::size_t kHeldReserve = 16384;
// Log entries whose storage is taken up front (the log grows beyond them up to its capacity).
constexpr std::size_t kLogReserve = 1u << 16;
// Most application instances at one time.
constexpr std::size_t kMaxApplicationInstances = 256;

class ServiceCore : public MidiService, public PortListener
{
  public:
    ServiceCore(std::unique_ptr<PortDriver> driver, ClockMode clock, std::uint32_t startTime);
    ~ServiceCore() override;
    ServiceCore(const ServiceCore&) = delete;
    ServiceCore& operator=(const ServiceCore&) = delete;

    // Opens the driver and makes a hardware instance of each of its ports; starts the service
    // thread (real clock). A status: the backend is unusable unless it is kOk.
    int start();

    int addLink(std::uint32_t from, std::uint32_t to, std::uint32_t flags) override;
    int createInstance(std::uint32_t classId, std::uint32_t* instance, const char* name) override;
    int deleteInstance(std::uint32_t instance) override;
    int disableInstance(std::uint32_t instance, std::uint32_t direction) override;
    int enableInstance(std::uint32_t instance, std::uint32_t direction) override;
    int classList(std::uint32_t count, void* entries) override;
    int instanceList(std::uint32_t count, void* entries) override;
    int classCount(std::uint32_t* count) override;
    int instanceCount(std::uint32_t* count) override;
    int version(std::uint32_t* version) override;
    int removeLink(std::uint32_t from, std::uint32_t to, std::uint32_t flags) override;
    int receive(std::uint32_t instance, void* buffer, std::uint32_t* size) override;
    int sendMessages(const void* messages, std::uint32_t count) override;
    int sendSysex(const void* record, std::uint32_t byteCount) override;
    int setup(SetupRecord* record) override;
    int timer(std::uint32_t request) override;
    int pace(std::uint32_t milliseconds) override;
    std::uint32_t paceCycles(std::uint32_t period, std::uint32_t cycles, const WakeWord& wake,
                             std::uint32_t token) override;
    int portState(std::uint32_t instance, PortState& state) const override;
    void setPortWatcher(std::function<void()> watcher) override;
    std::uint32_t now() const override;
    const char* backendName() const override;

    ClockMode clockMode() const;
    // Moves a virtual or manual clock on by `milliseconds` and emits what came due; nothing on
    // the real clock.
    void advanceClock(std::uint32_t milliseconds);

    // The next `times` calls of `operation` return `status` without acting (times < 0: every
    // call until cleared).
    void injectStatus(Operation operation, int status, int times = 1);
    void clearInjectedStatuses();

    // For tests that wait for a state instead of a time: threads now blocked in receive on the
    // instance, messages kept for receive on it, threads now blocked in pace (manual clock),
    // timed messages not yet due (a thread in paceCycles counts as blocked in pace), messages dropped (full
    // receive queue, disabled or vanished port, not a MIDI message).
    std::size_t blockedReceivers(std::uint32_t instance) const;
    std::size_t keptMessages(std::uint32_t instance) const;
    std::size_t blockedPacers() const;
    std::size_t heldMessages() const;
    std::uint64_t droppedMessages() const;
    // How often the service thread (real clock) has run: its first pass and each wake-up.
    std::uint64_t serviceThreadWakeups() const;

    // The emission log: every message a hardware instance emitted, oldest first, kept up to
    // `capacity` entries (0, the default, keeps none).
    void setLogCapacity(std::size_t capacity);
    std::vector<EmittedMessage> emitted() const;
    void clearEmitted();

    // PortListener: what the driver reports.
    void portInput(std::uint64_t key, const std::uint8_t* bytes, std::size_t length) override;
    // A received record's time is the arrival on the service's clock (never after the clock's
    // reading when it is handed over, never before the clock's start) and its flags the
    // microseconds past that millisecond, as a send carries them. Only while the service's clock
    // follows the driver's; otherwise the arrival counts as now, like portInput.
    void portInputAt(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                     std::uint64_t driverUs) override;
    // The same for an arrival on the machine's monotonic clock: only while the service's clock is
    // that clock (real, and following no driver's).
    void portInputArrived(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                          std::chrono::steady_clock::time_point arrived) override;
    void portVanished(std::uint64_t key) override;
    void portReturned(std::uint64_t key) override;

  protected:
    PortDriver& driver() const;
    // A message on port `key` that arrived at `time` on the service's own clock, with
    // `microseconds` past that millisecond (never after now: a later time counts as now).
    void portInputAtServiceTime(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                                std::uint32_t time, std::uint32_t microseconds);
    // The hardware instance of a driver port key (0 when none).
    std::uint32_t instanceOfPort(std::uint64_t key) const;
    // Stops the service thread, wakes every blocked receive and pace, closes the driver. The
    // destructor calls it; a backend's destructor may call it sooner.
    void shutdown();

  private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace midiservice
