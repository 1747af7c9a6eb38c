#pragma once
// How the values of SEQUENCE.INI are taken, the same for each of its readers (the main window's
// start-up and the settings notebook), so that no value means one thing to one reader and another
// to the other; and the values a file holds that cannot be taken as they are, with what each
// reader takes instead, so that the user can be told.
#include "model/SequenceIni.h"
#include "platform/IProfile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sequenceini
{

// A key's value when it is there and of the kind asked for; nothing when the key is missing or
// holds the other kind (its reader then keeps its default).
std::optional<long> storedInteger(const IProfile& profile, const std::string& key,
                                  const std::string& application);
std::optional<std::string> storedText(const IProfile& profile, const std::string& key,
                                      const std::string& application);

// A stored colour as 0xRRGGBB: its low 24 bits (red in bits 16 to 23, green in 8 to 15, blue in
// 0 to 7). The top byte is no part of the colour: -1 is white.
int colorOf(long stored);

// The values an integer key can take: a channel, a MIDI data byte, a count-in, a timer period, a
// division. Every other integer key takes any value.
struct IntegerRange {
    const char* application;
    const char* key;
    int low;
    int high;
};
inline constexpr IntegerRange integerRanges[] = {
    {metronome, "MIDI Channel", 1, 16},
    {metronome, "Note", 0, 127},
    {metronome, "Volume", 0, 127},
    {metronome, "Countoff", 0, 99},
    {advanced, "Timer Sensitivity", 1, 250},
    // The top bit of a file's division means SMPTE time.
    {advanced, "Division", 1, 0x7FFF},
    {midiThru, "Thru Channel", 0, 16},
    {midiThru, "Thru Velocity", 0, 127},
};

// A stored integer as its key's readers take it: outside the key's range, the nearer end of it.
int integerInRange(std::string_view application, std::string_view key, long stored);

// The note name that the settings show while the profile holds none: the Metronome page's first.
inline constexpr const char* initialNoteName = "C#1";
// Whether the text is one of the 128 note names the settings offer, "C0" to "G10".
bool isNoteName(const std::string& text);
// What stands for a stored "Note Name" that is none of them: the name of the note the metronome
// clicks ("Note", inside its range), or initialNoteName without one.
std::string noteNameInstead(const IProfile& profile);

// A stored value that its readers take as another: the key, the value as the file holds it and
// the value used, each written as the user would find it in the file (a number, or a text in
// double quotes).
struct ReplacedValue {
    std::string application;
    std::string key;
    std::string held;
    std::string used;
};
// The keys whose stored values are taken as others, by application: "Metronome" (the note name
// after its integers), "Advanced", "MIDI Thru". A key that is missing or holds a value of the other
// kind is not among them: the start-up refuses such a key where it must read it.
std::vector<ReplacedValue> replacedValues(const IProfile& profile);

} // namespace sequenceini
