// The ALSA sequencer through RtMidi. Not run on machines without /dev/snd/seq, where opening it
// fails and the service falls back to the next backend.
#include "platform/midiservice/AlsaSequencer.h"

#include <RtMidi.h>

#include <cmath>
#include <map>
#include <mutex>

namespace midiservice
{

namespace
{

// Implements the sequencer interface with RtMidi's ALSA API. Two probe objects list the ports, and
// one RtMidiOut or RtMidiIn is opened per connected port, keyed by the port's sequencer name.
class RtMidiSequencer : public AlsaSequencer
{
  public:
    // Constructing the probes opens the ALSA client, so a missing sequencer throws RtMidiError
    // here.
    explicit RtMidiSequencer(const std::string& clientName)
        : m_ClientName(clientName), m_ProbeIn(RtMidi::LINUX_ALSA, clientName),
          m_ProbeOut(RtMidi::LINUX_ALSA, clientName)
    {
    }

    // Lists the other clients' ports under the lock, merging the input and output probes by name
    // into one entry with both direction flags.
    std::vector<Port> ports() override
    {
        std::lock_guard lock(m_Mutex);
        std::vector<Port> list;
        // Finds the entry of a name or appends a new one with neither flag set; a linear search,
        // since port lists are short.
        auto entry = [&](const std::string& name) -> Port& {
            for (Port& port : list)
                if (port.name == name)
                    return port;
            list.push_back(Port{name, false, false});
            return list.back();
        };
        try {
            // A port the input probe can open is one that sends to us; a port the output probe can
            // open receives from us. Names beginning with our own client name are left out.
            for (unsigned i = 0, n = m_ProbeIn.getPortCount(); i < n; ++i)
                if (std::string name = m_ProbeIn.getPortName(i); !isOwn(name))
                    entry(name).sends = true;
            for (unsigned i = 0, n = m_ProbeOut.getPortCount(); i < n; ++i)
                if (std::string name = m_ProbeOut.getPortName(i); !isOwn(name))
                    entry(name).receives = true;
        } catch (const RtMidiError&) {
            // Any RtMidi error while listing yields an empty list rather than a partial one.
            return {};
        }
        return list;
    }

    // Looks the port up by name at open time because the probe's index of a port changes as ports
    // come and go; false when the port is gone or RtMidi throws.
    bool openOutput(const std::string& port, const std::string& ownName) override
    {
        std::lock_guard lock(m_Mutex);
        try {
            int index = indexOf(m_ProbeOut, port);
            if (index < 0)
                return false;
            auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, m_ClientName);
            out->openPort(static_cast<unsigned>(index), ownName);
            // Assigning replaces and closes any output already open for the same port.
            m_Outputs[port] = std::move(out);
            return true;
        } catch (const RtMidiError&) {
            return false;
        }
    }

    // Opens an input on the named port and routes each message to the callback with a microsecond
    // stamp; false when the port is absent or RtMidi throws.
    bool openInput(const std::string& port, const std::string& ownName, InputCallback callback) override
    {
        std::lock_guard lock(m_Mutex);
        try {
            int index = indexOf(m_ProbeIn, port);
            if (index < 0)
                return false;
            // The Receiver lives on the heap so its address, handed to RtMidi as user data, stays
            // fixed when the Input is moved into the map.
            auto held = std::make_unique<Receiver>();
            held->callback = std::move(callback);
            // 1024 is RtMidi's input queue limit for this port.
            auto in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, m_ClientName, 1024);
            // RtMidi's input port has the sequencer stamp each event with the real time of its
            // queue as it arrives, and hands over each message's distance from the one before:
            // summed, they are the port's stamps, counted from its first message.
            in->setCallback(
                [](double sinceLast, std::vector<unsigned char>* message, void* user) {
                    auto* receiver = static_cast<Receiver*>(user);
                    // Runs on RtMidi's input thread, without m_Mutex. Example: deltas 0, 0.0025
                    // and 0.001 seconds give stamps of 0, 2500 and 3500 microseconds.
                    receiver->stampSeconds += sinceLast;
                    if (message != nullptr && !message->empty())
                        receiver->callback(message->data(), message->size(),
                                           std::llround(receiver->stampSeconds * 1e6));
                },
                held.get());
            // The callback is set before the port opens, so no message arrives before it can be
            // handled.
            in->openPort(static_cast<unsigned>(index), ownName);
            m_Inputs[port] = Input{std::move(in), std::move(held)};
            return true;
        } catch (const RtMidiError&) {
            return false;
        }
    }

    // Destroying the RtMidiOut closes its port; a port never opened is ignored.
    void closeOutput(const std::string& port) override
    {
        std::lock_guard lock(m_Mutex);
        m_Outputs.erase(port);
    }

    // A port never opened is ignored; otherwise the port is closed explicitly before the map
    // entry, with its Receiver, is destroyed.
    void closeInput(const std::string& port) override
    {
        std::lock_guard lock(m_Mutex);
        auto found = m_Inputs.find(port);
        if (found == m_Inputs.end())
            return;
        found->second.in->closePort(); // stops RtMidi's input thread before the callback goes
        m_Inputs.erase(found);
    }

    // False when no output is open for the port or RtMidi throws while sending.
    bool send(const std::string& port, const std::uint8_t* bytes, std::size_t length) override
    {
        std::lock_guard lock(m_Mutex);
        auto found = m_Outputs.find(port);
        if (found == m_Outputs.end())
            return false;
        try {
            found->second->sendMessage(bytes, length);
            return true;
        } catch (const RtMidiError&) {
            return false;
        }
    }

  private:
    // What RtMidi's input thread calls back with, one per input port.
    struct Receiver {
        // Called with the bytes, their count and the stamp in microseconds.
        InputCallback callback;
        double stampSeconds = 0; // the latest message's stamp
    };
    struct Input {
        std::unique_ptr<RtMidiIn> in;
        // Owns the Receiver whose address the RtMidiIn holds; it must outlive the open port.
        std::unique_ptr<Receiver> callback;
    };

    // Our own ports are listed as "clientName:..."; the check is a prefix match anchored at
    // position 0.
    bool isOwn(const std::string& name) const { return name.rfind(m_ClientName + ":", 0) == 0; }

    // Linear search by exact name; -1 when no port of that name exists now.
    static int indexOf(RtMidi& midi, const std::string& name)
    {
        for (unsigned i = 0, n = midi.getPortCount(); i < n; ++i)
            if (midi.getPortName(i) == name)
                return static_cast<int>(i);
        return -1;
    }

    // Serialises every RtMidi call made from the service's threads; the input callbacks do not
    // take it.
    std::mutex m_Mutex;
    std::string m_ClientName;
    RtMidiIn m_ProbeIn;
    RtMidiOut m_ProbeOut;
    std::map<std::string, std::unique_ptr<RtMidiOut>> m_Outputs;
    std::map<std::string, Input> m_Inputs;
};

} // namespace

// Turns a failure to open the ALSA client into a null result, which lets the caller try another
// backend.
std::unique_ptr<AlsaSequencer> openRtMidiSequencer(const std::string& clientName)
{
    try {
        return std::make_unique<RtMidiSequencer>(clientName);
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

} // namespace midiservice
