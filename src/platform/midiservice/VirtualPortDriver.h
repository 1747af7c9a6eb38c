#pragma once
// The ports of the virtual backend: a fixed list given at construction. A loopback port brings
// back what it emits; any port can be fed input (playInto) or unplugged.
#include "platform/midiservice/PortDriver.h"

#include <atomic>
#include <vector>

namespace midiservice
{

class VirtualPortDriver : public PortDriver
{
  public:
    struct Port {
        DriverPort port;
        bool loopback = false;
    };
    explicit VirtualPortDriver(std::vector<Port> ports);

    const char* name() const override { return "virtual"; }
    int open(PortListener& listener) override;
    void close() override;
    std::vector<DriverPort> ports() override;
    int enable(std::uint64_t key, std::uint32_t direction) override;
    int disable(std::uint64_t key, std::uint32_t direction) override;
    int sendToPort(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                   std::uint32_t lateness) override;
    bool loopsBack(std::uint64_t key) const override;

    // Marks a port gone; emit and enable on it fail from then on.
    void unplug(std::uint64_t key);

  private:
    const Port* find(std::uint64_t key) const;

    std::vector<Port> m_Ports;
    std::vector<std::atomic<bool>> m_Unplugged;
};

} // namespace midiservice
