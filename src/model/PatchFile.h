#pragma once
// PATCHES.INI: named lists of patch names that the track properties dialog shows and the patch
// list editor changes. Each list is an application named by the list's title, holding the texts
// of keys "1" to "128" (no leading zeros), key "k" naming MIDI program k - 1; a slot without a name
// holds "(blank)". Every list the system writes has all 128 keys.
//
// A profile without any list gets three built-in ones at start-up; once it holds a list the lists
// are the user's, and the start-up never touches them again.
#include <array>
#include <string>
#include <vector>

inline constexpr const char* patchFileName = "PATCHES.INI";
inline constexpr int patchListSize = 128;
// What a slot without a name holds.
inline constexpr const char* blankPatchName = "(blank)";

// One built-in list: its title (the profile's application) and the names of keys "1" to "128",
// key "k" naming MIDI program k - 1.
struct BuiltInPatchList {
    const char* title;
    std::array<const char*, 128> names;
};

// "General MIDI", "Roland GS" and "MT-32", in the order they are written.
const std::array<BuiltInPatchList, 3>& builtInPatchLists();

// Writes the three built-in lists into the profile when it holds no application at all (also a
// file that does not exist yet, or one whose lists were all deleted); a profile holding any list,
// even an incomplete one of the user's, is left as it is. The lists reach the file in one write,
// all or none. Returns whether it wrote. Throws IAccessError when the profile cannot be read or
// written (the file is then unchanged).
bool buildPatchFile(const std::string& fileName = patchFileName);

// The text of the editor's entry n (1-based): n, " - ", then the name.
std::string patchEntryText(int number, const std::string& name);
// The name of an entry: everything after its first " - " (a name may hold " - " itself); the
// whole text when it has none.
std::string patchEntryName(const std::string& entryText);

// Whether the profile holds a list of that title. Throws IAccessError when the profile cannot be
// read.
bool patchListExists(const std::string& title, const std::string& fileName = patchFileName);

// The 128 names of a list, key "1" first. Throws IAccessError naming what is wrong when the profile
// cannot be read, has no such list, or the list lacks one of the keys or holds a number under one.
std::vector<std::string> readPatchList(const std::string& title, const std::string& fileName = patchFileName);

// Writes a list under the title: keys "1" to "128" in ascending order, key n holding names[n - 1],
// or "(blank)" where the names run out (names past the 128th are not written). The list replaces
// any list of that title and goes to the end of the profile; it reaches the file in one write, all
// or none. Throws IAccessError (the file then unchanged) when the profile cannot be read or written.
void writePatchList(const std::string& title, const std::vector<std::string>& names,
                    const std::string& fileName = patchFileName);
