/*
 * Finds the connection's ports that went away and were not yet told, and builds the texts that
 * name ports in messages. newlyGone reads each port slot's state and marks gone ports in m_Told.
 * portInMessage gives each port its line, which portsGoneText and savedPortAbsentText put into
 * their sentences.
 */
#include "mainwindow/PortWatch.h"

#include "midi/IRealTimeMidi.h"

#include <cstring>

namespace
{

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    // Only spaces count as padding; a string of spaces alone gives an empty result.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The instance name of a hardware instance as the connection listed it.
std::string nameOf(const IRealTimeMidi& connection, std::uint32_t instance)
{
    // strnlen stops at the array's end when the name fills it without a terminator.
    for (const midiservice::InstanceEntry& entry : connection.instanceList())
        if (entry.id == instance)
            return std::string(entry.name, ::strnlen(entry.name, sizeof entry.name));
    return {};
}

} // namespace

std::vector<std::string> PortWatch::newlyGone()
{
    std::vector<std::string> gone;
    for (int slot = 0; slot < IRealTimeMidi::kPortSlots; ++slot) {
        const std::uint32_t port = m_Connection.port(slot);
        midiservice::PortState state;
        // Zero ports, and ports whose state the connection cannot give, are passed over.
        if (port == 0 || !m_Connection.portState(port, state))
            continue;
        if (state.present) {
            m_Told.erase(port);
        } else if (m_Told.insert(port).second) {
            gone.push_back(portInMessage(nameOf(m_Connection, port), state.fullName));
        }
    }
    return gone;
}

std::string portInMessage(const std::string& shown, const std::string& fullName)
{
    std::string name = trimmed(shown);
    // "MPU " and the full name is what the list shows, unless the name was cut or numbered.
    if (fullName.empty() || name == fullName || name == "MPU " + fullName)
        return name;
    return name + " (" + fullName + ")";
}

std::string portsGoneText(const std::vector<std::string>& ports)
{
    std::string text = ports.size() == 1 ? "The MIDI port " + ports.front() + " went away."
                                         : std::string("These MIDI ports went away:");
    if (ports.size() > 1)
        for (const std::string& port : ports)
            text += "\n    " + port;
    text += "\n\nNothing reaches ";
    text += ports.size() == 1 ? "it" : "them";
    text += " until ";
    text += ports.size() == 1 ? "a port of that name comes" : "ports of those names come";
    text += " back: the sequencer then connects to ";
    text += ports.size() == 1 ? "it" : "them";
    text += " again by itself.";
    return text;
}

std::string savedPortAbsentText(bool input, const std::string& shown, const std::string& fullName,
                                const std::string& instead)
{
    std::string text = std::string("The ") + (input ? "input" : "output") + " port chosen in the settings, " +
                       portInMessage(shown, fullName) + ", is not there.";
    if (instead.empty())
        text += input ? " Nothing is recorded" : " Nothing is played";
    else
        text +=
            std::string(input ? " Recording takes " : " The song plays to ") + trimmed(instead) + " instead";
    text += " until you choose another port on the Connections page of Settings > General, or start the "
            "program of that port and then the sequencer again.";
    return text;
}
