#pragma once
// The ports of the other clients of a MIDI layer, as a driver shows them to the core: each keeps
// the layer's own name of the port, the name the user sees and a key that no other port ever
// gets. A port that vanishes keeps its entry: when a port of the same layer name comes back, the
// driver may take it for the same port again (returned). The ALSA and JACK drivers both keep
// their ports here; every call takes the table's own lock.
#include "platform/midiservice/PortDriver.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace midiservice
{

// The name of our own port that meets the port named `port`: "to <port>" for output, "from
// <port>" for input.
std::string ownPortName(bool output, const std::string& port);

class ExternalPorts
{
  public:
    // A port as the layer lists it.
    struct Listed {
        std::string layerName;
        std::uint32_t attributes = 0; // kAttributeInput | kAttributeOutput
    };

    // Adds the ports found at the open, in this order, each under a new key and shown as a
    // hardware instance name (made unique among them).
    void add(const std::vector<Listed>& listed);
    // Forgets every port (at the close); keys are still never reused.
    void clear();

    // The ports that have not vanished.
    std::vector<DriverPort> present() const;
    // The layer's name of the port with `key`; none for an unknown key, or for a vanished port
    // unless `evenVanished`.
    std::optional<std::string> layerName(std::uint64_t key, bool evenVanished = false) const;
    // Marks every port that `stillListed` no longer finds as vanished, and gives their keys (each
    // port once).
    std::vector<std::uint64_t> markVanished(const std::function<bool(const std::string&)>& stillListed);
    // The keys of the vanished ports that `listed` finds again.
    std::vector<std::uint64_t> listedAgain(const std::function<bool(const std::string&)>& listed) const;
    // The vanished port with `key` is there again; false when it was not vanished.
    bool markReturned(std::uint64_t key);

  private:
    struct Entry {
        DriverPort port;
        bool vanished = false;
    };

    mutable std::mutex m_Mutex;
    std::map<std::uint64_t, Entry> m_Entries;
    std::uint64_t m_NextKey = 1;
};

} // namespace midiservice
