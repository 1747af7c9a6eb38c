/*
 * Builds the virtual backend by turning the configured port list into a virtual driver whose port
 * keys run 1, 2, 3 in list order, handing it to the core and starting at once. Each lookup from a
 * hardware instance to its port key walks those keys from 1 until instanceOfPort gives 0, so the
 * keys must stay contiguous.
 */
#include "platform/midiservice/VirtualMidiService.h"

#include "platform/midiservice/MidiServiceStatus.h"
#include "platform/midiservice/PortNames.h"
#include "platform/midiservice/VirtualPortDriver.h"

namespace midiservice
{

namespace
{

std::unique_ptr<VirtualPortDriver> makeDriver(const std::vector<VirtualMidiService::Port>& ports)
{
    std::vector<std::string> names;
    names.reserve(ports.size());
    for (const auto& port : ports)
        names.push_back(port.name);
    // Shown names are cut and numbered in list order, while the port's whole name goes along as
    // its last field.
    const std::vector<std::string> shown = uniqueInstanceNames(names);
    std::vector<VirtualPortDriver::Port> list;
    list.reserve(ports.size());
    std::uint64_t key = 1;
    for (std::size_t i = 0; i < ports.size(); ++i)
        list.push_back({DriverPort{key++, shown[i], ports[i].attributes, ports[i].name}, ports[i].loopback});
    return std::make_unique<VirtualPortDriver>(std::move(list));
}

} // namespace

std::vector<VirtualMidiService::Port> VirtualMidiService::defaultPorts()
{
    return {
        {"MPU Virtual Loopback", kAttributeInput | kAttributeOutput, true},
        {"MPU Virtual Sink", kAttributeOutput, false},
    };
}

VirtualMidiService::VirtualMidiService() : VirtualMidiService(Options{}) {}

VirtualMidiService::VirtualMidiService(const Options& options)
    : ServiceCore(makeDriver(options.ports), options.clock, options.startTime)
{
    // The cast holds because makeDriver built the core's driver as a VirtualPortDriver.
    m_Driver = static_cast<VirtualPortDriver*>(&driver());
    setLogCapacity(options.logCapacity);
    start(); // a virtual driver always opens
}

VirtualMidiService::~VirtualMidiService()
{
    shutdown();
}

std::uint32_t VirtualMidiService::portInstance(std::size_t index) const
{
    // Keys start at 1, so index 0 is key 1.
    return instanceOfPort(index + 1);
}

int VirtualMidiService::playInto(std::uint32_t instance, std::vector<std::uint8_t> bytes)
{
    const std::uint64_t key = keyOf(instance);
    if (key == 0)
        return kInvalidInstance;
    portInput(key, bytes.data(), bytes.size());
    return kOk;
}

int VirtualMidiService::playIntoAt(std::uint32_t instance, std::vector<std::uint8_t> bytes,
                                   std::uint32_t time, std::uint32_t microseconds)
{
    const std::uint64_t key = keyOf(instance);
    if (key == 0)
        return kInvalidInstance;
    portInputAtServiceTime(key, bytes.data(), bytes.size(), time, microseconds);
    return kOk;
}

std::uint64_t VirtualMidiService::keyOf(std::uint32_t instance) const
{
    // The scan stops at the first key with no instance, so an instance that isn't a port gives 0.
    for (std::uint64_t key = 1;; ++key) {
        const std::uint32_t id = instanceOfPort(key);
        if (id == 0 || id == instance)
            return id == 0 ? 0 : key;
    }
}

void VirtualMidiService::unplug(std::uint32_t instance)
{
    for (std::uint64_t key = 1;; ++key) {
        std::uint32_t id = instanceOfPort(key);
        if (id == 0)
            return;
        if (id == instance) {
            // The driver forgets the port before the core marks its instance vanished; an unknown
            // instance does nothing.
            m_Driver->unplug(key);
            portVanished(key);
            return;
        }
    }
}

} // namespace midiservice
