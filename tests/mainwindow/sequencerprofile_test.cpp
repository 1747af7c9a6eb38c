// SEQUENCE.INI at start-up and at close, driven through a recording stand-in for the main window.
#include "mainwindow/SequencerProfile.h"
#include "platform/IException.h"
#include "platform/IProfile.h"
#include "support/ScratchMount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{

// Tests the code that reads, seeds, repairs and rewrites SEQUENCE.INI, as the main window does at
// start-up and at close. RecordingHost implements SequencerProfileHost: each call the profile code
// makes on it is appended to a log as one text line, and its public fields set what the profile
// code sees (ports, engine, screens, frame and mixer rectangles). The fixture runs each test in
// its own temporary directory and drives a whole start-up through startUp(), in the order the
// window uses. Tests then check the file with IProfile and the host's log, whose lines are
// filtered by prefix with with().
constexpr int kDesktopHeight = 1024;
// An 11-character name padded with spaces to a full 32-character field, which is how a seeded port
// name is expected to appear in the profile.
const std::string kPort = "MPU-401 Out                     "; // 32 characters, as portNames writes it

using Log = std::vector<std::string>;

// The main window as the profile code sees it: every call is logged as one line.
class RecordingHost : public SequencerProfileHost
{
  public:
    // Each host call appends one line here in call order, so a whole expected call sequence can be
    // compared as one vector.
    Log log;
    // Names offered to instanceNames and firstPortName, in order; clearing the vector makes
    // instanceNames return -1.
    std::vector<std::string> instances{"MPU-401 Out", "MPU-401 In"};
    // Ports that only record or only play; every other port does both.
    std::set<std::string> inputOnly, outputOnly;
    // Read through hasEngine; setting it false lets tests check that engine settings (metronome,
    // timer, thru, autostart windows) are skipped.
    bool engine = true;
    // Returned by frameRect, so writeOnClose saves this position and size, and a saved position
    // without a size is fitted with its 640 width.
    IRectangle frame = IRectangle::fromSize(40, 300, 640, 580);
    // Whether mixerWindowRect reports an open mixer; while false, writeOnClose is expected to
    // leave MixerPos and MixerSize unwritten.
    bool mixerExists = false;
    IRectangle mixer = IRectangle::fromSize(5, 6, 700, 500);
    // Runs inside initializeMidiSystem, after "midi" is logged, so a test can look at the profile
    // file at exactly that point of the start-up.
    std::function<void()> onMidiStartUp;

    // One 1280 x 1024 screen by default, matching desktopHeight; geometry tests replace it with
    // several screens.
    std::vector<IRectangle> screenList{IRectangle{0, 0, 1280, kDesktopHeight}};
    int desktopHeight() const override { return kDesktopHeight; }
    std::vector<IRectangle> screens() const override { return screenList; }
    void moveFrameTo(int x, int y) override { add("move " + num(x) + " " + num(y)); }
    void sizeFrameTo(int width, int height) override { add("size " + num(width) + " " + num(height)); }
    IRectangle frameRect() const override { return frame; }
    // The rectangle is filled even when no mixer exists; only the return value tells the caller
    // whether to use it.
    bool mixerWindowRect(IRectangle& rect) const override
    {
        rect = mixer;
        return mixerExists;
    }
    // Formats like IRealTimeMidi::portNames: 32-character fields while 32 * i + 32 < size.
    int instanceNames(char* buffer, int size) override
    {
        // An empty list reports failure with -1 rather than writing zero fields.
        if (instances.empty())
            return -1;
        // The whole buffer is zeroed first, so the bytes after the last field are zeros.
        std::memset(buffer, 0, static_cast<std::size_t>(size));
        int written = 0;
        for (const std::string& name : instances) {
            // A field is written only while 32 * written + 32 < size, which leaves at least one
            // byte after the last field; with size 64 only one field fits, because 32 + 32 = 64 is
            // not less than 64.
            if (32 * written + 32 >= size)
                break;
            // Longer names are cut to 32 characters and shorter ones are padded with spaces,
            // giving fixed-width fields with no terminator between them.
            std::string field = name.substr(0, 32);
            field.resize(32, ' ');
            std::memcpy(buffer + std::ptrdiff_t{32} * written, field.data(), 32);
            ++written;
        }
        return written;
    }
    // Returns the first instance usable in the asked direction, unpadded and cut to 32 characters,
    // or an empty string when no instance qualifies.
    std::string firstPortName(bool input) override
    {
        for (const std::string& name : instances) {
            // An input is refused only when the port is output-only, and an output only when it is
            // input-only; a port in neither set serves both.
            if (!(input ? outputOnly : inputOnly).contains(name))
                return name.substr(0, 32);
        }
        return {};
    }
    void setPortNameFields(const std::string& input, const std::string& output) override
    {
        add("ports [" + input + "] [" + output + "]");
    }
    // The marker is logged before the callback runs, so the log shows what the callback adds after
    // "midi".
    void initializeMidiSystem() override
    {
        add("midi");
        if (onMidiStartUp)
            onMidiStartUp();
    }
    bool hasEngine() const override { return engine; }
    void setCountoff(int quarters) override { add("countoff " + num(quarters)); }
    void setMetronomeModes(int playback, int recording) override
    {
        add("modes " + num(playback) + " " + num(recording));
    }
    void setMetronomeNote(int channel, int note, int velocity) override
    {
        add("note " + num(channel) + " " + num(note) + " " + num(velocity));
    }
    void setMetronomeWave(const std::string& file) override { add("wave " + file); }
    void setTimerSensitivity(int ms) override { add("timer " + num(ms)); }
    void setThruFilter(int channel, int velocity) override
    {
        add("thru " + num(channel) + " " + num(velocity));
    }
    void openAutostartWindow(ToolWindow window, bool atSavedPlace) override
    {
        static const char* const names[] = {"mixer", "bars", "controllers", "sysex"};
        // The names are indexed by the enum's value, so their order must follow ToolWindow: mixer,
        // bars, controllers, sysex.
        add(std::string("open ") + names[static_cast<int>(window)] + (atSavedPlace ? " at its place" : ""));
    }
    void setPatchNumbering(int rangeType, const std::string& title) override
    {
        add("patches " + num(rangeType) + " " + title);
    }

    // The lines that begin with the prefix.
    Log with(const std::string& prefix) const
    {
        // Keeps the log's lines that start with the prefix, in log order; rfind with position 0
        // only compares at the start of the line.
        Log found;
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

  private:
    static std::string num(int value) { return std::to_string(value); }
    void add(std::string line) { log.push_back(std::move(line)); }
};

// Every test runs in a fresh directory of its own: the profile is opened by its bare name.
class SequencerProfileTest : public ::testing::Test
{
  protected:
    // Each test gets a new directory made from the template by mkdtemp and becomes its working
    // directory, so SEQUENCE.INI always means this test's own file.
    void SetUp() override
    {
        m_Previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "seqprofile-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in pattern's own buffer, so pattern holds the created path
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Directory = pattern;
        std::filesystem::current_path(m_Directory);
    }
    void TearDown() override
    {
        // The old working directory is restored before the removal, so the process is no longer
        // inside the directory being deleted.
        std::filesystem::current_path(m_Previous);
        std::filesystem::remove_all(m_Directory);
    }

    // One whole start-up as the main window runs it; returns whether it was a first run.
    bool startUp(RecordingHost& host)
    {
        // The calls run in the order the window uses: readOrSeed first, close last; the profile
        // object is a local, so nothing of it outlives one start-up.
        SequencerProfile profile(host);
        const bool firstRun = profile.readOrSeed(settings, history, mixerRect);
        profile.applyMetronome();
        profile.readAdvanced(fileTag, division);
        profile.applyAutostartAndThru();
        profile.applyPatchNames();
        profile.close();
        return firstRun;
    }

    // A profile as a first run leaves it.
    void seed()
    {
        // A host with default fields, so the seeded file holds the default instances and geometry.
        RecordingHost host;
        startUp(host);
        // The seeding start-up filled the fixture's settings, so they are reset here, and a test
        // that runs another start-up afterwards sees only what that start-up fills in. The other
        // output fields keep what seeding left.
        settings = SequencerSettings{};
    }

    // These members receive what readOrSeed and readAdvanced return and persist across several
    // start-ups in one test; history in particular is not reset by seed().
    SequencerSettings settings;
    SequencerProfile::FileHistory history;
    IRectangle mixerRect;
    std::string fileTag;
    int division = 0;

  private:
    std::filesystem::path m_Previous;
    std::filesystem::path m_Directory;
};

// Checks the full content and key order of a newly seeded profile, and what the first start-up
// passes on to the host and the fixture.
TEST_F(SequencerProfileTest, FirstRunSeedsExactlyTheFirstRunKeysInOrder)
{
    RecordingHost host;
    std::vector<std::string> applicationsDuringMidiStartUp;
    // Takes a list of the file's applications at the moment the MIDI start-up runs; only the port
    // and patch sections are there by then.
    host.onMidiStartUp = [&] { applicationsDuringMidiStartUp = IProfile("SEQUENCE.INI").applicationNames(); };
    // A nonzero value set beforehand, so the check below shows that start-up resets colorsChanged
    // to 0.
    settings.colorsChanged = 1;

    EXPECT_TRUE(startUp(host));

    // The MIDI start-up runs between the two parts of the seeding.
    EXPECT_EQ(applicationsDuringMidiStartUp, (std::vector<std::string>{"Connections", "Patch Names"}));
    IProfile ini("SEQUENCE.INI");
    EXPECT_EQ(ini.applicationNames(), (std::vector<std::string>{"Connections", "Patch Names", "WindowPos",
                                                                "WindowSize", "Metronome", "Colors"}));
    EXPECT_EQ(ini.keyNames("Connections"), (std::vector<std::string>{"Input Port", "Output Port"}));
    EXPECT_EQ(ini.elementWithKey("Input Port", "Connections"), kPort);
    EXPECT_EQ(ini.elementWithKey("Output Port", "Connections"), kPort);
    EXPECT_EQ(ini.elementWithKey("Patch Type", "Patch Names"), "General MIDI");
    EXPECT_EQ(ini.integerWithKey("Patch Range", "Patch Names"), 0);
    EXPECT_EQ(ini.integerWithKey("XValue", "WindowPos"), 30);
    // The seeded y is the desktop height minus 588; with a 1024 desktop that gives 436, the value
    // the second start-up then moves the frame to.
    EXPECT_EQ(ini.integerWithKey("YValue", "WindowPos"), kDesktopHeight - 588);
    EXPECT_EQ(ini.integerWithKey("Width", "WindowSize"), 627);
    EXPECT_EQ(ini.integerWithKey("Height", "WindowSize"), 568);
    EXPECT_EQ(ini.keyNames("Metronome"),
              (std::vector<std::string>{"Speakers", "MIDI Out", "Wave File", "MIDI Channel", "Note",
                                        "Note Name", "Volume", "Countoff", "Playback", "Record"}));
    EXPECT_EQ(ini.elementWithKey("Speakers", "Metronome"), "0");
    EXPECT_EQ(ini.elementWithKey("MIDI Out", "Metronome"), "1");
    EXPECT_EQ(ini.elementWithKey("Wave File", "Metronome"), "METNOME.WAV");
    // The profile stores the channel 1-based: the seeded 16 reaches setMetronomeNote as 15, as the
    // note check further down shows.
    EXPECT_EQ(ini.integerWithKey("MIDI Channel", "Metronome"), 16);
    EXPECT_EQ(ini.integerWithKey("Note", "Metronome"), 60);
    EXPECT_EQ(ini.elementWithKey("Note Name", "Metronome"), "C5");
    EXPECT_EQ(ini.integerWithKey("Volume", "Metronome"), 100);
    EXPECT_EQ(ini.integerWithKey("Countoff", "Metronome"), 4);
    EXPECT_EQ(ini.integerWithKey("Playback", "Metronome"), 1);
    EXPECT_EQ(ini.integerWithKey("Record", "Metronome"), 1);

    // Each item gets a "Fore" key and then a "Back" key, giving 22 colour keys in this exact
    // order.
    const std::vector<std::string> items{"Title", "Punch", "TName", "Channel", "No", "Bank",
                                         "Trans", "Mute",  "Loop",  "Port",    "Vol"};
    std::vector<std::string> colorKeys;
    for (const std::string& item : items) {
        colorKeys.push_back(item + " Fore");
        colorKeys.push_back(item + " Back");
    }
    EXPECT_EQ(ini.keyNames("Colors"), colorKeys);
    EXPECT_EQ(ini.integerWithKey("Title Back", "Colors"), 0x808000);
    EXPECT_EQ(ini.integerWithKey("TName Fore", "Colors"), 0x3558FB);
    EXPECT_EQ(ini.integerWithKey("Vol Fore", "Colors"), 0xF70600);
    EXPECT_EQ(ini.integerWithKey("Port Back", "Colors"), 0xFFFFFF);

    // The colours read back into the settings block match the table that firstRunColors() returns.
    EXPECT_EQ(settings.colors, SequencerProfile::firstRunColors().colors);
    EXPECT_EQ(settings.color(SequencerSettings::TitleBack), 0x808000);
    EXPECT_EQ(settings.color(SequencerSettings::VolFore), 0xF70600);
    EXPECT_EQ(settings.colorsChanged, 0);

    // The frame keeps its default place, the port-name fields stay empty, and without "Autostart"
    // only the mixer opens, at its default rectangle.
    EXPECT_TRUE(host.with("move").empty());
    EXPECT_TRUE(host.with("size").empty());
    EXPECT_TRUE(host.with("ports").empty());
    EXPECT_EQ(host.with("open"), (Log{"open mixer"}));
    // With no MixerPos in the file the mixer gets a default rectangle: left 1, bottom 1024 - 583 =
    // 441, right 809, top 1024, which is 808 wide and 583 high.
    EXPECT_EQ(mixerRect, (IRectangle{1, kDesktopHeight - 583, 809, kDesktopHeight}));
    EXPECT_EQ(host.with("note"), (Log{"note 15 60 100"}));
    // The seeded range 0 and title "General MIDI" are passed on to setPatchNumbering unchanged.
    EXPECT_EQ(host.with("patches"), (Log{"patches 0 General MIDI"}));
    // With no "Advanced" application, new sequences get the "MThd" tag and a division of 480.
    EXPECT_EQ(fileTag, "MThd");
    EXPECT_EQ(division, 480);
}

TEST_F(SequencerProfileTest, FirstRunWithoutInstancesWritesNoneAvailable)
{
    RecordingHost host;
    // With no instances, instanceNames returns -1 and firstPortName returns an empty string; both
    // port keys are expected to hold "None Available".
    host.instances.clear();
    startUp(host);
    IProfile ini("SEQUENCE.INI");
    EXPECT_EQ(ini.elementWithKey("Input Port", "Connections"), "None Available");
    EXPECT_EQ(ini.elementWithKey("Output Port", "Connections"), "None Available");
}

TEST_F(SequencerProfileTest, FirstRunTakesForEachDirectionTheFirstPortThatCanDoIt)
{
    // Pads a name to the 32-character field form in which a chosen port is expected to be written.
    const auto field = [](std::string name) {
        name.resize(32, ' ');
        return name;
    };
    struct Case {
        std::vector<std::string> ports;
        std::set<std::string> inputOnly, outputOnly;
        std::string input, output;
    };
    const std::vector<Case> cases{
        // A synthesizer listed before a keyboard: each goes where it can.
        {{"MPU Synth", "MPU Keys"}, {"MPU Keys"}, {"MPU Synth"}, field("MPU Keys"), field("MPU Synth")},
        // An interface that does both is taken for both.
        {{"MPU Interface", "MPU Keys"}, {"MPU Keys"}, {}, field("MPU Interface"), field("MPU Interface")},
        // Nothing to record from.
        {{"MPU Synth"}, {}, {"MPU Synth"}, "None Available", field("MPU Synth")},
    };
    // Each case deletes the file first so every start-up is a first run and seeds the ports anew.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ports.front());
        std::filesystem::remove("SEQUENCE.INI");
        RecordingHost host;
        host.instances = c.ports;
        host.inputOnly = c.inputOnly;
        host.outputOnly = c.outputOnly;
        startUp(host);
        IProfile ini("SEQUENCE.INI");
        EXPECT_EQ(ini.elementWithKey("Input Port", "Connections"), c.input);
        EXPECT_EQ(ini.elementWithKey("Output Port", "Connections"), c.output);
    }
}

TEST_F(SequencerProfileTest, LongInstanceNameIsCutAt32Characters)
{
    RecordingHost host;
    // A 40-character name is expected back as its first 32 characters, with no padding, since it
    // already fills the field.
    host.instances = {std::string(40, 'x')};
    startUp(host);
    EXPECT_EQ(IProfile("SEQUENCE.INI").elementWithKey("Input Port", "Connections"), std::string(32, 'x'));
}

TEST_F(SequencerProfileTest, SecondStartReadsTheSeededProfileAndAddsTheDrumGrid)
{
    seed();
    // Seeding does not write the drum list; the second start-up is expected to add it.
    EXPECT_FALSE(IProfile("SEQUENCE.INI").containsApplication("Drum Grid"));

    RecordingHost host;
    // Logs, during the MIDI start-up, whether the drum list is already in the file; "0" is
    // expected, because it is added only after that step.
    host.onMidiStartUp = [&] {
        host.log.push_back("has drum grid " +
                           std::to_string(IProfile("SEQUENCE.INI").containsApplication("Drum Grid")));
    };
    EXPECT_FALSE(startUp(host));

    IProfile ini("SEQUENCE.INI");
    EXPECT_EQ(ini.elementWithKey("Default", "Drum Grid"), "MIDI Default Percussion List");
    // The drum list is appended, so it becomes the last application in the file.
    EXPECT_EQ(ini.applicationNames().back(), "Drum Grid");
    EXPECT_EQ(settings.colors, SequencerProfile::firstRunColors().colors);
    // Steps in order: geometry, port names, then the MIDI start-up, then the engine settings.
    // The drum list is written once the start-up got through, so not yet at the MIDI start-up.
    EXPECT_EQ(host.log, (Log{"move 30 436", "size 627 568", "ports [" + kPort + "] [" + kPort + "]", "midi",
                             "has drum grid 0", "countoff 4", "modes 1 1", "note 15 60 100", "open mixer",
                             "patches 0 General MIDI"}));
}

TEST_F(SequencerProfileTest, DrumGridThatExistsIsLeftAlone)
{
    seed();
    // A drum list already present, whatever its value, is kept as it is.
    IProfile("SEQUENCE.INI").addOrReplaceElementWithKey("Default", std::string("Mine"), "Drum Grid");
    RecordingHost host;
    startUp(host);
    EXPECT_EQ(IProfile("SEQUENCE.INI").elementWithKey("Default", "Drum Grid"), "Mine");
}

TEST_F(SequencerProfileTest, ColorsAreReadIntoTheSettingsBlockAndMissingPortColorsAreBlackOnWhite)
{
    seed();
    {
        IProfile ini("SEQUENCE.INI");
        // These keys are overwritten in the file; the start-up is expected to read them back into
        // the settings block by position.
        ini.addOrReplaceElementWithKey("No Back", 0x123456, "Colors");
        ini.addOrReplaceElementWithKey("Mute Fore", 0x00FF00, "Colors");
        // Bits above the low 24 are no part of a colour.
        ini.addOrReplaceElementWithKey("Title Back", 0x7FFFFFFF, "Colors");
        ini.addOrReplaceElementWithKey("Loop Fore", -5, "Colors");
        // The two port colour keys may be missing; then the port column gets black text (0x000000)
        // on white (0xFFFFFF).
        ini.deleteElementWithKey("Port Fore", "Colors");
        ini.deleteElementWithKey("Port Back", "Colors");
    }
    settings.colorsChanged = 1;
    RecordingHost host;
    startUp(host);
    EXPECT_EQ(settings.color(SequencerSettings::NoBack), 0x123456);
    EXPECT_EQ(settings.color(SequencerSettings::MuteFore), 0x00FF00);
    EXPECT_EQ(settings.color(SequencerSettings::TitleBack), 0xFFFFFF);
    EXPECT_EQ(settings.color(SequencerSettings::LoopFore), 0xFFFFFB);
    EXPECT_EQ(settings.color(SequencerSettings::PortFore), 0x000000);
    EXPECT_EQ(settings.color(SequencerSettings::PortBack), 0xFFFFFF);
    EXPECT_EQ(settings.color(SequencerSettings::TNameFore), 0x3558FB);
    EXPECT_EQ(settings.colorsChanged, 0);
}

TEST_F(SequencerProfileTest, HistoryKeysWithAGapFillOnlyTheirEntries)
{
    seed();
    {
        IProfile ini("SEQUENCE.INI");
        // Keys are written out of order and with gaps; "FileN" is expected to fill entry N-1
        // (File10 fills entry 9) and entries without a key stay empty.
        ini.addOrReplaceElementWithKey("File3", std::string("/music/c.mid"), "File History");
        ini.addOrReplaceElementWithKey("File1", std::string("/music/a.mid"), "File History");
        ini.addOrReplaceElementWithKey("File10", std::string("/music/j.mid"), "File History");
    }
    RecordingHost host;
    startUp(host);
    EXPECT_EQ(history[0], "/music/a.mid");
    EXPECT_EQ(history[1], "");
    EXPECT_EQ(history[2], "/music/c.mid");
    EXPECT_EQ(history[9], "/music/j.mid");
}

TEST_F(SequencerProfileTest, NoHistoryApplicationLeavesTheHistoryEmpty)
{
    seed();
    RecordingHost host;
    startUp(host);
    // The seeded file has no "File History" application, so every entry stays empty.
    EXPECT_EQ(history, SequencerProfile::FileHistory{});
}

TEST_F(SequencerProfileTest, MissingPortKeysGiveNotAvailable)
{
    seed();
    {
        IProfile ini("SEQUENCE.INI");
        ini.deleteElementWithKey("Input Port", "Connections");
        ini.addOrReplaceElementWithKey("Output Port", std::string("Synth"), "Connections");
    }
    RecordingHost host;
    startUp(host);
    // The missing input key shows as "N/A" in the port-name field, while the other key's value
    // passes through unpadded.
    EXPECT_EQ(host.with("ports"), (Log{"ports [N/A] [Synth]"}));
}

TEST_F(SequencerProfileTest, MixerRectangleComesFromMixerPosAndMixerSize)
{
    seed();
    {
        IProfile ini("SEQUENCE.INI");
        // Position and size come from separate applications and are combined into one rectangle at
        // x 100, y 200, 300 wide, 400 high.
        ini.addOrReplaceElementWithKey("XValue", 100, "MixerPos");
        ini.addOrReplaceElementWithKey("YValue", 200, "MixerPos");
        ini.addOrReplaceElementWithKey("Width", 300, "MixerSize");
        ini.addOrReplaceElementWithKey("Height", 400, "MixerSize");
    }
    RecordingHost host;
    startUp(host);
    EXPECT_EQ(mixerRect, (IRectangle::fromSize(100, 200, 300, 400)));
    // The autostarted mixer opens there; without a saved place it stands beside the main window.
    EXPECT_EQ(host.with("open"), (Log{"open mixer at its place"}));
    IProfile("SEQUENCE.INI").deleteElementWithApplication("MixerPos");
    RecordingHost unplaced;
    startUp(unplaced);
    EXPECT_EQ(unplaced.with("open"), (Log{"open mixer"}));
}

TEST_F(SequencerProfileTest, AutostartOpensTheChosenWindowsOnlyWithAnEngine)
{
    struct Case {
        const char* name;
        // Values are written only for as many keys as the vector holds, in the order of the keys
        // array below.
        std::vector<int> values; // Mixer, Bars, Controllers, SysEx; empty: no "Autostart"
        bool engine;
        Log opened;
    };
    const std::vector<Case> cases = {
        {"absent", {}, true, {"open mixer"}},
        {"all zero", {0, 0, 0, 0}, true, {}},
        {"some", {0, 1, 0, 2}, true, {"open bars", "open sysex"}},
        {"all", {1, 1, 1, 1}, true, {"open mixer", "open bars", "open controllers", "open sysex"}},
        {"negative", {-1, 0, 0, 0}, true, {}},
        {"absent without engine", {}, false, {}},
        {"all without engine", {1, 1, 1, 1}, false, {}},
    };
    const char* const keys[] = {"Mixer Window", "Bars Window", "Controllers Window", "SysEx Window"};
    // The file is seeded once; each case replaces the whole "Autostart" application, so no key
    // carries over from the case before.
    seed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            IProfile ini("SEQUENCE.INI");
            ini.deleteElementWithApplication("Autostart");
            for (std::size_t i = 0; i < c.values.size(); ++i)
                ini.addOrReplaceElementWithKey(keys[i], c.values[i], "Autostart");
        }
        RecordingHost host;
        // Without an engine no window opens, not even the mixer that an absent "Autostart" opens
        // by default.
        host.engine = c.engine;
        startUp(host);
        EXPECT_EQ(host.with("open"), c.opened);
    }
}

TEST_F(SequencerProfileTest, MetronomeGoesToTheEngineAsANoteOrAWave)
{
    seed();
    RecordingHost host;
    {
        IProfile ini("SEQUENCE.INI");
        ini.addOrReplaceElementWithKey("MIDI Channel", 10, "Metronome");
        ini.addOrReplaceElementWithKey("Note", 37, "Metronome");
        ini.addOrReplaceElementWithKey("Volume", 90, "Metronome");
        ini.addOrReplaceElementWithKey("Countoff", 8, "Metronome");
        // Playback 0 with Record left at the seeded 1 is expected as "modes 0 1".
        ini.addOrReplaceElementWithKey("Playback", 0, "Metronome");
    }
    startUp(host);
    EXPECT_EQ(host.with("countoff"), (Log{"countoff 8"}));
    EXPECT_EQ(host.with("modes"), (Log{"modes 0 1"}));
    // Channel 10 from the file reaches the engine as 9, one less, with note and volume unchanged.
    EXPECT_EQ(host.with("note"), (Log{"note 9 37 90"}));
    EXPECT_TRUE(host.with("wave").empty());

    // Any "MIDI Out" but "1" chooses the wave; the note keys are then not needed.
    {
        IProfile ini("SEQUENCE.INI");
        ini.addOrReplaceElementWithKey("MIDI Out", std::string("0"), "Metronome");
        ini.addOrReplaceElementWithKey("Wave File", std::string("CLICK.WAV"), "Metronome");
        // The channel key is removed to show that the wave path does not read it.
        ini.deleteElementWithKey("MIDI Channel", "Metronome");
    }
    RecordingHost waveHost;
    startUp(waveHost);
    EXPECT_EQ(waveHost.with("wave"), (Log{"wave CLICK.WAV"}));
    EXPECT_TRUE(waveHost.with("note").empty());

    RecordingHost noEngine;
    noEngine.engine = false;
    startUp(noEngine);
    // Without an engine neither countoff nor the wave reaches the host.
    EXPECT_TRUE(noEngine.with("countoff").empty());
    EXPECT_TRUE(noEngine.with("wave").empty());
}

TEST_F(SequencerProfileTest, MetronomeValuesOutsideAMessageAreClamped)
{
    seed();
    {
        IProfile ini("SEQUENCE.INI");
        // Each value is set just outside its range to show clamping at both ends.
        ini.addOrReplaceElementWithKey("MIDI Channel", 0, "Metronome");
        ini.addOrReplaceElementWithKey("Note", 200, "Metronome");
        ini.addOrReplaceElementWithKey("Volume", -3, "Metronome");
        ini.addOrReplaceElementWithKey("Countoff", -1, "Metronome");
    }
    RecordingHost host;
    startUp(host);
    // Channel 0 becomes 0 after the one-based shift is clamped, note 200 becomes 127, volume -3
    // becomes 0, and the countoff of -1 becomes 0.
    EXPECT_EQ(host.with("note"), (Log{"note 0 127 0"}));
    EXPECT_EQ(host.with("countoff"), (Log{"countoff 0"}));
}

TEST_F(SequencerProfileTest, AdvancedSettingsGiveTheDefaultsForNewSequences)
{
    struct Case {
        const char* name;
        bool present;
        const char* format;
        int timer;
        int division;
        bool engine;
        std::string expectedTag;
        int expectedDivision;
        Log timerCalls;
    };
    const std::vector<Case> cases = {
        {"absent", false, "", 0, 0, true, "MThd", 480, {}},
        {"own format", true, "Arvq", 10, 96, true, "Arvq", 96, {"timer 10"}},
        {"standard", true, "MThd", 5, 960, true, "MThd", 960, {"timer 5"}},
        {"unknown tag", true, "RIFF", 5, 480, true, "MThd", 480, {"timer 5"}},
        {"zeros clamped", true, "MThd", 0, 0, true, "MThd", 1, {"timer 1"}},
        {"too large clamped", true, "MThd", 100000, 70000, true, "MThd", 0x7FFF, {"timer 250"}},
        {"without engine", true, "Arvq", 10, 120, false, "Arvq", 120, {}},
    };
    seed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            IProfile ini("SEQUENCE.INI");
            // The whole application is removed before each case, so an absent case has no leftover
            // keys.
            ini.deleteElementWithApplication("Advanced");
            if (c.present) {
                ini.addOrReplaceElementWithKey("Timer Sensitivity", c.timer, "Advanced");
                ini.addOrReplaceElementWithKey("File Format", std::string(c.format), "Advanced");
                ini.addOrReplaceElementWithKey("Division", c.division, "Advanced");
            }
        }
        RecordingHost host;
        host.engine = c.engine;
        startUp(host);
        EXPECT_EQ(fileTag, c.expectedTag);
        EXPECT_EQ(division, c.expectedDivision);
        EXPECT_EQ(host.with("timer"), c.timerCalls);
    }
}

TEST_F(SequencerProfileTest, ThruFilterIsAppliedOnlyWhenPresentAndWithAnEngine)
{
    seed();
    RecordingHost absent;
    startUp(absent);
    EXPECT_TRUE(absent.with("thru").empty());

    {
        IProfile ini("SEQUENCE.INI");
        // The channel and velocity are passed on unchanged when the "MIDI Thru" application exists
        // and an engine is present.
        ini.addOrReplaceElementWithKey("Thru Channel", 3, "MIDI Thru");
        ini.addOrReplaceElementWithKey("Thru Velocity", 64, "MIDI Thru");
    }
    RecordingHost present;
    startUp(present);
    EXPECT_EQ(present.with("thru"), (Log{"thru 3 64"}));

    RecordingHost noEngine;
    noEngine.engine = false;
    startUp(noEngine);
    EXPECT_TRUE(noEngine.with("thru").empty());
}

TEST_F(SequencerProfileTest, PatchNamesSetTheNumbering)
{
    seed();
    {
        IProfile ini("SEQUENCE.INI");
        ini.addOrReplaceElementWithKey("Patch Range", 7, "Patch Names");
        ini.addOrReplaceElementWithKey("Patch Type", std::string("Roland GS"), "Patch Names");
    }
    RecordingHost host;
    startUp(host);
    // The file's range of 7 reaches setPatchNumbering as 1, while the title passes on unchanged.
    EXPECT_EQ(host.with("patches"), (Log{"patches 1 Roland GS"}));

    // Without the application the dialog gets range 0.
    IProfile("SEQUENCE.INI").deleteElementWithApplication("Patch Names");
    RecordingHost absent;
    startUp(absent);
    EXPECT_EQ(absent.with("patches"), (Log{"patches 0 General MIDI"}));
}

// Each key that a start-up reads without a test; removing it makes that step throw, and repair()
// puts it back so that the next attempt gets through.
TEST_F(SequencerProfileTest, MissingMustExistKeyFailsTheStartUpUntilRepaired)
{
    struct Case {
        const char* application;
        const char* key;
        // These keys are needed only because their application exists; adding them first makes
        // only the deleted key be missing.
        std::vector<std::pair<const char*, int>> extra; // integer keys added first (same application)
    };
    const std::vector<Case> cases = {
        {"Colors", "Title Fore", {}},
        {"Colors", "Vol Back", {}},
        {"WindowPos", "YValue", {}},
        {"WindowSize", "Width", {}},
        {"Metronome", "Countoff", {}},
        {"Metronome", "MIDI Out", {}},
        {"Metronome", "Volume", {}},
        {"Patch Names", "Patch Range", {}},
        {"Advanced", "Division", {{"Timer Sensitivity", 5}}},
        {"Autostart", "SysEx Window", {{"Mixer Window", 0}, {"Bars Window", 0}, {"Controllers Window", 0}}},
        {"MIDI Thru", "Thru Velocity", {{"Thru Channel", 0}}},
        {"MixerPos", "YValue", {{"XValue", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.application) + " / " + c.key);
        // The file is removed and seeded again for each case, so each one starts from a complete
        // profile.
        std::filesystem::remove("SEQUENCE.INI");
        seed();
        {
            IProfile ini("SEQUENCE.INI");
            for (const auto& [key, value] : c.extra)
                ini.addOrReplaceElementWithKey(key, value, c.application);
            ini.deleteElementWithKey(c.key, c.application);
        }
        RecordingHost host;
        // The start-up throws IAccessError on the missing key instead of filling in a default.
        EXPECT_THROW(startUp(host), IAccessError);

        // repair() returns a line for each key it restored, in the form "\"key\" in
        // \"application\"", and the restored key must be among them.
        const std::vector<std::string> reset = SequencerProfile::repair(kDesktopHeight);
        const std::string named = "\"" + std::string(c.key) + "\" in \"" + c.application + "\"";
        EXPECT_NE(std::find(reset.begin(), reset.end(), named), reset.end());
        RecordingHost retry;
        // After repair the same start-up is expected to get through and the key to exist again.
        EXPECT_NO_THROW(startUp(retry));
        EXPECT_TRUE(IProfile("SEQUENCE.INI").containsKeyName(c.key, c.application));
    }
}

TEST_F(SequencerProfileTest, MixerSizeMustExistWhenMixerPosDoes)
{
    seed();
    {
        // A MixerPos without MixerSize makes the start-up throw, and repair restores both size
        // keys, so it names two.
        IProfile ini("SEQUENCE.INI");
        ini.addOrReplaceElementWithKey("XValue", 1, "MixerPos");
        ini.addOrReplaceElementWithKey("YValue", 2, "MixerPos");
    }
    RecordingHost host;
    EXPECT_THROW(startUp(host), IAccessError);
    EXPECT_EQ(SequencerProfile::repair(kDesktopHeight).size(), 2u);
    RecordingHost retry;
    startUp(retry);
    // The repaired size is the default 808 wide by 583 high, the same as the default mixer
    // rectangle, placed at the saved 1, 2.
    EXPECT_EQ(mixerRect, (IRectangle::fromSize(1, 2, 808, 583)));
}

TEST_F(SequencerProfileTest, RepairLeavesACompleteOrEmptyProfileAlone)
{
    // With no file, repair reports nothing and creates no file.
    EXPECT_TRUE(SequencerProfile::repair(kDesktopHeight).empty());
    EXPECT_FALSE(std::filesystem::exists("SEQUENCE.INI"));
    seed();
    const std::vector<std::string> before = IProfile("SEQUENCE.INI").applicationNames();
    EXPECT_TRUE(SequencerProfile::repair(kDesktopHeight).empty());
    // On a complete profile, repair reports nothing and keeps every application.
    EXPECT_EQ(IProfile("SEQUENCE.INI").applicationNames(), before);
}

TEST_F(SequencerProfileTest, CloseWritesGeometryAndTheNonEmptyHistoryEntries)
{
    seed();
    // An old entry stored under File2 while entry 1 of the new history is empty shows that an
    // empty entry does not overwrite or delete its key.
    IProfile("SEQUENCE.INI").addOrReplaceElementWithKey("File2", std::string("/old/b.mid"), "File History");
    RecordingHost host;
    host.frame = IRectangle::fromSize(12, 34, 560, 780);
    SequencerProfile::FileHistory entries;
    entries[0] = "/new/a.mid";
    entries[4] = "/new/e.mid";

    SequencerProfile::writeOnClose(host, entries);

    IProfile ini("SEQUENCE.INI");
    EXPECT_EQ(ini.integerWithKey("XValue", "WindowPos"), 12);
    EXPECT_EQ(ini.integerWithKey("YValue", "WindowPos"), 34);
    EXPECT_EQ(ini.integerWithKey("Width", "WindowSize"), 560);
    EXPECT_EQ(ini.integerWithKey("Height", "WindowSize"), 780);
    // With mixerExists false the first close writes no mixer position.
    EXPECT_FALSE(ini.containsApplication("MixerPos"));
    // Entry i is saved as "File" followed by i + 1; the new keys come after the existing File2.
    EXPECT_EQ(ini.keyNames("File History"), (std::vector<std::string>{"File2", "File1", "File5"}));
    EXPECT_EQ(ini.elementWithKey("File1", "File History"), "/new/a.mid");
    EXPECT_EQ(ini.elementWithKey("File2", "File History"), "/old/b.mid"); // empty entry: left as it was
    EXPECT_EQ(ini.elementWithKey("File5", "File History"), "/new/e.mid");

    host.mixerExists = true;
    // With a mixer open, its rectangle (5, 6, 700, 500) is written to MixerPos and MixerSize.
    SequencerProfile::writeOnClose(host, entries);
    IProfile after("SEQUENCE.INI");
    EXPECT_EQ(after.integerWithKey("XValue", "MixerPos"), 5);
    EXPECT_EQ(after.integerWithKey("YValue", "MixerPos"), 6);
    EXPECT_EQ(after.integerWithKey("Width", "MixerSize"), 700);
    EXPECT_EQ(after.integerWithKey("Height", "MixerSize"), 500);
}

TEST_F(SequencerProfileTest, WhatCloseWritesTheNextStartReadsBack)
{
    seed();
    RecordingHost closing;
    closing.frame = IRectangle::fromSize(50, 60, 700, 650);
    closing.mixerExists = true;
    SequencerProfile::FileHistory entries;
    entries[1] = "/songs/x.mid";
    // The second history entry is saved as File2; the next start-up must bring back the same
    // array, geometry and mixer rectangle.
    SequencerProfile::writeOnClose(closing, entries);

    RecordingHost host;
    startUp(host);
    EXPECT_EQ(host.with("move"), (Log{"move 50 60"}));
    EXPECT_EQ(host.with("size"), (Log{"size 700 650"}));
    EXPECT_EQ(mixerRect, closing.mixer);
    EXPECT_EQ(history, entries);
}

// Saved geometry may be anything a hand or a damaged file put there: the frame (and the mixer)
// come back no larger than a screen, with the whole title bar on one.
TEST_F(SequencerProfileTest, SavedGeometryIsBroughtOntoAScreen)
{
    // The extreme int values check that the fitting handles overflow-prone input.
    constexpr int big = INT_MAX;
    constexpr int small = INT_MIN;
    struct Case {
        const char* name;
        std::vector<IRectangle> screens;
        int x, y, width, height;
        Log expected;
    };
    // Rectangles are given as left, bottom, right, top; y grows upward from the bottom edge of the
    // primary screen.
    const IRectangle primary{0, 0, 1280, kDesktopHeight};
    const IRectangle right{1280, 0, 1280 + 1920, 1080};
    const std::vector<Case> cases = {
        {"fits", {primary}, 30, 436, 627, 568, {"move 30 436", "size 627 568"}},
        {"largest values", {primary}, big, big, big, big, {"move 0 0", "size 1280 1024"}},
        {"smallest values", {primary}, small, small, small, small, {"move 0 -18", "size 100 50"}},
        // The title bar lands on the screen; the rest may hang below its lower edge.
        {"below the screen", {primary}, 30, -5000, 627, 568, {"move 30 -536", "size 627 568"}},
        {"right of the screen", {primary}, 3000, 436, 692, 618, {"move 588 406", "size 692 618"}},
        {"above the screen", {primary}, 30, 1000, 627, 568, {"move 30 456", "size 627 568"}},
        {"on the second screen", {primary, right}, 1500, 100, 800, 600, {"move 1500 100", "size 800 600"}},
        {"between two screens", {primary, right}, 1000, 100, 800, 600, {"move 1280 100", "size 800 600"}},
        {"off every screen", {primary, right}, -9000, 100, 800, 600, {"move 0 100", "size 800 600"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed and seeded again so each case starts from the same seeded profile.
        std::filesystem::remove("SEQUENCE.INI");
        seed();
        {
            IProfile ini("SEQUENCE.INI");
            ini.addOrReplaceElementWithKey("XValue", c.x, "WindowPos");
            ini.addOrReplaceElementWithKey("YValue", c.y, "WindowPos");
            ini.addOrReplaceElementWithKey("Width", c.width, "WindowSize");
            ini.addOrReplaceElementWithKey("Height", c.height, "WindowSize");
            // The mixer gets the same values; the checks below expect its fitted rectangle to
            // equal the frame's result.
            ini.addOrReplaceElementWithKey("XValue", c.x, "MixerPos");
            ini.addOrReplaceElementWithKey("YValue", c.y, "MixerPos");
            ini.addOrReplaceElementWithKey("Width", c.width, "MixerSize");
            ini.addOrReplaceElementWithKey("Height", c.height, "MixerSize");
        }
        RecordingHost host;
        host.screenList = c.screens;
        startUp(host);
        Log geometry = host.with("move");
        for (const std::string& line : host.with("size"))
            geometry.push_back(line);
        EXPECT_EQ(geometry, c.expected);
        // The mixer is placed by the same rule.
        EXPECT_EQ("move " + std::to_string(mixerRect.left) + " " + std::to_string(mixerRect.bottom),
                  c.expected[0]);
        EXPECT_EQ("size " + std::to_string(mixerRect.width()) + " " + std::to_string(mixerRect.height()),
                  c.expected[1]);
    }
}

TEST_F(SequencerProfileTest, APositionWithoutASizeIsFittedWithTheFramesOwnSize)
{
    seed();
    // With no size saved, only a position is fitted, using frameRect's width: x 5000 becomes 1280
    // - 640 = 640; y 436 already fits.
    IProfile("SEQUENCE.INI").deleteElementWithApplication("WindowSize");
    IProfile("SEQUENCE.INI").addOrReplaceElementWithKey("XValue", 5000, "WindowPos");
    RecordingHost host; // its frame is 640 wide
    startUp(host);
    EXPECT_EQ(host.with("move"), (Log{"move 640 436"}));
    // With no size saved, sizeFrameTo is not called.
    EXPECT_TRUE(host.with("size").empty());
}

// Keys holding a value of the other kind refuse the start-up like missing ones; repair gives each
// its default (or, for a key that may be missing, what its absence means) and names it.
TEST_F(SequencerProfileTest, RepairResetsValuesOfTheWrongKindAndNamesThem)
{
    seed();
    {
        IProfile ini("SEQUENCE.INI");
        ini.addOrReplaceElementWithKey("Title Fore", std::string("black"), "Colors");
        ini.addOrReplaceElementWithKey("Port Back", std::string("white"), "Colors");
        // MIDI Out is an integer here while the other keys are text of the wrong kind, so all of
        // them cause the start-up to refuse.
        ini.addOrReplaceElementWithKey("MIDI Out", 1, "Metronome");
        ini.addOrReplaceElementWithKey("Width", std::string("wide"), "WindowSize");
        ini.addOrReplaceElementWithKey("Input Port", 3, "Connections");
        ini.addOrReplaceElementWithKey("File1", std::string("/songs/a.mid"), "File History");
        ini.addOrReplaceElementWithKey("File2", 7, "File History");
    }
    RecordingHost host;
    EXPECT_THROW(startUp(host), IAccessError);

    // Each wrongly typed key is named once in this order; the optional keys Port Back, Input Port
    // and File2 are reset to what their absence means.
    EXPECT_EQ(
        SequencerProfile::repair(kDesktopHeight),
        (std::vector<std::string>{"\"MIDI Out\" in \"Metronome\"", "\"Title Fore\" in \"Colors\"",
                                  "\"Port Back\" in \"Colors\"", "\"Width\" in \"WindowSize\"",
                                  "\"Input Port\" in \"Connections\"", "\"File2\" in \"File History\""}));
    // A second repair finds nothing more to do.
    EXPECT_TRUE(SequencerProfile::repair(kDesktopHeight).empty());

    RecordingHost retry;
    // Cleared so the check below sees only what this start-up reads from the repaired file.
    history = {};
    EXPECT_NO_THROW(startUp(retry));
    EXPECT_EQ(settings.color(SequencerSettings::TitleFore), 0x000000);
    EXPECT_EQ(settings.color(SequencerSettings::PortBack), 0xFFFFFF);
    EXPECT_EQ(retry.with("size"), (Log{"size 627 568"}));
    // The metronome note is back to the seeded values, which shows that MIDI Out became the note
    // choice again.
    EXPECT_EQ(retry.with("note"), (Log{"note 15 60 100"}));
    // The reset input key now reads as "N/A", as a missing key does.
    EXPECT_EQ(retry.with("ports"), (Log{"ports [N/A] [" + kPort + "]"}));
    // Only the first entry, from File1, survives; File2's integer is gone, so entry 1 stays empty.
    EXPECT_EQ(history, (SequencerProfile::FileHistory{"/songs/a.mid"}));
}

TEST_F(SequencerProfileTest, ARefusedProfileIsNotWritten)
{
    seed();
    // Refused by the metronome step, which comes after the drum list would have been added.
    IProfile("SEQUENCE.INI").deleteElementWithKey("Countoff", "Metronome");
    // Reads the whole file as raw bytes so the comparison catches any rewrite at all.
    const auto bytes = [] {
        std::ifstream in("SEQUENCE.INI", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    RecordingHost host;
    EXPECT_THROW(startUp(host), IAccessError);
    // The file must be byte for byte unchanged: the drum list added before the throw must not
    // reach the disk.
    EXPECT_EQ(bytes(), before);
}

// A profile that can be read but not written never fails the start-up: a first run goes on with
// its first-run values, a later one without adding the drum list, and the reason is kept for the
// window to tell.
TEST_F(SequencerProfileTest, AProfileThatCannotBeWrittenNeverFailsTheStartUp)
{
    struct Case {
        const char* name;
        bool firstRun;
        bool readOnly;
        int error;
    };
    const Case cases[] = {
        {"first run, read-only folder", true, true, EROFS},
        {"first run, full disk", true, false, ENOSPC},
        {"later run, read-only folder", false, true, EROFS},
        {"later run, full disk", false, false, ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case mounts a new folder over the working directory, so the profile lives in a
        // folder that can be made read-only or full.
        ScratchMount mount;
        const std::string failure = mount.mount(std::filesystem::current_path().string(), false, "64k");
        // A non-empty result means no such folder could be made here, and the test is skipped
        // instead of failed.
        if (!failure.empty())
            GTEST_SKIP() << "no read-only or full folder can be made here (" << failure << ")";
        mount.enter();
        if (!c.firstRun)
            seed();
        const auto bytes = [] {
            std::ifstream in("SEQUENCE.INI", std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        if (c.readOnly)
            ASSERT_EQ(mount.makeReadOnly(), "");
        else
            mount.fill();
        // Saved after the folder became unwritable, so a later comparison shows that nothing
        // reached the file.
        const std::string before = bytes();

        RecordingHost host;
        settings = SequencerSettings{};
        std::string reason;
        bool firstRun = false;
        // The same steps as startUp, plus unsavedReason() read before the profile object goes out
        // of scope.
        ASSERT_NO_THROW({
            SequencerProfile profile(host);
            firstRun = profile.readOrSeed(settings, history, mixerRect);
            profile.applyMetronome();
            profile.readAdvanced(fileTag, division);
            profile.applyAutostartAndThru();
            profile.applyPatchNames();
            profile.close();
            reason = profile.unsavedReason();
        });
        EXPECT_EQ(firstRun, c.firstRun);
        // The reason should name the file and contain the system message for the expected error,
        // EROFS or ENOSPC.
        EXPECT_NE(reason.find("SEQUENCE.INI"), std::string::npos) << reason;
        EXPECT_NE(reason.find(std::strerror(c.error)), std::string::npos) << reason;
        EXPECT_EQ(bytes(), before);
        // Either way the window runs on the values of a first run.
        EXPECT_EQ(settings.colors, SequencerProfile::firstRunColors().colors);
        EXPECT_EQ(host.with("note"), (Log{"note 15 60 100"}));
        EXPECT_EQ(host.with("countoff"), (Log{"countoff 4"}));
        EXPECT_EQ(host.with("open"), (Log{"open mixer"}));
        EXPECT_EQ(host.with("patches"), (Log{"patches 0 General MIDI"}));
    }
}

} // namespace
