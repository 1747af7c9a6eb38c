#pragma once
// A track's port as the real-time MIDI connection resolves it. A track keeps its 0-based port
// (-1: the default output) and the application instance behind it, which its play list names;
// the instance is resolved here, where the connection is known, whenever a port is set or the
// engine rebuilds the play lists.
#include "midi/MidiMessage.h"
#include "platform/ISequence.h"

#include <cstdint>
#include <string>
#include <vector>

class IMidiTrack;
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
// port := port, with its play-list instance (0 without a connection).
void setPort(IMidiTrack& track, int port, const IRealTimeMidi* connection);
// Every track's instance resolved again for the port it keeps (a track read from a file, or made
// before the connection's instances existed).
void resolvePorts(ISequence<IMidiTrack*>& tracks, const IRealTimeMidi& connection);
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
