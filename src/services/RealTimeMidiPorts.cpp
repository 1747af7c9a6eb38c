/*
 * Forwards each IMidiPorts call to the wrapped real-time connection, mostly unchanged. Only three
 * methods add steps of their own. portCanPlay checks the port's instance against the connection's
 * instance list. version reports the connection's last status rather than the call's own result.
 * sendNow refuses empty sends before they reach the service. The name lists are built by the
 * connectionports helpers from the same connection.
 */
#include "services/RealTimeMidiPorts.h"

#include "engine/ConnectionPorts.h"
#include "midi/IRealTimeMidi.h"

std::uint32_t RealTimeMidiPorts::outputInstance() const
{
    return m_Connection.outputInstance();
}

std::uint32_t RealTimeMidiPorts::inputInstance() const
{
    return m_Connection.inputInstance();
}

std::uint32_t RealTimeMidiPorts::applicationInstance(int port) const
{
    return m_Connection.applicationInstance(port);
}

std::int64_t RealTimeMidiPorts::hardwareInstanceFor(std::uint32_t applicationInstance) const
{
    return m_Connection.hardwareInstanceFor(applicationInstance);
}

std::uint32_t RealTimeMidiPorts::stopInstance() const
{
    return m_Connection.stopInstance();
}

int RealTimeMidiPorts::portCount() const
{
    return m_Connection.portCount();
}

std::vector<std::string> RealTimeMidiPorts::portInstanceNames() const
{
    return connectionports::portInstanceNames(m_Connection);
}

std::vector<std::string> RealTimeMidiPorts::portFullNames() const
{
    return connectionports::portFullNames(m_Connection);
}

int RealTimeMidiPorts::portNames(char* buffer, int size) const
{
    return m_Connection.portNames(buffer, size);
}

bool RealTimeMidiPorts::portCanDo(int index, bool input) const
{
    return m_Connection.portCanDo(index, input);
}

std::string RealTimeMidiPorts::portFullName(int index) const
{
    return m_Connection.portFullName(index);
}

// Reads the port's direction from the connection's instance list instead of relying on portCount.
bool RealTimeMidiPorts::portCanPlay(int port) const
{
    // Bounds come from the connection's slot count, so a port index past that count is refused
    // before port() is read.
    if (port < 0 || port >= IRealTimeMidi::kPortSlots)
        return false;
    const std::uint32_t instance = m_Connection.port(port);
    // An instance of 0 means the slot holds no instance, so there is nothing that could play.
    if (instance == 0)
        return false;
    // A listed instance plays only if it carries the output attribute. For example, an input-only
    // instance returns false.
    for (const midiservice::InstanceEntry& entry : m_Connection.instanceList())
        if (entry.id == instance)
            return (entry.attributes & midiservice::kAttributeOutput) != 0;
    // An instance absent from the list reports no direction, and such ports are taken to play.
    return true;
}

int RealTimeMidiPorts::selectInputPort(const std::string& text)
{
    return m_Connection.selectInputPort(text);
}

int RealTimeMidiPorts::selectOutputPort(const std::string& text)
{
    return m_Connection.selectOutputPort(text);
}

int RealTimeMidiPorts::version(std::string& text)
{
    // Whatever version itself returns is ignored; the status handed back is lastStatus read right
    // after this call.
    m_Connection.version(text);
    return m_Connection.lastStatus();
}

int RealTimeMidiPorts::createInstance(std::uint32_t* instance)
{
    return m_Connection.createInstance(instance);
}

int RealTimeMidiPorts::addLink(std::uint32_t from, std::uint32_t to)
{
    return m_Connection.addLink(from, to);
}

int RealTimeMidiPorts::removeLink(std::uint32_t from, std::uint32_t to)
{
    return m_Connection.removeLink(from, to);
}

int RealTimeMidiPorts::sendNow(const MidiMessage* messages, int count)
{
    // A null array or a count of 0 or less never reaches the service, and it reports 0, the same
    // as a successful send.
    if (messages == nullptr || count <= 0)
        return 0;
    // The cast to unsigned is safe from wrap-around only because the check above already ruled out
    // count <= 0.
    return m_Connection.service().sendMessages(messages, static_cast<std::uint32_t>(count));
}
