/*
 * Keeps patch name lists in a profile file, one application per list title, whose keys "1", "2",
 * ... hold the names. buildPatchFile seeds a file that has no applications with the built-in
 * lists. readPatchList and writePatchList move one list of patchListSize names between an
 * application and memory. patchEntryText and patchEntryName join and split the "number - name"
 * text of an entry. Each function opens its own IProfile on the file name, so no state is kept
 * between calls and no call order is needed.
 */
#include "model/PatchFile.h"

#include "platform/IException.h"
#include "platform/IProfile.h"

#include <string_view>
#include <utility>
#include <vector>

// The lists are built once, on the first call, as a function-local static. Each list pairs a title
// with its names in program order, so names[0] is written under key "1". The titles become
// application names in the file, and the lists are written in the order they appear here.
const std::array<BuiltInPatchList, 3>& builtInPatchLists()
{
    // clang-format off
    static const std::array<BuiltInPatchList, 3> lists = {{
        {"General MIDI",
         {{
            "Acoustic Piano", "BrtAcou Piano", "ElecGrand Piano", "Honky Tonk Piano", "Elec.Piano 1",
            "Elec.Piano 2", "Harpsichord", "Clavichord", "Celesta", "Glockenspiel", "Music Box",
            "Vibraphone", "Marimba", "Xylophone", "Tubular Bells", "Dulcimer", "Drawbar Organ",
            "Perc. Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordian", "Harmonica",
            "Tango Accordian", "Acoustic Guitar", "SteelAcous. Guitar", "El.Jazz Guitar", "Electric Guitar",
            "El. Muted Guitar", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonic",
            "Acoustic Bass", "El.Bass Finger", "El.Bass Pick", "Fretless Bass", "Slap Bass 1",
            "Slap Bass 2", "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello", "Contra Bass",
            "Tremelo Strings", "Pizz. Strings", "Orch. Strings", "Timpani", "String Ens.1", "String Ens.2",
            "Synth.Strings 1", "Synth.Strings 2", "Choir Aahs", "Voice Oohs", "Synth Voice",
            "Orchestra Hit", "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section",
            "Synth Brass 1", "Synth Brass 2", "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
            "Oboe", "English Horn", "Bassoon", "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute",
            "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina", "Lead1 Square", "Lead2 Sawtooth",
            "Lead3 Calliope", "Lead4 Chiff", "Lead5 Charang", "Lead6 Voice", "Lead7 Fifths",
            "Lead8 Bass Ld", "Pad1 New Age", "Pad2 Warm", "Pad3 Polysynth", "Pad4 Choir", "Pad5 Bowed",
            "Pad6 Metallic", "Pad7 Halo", "Pad8 Sweep", "FX1 Rain", "FX2 Soundtrack", "FX3 Crystal",
            "FX4 Atmosphere", "FX5 Brightness", "FX6 Goblins", "FX7 Echoes", "FX8 Sci-Fi", "Sitar", "Banjo",
            "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai", "TinkerBell", "Agogo",
            "SteelDrums", "Woodblock", "TaikoDrum", "Melodic Tom", "SynthDrum", "Reverse Cymbal",
            "Guitar Fret Noise", "Breath Noise", "Seashore", "BirdTweet", "Telephone", "Helicopter",
            "Applause", "Gunshot",
         }}},
        {"Roland GS",
         {{
            "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
            "Rhodes Piano", "Chorused Piano", "Harpsichord", "Clavinet", "Celesta", "Glockenspiel",
            "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells", "Dulcimer", "Hammond Organ",
            "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion", "Harmonica",
            "Tango Accordion", "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)",
            "Electric Guitar (jazz)", "Electric Guitar (clean)", "Electric Guitar (muted)",
            "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics", "Acoustic Bass",
            "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass", "Slap Bass 1", "Slap Bass 2",
            "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings",
            "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1", "String Ensemble 2",
            "SynthStrings 1", "SynthStrings 2", "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
            "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1",
            "Synth Brass 2", "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn",
            "Bassoon", "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Bottle Blow", "Shakuhachi",
            "Whistle", "Ocarina", "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (caliope lead)",
            "Lead 4 (chiff lead)", "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)",
            "Lead 8 (brass + lead)", "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)",
            "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
            "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)",
            "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)", "Sitar", "Banjo", "Shamisen", "Koto",
            "Kalimba", "Bagpipe", "Fiddle", "Shanai", "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock",
            "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal", "Guitar Fret Noise",
            "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter", "Applause", "Gunshot",
         }}},
        {"MT-32",
         {{
            "Acoustic Piano 1", "Acoustic Piano 2", "Acoustic Piano 3", "Electric Piano 1",
            "Electric Piano 2", "Electric Piano 3", "Electric Piano 4", "Honkytonk", "Electric Organ 1",
            "Electric Organ 2", "Electric Organ 3", "Electric Organ 4", "Pipe Organ 1", "Pipe Organ 2",
            "Pipe Organ 3", "Accordion", "Harpsichord 1", "Harpsichord 2", "Harpsichord 3", "Clavinet 1",
            "Clavinet 2", "Clavinet 3", "Celesta 1", "Celesta 2", "Synth Brass 1", "Synth Brass 2",
            "Synth Brass 3", "Synth Brass 4", "Synth Bass 1", "Synth Bass 2", "Synth Bass 3",
            "Synth Bass 4", "Fantasy", "Harmonic Pan", "Chorale", "Glasses", "Soundtrack", "Atmosphere",
            "Warm Bell", "Funny Vox", "Echo Bell", "Ice Rain", "Oboe 2001", "Echo Pan", "Doctor Solo",
            "School Daze", "Bellsinger", "Square Wave", "String Section 1", "String Section 2",
            "String Section 3", "Pizzicato", "Violin 1", "Violin 2", "Cello 1", "Cello 2", "Contrabass",
            "Harp 1", "Harp 2", "Guitar 1", "Guitar 2", "Electric Guitar 1", "Electric Guitar 2", "Sitar",
            "Acoustic Bass 1", "Acoustic Bass 2", "Electric Bass 1", "Electric Bass 2", "Slap Bass 1",
            "Slap Bass 2", "Fretless 1", "Fretless 2", "Flute 1", "Flute 2", "Piccolo 1", "Piccolo 2",
            "Recorder", "Pan Pipes", "Saxophone 1", "Saxophone 2", "Saxophone 3", "Saxophone 4",
            "Clarinet 1", "Clarinet 2", "Oboe", "English Horn", "Bassoon", "Harmonica", "Trumpet 1",
            "Trumpet 2", "Trombone 1", "Trombone 2", "French Horn 1", "French Horn 2", "Tuba",
            "Brass Section 1", "Brass Section 2", "Vibraphone 1", "Vibraphone 2", "Synth Mallet",
            "Windbell", "Glock", "Tube Bell", "Xylophone", "Marimba", "Koto", "Sho", "Shakuhachi",
            "Whistle 1", "Whistle 2", "Bottleblow", "Breathpipe", "Timpani", "Melodic Tom", "Deep Snare",
            "Electric Percussion 1", "Electric Percussion 2", "Taiko", "Taiko Rim", "Cymbal", "Castanets",
            "Triangle", "Orchestral Hit", "Telephone", "Bird Tweet", "One Note Jam", "Water Bell",
            "Jungle Tune",
         }}},
    }};
    // clang-format on
    return lists;
}

namespace
{

// Joins the number and the name. patchEntryName splits at the first occurrence, so "5 - A - B"
// gives the name "A - B".
constexpr std::string_view entrySeparator = " - ";

} // namespace

bool buildPatchFile(const std::string& fileName)
{
    IProfile patches(fileName);
    // Any existing application stops the build, returning false with nothing written, so lists
    // already in the file are never overwritten by the built-in ones.
    if (patches.numberOfApplications() != 0)
        return false;
    // All elements are gathered first and handed to the profile in one addOrReplaceElements call;
    // the reserve is only a capacity hint.
    std::vector<IProfile::TextElement> elements;
    elements.reserve(std::size_t{3} * 128);
    for (const BuiltInPatchList& list : builtInPatchLists())
        for (std::size_t i = 0; i < list.names.size(); ++i)
            elements.push_back({list.title, std::to_string(i + 1), list.names[i]});
    patches.addOrReplaceElements(elements);
    return true;
}

std::string patchEntryText(int number, const std::string& name)
{
    // 5 and "Banjo" give "5 - Banjo".
    return std::to_string(number) + std::string(entrySeparator) + name;
}

std::string patchEntryName(const std::string& entryText)
{
    const std::size_t separator = entryText.find(entrySeparator);
    // Text without the separator is taken as a bare name and returned whole.
    if (separator == std::string::npos)
        return entryText;
    // The name starts right after the separator's three characters.
    return entryText.substr(separator + entrySeparator.size());
}

bool patchListExists(const std::string& title, const std::string& fileName)
{
    // Only the title is checked here, not whether its keys are present.
    IProfile patches(fileName);
    return patches.containsApplication(title);
}

std::vector<std::string> readPatchList(const std::string& title, const std::string& fileName)
{
    IProfile patches(fileName);
    // A missing title throws IAccessError naming both the title and the file, before any key is
    // read.
    if (!patches.containsApplication(title))
        throw IAccessError("The patch list \"" + title + "\" is not in " + fileName);
    std::vector<std::string> names;
    names.reserve(patchListSize);
    // Keys 1 .. patchListSize are read in order, so names[k - 1] holds key k.
    for (int key = 1; key <= patchListSize; ++key) {
        // elementWithKey names the missing key, or the number found where a name belongs.
        names.push_back(patches.elementWithKey(std::to_string(key), title));
    }
    return names;
}

void writePatchList(const std::string& title, const std::vector<std::string>& names,
                    const std::string& fileName)
{
    // The texts are built before the file is opened, always exactly patchListSize pairs, whatever
    // the length of names.
    std::vector<std::pair<std::string, std::string>> texts;
    texts.reserve(patchListSize);
    for (int key = 1; key <= patchListSize; ++key) {
        const auto index = static_cast<std::size_t>(key - 1);
        texts.emplace_back(std::to_string(key),
                           index < names.size() ? names[index] : std::string(blankPatchName));
    }
    IProfile patches(fileName);
    // All keys of the title reach the profile in one replaceApplication call.
    patches.replaceApplication(title, texts);
}
