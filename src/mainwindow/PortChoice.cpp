/*
 * Chooses the start-up input and output ports from the saved names and full names, and tells any
 * that are missing in a modal box. While watching, it turns the service's port callback into
 * posted commands and tells ports that went away in a modeless box. setSavedNames and
 * setSavedFullNames must run before selectSavedPorts. tellPortsGone does nothing until watch has
 * run. m_Told keeps a gone port from being told twice before it comes back.
 */
#include "mainwindow/PortChoice.h"

#include "midi/IRealTimeMidi.h"
#include "platform/ui/ICommandPort.h"
#include "platform/ui/IMessageBox.h"

#include <QWidget>

#include <cstring>

namespace
{

// Strips only spaces, from both ends. Example: "  MPU Synth " gives first 2 and last 10, so the
// length is 9 and the result is "MPU Synth". An empty string, or one of spaces only, gives empty.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The instance name of a hardware instance as the connection listed it.
std::string nameOf(const IRealTimeMidi& connection, std::uint32_t instance)
{
    // The entry's name is a fixed-size array that may lack a terminator, so strnlen caps the
    // length at its size; an unlisted instance gives an empty name.
    for (const midiservice::InstanceEntry& entry : connection.instanceList())
        if (entry.id == instance)
            return std::string(entry.name, ::strnlen(entry.name, sizeof entry.name));
    return {};
}

} // namespace

PortChoice::PortChoice(QWidget& window, IRealTimeMidi& connection)
    : m_Window(window), m_Connection(connection)
{
}

PortChoice::~PortChoice()
{
    stopWatching();
}

void PortChoice::setSavedNames(const std::string& input, const std::string& output)
{
    m_InputName = input;
    m_OutputName = output;
}

void PortChoice::setSavedFullNames(const std::string& input, const std::string& output)
{
    m_InputFullName = input;
    m_OutputFullName = output;
}

void PortChoice::selectSavedPorts()
{
    std::string absent;
    for (const bool input : {true, false}) {
        const std::string& name = input ? m_InputName : m_OutputName;
        const std::string& fullName = input ? m_InputFullName : m_OutputFullName;
        IRealTimeMidi& midi = m_Connection;
        // Without a full name, the plain name is used only when the connection says it names a
        // port of this direction.
        if (fullName.empty() && midi.namesPort(name, input)) {
            input ? midi.selectInputPort(name) : midi.selectOutputPort(name);
            continue;
        }
        // A saved full name is tried on its own: a result of 0 counts as found, and the plain name
        // is not tried after a miss.
        if (!fullName.empty() && (input ? midi.selectInputPortByFullName(fullName)
                                        : midi.selectOutputPortByFullName(fullName)) == 0)
            continue;
        // Not there (and with a full name, the saved name may now be another port's): with nothing
        // matched, the first port that can do the direction is taken. A saved port is told, with
        // the one taken instead; "N/A" or "None Available" named none.
        input ? midi.selectInputPort(std::string()) : midi.selectOutputPort(std::string());
        // With no full name, only a name starting with "MPU" is told as missing; any other name
        // falls back to the first port without a word.
        if (fullName.empty() && !name.starts_with("MPU"))
            continue;
        // The port taken instead is named by the hardware instance behind the selected one, looked
        // up in the instance list. If no entry matches, `instead` stays empty and the text says
        // that nothing plays or records.
        const std::uint32_t selected = input ? midi.inputInstance() : midi.outputInstance();
        std::string instead;
        for (const midiservice::InstanceEntry& entry : midi.instanceList())
            if (std::int64_t{entry.id} == midi.hardwareInstanceFor(selected))
                instead.assign(entry.name, ::strnlen(entry.name, sizeof entry.name));
        absent += (absent.empty() ? "" : "\n\n") + savedPortAbsentText(input, name, fullName, instead);
    }
    if (!absent.empty())
        showMessageBox(&m_Window, QStringLiteral("Arvelo Sequencer"), QString::fromStdString(absent),
                       IMessageBoxKind::error);
}

void PortChoice::watch(std::shared_ptr<ICommandPort> port)
{
    m_Watching = true;
    // The watcher holds its own shared reference to the port, so the port lives as long as the
    // watcher is installed; the watcher only posts.
    m_Connection.service().setPortWatcher(
        [port = std::move(port)] { port->post(ICommand::plain(portsChangedCommand)); });
}

void PortChoice::stopWatching()
{
    if (m_Watching)
        m_Connection.service().setPortWatcher(nullptr);
    m_Watching = false;
}

void PortChoice::tellPortsGone()
{
    if (!m_Watching)
        return;
    // The song plays on meanwhile: the message stands beside the window, never between the
    // musician and Stop. A port is told once each time it goes.
    const std::vector<std::string> gone = newlyGone();
    if (!gone.empty())
        showMessageBoxModeless(&m_Window, QStringLiteral("Arvelo Sequencer"),
                               QString::fromStdString(portsGoneText(gone)), IMessageBoxKind::error);
}

std::vector<std::string> PortChoice::newlyGone()
{
    std::vector<std::string> gone;
    for (int slot = 0; slot < IRealTimeMidi::kPortSlots; ++slot) {
        const std::uint32_t port = m_Connection.port(slot);
        midiservice::PortState state;
        if (port == 0 || !m_Connection.portState(port, state))
            continue;
        // A present port loses its mark, so its next going is told again. insert reports a new
        // mark only the first time the port is seen away: the sequence away, away, back, away
        // tells it twice.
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
    // A single port is named in the first sentence. Two or more follow a heading, each on its own
    // line indented four spaces, and "it" becomes "them".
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
