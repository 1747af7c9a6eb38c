#pragma once
// The real-time MIDI connection as the windows use it: the instances a message is sent from, the
// links between instances, the port names and the input and output choice, and sending at once.
// The main window hands its connection out through RealTimeMidiPorts; tests give a window a fake.
#include "midi/MidiMessage.h"

#include <cstdint>
#include <string>
#include <vector>

class IMidiPorts
{
  public:
    virtual ~IMidiPorts() = default;

    // The instance selected at start-up for the default output (a track's port -1).
    virtual std::uint32_t outputInstance() const = 0;
    // The selected input instance (an application instance).
    virtual std::uint32_t inputInstance() const = 0;
    // The application instance of a 0-based port; no range check (the index comes from a track).
    virtual std::uint32_t applicationInstance(int port) const = 0;
    // The hardware instance paired with an application instance; -1 for any other handle.
    virtual std::int64_t hardwareInstanceFor(std::uint32_t applicationInstance) const = 0;
    virtual std::uint32_t stopInstance() const = 0;
    // The number of ports (application instances) that tracks can choose from.
    virtual int portCount() const = 0;
    // The names of the instances behind ports 1..n, in port order, as the service lists them.
    virtual std::vector<std::string> portInstanceNames() const = 0;
    // The full names of those ports, in the same order; empty when not known.
    virtual std::vector<std::string> portFullNames() const { return {}; }
    // The service's instance names in 32-character fields; -1 when it reported none.
    virtual int portNames(char* buffer, int size) const = 0;
    // Whether name `index` of portNames is a port that can record (input true) or play: the
    // settings offer each port only for what it can do.
    virtual bool portCanDo(int index, bool input) const = 0;
    // The full name of the port of name `index` of portNames (the shown name is cut and numbered
    // in the order the ports were found; this one names the same port at the next start); empty
    // when unknown.
    virtual std::string portFullName(int index) const
    {
        (void)index;
        return {};
    }
    // Whether a track's 0-based port can play: a port that only records would swallow what the
    // track sends. Ports that report no direction are taken to play.
    virtual bool portCanPlay(int port) const { return port >= 0 && port < portCount(); }
    // 0 when an instance named in the text became the input (output) instance, else -1.
    virtual int selectInputPort(const std::string& text) = 0;
    virtual int selectOutputPort(const std::string& text) = 0;
    // 0 and the version text, or the service's code with the text unchanged.
    virtual int version(std::string& text) = 0;
    // A new application instance; the service's status (0 when made).
    virtual int createInstance(std::uint32_t* instance) = 0;
    virtual int addLink(std::uint32_t from, std::uint32_t to) = 0;
    virtual int removeLink(std::uint32_t from, std::uint32_t to) = 0;
    // Sends the messages at once; the service's status (0 when sent).
    virtual int sendNow(const MidiMessage* messages, int count) = 0;

    // The instance that sends for a track's port: the default output for -1, and for a port that
    // is no port here (a file may carry any number): the track keeps its port as it was read.
    std::uint32_t instanceForPort(int port) const
    {
        if (port < 0 || port >= portCount())
            return outputInstance();
        const std::uint32_t instance = applicationInstance(port);
        return instance != 0 ? instance : outputInstance();
    }

    // An audition: a note-on (`status`) of a key 0..127 at velocity 127, sent at once from the
    // default output, with no note-off after it. Any other key sends nothing.
    void auditionKey(unsigned char status, int key)
    {
        if (key < 0 || key > 127)
            return;
        MidiMessage message{};
        message.instance = outputInstance();
        message.status = status;
        message.data1 = static_cast<unsigned char>(key);
        message.data2 = 127;
        sendNow(&message, 1);
    }
};
