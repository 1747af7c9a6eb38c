#pragma once
// The drum lists of DRUMS.INI: each application is a list that names the instruments of a kit by
// MIDI key (key "35" -> "Acoustic Bass Drum"). The built-in list is written when the file holds no
// list at all; SEQUENCE.INI's "Drum Grid" / "Default" names the list the rhythm editor shows.
#include "model/SequenceIni.h"
#include "platform/IProfile.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace drumlists
{
inline constexpr const char* kDefaultListName = "MIDI Default Percussion List";
inline constexpr const char* kGridApplication = sequenceini::drumGrid;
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
// The rows of the built-in list, keys "35".."81".
std::vector<Row> builtInRows();

// DRUMS.INI as a window opens it. A file that holds no list gets the built-in list; when that write
// fails the file stays as it was and the windows show the built-in list from memory. A file that
// cannot be read (not a profile, too large, not a file, unreadable) gives no profile and the
// reason, naming the file and what is wrong with it; it is never written over.
struct OpenedLists {
    std::unique_ptr<IProfile> drums;
    std::string problem;
};
OpenedLists openLists(const std::string& fileName);

// The rows of a list: those of the profile, else the built-in rows for the built-in list (a
// profile that did not open, or that could not be given the list), else none.
std::vector<Row> rowsOf(const IProfile* drums, const std::string& list);

// What the rhythm editor shows: the rows of the default list (gridListName), or the built-in rows
// with the reason when DRUMS.INI or SEQUENCE.INI cannot be read.
struct GridRows {
    std::vector<Row> rows;
    std::string problem;
};
GridRows gridRows(const OpenedLists& lists, const std::string& sequenceFileName);

// The list the rhythm editor shows: SEQUENCE.INI's default when DRUMS.INI holds it, else the
// built-in list (a default that was deleted, or never set).
std::string gridListName(const IProfile& sequence, const IProfile& drums);
} // namespace drumlists
