/*
 * Implements the window-free rules of the track properties dialog: converting stored program
 * numbers to shown ones by range type, building the spin items and list entries from a patch list,
 * reading a picked entry back as its spin item, building bank select and program change messages,
 * and choosing the names shown for output ports. Every shown/stored conversion goes through
 * normalRangeType, so any non-zero range type shifts by one. patchChoices writes entries as
 * "<number> - <name>", and spinItemOfEntry reads the number back from that form. portDisplayNames
 * pads each instance name to the 32-character key that the port map lookup uses.
 */
#include "model/TrackProperties.h"

#include "model/PortMap.h"
#include "model/SequenceIni.h"
#include "model/SequenceIniValues.h"
#include "platform/IProfile.h"

#include <algorithm>
#include <climits>

namespace trackproperties
{

namespace
{

// Strips spaces only, not tabs; an empty or all-space text gives an empty string, so "  12 " gives
// "12" and "   " gives "".
std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Clamping before the cast keeps a value such as 200 at 127 and -1 at 0, where a plain cast would
// wrap it.
std::uint8_t dataByte(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 127));
}

// Clamping keeps the channel inside the low nibble, so OR-ing it into a status byte never changes
// the message type; channel 16 becomes 15.
std::uint8_t channelNibble(int channel)
{
    return static_cast<std::uint8_t>(std::clamp(channel, 0, 15));
}

// The name of a key of a patch list; empty when the list lacks it or holds a number there.
std::string patchName(const IProfile& patches, const std::string& list, const std::string& key)
{
    return sequenceini::storedText(patches, key, list).value_or(std::string());
}

} // namespace

int normalRangeType(int rangeType)
{
    return rangeType != 0 ? 1 : 0;
}

// With range type 1, stored 0 shows as 1 and stored 127 as 128; storedProgram undoes this exactly.
int shownProgram(int stored, int rangeType)
{
    return stored + normalRangeType(rangeType);
}

int storedProgram(int shown, int rangeType)
{
    return shown - normalRangeType(rangeType);
}

int firstShownProgram(int rangeType)
{
    return shownProgram(0, rangeType);
}

int lastShownProgram(int rangeType)
{
    return shownProgram(127, rangeType);
}

int leadingNumber(const std::string& text)
{
    // Tabs are skipped here as well as spaces, unlike trimmed.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The magnitude is capped at INT_MAX + 1 after each digit, so no run of digits can
        // overflow; the cap still lets "-2147483648" reach INT_MIN exactly, while "99999999999"
        // clamps to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    // A sign with no digits after it, or no digits at all, leaves value 0.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

PatchChoices patchChoices(const IProfile* patches, int rangeType, const std::string& listName)
{
    const int range = normalRangeType(rangeType);
    const bool numeric = listName == numericList;
    std::string list = listName;
    // The "Numeric" list is never looked up; any other list the profile lacks, or any list when
    // there is no profile, is replaced by the fallback list.
    if (!numeric && (patches == nullptr || !patches->containsApplication(list)))
        list = fallbackList;
    // Checked again because the fallback list may be missing too; entries then end after "<n> - "
    // with no name.
    const bool named = !numeric && patches != nullptr && patches->containsApplication(list);

    PatchChoices choices;
    // 129 items: the "none" item plus the 128 stored programs 0..127.
    choices.spinItems.reserve(129);
    choices.listEntries.reserve(129);
    choices.spinItems.emplace_back(noneItem);
    choices.listEntries.emplace_back(noneEntry);
    for (int stored = 0; stored < 128; ++stored) {
        const std::string shown = std::to_string(shownProgram(stored, range));
        choices.spinItems.push_back(shown);
        std::string entry = shown + " - ";
        // The key is stored + 1 whatever the range type, so with range type 0, stored 0 shows as
        // "0 - " followed by the name under key "1".
        if (named)
            entry += patchName(*patches, list, std::to_string(stored + 1));
        choices.listEntries.push_back(std::move(entry));
    }
    return choices;
}

std::string spinItemOfEntry(const std::string& entry)
{
    // Checked first because "(none)" holds no '-', and without this it would come back whole as
    // its own number.
    if (entry == noneEntry)
        return noneItem;
    const std::size_t dash = entry.find('-');
    // find gives npos when there is no dash, so substr takes the whole entry; an entry starting
    // with '-' gives an empty number and falls back to "-".
    const std::string number = trimmed(entry.substr(0, dash));
    return number.empty() ? std::string(noneItem) : number;
}

MidiMessage bankSelectMessage(std::uint32_t instance, int channel, int bank)
{
    MidiMessage message;
    message.instance = instance;
    message.status = static_cast<std::uint8_t>(0xB0 | channelNibble(channel));
    // Data byte 1 is the controller number, and controller 0 is bank select.
    message.data1 = 0;
    message.data2 = dataByte(bank);
    return message;
}

MidiMessage programChangeMessage(std::uint32_t instance, int channel, int program)
{
    MidiMessage message;
    message.instance = instance;
    message.status = static_cast<std::uint8_t>(0xC0 | channelNibble(channel));
    message.data1 = dataByte(program);
    return message;
}

std::string paddedInstanceName(const std::string& name)
{
    // Longer names are cut to 32 characters and shorter ones padded with spaces, so "Synth"
    // becomes "Synth" followed by 27 spaces.
    std::string padded = name.substr(0, 32);
    padded.resize(32, ' ');
    return padded;
}

std::vector<std::string> portDisplayNames(const std::vector<std::string>& instanceNames,
                                          const IProfile* sequencerProfile,
                                          const std::vector<std::string>& fullNames)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < instanceNames.size(); ++i) {
        // The trimmed instance name is the default; a stored name replaces it only when it holds
        // more than blanks, and is then used untrimmed.
        std::string shown = trimmed(instanceNames[i]);
        if (sequencerProfile != nullptr) {
            // The port map writes every row, an unnamed one empty: that keeps the port's own.
            const auto name = portmap::storedPortName(*sequencerProfile, paddedInstanceName(instanceNames[i]),
                                                      i < fullNames.size() ? fullNames[i] : std::string());
            if (name && !trimmed(*name).empty())
                shown = *name;
        }
        names.push_back(std::move(shown));
    }
    return names;
}

} // namespace trackproperties
