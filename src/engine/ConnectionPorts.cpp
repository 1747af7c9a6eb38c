/*
 * Resolves a track's 0-based port (-1 for the default output) to instance ids of the real-time
 * MIDI connection, sends single messages at once, and lists the names of the connection's ports.
 * playListInstance gives 0 where no instance stands behind a port, and instanceForPort turns that
 * 0 into the default output instance. The name lists walk the port slots in the same order, so
 * their entries line up by index.
 */
#include "engine/ConnectionPorts.h"

#include "midi/IRealTimeMidi.h"
#include "model/TrackProperties.h"

#include <cstring>

namespace connectionports
{

std::uint32_t instanceForPort(const IRealTimeMidi& connection, int port)
{
    // A port with no output behind it (songs from elsewhere carry any number here) plays to the
    // default output; the track keeps its port as it was read.
    const std::uint32_t instance = playListInstance(connection, port);
    // Example: a port whose application instance is 0 gets outputInstance() instead.
    return instance != 0 ? instance : connection.outputInstance();
}

std::uint32_t playListInstance(const IRealTimeMidi& connection, int port)
{
    // -1 is answered without asking the connection. Any other number, even one out of range, goes
    // to applicationInstance as it is.
    return port == -1 ? 0 : connection.applicationInstance(port);
}

int sendAtOnce(IRealTimeMidi& connection, const MidiMessage& message)
{
    return connection.service().sendMessages(&message, 1);
}

std::vector<std::string> portInstanceNames(const IRealTimeMidi& connection)
{
    std::vector<std::string> names;
    // The walk ends at the first slot whose port is 0, so a gap ends the list. It holds at most
    // kPortSlots names.
    for (int slot = 0; slot < IRealTimeMidi::kPortSlots && connection.port(slot) != 0; ++slot) {
        std::string instanceName;
        for (const midiservice::InstanceEntry& entry : connection.instanceList()) {
            if (entry.id == connection.port(slot)) {
                // The name field is bounded by strnlen, so a name that fills the field without a
                // terminator still copies correctly.
                instanceName.assign(entry.name, strnlen(entry.name, sizeof entry.name));
                break;
            }
        }
        // A port with no matching entry still adds an empty name, so index i stays slot i.
        names.push_back(std::move(instanceName));
    }
    return names;
}

std::vector<std::string> portFullNames(const IRealTimeMidi& connection)
{
    std::vector<std::string> names;
    for (int slot = 0; slot < IRealTimeMidi::kPortSlots && connection.port(slot) != 0; ++slot) {
        midiservice::PortState state;
        // A failed portState also adds an empty name to keep the slot order.
        names.push_back(connection.portState(connection.port(slot), state) ? state.fullName : std::string());
    }
    return names;
}

std::vector<std::string> portDisplayNames(const IRealTimeMidi& connection, const IProfile* sequencerProfile)
{
    return trackproperties::portDisplayNames(portInstanceNames(connection), sequencerProfile,
                                             portFullNames(connection));
}

} // namespace connectionports
