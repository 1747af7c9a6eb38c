#pragma once
// The calls the live MIDI tools make straight to the real-time MIDI service: send messages, send
// a system-exclusive message, receive, and delete an instance. Everything is sent at once (time
// 0, flags 0); callers that only send do not look at the result. The connection (IRealTimeMidi)
// owns the instances and links; these calls only use them.
#include "midi/MidiMessage.h"
#include "platform/midiservice/MidiService.h"

#include <cstdint>
#include <optional>
#include <vector>

class IMidiPorts;

namespace livemidi
{

// The messages, each delivered at once to the instance it names; the service's status.
int sendMessages(midiservice::MidiService& service, const MidiMessage* messages, std::uint32_t count);

// One message from F0 through F7, sent at once on the instance in a record sized to the message
// (12 + its length). A message that does not begin with F0 and end with F7, or that is longer than
// the service takes, is not sent: kInvalidParameter.
int sendSystemExclusive(midiservice::MidiService& service, std::uint32_t instance,
                        const std::vector<std::uint8_t>& message);

// Blocks until messages for the instance arrive and appends them to `received` (at most
// `capacity` per call); the service's status. A deleted instance, or a wake-up through the Stop
// Instance with nothing for this one, returns with nothing appended.
int receive(midiservice::MidiService& service, std::uint32_t instance, std::vector<MidiMessage>& received,
            std::uint32_t capacity = 64);

// The instance goes; the caller removes its links first.
int deleteInstance(midiservice::MidiService& service, std::uint32_t instance);

// A control change for a track's channel, to send at once from `instance`. None for a channel
// outside 0 to 15: the conductor track (channel -1) has no channel to send on. The controller
// number and the value are data bytes, kept to 0 to 127.
std::optional<MidiMessage> controlChange(std::uint32_t instance, int channel, int controller, int value);

// Sends one message at once through the windows' MIDI ports; nothing without ports.
void sendNow(IMidiPorts* ports, const MidiMessage& message);

} // namespace livemidi
