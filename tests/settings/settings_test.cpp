// The settings notebook against a fake connection and a fake engine front, in a fresh working
// folder (the profiles are opened by bare name): what each page shows of SEQUENCE.INI, what Apply
// writes and hands over, the Colors page with its wheel, and the patch lists of the MIDI page.
#include "platform/ui/IListSpinButton.h"
#include "settings/IColorWheel.h"
#include "settings/Settings.h"

#include "platform/IProfile.h"
#include "platform/ui/IHelpWindow.h"
#include "platform/ui/IMessageBox.h"
#include "services/IEngineControl.h"
#include "services/IMidiPorts.h"
#include "services/SequencerSettings.h"
#include "support/ServiceFakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

std::string padded(const std::string& name)
{
    return name + std::string(32 - name.size(), ' ');
}

// Two ports, "MPU Loopback" and "MPU Sink"; remembers the texts the notebook selects ports with.
class FakeMidiPorts : public fakes::FakePorts
{
  public:
    FakeMidiPorts()
    {
        output = input = firstApplication = 0;
        names = {"MPU Loopback", "MPU Sink"};
    }
    int portCount() const override { return static_cast<int>(names.size()); }
    int selectInputPort(const std::string& text) override
    {
        calls.push_back("input " + text);
        return 0;
    }
    int selectOutputPort(const std::string& text) override
    {
        calls.push_back("output " + text);
        return 0;
    }

    std::vector<std::string> calls;
};

// Records every setting handed to it, in order.
class FakeEngine : public IEngineControl
{
  public:
    void play() override {}
    void stop() override {}
    void lend(const IMidiTrack&) override {}
    void takeBack() override {}
    bool isPlaying() const override { return false; }
    std::uint64_t songTick() const override { return 0; }
    void setEcho(int) override {}
    EchoParameters echoParameters() const override { return {}; }
    void setEchoParameters(const EchoParameters&) override {}
    void setCountoff(int n) override { calls.push_back("countoff " + std::to_string(n)); }
    void setMetronomeModes(int p, int r) override
    {
        calls.push_back("modes " + std::to_string(p) + " " + std::to_string(r));
    }
    void setMetronomeNote(int c, int n, int v) override
    {
        calls.push_back("note " + std::to_string(c) + " " + std::to_string(n) + " " + std::to_string(v));
    }
    void setMetronomeWave(const std::string& file) override { calls.push_back("wave " + file); }
    void setTimerSensitivity(int ms) override { calls.push_back("timer " + std::to_string(ms)); }
    void addListener(IEngineListener*) override {}
    void removeListener(IEngineListener*) override {}

    std::vector<std::string> calls;
};

class SettingsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        m_Previous = QDir::currentPath();
        QDir::setCurrent(m_Folder.path());
        Settings::setPatchListEditor({});
    }
    void TearDown() override
    {
        notebook.reset();
        Settings::setPatchListEditor({});
        ::chmod("SEQUENCE.INI", 0644);
        QDir::setCurrent(m_Previous);
    }

    // What the main window's first run leaves in SEQUENCE.INI for the notebook, and the default
    // patch lists (their names only).
    static void writeFirstRun()
    {
        IProfile ini("SEQUENCE.INI");
        ini.addOrReplaceElementWithKey("Input Port", padded("MPU Loopback"), "Connections");
        ini.addOrReplaceElementWithKey("Output Port", padded("MPU Loopback"), "Connections");
        ini.addOrReplaceElementWithKey("Patch Type", std::string("General MIDI"), "Patch Names");
        ini.addOrReplaceElementWithKey("Patch Range", 0L, "Patch Names");
        ini.addOrReplaceElementWithKey("Speakers", std::string("0"), "Metronome");
        ini.addOrReplaceElementWithKey("MIDI Out", std::string("1"), "Metronome");
        ini.addOrReplaceElementWithKey("Wave File", std::string("METNOME.WAV"), "Metronome");
        ini.addOrReplaceElementWithKey("MIDI Channel", 16L, "Metronome");
        ini.addOrReplaceElementWithKey("Note", 60L, "Metronome");
        ini.addOrReplaceElementWithKey("Note Name", std::string("C5"), "Metronome");
        ini.addOrReplaceElementWithKey("Volume", 100L, "Metronome");
        ini.addOrReplaceElementWithKey("Countoff", 4L, "Metronome");
        ini.addOrReplaceElementWithKey("Playback", 1L, "Metronome");
        ini.addOrReplaceElementWithKey("Record", 1L, "Metronome");
        long value = 0x808000;
        for (const SettingsColorItem& item : settingsColorItems) {
            ini.addOrReplaceElementWithKey(std::string(item.prefix) + " Fore", value + 1, "Colors");
            ini.addOrReplaceElementWithKey(std::string(item.prefix) + " Back", value, "Colors");
            value += 0x10;
        }
        IProfile patches("PATCHES.INI");
        for (const char* list : {"General MIDI", "Roland GS", "MT-32"})
            patches.addOrReplaceElementWithKey("1", std::string("Piano"), list);
    }

    Settings& open(bool withEngine = true)
    {
        notebook = std::make_unique<Settings>(&ports, withEngine ? &engine : nullptr, &block, 15200, nullptr,
                                              nullptr);
        notebook->initializePart();
        return *notebook;
    }

    // Runs the notebook modally and clicks the button once the loop runs; the loop's result.
    int clickModal(QPushButton* button)
    {
        QTimer::singleShot(0, button, [button] { button->click(); });
        return notebook->exec();
    }

    static std::string fileText(const char* name)
    {
        std::ifstream in(name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void selectList(const char* name)
    {
        const auto found = notebook->patchLists()->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        notebook->patchLists()->setCurrentItem(found.front());
    }

    IMessageBoxScript boxes;
    FakeMidiPorts ports;
    FakeEngine engine;
    SequencerSettings block;
    std::unique_ptr<Settings> notebook;

  private:
    QTemporaryDir m_Folder;
    QString m_Previous;
};

TEST_F(SettingsTest, ShowsTheFirstRunProfileOnItsSixPages)
{
    writeFirstRun();
    Settings& s = open();
    EXPECT_EQ(s.windowTitle(), "Settings");
    QStringList tabs;
    for (int i = 0; i < s.notebook()->count(); ++i)
        tabs << s.notebook()->tabText(i);
    EXPECT_EQ(tabs,
              (QStringList{"&Metronome", "&Connections", "M&IDI", "C&olors", "Auto&start", "&Advanced"}));

    // Metronome.
    EXPECT_FALSE(s.speakersButton()->isChecked());
    EXPECT_TRUE(s.midiOutButton()->isChecked());
    EXPECT_EQ(s.waveFileField()->text(), "METNOME.WAV");
    EXPECT_EQ(s.channelSpin()->value(), 16);
    EXPECT_EQ(s.noteNameSpin()->currentItem(), "C5");
    EXPECT_EQ(s.volumeSpin()->value(), 100);
    EXPECT_EQ(s.countoffSpin()->value(), 4);
    EXPECT_TRUE(s.playbackBox()->isChecked());
    EXPECT_TRUE(s.recordingBox()->isChecked());
    // MIDI Out chosen: the note's controls are on, the wave file off.
    EXPECT_TRUE(s.noteNameSpin()->isEnabled());
    EXPECT_FALSE(s.waveFileField()->isEnabled());

    // Connections.
    ASSERT_EQ(s.inputList()->count(), 2);
    EXPECT_EQ(s.inputList()->item(1)->text(), "MPU Sink");
    EXPECT_EQ(s.inputList()->currentRow(), 0);
    EXPECT_EQ(s.outputList()->currentRow(), 0);

    // MIDI.
    EXPECT_EQ(s.thruChannelSpin()->value(), 0);
    EXPECT_EQ(s.thruVelocitySpin()->value(), 0);
    QStringList lists;
    for (int i = 0; i < s.patchLists()->count(); ++i)
        lists << s.patchLists()->item(i)->text();
    EXPECT_EQ(lists, (QStringList{"Numeric", "General MIDI", "Roland GS", "MT-32"}));
    EXPECT_EQ(s.patchLists()->currentItem()->text(), "General MIDI");
    EXPECT_TRUE(s.range0Button()->isChecked());

    // Colors: the Title item's background in the spins and on the wheel.
    EXPECT_EQ(s.redSpin()->value(), 0x80);
    EXPECT_EQ(s.greenSpin()->value(), 0x80);
    EXPECT_EQ(s.blueSpin()->value(), 0);
    EXPECT_EQ(s.colorWheel()->color(), 0x808000u);
    EXPECT_EQ(s.itemBackground(10), IColor(0x8080A0UL));
    EXPECT_EQ(s.colorItem(10)->palette().color(QPalette::Window), QColor(0x80, 0x80, 0xA0));

    // Autostart and Advanced: no application, so the mixer only, and 5, "480", "SMF".
    EXPECT_TRUE(s.autostartBox(0)->isChecked());
    EXPECT_FALSE(s.autostartBox(1)->isChecked() || s.autostartBox(2)->isChecked() ||
                 s.autostartBox(3)->isChecked());
    EXPECT_EQ(s.timerSpin()->value(), 5);
    EXPECT_EQ(s.divisionSpin()->currentItem(), "480");
    EXPECT_EQ(s.formatSpin()->currentItem(), "SMF");
    EXPECT_EQ(block.colorsChanged, 0);
}

// Keys missing from a present application (a profile edited by hand, or one older than a key)
// used to keep the notebook from opening at all, without a word; now each takes its default.
TEST_F(SettingsTest, OpensWithKeysMissingAndShowsTheirDefaults)
{
    writeFirstRun();
    {
        IProfile ini("SEQUENCE.INI");
        ini.deleteElementWithKey("Volume", "Metronome");
        ini.deleteElementWithKey("Vol Fore", "Colors");
        ini.deleteElementWithKey("Input Port", "Connections");
        ini.deleteElementWithKey("Patch Range", "Patch Names");
        ini.addOrReplaceElementWithKey("Timer Sensitivity", 9L, "Advanced");
    }
    Settings& s = open();
    EXPECT_EQ(s.volumeSpin()->value(), 65);
    EXPECT_EQ(s.countoffSpin()->value(), 4);
    EXPECT_EQ(s.inputList()->currentRow(), -1);
    EXPECT_EQ(s.outputList()->currentRow(), 0);
    EXPECT_FALSE(s.range0Button()->isChecked() || s.range1Button()->isChecked());
    EXPECT_EQ(s.timerSpin()->value(), 9);
    EXPECT_EQ(s.divisionSpin()->currentItem(), "480");
}

// Apply without an engine front writes the settings the user changed and those the profile lacked,
// and fills the settings block; what the user left alone stays as the file holds it.
TEST_F(SettingsTest, ApplyWithoutAnEngineWritesTheProfileAndFillsTheBlock)
{
    writeFirstRun();
    Settings& s = open(false);
    s.countoffSpin()->setValue(2);
    s.divisionSpin()->spinTo("960");
    s.formatSpin()->spinTo("Arvq");
    s.autostartBox(1)->setChecked(true);
    ASSERT_EQ(clickModal(s.applyButton()), 1);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_TRUE(ports.calls.empty());

    const IProfile ini("SEQUENCE.INI");
    EXPECT_EQ(ini.elementWithKey("Input Port", "Connections"), padded("MPU Loopback"));
    EXPECT_EQ(ini.integerWithKey("Countoff", "Metronome"), 2);
    EXPECT_EQ(ini.integerWithKey("Note", "Metronome"), 60);
    EXPECT_EQ(ini.integerWithKey("Bars Window", "Autostart"), 1);
    EXPECT_EQ(ini.integerWithKey("Division", "Advanced"), 960);
    EXPECT_EQ(ini.elementWithKey("File Format", "Advanced"), "Arvq");
    EXPECT_EQ(ini.integerWithKey("Thru Channel", "MIDI Thru"), 0);
    EXPECT_EQ(ini.elementWithKey("Patch Type", "Patch Names"), "General MIDI");
    EXPECT_EQ(ini.integerWithKey("Patch Range", "Patch Names"), 0);
    EXPECT_EQ(ini.numberOfKeys("Colors"), 22u);

    EXPECT_EQ(block.color(SequencerSettings::TitleBack), 0x808000);
    EXPECT_EQ(block.color(SequencerSettings::TitleFore), 0x808001);
    EXPECT_EQ(block.color(SequencerSettings::NoBack), 0x808040);
    EXPECT_EQ(block.color(SequencerSettings::VolFore), 0x8080A1);
    EXPECT_EQ(block.fileFormat, "Arvq");
    EXPECT_EQ(block.division, 960);
    // Apply leaves the colours-changed flag to the Colors page.
    EXPECT_EQ(block.colorsChanged, 0);
}

// What the engine front and the connection are handed, in order, for either metronome output.
TEST_F(SettingsTest, ApplyHandsTheEngineItsSettingsInOrder)
{
    struct Case {
        bool speakers;
        std::vector<std::string> engine;
    };
    const Case cases[] = {
        {false, {"timer 12", "note 9 61 90", "countoff 3", "modes 0 1"}},
        {true, {"timer 12", "wave click.wav", "countoff 3", "modes 0 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speakers ? "speakers" : "MIDI out");
        writeFirstRun();
        {
            IProfile ini("SEQUENCE.INI");
            ini.addOrReplaceElementWithKey(padded("MPU Sink"), std::string("Synth"), "Ports");
        }
        engine.calls.clear();
        ports.calls.clear();
        Settings& s = open();
        (c.speakers ? s.speakersButton() : s.midiOutButton())->click();
        s.waveFileField()->setText("click.wav");
        s.timerSpin()->setValue(12);
        s.channelSpin()->setValue(10);
        s.noteNameSpin()->spinTo("C#5");
        s.volumeSpin()->setValue(90);
        s.countoffSpin()->setValue(3);
        s.playbackBox()->setChecked(false);
        ASSERT_EQ(s.outputList()->item(1)->text(), "MPU Sink - Synth");
        s.outputList()->setCurrentRow(1);
        ASSERT_EQ(clickModal(s.applyButton()), 1);
        EXPECT_EQ(engine.calls, c.engine);
        // The connection gets the whole item, map name and all; the profile the port's own name.
        EXPECT_EQ(ports.calls, (std::vector<std::string>{"input MPU Loopback", "output MPU Sink - Synth"}));
        const IProfile ini("SEQUENCE.INI");
        EXPECT_EQ(ini.elementWithKey("Output Port", "Connections"), "MPU Sink ");
        EXPECT_EQ(ini.elementWithKey("Speakers", "Metronome"), c.speakers ? "1" : "0");
        EXPECT_EQ(ini.elementWithKey("MIDI Out", "Metronome"), c.speakers ? "0" : "1");
        EXPECT_EQ(ini.integerWithKey("Note", "Metronome"), 61);
        EXPECT_EQ(ini.elementWithKey("Note Name", "Metronome"), "C#5");
        notebook.reset();
    }
}

// Every Apply with the wave click chosen hands the file over again, so that a wave file changed
// in the field or on the disk sounds from then on.
TEST_F(SettingsTest, EveryApplyHandsTheWaveFileOver)
{
    writeFirstRun();
    for (const char* file : {"click.wav", "click.wav", "other.wav"}) {
        Settings& s = open();
        s.speakersButton()->click();
        s.waveFileField()->setText(file);
        ASSERT_EQ(clickModal(s.applyButton()), 1);
        notebook.reset();
    }
    std::vector<std::string> waves;
    for (const std::string& call : engine.calls)
        if (call.rfind("wave ", 0) == 0)
            waves.push_back(call);
    EXPECT_EQ(waves, (std::vector<std::string>{"wave click.wav", "wave click.wav", "wave other.wav"}));
}

// With no output port and no patch list selected, Apply used to write the keys before the first
// gap, stop there without a word and leave the notebook open; now it writes and hands over all
// it can and says what it left out.
TEST_F(SettingsTest, ApplyWithoutAPortOrPatchListAppliesTheRestAndSaysSo)
{
    writeFirstRun();
    Settings& s = open();
    s.notebook()->setCurrentIndex(1); // a selection is cleared on its page
    s.outputList()->clearSelection();
    s.patchLists()->clearSelection();
    s.countoffSpin()->setValue(7);
    s.timerSpin()->setValue(3);
    ASSERT_EQ(clickModal(s.applyButton()), 1);

    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::information);
    EXPECT_TRUE(boxes.last().text.contains("output port"));
    EXPECT_TRUE(boxes.last().text.contains("patch list"));
    EXPECT_FALSE(boxes.last().text.contains("input port"));

    const IProfile ini("SEQUENCE.INI");
    EXPECT_EQ(ini.elementWithKey("Output Port", "Connections"), padded("MPU Loopback")); // as it was
    EXPECT_EQ(ini.elementWithKey("Patch Type", "Patch Names"), "General MIDI");          // as it was
    EXPECT_EQ(ini.integerWithKey("Countoff", "Metronome"), 7);
    EXPECT_EQ(ini.integerWithKey("Timer Sensitivity", "Advanced"), 3);
    EXPECT_EQ(ini.integerWithKey("Patch Range", "Patch Names"), 0);
    EXPECT_EQ(ini.integerWithKey("Note", "Metronome"), 60);
    EXPECT_EQ(engine.calls.front(), "timer 3");
    EXPECT_EQ(ports.calls, (std::vector<std::string>{"input MPU Loopback"}));
}

// Each port list offers only the ports that can do its direction; a stored port of the wrong
// direction (written before the lists were told apart) selects nothing.
TEST_F(SettingsTest, EachPortListOffersThePortsOfItsDirection)
{
    ports.names = {"MPU Loopback", "MPU Sink", "MPU Keys"};
    ports.outputOnly = {1};
    ports.inputOnly = {2};
    struct Case {
        const char* storedInput;
        const char* storedOutput;
        int inputRow;
        int outputRow;
    } cases[] = {
        {"MPU Keys", "MPU Sink", 1, 1},
        {"MPU Loopback", "MPU Loopback", 0, 0},
        {"MPU Sink", "MPU Keys", -1, -1},
    };
    for (const Case& c : cases) {
        writeFirstRun();
        {
            IProfile ini("SEQUENCE.INI");
            ini.addOrReplaceElementWithKey("Input Port", padded(c.storedInput), "Connections");
            ini.addOrReplaceElementWithKey("Output Port", padded(c.storedOutput), "Connections");
        }
        Settings& s = open();
        QStringList inputs;
        for (int i = 0; i < s.inputList()->count(); ++i)
            inputs << s.inputList()->item(i)->text();
        QStringList outputs;
        for (int i = 0; i < s.outputList()->count(); ++i)
            outputs << s.outputList()->item(i)->text();
        EXPECT_EQ(inputs, (QStringList{"MPU Loopback", "MPU Keys"}));
        EXPECT_EQ(outputs, (QStringList{"MPU Loopback", "MPU Sink"}));
        EXPECT_EQ(s.inputList()->currentRow(), c.inputRow) << c.storedInput;
        EXPECT_EQ(s.outputList()->currentRow(), c.outputRow) << c.storedOutput;
        notebook.reset();
    }
}

// A stored port that no list item names (the first run's "None Available", a port gone since)
// leaves a list unselected; Apply keeps the stored key and says nothing of it unless the user
// looked at the Connections page.
TEST_F(SettingsTest, AnUnselectedPortIsReportedOnlyWhenItsPageWasShown)
{
    for (const bool shown : {false, true}) {
        writeFirstRun();
        {
            IProfile ini("SEQUENCE.INI");
            ini.addOrReplaceElementWithKey("Input Port", std::string("None Available"), "Connections");
        }
        boxes.clear();
        Settings& s = open();
        ASSERT_EQ(s.inputList()->currentRow(), -1);
        if (shown) {
            s.notebook()->setCurrentIndex(1);
            s.notebook()->setCurrentIndex(0);
        }
        ASSERT_EQ(clickModal(s.applyButton()), 1);
        if (shown) {
            ASSERT_EQ(boxes.count(), 1u);
            EXPECT_TRUE(boxes.last().text.contains("no input port is selected"));
            EXPECT_FALSE(boxes.last().text.contains("output port"));
        } else {
            EXPECT_EQ(boxes.count(), 0u);
        }
        const IProfile ini("SEQUENCE.INI");
        EXPECT_EQ(ini.elementWithKey("Input Port", "Connections"), "None Available");
        notebook.reset();
    }
}

// A profile that cannot be written is reported; nothing is half applied and the notebook stays
// open for another try or Cancel.
TEST_F(SettingsTest, AProfileThatCannotBeWrittenIsReportedAndNothingIsApplied)
{
    writeFirstRun();
    Settings& s = open();
    s.countoffSpin()->setValue(9);
    const std::string before = fileText("SEQUENCE.INI");
    ASSERT_EQ(::chmod("SEQUENCE.INI", 0444), 0);
    QTimer::singleShot(0, s.applyButton(), [&s] {
        s.applyButton()->click();
        s.cancelButton()->click();
    });
    EXPECT_EQ(s.exec(), 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
    EXPECT_TRUE(boxes.last().text.contains("could not be saved"));
    EXPECT_TRUE(boxes.last().text.contains("SEQUENCE.INI"));
    EXPECT_EQ(fileText("SEQUENCE.INI"), before);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(ports.calls.empty());
    EXPECT_TRUE(block.fileFormat.empty());
}

TEST_F(SettingsTest, WithoutAnyProfileThePagesStartAtTheirInitialValues)
{
    ports.names.clear();
    Settings& s = open();
    EXPECT_TRUE(s.speakersButton()->isChecked());
    EXPECT_EQ(s.noteNameSpin()->currentItem(), "C#1");
    EXPECT_EQ(s.volumeSpin()->value(), 65);
    EXPECT_EQ(s.channelSpin()->value(), 16);
    EXPECT_EQ(s.inputList()->count(), 0);
    EXPECT_EQ(s.patchLists()->count(), 1);
    EXPECT_FALSE(s.range0Button()->isChecked() || s.range1Button()->isChecked());
    s.patchLists()->setCurrentRow(0);
    ASSERT_EQ(clickModal(s.applyButton()), 1);
    // No port to choose from: nothing to say about the ports.
    EXPECT_EQ(boxes.count(), 0u);
    const IProfile ini("SEQUENCE.INI");
    EXPECT_EQ(ini.integerWithKey("Note", "Metronome"), 13);
    EXPECT_EQ(ini.integerWithKey("MIDI Channel", "Metronome"), 16);
    EXPECT_EQ(ini.integerWithKey("Patch Range", "Patch Names"), 1);
    EXPECT_EQ(ini.integerWithKey("Mixer Window", "Autostart"), 1);
    EXPECT_FALSE(ini.containsKeyName("Input Port", "Connections"));
}

TEST_F(SettingsTest, TheOutputChoiceEnablesItsControls)
{
    writeFirstRun();
    Settings& s = open();
    s.speakersButton()->click();
    EXPECT_FALSE(s.midiOutButton()->isChecked());
    EXPECT_TRUE(s.waveFileField()->isEnabled());
    for (QWidget* spin : {static_cast<QWidget*>(s.channelSpin()), static_cast<QWidget*>(s.noteNameSpin()),
                          static_cast<QWidget*>(s.volumeSpin())})
        EXPECT_FALSE(spin->isEnabled());
    s.midiOutButton()->click();
    EXPECT_FALSE(s.speakersButton()->isChecked());
    EXPECT_FALSE(s.waveFileField()->isEnabled());
    EXPECT_TRUE(s.channelSpin()->isEnabled());
}

// "0" in both output keys: neither output is chosen, the page acts as for MIDI Out, and Apply
// hands the engine no click at all.
TEST_F(SettingsTest, NeitherOutputChosenHandsOverNoClick)
{
    writeFirstRun();
    IProfile("SEQUENCE.INI").addOrReplaceElementWithKey("MIDI Out", std::string("0"), "Metronome");
    Settings& s = open();
    EXPECT_FALSE(s.speakersButton()->isChecked());
    EXPECT_FALSE(s.midiOutButton()->isChecked());
    EXPECT_TRUE(s.channelSpin()->isEnabled());
    EXPECT_FALSE(s.waveFileField()->isEnabled());
    ASSERT_EQ(clickModal(s.applyButton()), 1);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"timer 5", "countoff 4", "modes 1 1"}));
    const IProfile ini("SEQUENCE.INI");
    EXPECT_EQ(ini.elementWithKey("Speakers", "Metronome"), "0");
    EXPECT_EQ(ini.elementWithKey("MIDI Out", "Metronome"), "0");
}

TEST_F(SettingsTest, TheColorsPageEditsTheSelectedItemThroughSpinsAndWheel)
{
    writeFirstRun();
    Settings& s = open();
    // Foreground first shows the Title foreground.
    s.foregroundButton()->click();
    EXPECT_EQ(s.redSpin()->value(), 0x80);
    EXPECT_EQ(s.blueSpin()->value(), 0x01);
    s.backgroundButton()->click();
    block.colorsChanged = 0;

    // The red spin with Background: the item's background and the wheel's red only.
    s.redSpin()->setValue(0x20);
    EXPECT_EQ(s.itemBackground(0), IColor(0x208000UL));
    EXPECT_EQ(s.itemForeground(0), IColor(0x808001UL));
    EXPECT_EQ(s.colorWheel()->color(), 0x208000u);
    EXPECT_EQ(s.wheelColor(), 0x208000u);
    EXPECT_EQ(block.colorsChanged, 1);

    // A pick on the wheel: all three spins and the item's colour.
    s.colorItem(1)->click(); // Punch
    EXPECT_EQ(s.itemBackground(1), IColor(0x808010UL));
    s.colorWheel()->pick(0x123456);
    EXPECT_EQ(s.redSpin()->value(), 0x12);
    EXPECT_EQ(s.greenSpin()->value(), 0x34);
    EXPECT_EQ(s.blueSpin()->value(), 0x56);
    EXPECT_EQ(s.itemBackground(1), IColor(0x123456UL));
    EXPECT_EQ(s.colorItem(1)->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));

    // A click on the wheel picks the colour under the mouse.
    const QPoint centre(s.colorWheel()->width() / 2, s.colorWheel()->height() / 2);
    const long under = s.colorWheel()->colorAt(QPoint(10, s.colorWheel()->height() / 2));
    ASSERT_GE(under, 0);
    QTest::mouseClick(s.colorWheel(), Qt::LeftButton, {}, QPoint(10, s.colorWheel()->height() / 2));
    EXPECT_EQ(s.itemBackground(1), IColor(static_cast<unsigned long>(under)));
    (void)centre;

    ASSERT_EQ(clickModal(s.applyButton()), 1);
    EXPECT_EQ(block.color(SequencerSettings::TitleBack), 0x208000);
    EXPECT_EQ(block.color(SequencerSettings::PunchBack), static_cast<int>(under));
    const IProfile ini("SEQUENCE.INI");
    EXPECT_EQ(ini.integerWithKey("Punch Back", "Colors"), under);
    EXPECT_EQ(block.colorsChanged, 1);
}

TEST_F(SettingsTest, CancelForgetsAnEditedColour)
{
    writeFirstRun();
    Settings& s = open();
    s.blueSpin()->setValue(200);
    EXPECT_EQ(block.colorsChanged, 1);
    EXPECT_EQ(clickModal(s.cancelButton()), 0);
    EXPECT_EQ(block.colorsChanged, 0);
    EXPECT_EQ(block.color(SequencerSettings::TitleBack), 0);
    EXPECT_EQ(IProfile("SEQUENCE.INI").integerWithKey("Title Back", "Colors"), 0x808000);
}

// Edit on "Numeric" used to open nothing and say nothing: there is no list to edit, so Edit is off.
TEST_F(SettingsTest, EditIsOffForNumericAndWithoutAnEditor)
{
    writeFirstRun();
    std::vector<std::string> edited;
    Settings::setPatchListEditor([&edited](QWidget*, const std::string& name, int) {
        edited.push_back(name);
        IProfile("PATCHES.INI").addOrReplaceElementWithKey("1", std::string("Organ"), "Mine");
        return 1;
    });
    Settings& s = open();
    EXPECT_TRUE(s.addButton()->isEnabled());
    selectList("Numeric");
    EXPECT_FALSE(s.editButton()->isEnabled());
    s.editPatchList();
    EXPECT_TRUE(edited.empty());
    selectList("Roland GS");
    EXPECT_TRUE(s.editButton()->isEnabled());
    s.editButton()->click();
    s.addButton()->click();
    EXPECT_EQ(edited, (std::vector<std::string>{"Roland GS", ""}));
    // The list is filled afresh, without a selection.
    EXPECT_EQ(s.patchLists()->item(s.patchLists()->count() - 1)->text(), "Mine");
    EXPECT_TRUE(s.patchLists()->selectedItems().isEmpty());
    EXPECT_FALSE(s.editButton()->isEnabled());
    notebook.reset();

    Settings::setPatchListEditor({});
    Settings& without = open();
    selectList("Roland GS");
    EXPECT_FALSE(without.addButton()->isEnabled());
    EXPECT_FALSE(without.editButton()->isEnabled());
    EXPECT_TRUE(without.deleteButton()->isEnabled());
}

TEST_F(SettingsTest, DelRemovesAUserListAfterAskingAndKeepsTheDefaults)
{
    writeFirstRun();
    IProfile("PATCHES.INI").addOrReplaceElementWithKey("1", std::string("Organ"), "Mine");
    Settings& s = open();
    for (const char* list : {"General MIDI", "Numeric", "MT-32"}) {
        selectList(list);
        s.deleteButton()->click();
        EXPECT_EQ(boxes.last().text, "Cannot delete default patch lists");
    }
    EXPECT_EQ(s.patchLists()->count(), 5);

    boxes.clear();
    boxes.then(IMessageBoxReply::no).then(IMessageBoxReply::yes);
    selectList("Mine");
    s.deleteButton()->click();
    EXPECT_EQ(boxes.last().text, "Are you sure you want to delete this patch list?");
    EXPECT_TRUE(IProfile("PATCHES.INI").containsApplication("Mine"));
    s.deleteButton()->click();
    EXPECT_FALSE(IProfile("PATCHES.INI").containsApplication("Mine"));
    EXPECT_EQ(s.patchLists()->count(), 4);
    EXPECT_EQ(s.patchLists()->currentItem()->text(), "Numeric");
    EXPECT_EQ(boxes.mismatches(), 0);
}

TEST_F(SettingsTest, HelpShowsTheSettingsPanel)
{
    Settings& s = open();
    s.helpButton()->click();
    EXPECT_EQ(s.helpWindow()->currentPanel(), Settings::helpPanel);
    EXPECT_TRUE(s.helpWindow()->currentPlainText().contains("Colors"));
    s.helpWindow()->close();
}

TEST_F(SettingsTest, AStoredArvqFormatAndAnOddDivisionComeBackUnchanged)
{
    writeFirstRun();
    {
        IProfile ini("SEQUENCE.INI");
        ini.addOrReplaceElementWithKey("Timer Sensitivity", 5L, "Advanced");
        ini.addOrReplaceElementWithKey("File Format", std::string("Arvq"), "Advanced");
        ini.addOrReplaceElementWithKey("Division", 100L, "Advanced");
        for (const char* key : settingsAutostartKeys)
            ini.addOrReplaceElementWithKey(key, 0L, "Autostart");
    }
    Settings& s = open();
    EXPECT_EQ(s.formatSpin()->currentItem(), "Arvq");
    EXPECT_EQ(s.divisionSpin()->currentItem(), "100");
    EXPECT_FALSE(s.autostartBox(0)->isChecked());
    ASSERT_EQ(clickModal(s.applyButton()), 1);
    const IProfile ini("SEQUENCE.INI");
    EXPECT_EQ(ini.elementWithKey("File Format", "Advanced"), "Arvq");
    EXPECT_EQ(ini.integerWithKey("Division", "Advanced"), 100);
    EXPECT_EQ(ini.integerWithKey("Mixer Window", "Autostart"), 0);
}

} // namespace
