/*
 * Keeps the drum-name lists of a profile file usable whatever state the file is in. defaultNames
 * holds the General MIDI names in key order, and loadDefaultPatches, ensureDefaultList and
 * builtInRows turn them into profile entries or in-memory rows keyed by the key number as text.
 * openLists opens the file and seeds it once. gridRows then picks the list named in a second
 * profile through gridListName and reads it through rowsOf and readList. Every profile error is
 * caught and becomes a problem text, and the built-in rows stand in wherever no list could be
 * read.
 */
#include "model/DrumLists.h"

#include "platform/IException.h"

namespace drumlists
{

// Index i holds the name of key i + kFirstKey: index 0 is key 35 and index 46 is key 81. The
// function-local array is built once, on the first call.
const std::array<const char*, kKeyCount>& defaultNames()
{
    static const std::array<const char*, kKeyCount> names = {"Acoustic Bass Drum",
                                                             "Bass Drum 1",
                                                             "Side Stick",
                                                             "Acoustic Snare",
                                                             "Hand Clap",
                                                             "Electric Snare",
                                                             "Low Floor Tom",
                                                             "Closed High Hat",
                                                             "High Floor Tom",
                                                             "Pedal High Hat",
                                                             "Low Tom",
                                                             "Open High-Hat",
                                                             "Low-Mid Tom",
                                                             "High-Mid Tom",
                                                             "Crash Cymbal 1",
                                                             "High Tom",
                                                             "Ride Cymbal 1",
                                                             "Chinese Cymbal",
                                                             "Ride Bell",
                                                             "Tambourine",
                                                             "Splash Cymbal",
                                                             "Cowbell",
                                                             "Crash Cymbal 2",
                                                             "Vibraslap",
                                                             "Ride Cymbal 2",
                                                             "High Bongo",
                                                             "Low Bongo",
                                                             "Mute High Conga",
                                                             "Open High Conga",
                                                             "Low Conga",
                                                             "High Timbale",
                                                             "Low Timbale",
                                                             "High Agogo",
                                                             "Low Agogo",
                                                             "Cabasa",
                                                             "Maracas",
                                                             "Short Whistle",
                                                             "Long Whistle",
                                                             "Short Guiro",
                                                             "Long Guiro",
                                                             "Claves",
                                                             "High Wood Block",
                                                             "Low Wood Block",
                                                             "Mute Cuica",
                                                             "Open Cuica",
                                                             "Mute Triangle",
                                                             "Open Triangle"};
    return names;
}

void loadDefaultPatches(IProfile& drums)
{
    // Every row is gathered first so that the profile gets the whole list in one
    // addOrReplaceElements call rather than one write per key; i = 0 gives key "35", i = 46 gives
    // "81".
    std::vector<IProfile::TextElement> elements;
    elements.reserve(kKeyCount);
    for (int i = 0; i < kKeyCount; ++i)
        elements.push_back(
            {kDefaultListName, std::to_string(i + kFirstKey), defaultNames()[static_cast<std::size_t>(i)]});
    drums.addOrReplaceElements(elements);
}

bool ensureDefaultList(IProfile& drums)
{
    // Any list at all, even one that is not the built-in list, leaves the file untouched; only a
    // file with no application is seeded.
    if (drums.numberOfApplications() != 0)
        return false;
    loadDefaultPatches(drums);
    return true;
}

std::vector<Row> builtInRows()
{
    std::vector<Row> rows;
    rows.reserve(kKeyCount);
    for (int i = 0; i < kKeyCount; ++i)
        rows.push_back({std::to_string(i + kFirstKey), defaultNames()[static_cast<std::size_t>(i)]});
    return rows;
}

OpenedLists openLists(const std::string& fileName)
{
    OpenedLists opened;
    try {
        // A file that cannot be opened as a profile leaves drums null, which gridRows and rowsOf
        // take as the sign to show the built-in rows.
        opened.drums = std::make_unique<IProfile>(fileName);
    } catch (const IException& error) {
        opened.problem = error.text();
        return opened;
    }
    try {
        // The returned flag is not needed here: either the file already held lists or it now holds
        // the built-in one.
        ensureDefaultList(*opened.drums);
    } catch (const IException&) {
        // A folder that cannot be written: the built-in list is shown from memory, and the file
        // may be readable still. A file spoilt since it was opened shows at its next use.
    }
    return opened;
}

std::vector<Row> rowsOf(const IProfile* drums, const std::string& list)
{
    // A null profile, or one without the list, falls through to the in-memory rows, so the
    // built-in list still shows when writing it to the file failed.
    if (drums != nullptr && drums->containsApplication(list))
        return readList(*drums, list);
    return list == kDefaultListName ? builtInRows() : std::vector<Row>{};
}

GridRows gridRows(const OpenedLists& lists, const std::string& sequenceFileName)
{
    GridRows shown;
    // With no profile, the reason recorded when the file was opened is the one shown.
    if (lists.drums == nullptr) {
        shown.rows = builtInRows();
        shown.problem = lists.problem;
        return shown;
    }
    // Stays the built-in list when the sequence profile cannot be read, so the rows below are
    // still read from the drum profile.
    std::string list = kDefaultListName;
    try {
        const IProfile sequence(sequenceFileName);
        list = gridListName(sequence, *lists.drums);
    } catch (const IException& error) {
        shown.problem = error.text();
    }
    try {
        // An error here replaces any problem text left by the sequence profile, and the rows fall
        // back to the built-in list.
        shown.rows = rowsOf(lists.drums.get(), list);
    } catch (const IException& error) {
        shown.rows = builtInRows();
        shown.problem = error.text();
    }
    return shown;
}

std::vector<Row> readList(const IProfile& drums, const std::string& list)
{
    std::vector<Row> rows;
    if (!drums.containsApplication(list))
        return rows;
    for (const std::string& key : drums.keyNames(list)) {
        // Keys the profile lists but cannot find in this list are skipped rather than shown with
        // an empty name.
        if (!drums.containsKeyName(key, list))
            continue;
        try {
            rows.push_back({key, drums.elementWithKey(key, list)});
        } catch (const std::exception&) {
            // A number where a name belongs: the row is left out.
        }
    }
    return rows;
}

std::string gridListName(const IProfile& sequence, const IProfile& drums)
{
    // Only a text default that names an existing list is used; a missing key, a non-text value or
    // a deleted list all give the built-in list name.
    if (sequence.containsKeyName(kDefaultKey, kGridApplication)) {
        std::string name;
        try {
            name = sequence.elementWithKey(kDefaultKey, kGridApplication);
        } catch (const std::exception&) {
            return kDefaultListName; // not a text
        }
        if (drums.containsApplication(name))
            return name;
    }
    return kDefaultListName;
}

} // namespace drumlists
