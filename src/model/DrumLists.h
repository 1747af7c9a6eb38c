#pragma once
// The drum lists of DRUMS.INI: each application is a list that names the instruments of a kit by
// MIDI key (key "35" -> "Acoustic Bass Drum"). The built-in list is written when the file holds no
// list at all; SEQUENCE.INI's "Drum Grid" / "Default" names the list the rhythm editor shows.
#include "platform/IProfile.h"

#include <array>
#include <string>
#include <vector>

namespace drumlists
{
inline constexpr const char* kDefaultListName = "MIDI Default Percussion List";
inline constexpr const char* kGridApplication = "Drum Grid";
inline constexpr const char* kDefaultKey = "Default";
inline constexpr int kFirstKey = 35;
inline constexpr int kKeyCount = 47;

// The General MIDI percussion names of keys 35..81.
const std::array<const char*, kKeyCount>& defaultNames();

struct Row {
    std::string key;
    std::string name;
    bool operator==(const Row&) const = default;
};

// Writes the built-in list (keys "35".."81" in ascending order) in one write of the file.
void loadDefaultPatches(IProfile& drums);
// Writes the built-in list when the file holds no application at all; true when it wrote.
bool ensureDefaultList(IProfile& drums);
// The rows of a list in the profile's key order; none for a list that does not exist.
std::vector<Row> readList(const IProfile& drums, const std::string& list);
// The list the rhythm editor shows: SEQUENCE.INI's default when DRUMS.INI holds it, else the
// built-in list (a default that was deleted, or never set).
std::string gridListName(const IProfile& sequence, const IProfile& drums);
} // namespace drumlists
