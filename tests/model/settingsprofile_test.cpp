// The settings notebook's values in SEQUENCE.INI: what it reads (a default for every key that is
// missing or of the other kind), the port items, and the keys Apply writes in their order.
#include "model/PortMap.h"
#include "model/SettingsProfile.h"
#include "platform/IException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

class SettingsProfileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "arvelo-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        path = (m_Folder / "SEQUENCE.INI").string();
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    std::string fileText() const
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // What the main window's first run writes of the notebook's applications.
    void writeFirstRun(IProfile& ini)
    {
        ini.addOrReplaceElements(std::vector<IProfile::Element>{
            IProfile::Element::ofText("Connections", "Input Port", "MPU Loopback                    "),
            IProfile::Element::ofText("Connections", "Output Port", "MPU Sink                        "),
            IProfile::Element::ofText("Patch Names", "Patch Type", "General MIDI"),
            IProfile::Element::ofInteger("Patch Names", "Patch Range", 0),
            IProfile::Element::ofText("Metronome", "Speakers", "0"),
            IProfile::Element::ofText("Metronome", "MIDI Out", "1"),
            IProfile::Element::ofText("Metronome", "Wave File", "METNOME.WAV"),
            IProfile::Element::ofInteger("Metronome", "MIDI Channel", 10),
            IProfile::Element::ofInteger("Metronome", "Note", 60),
            IProfile::Element::ofText("Metronome", "Note Name", "C5"),
            IProfile::Element::ofInteger("Metronome", "Volume", 100),
            IProfile::Element::ofInteger("Metronome", "Countoff", 4),
            IProfile::Element::ofInteger("Metronome", "Playback", 1),
            IProfile::Element::ofInteger("Metronome", "Record", 1),
            IProfile::Element::ofInteger("Colors", "Title Fore", 0x000000),
            IProfile::Element::ofInteger("Colors", "Title Back", 0x808000),
        });
    }

    std::string path;

  private:
    fs::path m_Folder;
};

std::string padded(const std::string& name)
{
    return name + std::string(32 - name.size(), ' ');
}

std::vector<std::string> keysOf(const NotebookWrites& writes)
{
    std::vector<std::string> keys;
    for (const IProfile::Element& e : writes.elements)
        keys.push_back(e.application + "/" + e.key);
    return keys;
}

const IProfile::Element& elementOf(const NotebookWrites& writes, const std::string& application,
                                   const std::string& key)
{
    for (const IProfile::Element& e : writes.elements) {
        if (e.application == application && e.key == key)
            return e;
    }
    throw std::runtime_error("not written: " + application + "/" + key);
}

NotebookValues everythingSelected()
{
    NotebookValues v;
    v.inputPort = "MPU Loopback - Keyboard";
    v.outputPort = "MPU Sink";
    v.patchList = "Roland GS";
    for (std::size_t i = 0; i < settingsColorItemCount; ++i) {
        v.fore[i] = static_cast<int>(i);
        v.back[i] = static_cast<int>(0x100 + i);
    }
    return v;
}

} // namespace

TEST_F(SettingsProfileTest, AnEmptyProfileGivesThePagesTheirInitialValues)
{
    const IProfile ini(path);
    const NotebookValues v = readNotebookValues(ini);
    EXPECT_FALSE(v.inputPort.has_value());
    EXPECT_TRUE(v.speakers);
    EXPECT_FALSE(v.midiOut);
    EXPECT_EQ(v.waveFile, "metnome.wav");
    EXPECT_EQ(v.midiChannel, 16);
    EXPECT_EQ(v.noteName, "C#1");
    EXPECT_EQ(v.volume, 65);
    EXPECT_EQ(v.countoff, 0);
    EXPECT_FALSE(v.fore[0].has_value());
    // Without "Autostart" the mixer opens at start.
    EXPECT_EQ(v.autostart, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(v.timerSensitivity, 5);
    EXPECT_EQ(v.fileFormat, "SMF");
    EXPECT_EQ(v.division, 480);
    EXPECT_FALSE(v.patchList.has_value());
    EXPECT_FALSE(v.patchRange.has_value());
}

TEST_F(SettingsProfileTest, ReadsTheFirstRunProfile)
{
    IProfile ini(path);
    writeFirstRun(ini);
    const NotebookValues v = readNotebookValues(ini);
    EXPECT_EQ(v.inputPort, "MPU Loopback                    ");
    EXPECT_EQ(v.outputPort, "MPU Sink                        ");
    EXPECT_FALSE(v.speakers);
    EXPECT_TRUE(v.midiOut);
    EXPECT_EQ(v.waveFile, "METNOME.WAV");
    EXPECT_EQ(v.midiChannel, 10);
    EXPECT_EQ(v.noteName, "C5");
    EXPECT_EQ(v.volume, 100);
    EXPECT_EQ(v.countoff, 4);
    EXPECT_TRUE(v.playback);
    EXPECT_TRUE(v.record);
    EXPECT_EQ(v.back[0], 0x808000);
    EXPECT_EQ(v.fore[0], 0x000000);
    EXPECT_EQ(v.patchList, "General MIDI");
    EXPECT_EQ(v.patchRange, 0);
}

// A key missing from a present application (a profile edited by hand or written by an older
// version), or one holding a value of the other kind, keeps the page's default; the rest is read.
TEST_F(SettingsProfileTest, AMissingOrMistypedKeyKeepsItsDefaultAndTheRestIsRead)
{
    struct Case {
        const char* application;
        const char* key;
        enum { removed, integer, text } change;
    };
    const Case cases[] = {
        {"Metronome", "MIDI Channel", Case::removed}, {"Metronome", "Note Name", Case::removed},
        {"Metronome", "Speakers", Case::integer},     {"Metronome", "Countoff", Case::text},
        {"Colors", "Title Back", Case::removed},      {"Patch Names", "Patch Range", Case::text},
        {"Connections", "Input Port", Case::removed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.application) + "/" + c.key);
        fs::remove(path);
        IProfile ini(path);
        writeFirstRun(ini);
        ini.addOrReplaceElementWithKey("Timer Sensitivity", 7, "Advanced");
        if (c.change == Case::text)
            ini.addOrReplaceElementWithKey(c.key, std::string("x"), c.application);
        else if (c.change == Case::integer)
            ini.addOrReplaceElementWithKey(c.key, 0L, c.application);
        else
            ini.deleteElementWithKey(c.key, c.application);
        const NotebookValues v = readNotebookValues(ini);
        const NotebookValues defaults;
        const std::string key = c.key;
        EXPECT_EQ(v.midiChannel, key == "MIDI Channel" ? defaults.midiChannel : 10);
        EXPECT_EQ(v.noteName, key == "Note Name" ? defaults.noteName : "C5");
        EXPECT_EQ(v.countoff, key == "Countoff" ? defaults.countoff : 4);
        EXPECT_EQ(v.back[0], key == "Title Back" ? std::nullopt : std::optional<int>(0x808000));
        EXPECT_EQ(v.patchRange, key == "Patch Range" ? std::nullopt : std::optional<int>(0));
        EXPECT_EQ(v.inputPort.has_value(), key != "Input Port");
        // "Speakers" as a number is not the text it must be: the default (speakers) stays.
        EXPECT_EQ(v.speakers, key == "Speakers");
        EXPECT_EQ(v.timerSensitivity, 7);
    }
}

TEST_F(SettingsProfileTest, PortKeysFallBackToTheHardwareInstanceAndColoursLoseTheirTopByte)
{
    IProfile ini(path);
    ini.addOrReplaceElementWithKey("Hardware Instance", std::string("MPU Sink"), "Connections");
    ini.addOrReplaceElementWithKey("Output Port", std::string("MPU Loopback"), "Connections");
    ini.addOrReplaceElementWithKey("Title Back", 0x7F123456L, "Colors");
    ini.addOrReplaceElementWithKey("File Format", std::string("Arvq"), "Advanced");
    const NotebookValues v = readNotebookValues(ini);
    EXPECT_EQ(v.inputPort, "MPU Sink");
    EXPECT_EQ(v.outputPort, "MPU Loopback");
    EXPECT_EQ(v.back[0], 0x123456);
    // "Port Fore" and "Port Back" are missing in an older profile: the item keeps the system's.
    EXPECT_FALSE(v.fore[9].has_value());
    EXPECT_EQ(v.fileFormat, "Arvq");
}

TEST_F(SettingsProfileTest, PortItemsCarryThePortMapsNames)
{
    IProfile ini(path);
    std::string fields(350, '\0');
    const std::string first = "MPU Loopback";
    const std::string second = "MPU Sink";
    fields.replace(0, 32, first + std::string(32 - first.size(), ' '));
    fields.replace(32, 32, second + std::string(32 - second.size(), ' '));
    EXPECT_EQ(settingsPortItems(fields.data(), 2, ini),
              (std::vector<std::string>{"MPU Loopback", "MPU Sink"}));
    EXPECT_TRUE(settingsPortItems(fields.data(), -1, ini).empty());

    ini.addOrReplaceElementWithKey(second + std::string(32 - second.size(), ' '), std::string("Synth"),
                                   "Ports");
    const auto items = settingsPortItems(fields.data(), 2, ini);
    EXPECT_EQ(items, (std::vector<std::string>{"MPU Loopback", "MPU Sink - Synth"}));

    EXPECT_EQ(findPortItem(items, "MPU Sink "), 1);
    EXPECT_EQ(findPortItem(items, padded("MPU Loopback")), 0);
    EXPECT_EQ(findPortItem(items, "MPU"), 0);
    EXPECT_EQ(findPortItem(items, "Synth"), 1);
    EXPECT_EQ(findPortItem({"MPU Sink 2", "MPU Sink"}, "MPU Sink "), 1);
    EXPECT_EQ(findPortItem(items, "   "), -1);
    EXPECT_EQ(findPortItem(items, "mpu sink"), -1);
    EXPECT_EQ(findPortItem(items, ""), -1);
    EXPECT_EQ(portKeyOfItem("MPU Sink - Synth"), "MPU Sink ");
    EXPECT_EQ(portKeyOfItem("MPU Sink"), "MPU Sink");
}

// After the port map's Ok every listed port has a key, an unnamed one empty: the items show
// such a port by its own name, with no " - " after it.
TEST_F(SettingsProfileTest, AnUnnamedPortOfThePortMapShowsItsOwnName)
{
    IProfile ini(path);
    portmap::writePortRows(
        {{padded("MPU Loopback"), ""}, {padded("MPU Sink"), "Synth"}, {padded("MPU Keys"), "  "}}, ini);
    std::string fields(350, '\0');
    fields.replace(0, 32, padded("MPU Loopback"));
    fields.replace(32, 32, padded("MPU Sink"));
    fields.replace(64, 32, padded("MPU Keys"));
    EXPECT_EQ(settingsPortItems(fields.data(), 3, ini),
              (std::vector<std::string>{"MPU Loopback", "MPU Sink - Synth", "MPU Keys"}));
}

// Apply writes the 45 keys in this order; "Note" comes last.
TEST(SettingsWrites, ApplyWritesEveryKeyInItsOrder)
{
    const NotebookWrites writes = notebookWrites(everythingSelected());
    const std::vector<std::string> expected = {
        "Connections/Input Port", "Connections/Output Port",
        "Metronome/Speakers",     "Metronome/MIDI Out",
        "Metronome/Wave File",    "Metronome/MIDI Channel",
        "Metronome/Volume",       "Metronome/Countoff",
        "Metronome/Note Name",    "Metronome/Playback",
        "Metronome/Record",       "Colors/Title Fore",
        "Colors/Title Back",      "Colors/Punch Fore",
        "Colors/Punch Back",      "Colors/TName Fore",
        "Colors/TName Back",      "Colors/Channel Fore",
        "Colors/Channel Back",    "Colors/No Fore",
        "Colors/No Back",         "Colors/Bank Fore",
        "Colors/Bank Back",       "Colors/Trans Fore",
        "Colors/Trans Back",      "Colors/Mute Fore",
        "Colors/Mute Back",       "Colors/Loop Fore",
        "Colors/Loop Back",       "Colors/Port Fore",
        "Colors/Port Back",       "Colors/Vol Fore",
        "Colors/Vol Back",        "Autostart/Mixer Window",
        "Autostart/Bars Window",  "Autostart/Controllers Window",
        "Autostart/SysEx Window", "Advanced/Timer Sensitivity",
        "Advanced/File Format",   "Advanced/Division",
        "MIDI Thru/Thru Channel", "MIDI Thru/Thru Velocity",
        "Patch Names/Patch Type", "Patch Names/Patch Range",
        "Metronome/Note",
    };
    EXPECT_EQ(keysOf(writes), expected);
    EXPECT_TRUE(writes.notApplied.empty());
}

TEST(SettingsWrites, ValuesTakeTheirStoredForms)
{
    NotebookValues v = everythingSelected();
    v.speakers = false;
    v.midiOut = true;
    v.noteName = "G10";
    v.fileFormat = "SMF";
    v.division = 960;
    v.back[4] = 0x0A0B0C;
    NotebookWrites writes = notebookWrites(v);
    // The port map's name is not part of the port's key: the name and one blank are.
    EXPECT_EQ(elementOf(writes, "Connections", "Input Port").text, "MPU Loopback ");
    EXPECT_EQ(elementOf(writes, "Connections", "Output Port").text, "MPU Sink");
    EXPECT_EQ(elementOf(writes, "Metronome", "Speakers").text, "0");
    EXPECT_EQ(elementOf(writes, "Metronome", "MIDI Out").text, "1");
    EXPECT_EQ(elementOf(writes, "Metronome", "Note").integer, 127);
    EXPECT_TRUE(elementOf(writes, "Metronome", "Note").isInteger);
    EXPECT_EQ(elementOf(writes, "Advanced", "File Format").text, "MThd");
    EXPECT_EQ(elementOf(writes, "Advanced", "Division").integer, 960);
    EXPECT_EQ(elementOf(writes, "Colors", "No Back").integer, 0x0A0B0C);
    EXPECT_EQ(elementOf(writes, "Autostart", "Mixer Window").integer, 1);

    v.fileFormat = "Arvq";
    v.patchRange = std::nullopt; // neither numbering chosen
    writes = notebookWrites(v);
    EXPECT_EQ(elementOf(writes, "Advanced", "File Format").text, "Arvq");
    EXPECT_EQ(elementOf(writes, "Patch Names", "Patch Range").integer, 1);
    v.patchRange = 0;
    EXPECT_EQ(elementOf(notebookWrites(v), "Patch Names", "Patch Range").integer, 0);
}

// A value out of its key's range (or a note name the page does not offer) is read as the start-up
// takes it, and listed with what it held and what is used; values in range, missing keys and keys of
// the other kind are not listed.
TEST_F(SettingsProfileTest, ValuesOutOfRangeAreReadAsTheStartUpTakesThemAndListed)
{
    struct Case {
        const char* name;
        std::vector<IProfile::Element> change;
        std::vector<std::string> listed; // "key: held -> used"
    };
    using E = IProfile::Element;
    const Case cases[] = {
        {"in range", {}, {}},
        {"ends of the ranges",
         {E::ofInteger("Metronome", "MIDI Channel", 1), E::ofInteger("Metronome", "Countoff", 99),
          E::ofInteger("Advanced", "Timer Sensitivity", 250), E::ofInteger("MIDI Thru", "Thru Channel", 16),
          E::ofText("Metronome", "Note Name", "G10")},
         {}},
        {"beyond both ends",
         {E::ofInteger("Metronome", "MIDI Channel", 0), E::ofInteger("Metronome", "Volume", 128),
          E::ofInteger("Metronome", "Countoff", 150), E::ofInteger("Advanced", "Timer Sensitivity", -1),
          E::ofInteger("Advanced", "Division", 0x8000), E::ofInteger("MIDI Thru", "Thru Velocity", -1)},
         {"MIDI Channel: 0 -> 1", "Volume: 128 -> 127", "Countoff: 150 -> 99", "Timer Sensitivity: -1 -> 1",
          "Division: 32768 -> 32767", "Thru Velocity: -1 -> 0"}},
        {"no note name: the note's",
         {E::ofText("Metronome", "Note Name", "Q9")},
         {"Note Name: \"Q9\" -> \"C5\""}},
        {"no note name, a note out of range",
         {E::ofText("Metronome", "Note Name", "C5x"), E::ofInteger("Metronome", "Note", 200)},
         {"Note: 200 -> 127", "Note Name: \"C5x\" -> \"G10\""}},
        {"no note name and no note",
         {E::ofText("Metronome", "Note Name", ""), E::ofText("Metronome", "Note", "sixty")},
         {"Note Name: \"\" -> \"C#1\""}},
        {"the other kind",
         {E::ofText("Metronome", "Volume", "-5"), E::ofInteger("Metronome", "Note Name", 60)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        IProfile ini(path);
        writeFirstRun(ini);
        ini.addOrReplaceElementWithKey("Timer Sensitivity", 7, "Advanced");
        ini.addOrReplaceElementWithKey("File Format", std::string("MThd"), "Advanced");
        ini.addOrReplaceElementWithKey("Division", 480, "Advanced");
        ini.addOrReplaceElementWithKey("Thru Channel", 0, "MIDI Thru");
        ini.addOrReplaceElementWithKey("Thru Velocity", 0, "MIDI Thru");
        if (!c.change.empty())
            ini.addOrReplaceElements(c.change);
        std::vector<std::string> listed;
        for (const sequenceini::ReplacedValue& value : sequenceini::replacedValues(ini))
            listed.push_back(value.key + ": " + value.held + " -> " + value.used);
        EXPECT_EQ(listed, c.listed);

        // The notebook reads each value as the start-up takes it.
        const NotebookValues v = readNotebookValues(ini);
        const std::map<std::string, std::string> read = {
            {"MIDI Channel", std::to_string(v.midiChannel)},
            {"Volume", std::to_string(v.volume)},
            {"Countoff", std::to_string(v.countoff)},
            {"Timer Sensitivity", std::to_string(v.timerSensitivity)},
            {"Division", std::to_string(v.division)},
            {"Thru Channel", std::to_string(v.thruChannel)},
            {"Thru Velocity", std::to_string(v.thruVelocity)},
            {"Note Name", "\"" + v.noteName + "\""},
        };
        for (const sequenceini::ReplacedValue& value : sequenceini::replacedValues(ini)) {
            if (const auto shown = read.find(value.key); shown != read.end()) {
                EXPECT_EQ(shown->second, value.used) << value.key;
            }
        }
    }
}

// Apply writes only what the user changed, and what the file lacks: a key the file holds stays as
// it spells it while the user leaves the setting as shown, whether the pages showed it as it is
// (a padded port name, a flag of 5) or as another value (a colour of -1 shown as white, values out
// of their range, a note name the pages do not offer).
TEST_F(SettingsProfileTest, ApplyWritesOnlyWhatTheUserChangedAndWhatTheFileLacks)
{
    IProfile ini(path);
    writeFirstRun(ini);
    ini.addOrReplaceElementWithKey("MIDI Channel", 99, "Metronome");
    ini.addOrReplaceElementWithKey("Note Name", std::string("Q9"), "Metronome");
    ini.addOrReplaceElementWithKey("Playback", 5, "Metronome");
    ini.addOrReplaceElementWithKey("Title Back", -1, "Colors");
    ini.addOrReplaceElementWithKey("Thru Channel", 40, "MIDI Thru");
    ini.addOrReplaceElementWithKey("Thru Velocity", 0, "MIDI Thru");
    NotebookValues shown = readNotebookValues(ini);
    // The lists as the notebook fills them: the stored port selected by its bare name.
    shown.inputPort = "MPU Loopback";
    shown.outputPort = "MPU Sink";

    // As shown: only the keys the file lacks.
    EXPECT_EQ(keysOf(notebookWrites(shown, shown, ini)),
              (std::vector<std::string>{"Autostart/Mixer Window", "Autostart/Bars Window",
                                        "Autostart/Controllers Window", "Autostart/SysEx Window",
                                        "Advanced/Timer Sensitivity", "Advanced/File Format",
                                        "Advanced/Division"}));

    // Changed: each written with what the user chose, and nothing else besides the missing keys.
    struct Case {
        const char* what;
        std::function<void(NotebookValues&)> change;
        std::vector<std::string> written;
    };
    const std::vector<Case> cases = {
        {"the channel", [](NotebookValues& v) { v.midiChannel = 3; }, {"Metronome/MIDI Channel"}},
        {"the note name",
         [](NotebookValues& v) { v.noteName = "D5"; },
         {"Metronome/Note Name", "Metronome/Note"}},
        {"the playback flag", [](NotebookValues& v) { v.playback = false; }, {"Metronome/Playback"}},
        {"a colour", [](NotebookValues& v) { v.back[0] = 0xFFFFFE; }, {"Colors/Title Back"}},
        {"the thru channel", [](NotebookValues& v) { v.thruChannel = 2; }, {"MIDI Thru/Thru Channel"}},
        {"the output port",
         [](NotebookValues& v) { v.outputPort = "MPU Loopback"; },
         {"Connections/Output Port"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotebookValues changed = shown;
        c.change(changed);
        std::vector<std::string> keys;
        for (const std::string& key : keysOf(notebookWrites(changed, shown, ini)))
            if (!key.starts_with("Autostart/") && !key.starts_with("Advanced/"))
                keys.push_back(key);
        EXPECT_EQ(keys, c.written);
    }
    NotebookValues changed = shown;
    changed.noteName = "D5";
    changed.back[0] = 0xFFFFFE;
    const NotebookWrites writes = notebookWrites(changed, shown, ini);
    EXPECT_EQ(elementOf(writes, "Metronome", "Note Name").text, "D5");
    EXPECT_EQ(elementOf(writes, "Metronome", "Note").integer, 62);
    EXPECT_EQ(elementOf(writes, "Colors", "Title Back").integer, 0xFFFFFE);
    // A profile that holds none of the keys is written whole.
    const IProfile empty(path + ".empty");
    EXPECT_EQ(keysOf(notebookWrites(shown, shown, empty)), keysOf(notebookWrites(shown)));
}

// With no port or patch list selected Apply still writes every other key, and says what it left
// out; with no port listed at all there was nothing to choose, and nothing to say.
TEST(SettingsWrites, AMissingSelectionLeavesOnlyItsKeyOutAndIsReported)
{
    NotebookValues v = everythingSelected();
    v.outputPort.reset();
    v.patchList.reset();
    const NotebookWrites writes = notebookWrites(v);
    EXPECT_EQ(writes.elements.size(), 43u);
    for (const std::string& key : keysOf(writes)) {
        EXPECT_NE(key, "Connections/Output Port");
        EXPECT_NE(key, "Patch Names/Patch Type");
    }
    EXPECT_EQ(keysOf(writes).back(), "Metronome/Note");
    ASSERT_EQ(writes.notApplied.size(), 2u);
    EXPECT_NE(writes.notApplied[0].find("output port"), std::string::npos);
    EXPECT_NE(writes.notApplied[1].find("patch list"), std::string::npos);

    v.inputPort.reset();
    v.inputPortAsked = false;
    v.outputPortAsked = false;
    const NotebookWrites noPorts = notebookWrites(v);
    EXPECT_EQ(noPorts.elements.size(), 42u);
    ASSERT_EQ(noPorts.notApplied.size(), 1u);
    EXPECT_NE(noPorts.notApplied[0].find("patch list"), std::string::npos);

    // Each list on its own: only a list that was asked about is reported.
    v.inputPortAsked = true;
    const NotebookWrites inputOnly = notebookWrites(v);
    ASSERT_EQ(inputOnly.notApplied.size(), 2u);
    EXPECT_NE(inputOnly.notApplied[0].find("input port"), std::string::npos);
}

// The whole of Apply is one change of the file: a profile that cannot be written refuses all of
// it, and the file stays as it was.
TEST_F(SettingsProfileTest, AProfileThatCannotBeWrittenKeepsEveryOldValue)
{
    IProfile ini(path);
    writeFirstRun(ini);
    const std::string before = fileText();
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_THROW(ini.addOrReplaceElements(notebookWrites(everythingSelected()).elements), IAccessError);
    EXPECT_EQ(fileText(), before);
    ::chmod(path.c_str(), 0644);

    // An integer that a profile cannot hold is refused before anything is written.
    std::vector<IProfile::Element> elements = notebookWrites(everythingSelected()).elements;
    elements.push_back(IProfile::Element::ofInteger("Advanced", "Division", 1L << 40));
    EXPECT_THROW(ini.addOrReplaceElements(elements), IInvalidParameter);
    EXPECT_EQ(fileText(), before);

    ini.addOrReplaceElements(notebookWrites(everythingSelected()).elements);
    const IProfile reread(path);
    EXPECT_EQ(reread.elementWithKey("Patch Type", "Patch Names"), "Roland GS");
    EXPECT_EQ(reread.integerWithKey("Vol Back", "Colors"), 0x10A);
}

// The full name of a chosen port goes with it: read back from "Connections", written after the two
// port keys when the port's full name is known (never for a port that is not written), and, where
// the profile keeps it, the only way the lists find the port again: a shown name that another port
// now has selects nothing.
TEST_F(SettingsProfileTest, AChosenPortIsKeptAndFoundAgainByItsFullName)
{
    NotebookValues v = everythingSelected();
    v.inputPortFullName = "keys:out";
    v.outputPortFullName = "synth:in";
    NotebookWrites writes = notebookWrites(v);
    std::vector<std::string> keys = keysOf(writes);
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(
        std::vector<std::string>(keys.begin(), keys.begin() + 4),
        (std::vector<std::string>{"Connections/Input Port", "Connections/Output Port",
                                  "Connections/Input Port Full Name", "Connections/Output Port Full Name"}));
    EXPECT_EQ(elementOf(writes, "Connections", "Output Port Full Name").text, "synth:in");
    v.outputPort.reset();
    keys = keysOf(notebookWrites(v));
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Connections/Output Port Full Name"), 0);

    IProfile ini(path);
    writeFirstRun(ini);
    EXPECT_FALSE(readNotebookValues(ini).outputPortFullName.has_value());
    ini.addOrReplaceElements(notebookWrites(v).elements);
    EXPECT_EQ(readNotebookValues(ini).inputPortFullName, "keys:out");

    const std::vector<std::string> items = {"MPU Synth", "MPU Synth~2 - the second one"};
    const std::vector<std::string> fullNames = {"synth-b:in", "synth-a:in"};
    EXPECT_EQ(findPortItem(items, fullNames, "MPU Synth", std::string("synth-a:in")), 1);
    EXPECT_EQ(findPortItem(items, fullNames, "MPU Synth", std::string("synth-c:in")), -1);
    EXPECT_EQ(findPortItem(items, fullNames, "MPU Synth", std::nullopt), 0);
    EXPECT_EQ(findPortItem(items, fullNames, "MPU Synth", std::string()), 0);
}
