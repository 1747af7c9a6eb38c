/*
 * Reads the settings notebook's values from the profile and builds the writes that Apply makes.
 * readNotebookValues starts from the defaults in NotebookValues and overwrites only the keys that
 * are present and hold a value of the expected kind. notebookWrites turns the values into profile
 * elements in a fixed order and notes each port or patch list it could not write. Its
 * three-argument form runs the conversion twice, once for the edited values and once for the shown
 * values, and drops the writes the user did not change. The port helpers build list items from
 * fixed-width name fields, find the item that a stored text or full name points to, and cut an
 * item back to the text that is stored.
 */
#include "model/SettingsProfile.h"

#include "model/MidiUtil.h"
#include "model/PortMap.h"
#include "model/SequenceIni.h"
#include "model/SequenceIniValues.h"

#include <algorithm>
#include <cstdlib>

namespace
{

using namespace sequenceini;

// The key of "Connections" that both port keys fall back to.
constexpr const char* hardwareInstance = "Hardware Instance";

// Each port name takes this many bytes in the buffer given to settingsPortItems, so field i starts
// at fields + i * 32.
constexpr std::size_t portFieldLength = 32;

// The stored integer passes through integerInRange for its application and key, so the notebook
// shows what start-up would use. An absent key, or one of the other kind, leaves `into` as it was.
void readInt(const IProfile& profile, const char* key, const char* application, int& into)
{
    if (const auto value = storedInteger(profile, key, application))
        into = integerInRange(application, key, *value);
}

// Any nonzero integer reads as true, so a stored 2 gives true.
void readFlag(const IProfile& profile, const char* key, const char* application, bool& into)
{
    if (const auto value = storedInteger(profile, key, application))
        into = *value != 0;
}

// "Speakers" and "MIDI Out" are the texts "0" and "1".
void readTextFlag(const IProfile& profile, const char* key, bool& into)
{
    // atoi gives 0 for text that is not a number, so "yes" reads as false while "2" reads as true.
    if (const auto value = storedText(profile, key, metronome))
        into = std::atoi(value->c_str()) != 0;
}

// Only spaces are stripped, at both ends, and an all-blank text gives an empty string. For
// example, "  MPU  " becomes "MPU".
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

NotebookValues readNotebookValues(const IProfile& profile)
{
    NotebookValues values;
    if (profile.containsApplication(connections)) {
        // The fallback is read once and used by each port key on its own. A profile that holds
        // only "Output Port" still takes its input port from "Hardware Instance".
        const auto fallback = storedText(profile, hardwareInstance, connections);
        values.inputPort = storedText(profile, "Input Port", connections);
        if (!values.inputPort)
            values.inputPort = fallback;
        values.outputPort = storedText(profile, "Output Port", connections);
        if (!values.outputPort)
            values.outputPort = fallback;
        values.inputPortFullName = storedText(profile, inputPortFullName, connections);
        values.outputPortFullName = storedText(profile, outputPortFullName, connections);
    }
    if (profile.containsApplication(metronome)) {
        if (auto wave = storedText(profile, "Wave File", metronome))
            values.waveFile = *wave;
        readInt(profile, "MIDI Channel", metronome, values.midiChannel);
        readInt(profile, "Volume", metronome, values.volume);
        readTextFlag(profile, "Speakers", values.speakers);
        readTextFlag(profile, "MIDI Out", values.midiOut);
        // A stored text that isNoteName rejects is replaced by noteNameInstead, and an absent key
        // keeps the default.
        if (const auto note = storedText(profile, "Note Name", metronome))
            values.noteName = isNoteName(*note) ? *note : noteNameInstead(profile);
        readInt(profile, "Countoff", metronome, values.countoff);
        readFlag(profile, "Playback", metronome, values.playback);
        readFlag(profile, "Record", metronome, values.record);
    }
    if (profile.containsApplication(colors)) {
        for (std::size_t i = 0; i < settingsColorItems.size(); ++i) {
            const std::string prefix = settingsColorItems[i].prefix;
            if (const auto back = storedInteger(profile, (prefix + " Back").c_str(), colors))
                values.back[i] = colorOf(*back);
            if (const auto fore = storedInteger(profile, (prefix + " Fore").c_str(), colors))
                values.fore[i] = colorOf(*fore);
        }
    }
    if (profile.containsApplication(advanced)) {
        readInt(profile, "Timer Sensitivity", advanced, values.timerSensitivity);
        if (const auto format = storedText(profile, "File Format", advanced))
            values.fileFormat = *format == "Arvq" ? "Arvq" : "SMF";
        readInt(profile, "Division", advanced, values.division);
    }
    if (profile.containsApplication(autostart)) {
        // A present application sets exactly the windows it names.
        values.autostart = {};
        for (std::size_t i = 0; i < settingsAutostartKeys.size(); ++i)
            readFlag(profile, settingsAutostartKeys[i], autostart, values.autostart[i]);
    }
    if (profile.containsApplication(midiThru)) {
        readInt(profile, "Thru Channel", midiThru, values.thruChannel);
        readInt(profile, "Thru Velocity", midiThru, values.thruVelocity);
    }
    if (profile.containsApplication(patchNames)) {
        values.patchList = storedText(profile, "Patch Type", patchNames);
        if (const auto range = storedInteger(profile, "Patch Range", patchNames))
            values.patchRange = *range == 0 ? 0 : 1;
    }
    return values;
}

std::vector<std::string> settingsPortItems(const char* fields, int count, const IProfile& profile,
                                           const std::vector<std::string>& fullNames)
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // The field is kept whole, trailing blanks included, because storedPortName looks the name
        // up by the padded field. A count of 0 or -1 runs no iterations and gives no items.
        const std::string field(fields + index * portFieldLength, portFieldLength);
        std::string item = trimmed(field);
        // The port map writes every row, an unnamed one with an empty name: that is no name.
        const auto name = portmap::storedPortName(
            profile, field, index < fullNames.size() ? fullNames[index] : std::string());
        // A field padded from "MPU Sink" with the map name "Piano" becomes "MPU Sink - Piano".
        if (name && !trimmed(*name).empty())
            item += " - " + *name;
        items.push_back(std::move(item));
    }
    return items;
}

int findPortItem(const std::vector<std::string>& items, const std::string& text)
{
    // The profile holds a port's name padded with blanks (the main window's first run) or followed
    // by one blank (Apply of an item with a port map name); the items hold the bare name, so the
    // blanks at the end are no part of what is looked for.
    const std::string wanted = text.substr(0, text.find_last_not_of(' ') + 1);
    if (wanted.empty())
        return -1;
    // The port of exactly that name first: "MPU Sink" must not select "MPU Sink 2" above it.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (trimmed(portKeyOfItem(items[i])) == wanted)
            return static_cast<int>(i);
    }
    // The fallback takes the first item that contains the text anywhere, including inside a port
    // map name after " - ".
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].find(wanted) != std::string::npos)
            return static_cast<int>(i);
    }
    return -1;
}

int findPortItem(const std::vector<std::string>& items, const std::vector<std::string>& fullNames,
                 const std::string& text, const std::optional<std::string>& fullName)
{
    if (!fullName || fullName->empty())
        return findPortItem(items, text);
    // The search stops at the shorter of the two lists. A full name that matches no port gives -1
    // and does not fall back to the stored text.
    for (std::size_t i = 0; i < items.size() && i < fullNames.size(); ++i)
        if (fullNames[i] == *fullName)
            return static_cast<int>(i);
    return -1;
}

std::string portKeyOfItem(const std::string& item)
{
    const auto separator = item.find(" - ");
    // The blank before " - " is kept, so "MPU Sink - Piano" gives "MPU Sink ", the one-blank form
    // that findPortItem allows for.
    return separator == std::string::npos ? item : item.substr(0, separator + 1);
}

std::string storedFileFormat(const std::string& shown)
{
    // readNotebookValues reads every format other than "Arvq" as "SMF", so "SMF" → "MThd" → "SMF"
    // makes a round trip.
    return shown == "SMF" ? std::string("MThd") : shown;
}

NotebookWrites notebookWrites(const NotebookValues& values)
{
    NotebookWrites out;
    auto& e = out.elements;
    // Both lambdas append to out.elements in call order, which is the order Apply writes in.
    const auto integer = [&e](const char* application, std::string key, long value) {
        e.push_back(IProfile::Element::ofInteger(application, std::move(key), value));
    };
    const auto text = [&e](const char* application, std::string key, std::string value) {
        e.push_back(IProfile::Element::ofText(application, std::move(key), std::move(value)));
    };

    // Only the key text of the item is stored, not the port map name after " - ".
    if (values.inputPort)
        text(connections, "Input Port", portKeyOfItem(*values.inputPort));
    else if (values.inputPortAsked)
        out.notApplied.push_back("The default input port: no input port is selected.");
    if (values.outputPort)
        text(connections, "Output Port", portKeyOfItem(*values.outputPort));
    else if (values.outputPortAsked)
        out.notApplied.push_back("The default output port: no output port is selected.");
    // With the port it names, so that the next start finds that port whatever its shown name is.
    if (values.inputPort && values.inputPortFullName)
        text(connections, inputPortFullName, *values.inputPortFullName);
    if (values.outputPort && values.outputPortFullName)
        text(connections, outputPortFullName, *values.outputPortFullName);

    // Speakers and MIDI Out are written as the texts "1" and "0", which readTextFlag expects.
    // Playback and Record are written as integers, which readFlag expects.
    text(metronome, "Speakers", values.speakers ? "1" : "0");
    text(metronome, "MIDI Out", values.midiOut ? "1" : "0");
    text(metronome, "Wave File", values.waveFile);
    integer(metronome, "MIDI Channel", values.midiChannel);
    integer(metronome, "Volume", values.volume);
    integer(metronome, "Countoff", values.countoff);
    text(metronome, "Note Name", values.noteName);
    integer(metronome, "Playback", values.playback ? 1 : 0);
    integer(metronome, "Record", values.record ? 1 : 0);

    for (std::size_t i = 0; i < settingsColorItems.size(); ++i) {
        const std::string prefix = settingsColorItems[i].prefix;
        // A colour that is none writes no key, so the file keeps whatever it held for that item.
        if (values.fore[i])
            integer(colors, prefix + " Fore", colorOf(*values.fore[i]));
        if (values.back[i])
            integer(colors, prefix + " Back", colorOf(*values.back[i]));
    }

    for (std::size_t i = 0; i < settingsAutostartKeys.size(); ++i)
        integer(autostart, settingsAutostartKeys[i], values.autostart[i] ? 1 : 0);

    integer(advanced, "Timer Sensitivity", values.timerSensitivity);
    text(advanced, "File Format", storedFileFormat(values.fileFormat));
    integer(advanced, "Division", values.division);

    integer(midiThru, "Thru Channel", values.thruChannel);
    integer(midiThru, "Thru Velocity", values.thruVelocity);
    if (values.patchList)
        text(patchNames, "Patch Type", *values.patchList);
    else
        out.notApplied.push_back("The patch names: no patch list is selected.");
    // Both none and any nonzero range write 1.
    integer(patchNames, "Patch Range", values.patchRange.value_or(1) == 0 ? 0 : 1);

    // The MIDI note follows from the note name, clamped to 0..127, and comes after every other
    // write.
    integer(metronome, "Note", std::clamp(parseNoteName(values.noteName), 0, 127));
    return out;
}

namespace
{

bool sameValue(const IProfile::Element& a, const IProfile::Element& b)
{
    // Elements of different kinds never compare equal, so a key that changes from text to integer
    // counts as changed.
    return a.isInteger == b.isInteger && (a.isInteger ? a.integer == b.integer : a.text == b.text);
}

// Returns the first element with the same application and key, or null when there is none.
const IProfile::Element* sameKey(const std::vector<IProfile::Element>& elements,
                                 const IProfile::Element& like)
{
    for (const IProfile::Element& e : elements) {
        if (e.application == like.application && e.key == like.key)
            return &e;
    }
    return nullptr;
}

} // namespace

NotebookWrites notebookWrites(const NotebookValues& values, const NotebookValues& shown,
                              const IProfile& profile)
{
    NotebookWrites out = notebookWrites(values);
    // The shown values go through the same conversion, so both sides are compared in their stored
    // form, for example "MThd" and port key text.
    const NotebookWrites asShown = notebookWrites(shown);
    // An element is dropped only when the shown writes hold its key with an equal value and the
    // file already holds that key. An unchanged key that the file lacks is still written, and
    // notApplied is kept from the edited values.
    std::erase_if(out.elements, [&](const IProfile::Element& element) {
        const IProfile::Element* wasShown = sameKey(asShown.elements, element);
        return wasShown != nullptr && sameValue(*wasShown, element) &&
               profile.containsKeyName(element.key, element.application);
    });
    return out;
}
