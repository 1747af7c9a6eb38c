#include "model/DrumLists.h"

namespace drumlists
{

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
    std::vector<IProfile::TextElement> elements;
    elements.reserve(kKeyCount);
    for (int i = 0; i < kKeyCount; ++i)
        elements.push_back(
            {kDefaultListName, std::to_string(i + kFirstKey), defaultNames()[static_cast<std::size_t>(i)]});
    drums.addOrReplaceElements(elements);
}

bool ensureDefaultList(IProfile& drums)
{
    if (drums.numberOfApplications() != 0)
        return false;
    loadDefaultPatches(drums);
    return true;
}

std::vector<Row> readList(const IProfile& drums, const std::string& list)
{
    std::vector<Row> rows;
    if (!drums.containsApplication(list))
        return rows;
    for (const std::string& key : drums.keyNames(list)) {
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
