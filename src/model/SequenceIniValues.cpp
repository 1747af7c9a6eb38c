/*
 * Takes SEQUENCE.INI values through IProfile the same way for every reader. storedInteger and
 * storedText give nothing for a missing key or for one whose read throws IAccessError.
 * integerInRange clamps a value to the row of integerRanges that rangeOf finds by a linear search.
 * replacedValues walks Metronome, Advanced and MIDI Thru, and reports each stored integer the
 * clamp would change. For Metronome it also reports a "Note Name" that isNoteName rejects, paired
 * with the name noteNameInstead gives.
 */
#include "model/SequenceIniValues.h"

#include "model/MidiUtil.h"
#include "model/SequenceIni.h"
#include "platform/IException.h"

#include <algorithm>
#include <optional>

namespace sequenceini
{

namespace
{

const IntegerRange* rangeOf(std::string_view application, std::string_view key)
{
    for (const IntegerRange& range : integerRanges) {
        if (application == range.application && key == range.key)
            return &range;
    }
    return nullptr;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

constexpr const char* noteNameKey = "Note Name";

} // namespace

std::optional<long> storedInteger(const IProfile& profile, const std::string& key,
                                  const std::string& application)
{
    // Checking for the key first means a missing key gives nothing without an exception being
    // raised.
    if (!profile.containsKeyName(key, application))
        return std::nullopt;
    try {
        return profile.integerWithKey(key, application);
    } catch (const IAccessError&) {
        return std::nullopt;
    }
}

std::optional<std::string> storedText(const IProfile& profile, const std::string& key,
                                      const std::string& application)
{
    if (!profile.containsKeyName(key, application))
        return std::nullopt;
    try {
        return profile.elementWithKey(key, application);
    } catch (const IAccessError&) {
        return std::nullopt;
    }
}

int colorOf(long stored)
{
    // Masking keeps the low 24 bits: -1 gives 0xFFFFFF, and 0x12345678 gives 0x345678.
    return static_cast<int>(stored & 0xFFFFFF);
}

int integerInRange(std::string_view application, std::string_view key, long stored)
{
    const IntegerRange* range = rangeOf(application, key);
    if (range == nullptr)
        return static_cast<int>(stored); // a profile's integers are 32-bit numbers
    // Clamping to the row's ends: a Timer Sensitivity of 0 becomes 1, 300 becomes 250, and a
    // Division of 40000 becomes 32767.
    return static_cast<int>(std::clamp(stored, long{range->low}, long{range->high}));
}

bool isNoteName(const std::string& text)
{
    const int note = parseNoteName(text);
    // The name must come back unchanged from noteName, so only the spelling noteName itself
    // produces counts, and a parse outside 0..127 is refused.
    return note >= 0 && note <= 127 && noteName(note) == text;
}

std::string noteNameInstead(const IProfile& profile)
{
    // The stored note is clamped first, so a stored 200 gives the name of note 127.
    if (const auto note = storedInteger(profile, "Note", metronome))
        return noteName(integerInRange(metronome, "Note", *note));
    return initialNoteName;
}

std::vector<ReplacedValue> replacedValues(const IProfile& profile)
{
    std::vector<ReplacedValue> replaced;
    for (const char* application : {metronome, advanced, midiThru}) {
        for (const IntegerRange& range : integerRanges) {
            if (std::string_view(range.application) != application)
                continue;
            const auto held = storedInteger(profile, range.key, application);
            if (!held)
                continue;
            const int used = integerInRange(application, range.key, *held);
            // Only values the clamp changes are listed, for example a held Volume of 130 with 127
            // used.
            if (used != *held)
                replaced.push_back({application, range.key, std::to_string(*held), std::to_string(used)});
        }
        // Only Metronome has a note name key to check.
        if (application != metronome)
            continue;
        if (const auto name = storedText(profile, noteNameKey, metronome); name && !isNoteName(*name))
            replaced.push_back({metronome, noteNameKey, quoted(*name), quoted(noteNameInstead(profile))});
    }
    return replaced;
}

} // namespace sequenceini
