#pragma once
// The MIDI ports the program plays to and records from, as the main window chooses and watches
// them: at the start the input and output ports chosen in the settings, by their full names where
// the profile keeps them, else by their names; a chosen port that is not there is told, with the
// one taken instead. While the program runs, a port that goes away is told once each time it goes
// (a port that comes back under its name is played to again, and its next going is told again), in
// a box that blocks no window: the song may be playing, and Stop must stay at hand. Thread 1, apart
// from the service's watcher, which only posts portsChangedCommand to the window.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ICommandPort;
class IRealTimeMidi;
class QWidget;

class PortChoice
{
  public:
    // What the service's watcher posts to the window when ports come or go; the window hands it
    // to tellPortsGone.
    static constexpr std::uint32_t portsChangedCommand = 4310;

    // `window` owns the boxes that tell; the connection outlives the watch (stopWatching).
    PortChoice(QWidget& window, IRealTimeMidi& connection);
    PortChoice(const PortChoice&) = delete;
    PortChoice& operator=(const PortChoice&) = delete;
    ~PortChoice();

    // The ports the settings chose, by the names the settings show ("N/A" or "None Available":
    // none chosen), and their full names where the profile keeps them (empty: by the name alone).
    void setSavedNames(const std::string& input, const std::string& output);
    void setSavedFullNames(const std::string& input, const std::string& output);

    // The start-up's choice of the input and output ports, once the connection's ports exist.
    void selectSavedPorts();

    // From now on the service's watcher posts portsChangedCommand through `port` when ports come
    // or go, never waiting for the window's thread.
    void watch(std::shared_ptr<ICommandPort> port);
    // The watcher posts nothing more; before the connection goes.
    void stopWatching();
    // The ports that went away since they were last told, told in one box; nothing when none.
    void tellPortsGone();

  private:
    // The connection's ports that are away now and were not yet told, each as its name and its
    // full name, in port order; they count as told from now on.
    std::vector<std::string> newlyGone();

    QWidget& m_Window;
    IRealTimeMidi& m_Connection;
    std::string m_InputName;
    std::string m_OutputName;
    std::string m_InputFullName;
    std::string m_OutputFullName;
    bool m_Watching = false;
    std::set<std::uint32_t> m_Told; // hardware instances told as gone and not back since
};

// A port in a message: its shown name and, where it says more, its full name in brackets.
std::string portInMessage(const std::string& shown, const std::string& fullName);

// The message for ports that went away (each line as portInMessage gives it).
std::string portsGoneText(const std::vector<std::string>& ports);

// The message for a port chosen in the settings (its full name and the name it was shown by) that
// is not there: `instead` is the port that plays (or records) instead, empty for none.
std::string savedPortAbsentText(bool input, const std::string& shown, const std::string& fullName,
                                const std::string& instead);
