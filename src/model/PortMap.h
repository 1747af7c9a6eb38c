#pragma once
// The user's names for the real-time MIDI instances: the application "Ports" of SEQUENCE.INI, one
// key per instance, keyed by the instance name left-aligned in exactly 32 characters (trailing
// blanks belong to the key), holding the user's name for it (any text, possibly empty). Readers
// show a stored name in place of (the track properties) or after (the settings) the instance's
// own; an empty or blank one is no name. Keys of instances no longer present stay.
//
// An instance name is cut to 32 characters and, where cut names meet, numbered in the order the
// ports were found, so at the next start it can be another port's. The port map therefore also
// keeps each name under the port's full name ("Port Full Names"), and once a profile holds that
// application a port is named by its full name alone.
#include "model/SequenceIni.h"

#include <optional>
#include <string>
#include <vector>

class IProfile;

namespace portmap
{

inline constexpr const char* portsApplication = sequenceini::ports;
inline constexpr const char* fullNamesApplication = sequenceini::portFullNames;
// The size of the buffer the port map hands the service for the names: room for ten of them.
inline constexpr int nameBufferSize = 350;
inline constexpr int nameFieldSize = 32;

struct PortRow {
    // The 32-character instance name: the key.
    std::string address;
    // The user's name; empty when none is stored.
    std::string name;
    // The port's full name; empty when not known (the row is then kept by its address alone).
    std::string fullName;
};

// The user's name stored for a port: under its full name (when known) in a profile that keeps names
// by full name, else under its padded instance name in "Ports". None when nothing is stored there,
// or a number is.
std::optional<std::string> storedPortName(const IProfile& profile, const std::string& address,
                                          const std::string& fullName);

// The instance names that the service wrote into the buffer (consecutive 32-character fields, the
// count it returned): field i is taken while it ends inside the buffer (ten for 350 bytes). A
// field that ends early (a zero byte) is padded with blanks to 32 characters. A count below 1
// gives no name.
std::vector<std::string> instanceNamesFromFields(const char* buffer, int size, int count);

// A row for each instance name, in order, with the port's full name (`fullNames`, one per name;
// missing ones are not known) and the name stored for it (storedPortName; empty when none). Throws
// IAccessError when the profile cannot be read.
std::vector<PortRow> readPortRows(const std::vector<std::string>& instanceNames,
                                  const std::vector<std::string>& fullNames, const IProfile& profile);
std::vector<PortRow> readPortRows(const std::vector<std::string>& instanceNames, const IProfile& profile);

// Writes every row's name under its address into "Ports" and, for a row whose full name is known,
// under that into "Port Full Names" (adding or replacing the keys; an empty name is written
// empty), in one write of the file: all or, on IAccessError, none. No rows: no write.
void writePortRows(const std::vector<PortRow>& rows, IProfile& profile);

} // namespace portmap
