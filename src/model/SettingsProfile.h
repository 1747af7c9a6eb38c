#pragma once
// The values of the settings notebook as SEQUENCE.INI keeps them: read with the notebook's own
// default for every key that is missing or holds a value of the other kind (a profile edited by
// hand, or one written before a key existed, still opens), and the keys Apply writes, in the
// order it writes them, as one change of the file.
#include "model/SequenceIniValues.h"
#include "platform/IProfile.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The colour items of the track grid, in the order of the notebook's page and of Apply's keys:
// the radio button's text and the prefix of the item's "Fore" and "Back" keys in "Colors".
struct SettingsColorItem {
    const char* text;
    const char* prefix;
};
inline constexpr std::size_t settingsColorItemCount = 11;
inline constexpr std::array<SettingsColorItem, settingsColorItemCount> settingsColorItems = {{
    {"Title", "Title"},
    {"Punch", "Punch"},
    {"Name", "TName"},
    {"Channel", "Channel"},
    {"Program", "No"},
    {"Bank", "Bank"},
    {"Trans", "Trans"},
    {"Mute", "Mute"},
    {"Loop", "Loop"},
    {"Port", "Port"},
    {"Volume", "Vol"},
}};

// The four tool windows the main window may open at start, in the order of "Autostart".
inline constexpr std::array<const char*, 4> settingsAutostartKeys = {"Mixer Window", "Bars Window",
                                                                     "Controllers Window", "SysEx Window"};

struct NotebookValues {
    // Connections. Read: the stored port text that the lists are searched for. Written: the text of
    // the selected item; none when no item is selected (the key is then not written).
    std::optional<std::string> inputPort;
    std::optional<std::string> outputPort;
    // The full names of those ports. Read: what "Input Port Full Name" and "Output Port Full Name"
    // hold (none in an older profile). Written with the port's key when set (empty: not known).
    std::optional<std::string> inputPortFullName;
    std::optional<std::string> outputPortFullName;
    // Written: false when the list offered no port, or when its page was never shown: there was
    // nothing to choose, or the user did not look, so an unselected port is nothing to report
    // (its key keeps what it held).
    bool inputPortAsked = true;
    bool outputPortAsked = true;
    // Metronome.
    bool speakers = true;
    bool midiOut = false;
    std::string waveFile = "metnome.wav";
    int midiChannel = 16;
    std::string noteName = sequenceini::initialNoteName;
    int volume = 65;
    int countoff = 0;
    bool playback = false;
    bool record = false;
    // Colors, 0xRRGGBB, in the order of settingsColorItems; none: the item keeps the system's colours.
    std::array<std::optional<int>, settingsColorItemCount> fore{};
    std::array<std::optional<int>, settingsColorItemCount> back{};
    // Autostart, in the order of settingsAutostartKeys.
    std::array<bool, 4> autostart{true, false, false, false};
    // Advanced. The format as the page shows it: "SMF" or "Arvq".
    int timerSensitivity = 5;
    std::string fileFormat = "SMF";
    int division = 480;
    // MIDI.
    int thruChannel = 0;
    int thruVelocity = 0;
    // Read: the stored list name. Written: the selected list; none when no list is selected.
    std::optional<std::string> patchList;
    // 0 for "0-127", 1 for "1-128"; none when neither is chosen (Apply then writes 1).
    std::optional<int> patchRange;
};

// Reads the notebook's applications. An absent application or key, or a value of the other kind,
// leaves the default of NotebookValues, except that the port keys fall back to "Hardware Instance".
// A value that the start-up takes as another (out of its range, no note name) is taken as the
// same other value (SequenceIniValues.h).
NotebookValues readNotebookValues(const IProfile& profile);

// The items of the port lists: each name of the 32-character fields (at most `count`, the
// connection's answer; -1 for none) with its blanks removed, followed by " - " and the port map's
// name for it (portmap::storedPortName of the padded field and the port's full name, `fullNames`
// holding one per field where known) when that holds more than blanks.
std::vector<std::string> settingsPortItems(const char* fields, int count, const IProfile& profile,
                                           const std::vector<std::string>& fullNames = {});

// The item of the port that the stored text names: blanks at the end of the text do not count;
// the item whose port name equals the text, else the first item that contains it
// (case-sensitive); -1 when none does or the text is blank.
int findPortItem(const std::vector<std::string>& items, const std::string& text);
// The same, where the profile also keeps the port's full name (non-empty): the item whose port has
// that full name (`fullNames`, one per item), and none when no port has it, since the stored text
// may name another port now.
int findPortItem(const std::vector<std::string>& items, const std::vector<std::string>& fullNames,
                 const std::string& text, const std::optional<std::string>& fullName);

// What Apply writes of a selected port item: the text up to and including the blank that begins
// " - " (the port's own name), else the whole text.
std::string portKeyOfItem(const std::string& item);

struct NotebookWrites {
    // In the order of Apply: Connections, Metronome, Colors, Autostart, Advanced, MIDI Thru, Patch
    // Names, then "Note".
    std::vector<IProfile::Element> elements;
    // What was left unwritten and why, one line each, for the user.
    std::vector<std::string> notApplied;
};
NotebookWrites notebookWrites(const NotebookValues& values);
// Apply's writes when the pages first showed `shown`: only what the user changed. A key the file
// holds is left out while the user leaves its setting as shown, so that the file keeps the value
// as it spells it (a colour of -1 shows as white and stays -1, a port name stays padded, a value
// out of its range stays until the user sets it); a key the file lacks is written.
NotebookWrites notebookWrites(const NotebookValues& values, const NotebookValues& shown,
                              const IProfile& profile);

// The stored "File Format" of what the page shows: "MThd" for "SMF", else the text itself.
std::string storedFileFormat(const std::string& shown);
