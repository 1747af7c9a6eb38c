#pragma once
// What the main window tells the user about its MIDI ports: a port chosen in the settings that is
// not there at the start, and a port that goes away while the program runs (once each time it
// goes: a port that comes back under its name is played to again, and its next going is told
// again).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class IRealTimeMidi;

class PortWatch
{
  public:
    explicit PortWatch(const IRealTimeMidi& connection) : m_Connection(connection) {}

    // The connection's ports that are away now and were not yet told, each as its name and its
    // full name, in port order; they count as told from now on.
    std::vector<std::string> newlyGone();

  private:
    const IRealTimeMidi& m_Connection;
    std::set<std::uint32_t> m_Told; // hardware instances told as gone and not back since
};

// A port in a message: its shown name and, where it says more, its full name in brackets.
std::string portInMessage(const std::string& shown, const std::string& fullName);

// The message for ports that went away (each line from PortWatch::newlyGone).
std::string portsGoneText(const std::vector<std::string>& ports);

// The message for a port chosen in the settings (its full name and the name it was shown by) that
// is not there: `instead` is the port that plays (or records) instead, empty for none.
std::string savedPortAbsentText(bool input, const std::string& shown, const std::string& fullName,
                                const std::string& instead);
