/*
 * Keeps the ports of another MIDI layer in a map from key to entry, each under the lock. add gives
 * keys in list order and never reuses them. A vanished port keeps its entry, so layerName(key,
 * true) still finds it, and listedAgain with markReturned can bring it back.
 */
#include "platform/midiservice/ExternalPorts.h"

#include "platform/midiservice/PortNames.h"

namespace midiservice
{

std::string ownPortName(bool output, const std::string& port)
{
    // For example, output toward "Synth:0" gives "to Synth:0".
    return (output ? "to " : "from ") + port;
}

void ExternalPorts::add(const std::vector<Listed>& listed)
{
    std::vector<std::string> names;
    names.reserve(listed.size());
    for (const Listed& port : listed)
        names.push_back(port.layerName);
    // Names are made before the lock is taken; shown[i] is read as the name for listed[i].
    const std::vector<std::string> shown = hardwareInstanceNames(names);
    std::lock_guard lock(m_Mutex);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // clear never resets m_NextKey, so a port found at a later open gets a new key.
        const std::uint64_t key = m_NextKey++;
        m_Entries.emplace(key,
                          Entry{DriverPort{key, shown[i], listed[i].attributes, listed[i].layerName}, false});
    }
}

void ExternalPorts::clear()
{
    std::lock_guard lock(m_Mutex);
    m_Entries.clear();
}

std::vector<DriverPort> ExternalPorts::present() const
{
    std::lock_guard lock(m_Mutex);
    std::vector<DriverPort> list;
    for (const auto& [key, entry] : m_Entries)
        if (!entry.vanished)
            list.push_back(entry.port);
    return list;
}

std::optional<std::string> ExternalPorts::layerName(std::uint64_t key, bool evenVanished) const
{
    std::lock_guard lock(m_Mutex);
    auto found = m_Entries.find(key);
    if (found == m_Entries.end() || (found->second.vanished && !evenVanished))
        return std::nullopt;
    return found->second.port.layerName;
}

std::vector<std::uint64_t>
ExternalPorts::markVanished(const std::function<bool(const std::string&)>& stillListed)
{
    std::vector<std::uint64_t> gone;
    std::lock_guard lock(m_Mutex);
    for (auto& [key, entry] : m_Entries) {
        // A port already vanished is skipped, so each key is reported once until it returns.
        if (!entry.vanished && !stillListed(entry.port.layerName)) {
            entry.vanished = true;
            gone.push_back(key);
        }
    }
    return gone;
}

std::vector<std::uint64_t>
ExternalPorts::listedAgain(const std::function<bool(const std::string&)>& listed) const
{
    std::vector<std::uint64_t> again;
    std::lock_guard lock(m_Mutex);
    for (const auto& [key, entry] : m_Entries)
        if (entry.vanished && listed(entry.port.layerName))
            again.push_back(key);
    return again;
}

bool ExternalPorts::markReturned(std::uint64_t key)
{
    std::lock_guard lock(m_Mutex);
    auto found = m_Entries.find(key);
    // An unknown key, or one not vanished, changes nothing and gives false.
    if (found == m_Entries.end() || !found->second.vanished)
        return false;
    found->second.vanished = false;
    return true;
}

} // namespace midiservice
