#pragma once
// The built-in virtual backend of the real-time MIDI service: always available, and the one the
// tests and an application without real MIDI ports use. Its hardware instances are two virtual
// ports whose names begin with "MPU" (so that the connection makes ports of them):
//   "MPU Virtual Loopback": what it emits comes back on its input;
//   "MPU Virtual Sink": what it emits goes nowhere (but into the log).
// Every emitted message is logged with the service time of its emission. The clock is either
// the real monotonic clock or a virtual one that only moves when a test (or pace) moves it.
#include "platform/midiservice/ServiceCore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace midiservice
{

class VirtualPortDriver;

class VirtualMidiService : public ServiceCore
{
  public:
    struct Port {
        // The port's whole name; its instance shows it as the other backends show theirs: cut to
        // 32 characters, and numbered ("~2", "~3") where cut names meet, in this list's order.
        std::string name;
        std::uint32_t attributes = kAttributeInput | kAttributeOutput;
        bool loopback = false; // what the port emits comes back on its input
    };
    struct Options {
        ClockMode clock = ClockMode::Real;
        // The clock's value at construction; set near 0xFFFFFFFF to test wrap-around.
        std::uint32_t startTime = 0;
        // The virtual ports, in instance-list order (after the application class's instances).
        std::vector<Port> ports = defaultPorts();
        // Most entries the emission log keeps (the oldest go first).
        std::size_t logCapacity = 1u << 20;
    };
    static std::vector<Port> defaultPorts();

    VirtualMidiService();
    explicit VirtualMidiService(const Options& options);
    ~VirtualMidiService() override;

    const char* backendName() const override { return "virtual"; }

    // The hardware instance of the i-th virtual port (0-based, Options::ports order).
    std::uint32_t portInstance(std::size_t index) const;
    // The two ports of defaultPorts(), in that order (a service built with other ports has no
    // such names: look its ports up with portInstance).
    std::uint32_t loopbackInstance() const { return portInstance(0); }
    std::uint32_t sinkInstance() const { return portInstance(1); }

    // A message arriving on the port of hardware instance `instance` (as if played on it).
    // Returns the status the service gives (kInvalidInstance for an unknown one).
    int playInto(std::uint32_t instance, std::vector<std::uint8_t> bytes);
    // The same, arrived at `time` on the service's clock and `microseconds` past it (the record
    // keeps them, as a port that stamps its input gives them): a time other than now, as a
    // message handed over late has. A time after now counts as now.
    int playIntoAt(std::uint32_t instance, std::vector<std::uint8_t> bytes, std::uint32_t time,
                   std::uint32_t microseconds = 0);

    // The port of hardware instance `instance` goes away (a cable pulled): calls that use the
    // instance fail with kPortVanished from then on.
    void unplug(std::uint32_t instance);

  private:
    // The port key of a hardware instance (0 for none).
    std::uint64_t keyOf(std::uint32_t instance) const;

    VirtualPortDriver* m_Driver; // owned by the core
};

} // namespace midiservice
