#pragma once
// A track's port as the real-time MIDI connection resolves it. A track keeps only its 0-based
// port (-1: the default output); the instance behind it is resolved here, where the connection is
// known, whenever the engine builds a play list or a message is sent at once.
#include "midi/MidiMessage.h"

#include <cstdint>
#include <string>
#include <vector>

class IProfile;
class IRealTimeMidi;

namespace connectionports
{

// The instance that sends at once for a port: the application instance of the 0-based port, or
// the default output instance for -1 and for a port with no application instance behind it.
std::uint32_t instanceForPort(const IRealTimeMidi& connection, int port);
// The instance a play list names for a port: its application instance, or 0 for -1 and for a
// port with none behind it (the engine sends those to the output selected when they go out).
std::uint32_t playListInstance(const IRealTimeMidi& connection, int port);
// Sends one message at once; returns the service's status (0 when sent).
int sendAtOnce(IRealTimeMidi& connection, const MidiMessage& message);
// The names of the instances behind the connection's ports, in port order, as the service lists
// them.
std::vector<std::string> portInstanceNames(const IRealTimeMidi& connection);
// The full names of the connection's ports, in port order (empty where the service names none).
std::vector<std::string> portFullNames(const IRealTimeMidi& connection);
// The names shown for the connection's ports (trackproperties::portDisplayNames of the names).
std::vector<std::string> portDisplayNames(const IRealTimeMidi& connection, const IProfile* sequencerProfile);

} // namespace connectionports
