/*
 * Implements a driver whose ports are a fixed list with no device behind them. Opening and closing
 * do nothing, and enable, disable and send succeed only when the key names a port that has not
 * been unplugged. Unplugging sets a per-port atomic flag that find reads with release/acquire
 * ordering, so a port can be unplugged from another thread. ports() keeps listing unplugged ports.
 */
#include "platform/midiservice/VirtualPortDriver.h"

#include "platform/midiservice/MidiServiceStatus.h"

namespace midiservice
{

// m_Ports is declared before m_Unplugged, so the size is taken from the moved-in list. This gives
// one flag per port, matched by index. The flags start false, meaning plugged, and the vector of
// atomics can never be resized, so the list stays fixed.
VirtualPortDriver::VirtualPortDriver(std::vector<Port> ports)
    : m_Ports(std::move(ports)), m_Unplugged(m_Ports.size())
{
}

int VirtualPortDriver::open(PortListener&)
{
    return kOk;
}

void VirtualPortDriver::close() {}

std::vector<DriverPort> VirtualPortDriver::ports()
{
    std::vector<DriverPort> list;
    for (const Port& port : m_Ports)
        list.push_back(port.port);
    return list;
}

// Scans linearly and stops at the first port with the key. It gives null both for an unknown key
// and for an unplugged port, so callers cannot tell the two apart.
const VirtualPortDriver::Port* VirtualPortDriver::find(std::uint64_t key) const
{
    for (std::size_t i = 0; i < m_Ports.size(); ++i)
        if (m_Ports[i].port.key == key)
            return m_Unplugged[i].load(std::memory_order_acquire) ? nullptr : &m_Ports[i];
    return nullptr;
}

int VirtualPortDriver::enable(std::uint64_t key, std::uint32_t)
{
    return find(key) != nullptr ? kOk : kPortVanished;
}

int VirtualPortDriver::disable(std::uint64_t key, std::uint32_t)
{
    return find(key) != nullptr ? kOk : kPortVanished;
}

int VirtualPortDriver::sendToPort(std::uint64_t key, const std::uint8_t*, std::size_t, std::uint32_t)
{
    // The core logs every emission; a virtual port has nothing more to do.
    return find(key) != nullptr ? kOk : kPortVanished;
}

// An unplugged or unknown port never loops back, whatever its loopback setting.
bool VirtualPortDriver::loopsBack(std::uint64_t key) const
{
    const Port* port = find(key);
    return port != nullptr && port->loopback;
}

// Marks every port with the key, not only the first. An unknown key changes nothing, and a port
// once unplugged stays unplugged.
void VirtualPortDriver::unplug(std::uint64_t key)
{
    for (std::size_t i = 0; i < m_Ports.size(); ++i)
        if (m_Ports[i].port.key == key)
            m_Unplugged[i].store(true, std::memory_order_release);
}

} // namespace midiservice
