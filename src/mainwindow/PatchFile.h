#pragma once
// The default patch lists: PATCHES.INI names the programs that the track properties dialog and
// the patch list editor show. A profile without any list gets three built-in ones at start-up;
// once it holds a list the lists are the user's, and nothing here touches them again.
#include <array>
#include <string>

inline constexpr const char* patchFileName = "PATCHES.INI";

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
