// Settings > General from the main window: the notebook opens modally over the window's
// connection, engine and settings block; after Apply the window takes the block over (the grid's
// colours, the defaults for new sequences) and the engine runs with the new settings.
#include "MainWindowFixture.h"
#include "RefusedEntries.h"
#include "services/CommandIds.h"

#include "engine/IMidiTimerEngine.h"
#include "engine/IMidiTimerServices.h"
#include "platform/IException.h"
#include "platform/IProfile.h"
#include "platform/audiolib/AudioStatus.h"
#include "platform/audiolib/WaveFixture.h"
#include "platform/ui/IListSpinButton.h"
#include "settings/IColorWheel.h"
#include "settings/IPortMapper.h"
#include "settings/Settings.h"
#include "support/DamagedProfiles.h"
#include "support/PollUntil.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{

class SettingsCommandTest : public MainWindowTest
{
  protected:
    // Sends Settings > General and, once the notebook runs, lets `act` work on it.
    template <class Act> void runSettings(Act act)
    {
        actOnModal<Settings>(
            [this] { sendCommand(window.get(), ICommand::plain(CommandIds::generalSettingsItem)); }, act);
    }
};

TEST_F(SettingsCommandTest, ApplyReachesTheProfileTheGridAndTheEngine)
{
    start();
    showWindow();
    ASSERT_TRUE(drive(window).menuItem(CommandIds::generalSettingsItem)->isEnabled());
    runSettings([](Settings& s) {
        s.countoffSpin()->setValue(2);
        s.timerSpin()->setValue(8);
        s.divisionSpin()->spinTo("96");
        s.colorItem(0)->click(); // Title, background
        s.colorWheel()->pick(0x336699);
        s.applyButton()->click();
    });
    const IProfile ini(SequencerProfile::fileName);
    EXPECT_EQ(ini.integerWithKey("Countoff", "Metronome"), 2);
    EXPECT_EQ(ini.integerWithKey("Timer Sensitivity", "Advanced"), 8);
    EXPECT_EQ(ini.integerWithKey("Title Back", "Colors"), 0x336699);
    EXPECT_EQ(drive(window).settings().color(SequencerSettings::TitleBack), 0x336699);
    // The grid took the colours over, and the block's flag is down again.
    EXPECT_EQ(drive(window).trackGrid()->cellBackgroundColor(1, 1), IColor(0x336699UL));
    EXPECT_EQ(drive(window).settings().colorsChanged, 0);
    EXPECT_EQ(drive(window).defaultDivision(), 96);
    EXPECT_EQ(drive(window).engineFront()->engine().status().period, 8);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(SettingsCommandTest, AProfileThatCannotBeReadIsReportedInsteadOfTheNotebook)
{
    start();
    {
        std::ofstream broken(SequencerProfile::fileName, std::ios::app);
        broken << "this is no profile line\n";
    }
    sendCommand(window.get(), ICommand::plain(CommandIds::generalSettingsItem));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
    EXPECT_TRUE(boxes.last().text.contains("SEQUENCE.INI"));
}

// Values out of their range in a profile edited by hand are used as the nearest value in range (a
// note name the settings do not offer: the name of the note the metronome clicks). The start-up
// says which key held what and what is used instead; the file keeps them: an Apply that changed
// other settings leaves them as they are, and one that changed them writes what the user chose.
TEST_F(SettingsCommandTest, OutOfRangeValuesAreToldAtStartUpAndKeptUntilTheUserChangesThem)
{
    start();
    window.reset();
    {
        IProfile ini(SequencerProfile::fileName);
        ini.addOrReplaceElementWithKey("MIDI Channel", 99L, "Metronome");
        ini.addOrReplaceElementWithKey("Volume", -5L, "Metronome");
        ini.addOrReplaceElementWithKey("Note Name", std::string("Q9"), "Metronome");
        ini.addOrReplaceElementWithKey("Note", 60L, "Metronome");
        ini.addOrReplaceElementWithKey("Thru Channel", 40L, "MIDI Thru");
        ini.addOrReplaceElementWithKey("Thru Velocity", 0L, "MIDI Thru");
        ini.addOrReplaceElementWithKey("Timer Sensitivity", 0L, "Advanced");
        ini.addOrReplaceElementWithKey("File Format", std::string("MThd"), "Advanced");
        ini.addOrReplaceElementWithKey("Division", 480L, "Advanced");
    }
    boxes.clear();
    start();
    showWindow();
    EXPECT_EQ(boxes.count(), 1u);
    const QString told = boxes.count() > 0 ? boxes.last().text : QString();
    EXPECT_TRUE(boxes.count() > 0 && boxes.last().kind == IMessageBoxKind::error);
    EXPECT_TRUE(told.startsWith(QStringLiteral("SEQUENCE.INI: "))) << told.toStdString();
    for (const char* line : {"\"MIDI Channel\" in \"Metronome\" holds 99, used as 16",
                             "\"Volume\" in \"Metronome\" holds -5, used as 0",
                             "\"Note Name\" in \"Metronome\" holds \"Q9\", used as \"C5\"",
                             "\"Timer Sensitivity\" in \"Advanced\" holds 0, used as 1",
                             "\"Thru Channel\" in \"MIDI Thru\" holds 40, used as 16"})
        EXPECT_TRUE(told.contains(QString::fromLatin1(line))) << line << "\n" << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("\"Note\" in"))) << told.toStdString();
    EXPECT_EQ(drive(window).engineFront()->engine().status().period, 1);

    struct Stored {
        const char* application;
        const char* key;
        long value;
    };
    const auto expectStored = [](std::initializer_list<Stored> integers, const char* noteName) {
        const IProfile ini(SequencerProfile::fileName);
        for (const Stored& stored : integers)
            EXPECT_EQ(ini.integerWithKey(stored.key, stored.application), stored.value) << stored.key;
        EXPECT_EQ(ini.elementWithKey("Note Name", "Metronome"), noteName);
    };

    // The notebook shows what the start-up uses; an Apply of another setting keeps the file's values.
    boxes.clear();
    runSettings([](Settings& s) {
        EXPECT_EQ(s.channelSpin()->value(), 16);
        EXPECT_EQ(s.volumeSpin()->value(), 0);
        EXPECT_EQ(s.noteNameSpin()->currentItem(), QStringLiteral("C5"));
        EXPECT_EQ(s.thruChannelSpin()->value(), 16);
        EXPECT_EQ(s.timerSpin()->value(), 1);
        s.countoffSpin()->setValue(2);
        s.applyButton()->click();
    });
    EXPECT_EQ(boxes.count(), 0u);
    expectStored({{"Metronome", "Countoff", 2},
                  {"Metronome", "MIDI Channel", 99},
                  {"Metronome", "Volume", -5},
                  {"Metronome", "Note", 60},
                  {"MIDI Thru", "Thru Channel", 40},
                  {"Advanced", "Timer Sensitivity", 0}},
                 "Q9");

    // What the user changes is written, the rest still kept.
    runSettings([](Settings& s) {
        s.channelSpin()->setValue(5);
        s.noteNameSpin()->spinTo(QStringLiteral("D5"));
        s.timerSpin()->setValue(9);
        s.applyButton()->click();
    });
    expectStored({{"Metronome", "MIDI Channel", 5},
                  {"Metronome", "Note", 62},
                  {"Advanced", "Timer Sensitivity", 9},
                  {"Metronome", "Volume", -5},
                  {"MIDI Thru", "Thru Channel", 40}},
                 "D5");
    EXPECT_EQ(drive(window).engineFront()->engine().status().period, 9);
}

// SEQUENCE.INI edited by hand keeps what the user wrote through an Apply: its comment lines, and
// every setting the user did not touch as the file spells it (a colour of -1, which the notebook
// shows as white; a port name padded with blanks; blanks around '=' and a CR LF). Only the setting
// changed is written anew, and the keys the file lacked are added.
TEST_F(SettingsCommandTest, ApplyKeepsTheProfilesCommentsAndWritesOnlyWhatChanged)
{
    start();
    window.reset();
    const auto text = [] {
        std::ifstream in(SequencerProfile::fileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const auto lines = [](const std::string& all) {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start < all.size()) {
            const std::size_t end = all.find('\n', start);
            out.push_back(all.substr(start, end - start));
            start = end == std::string::npos ? all.size() : end + 1;
        }
        return out;
    };
    const auto replaceLine = [](std::string& all, const std::string& startOfLine, const std::string& by) {
        const std::size_t at = all.find("\n" + startOfLine);
        ASSERT_NE(at, std::string::npos) << startOfLine;
        all.replace(at + 1, all.find('\n', at + 1) - at - 1, by);
    };
    std::string edited = "# the sequencer's settings, kept by hand\n" + text();
    replaceLine(edited, "\"Title Back\" = ", "; white, as an old profile spells it\n\"Title Back\" = -1");
    replaceLine(edited, "\"Countoff\" = ", "; clicks before playing\n\"Countoff\" = 4");
    replaceLine(edited, "\"Volume\" = ", "  \"Volume\"=100\r");
    ASSERT_NE(edited.find("\"Input Port\" = \"MPU Virtual Loopback            \""), std::string::npos)
        << edited;
    {
        std::ofstream out(SequencerProfile::fileName, std::ios::binary | std::ios::trunc);
        out << edited;
    }

    start();
    const std::string before = text();
    ASSERT_NE(before.find("# the sequencer's settings"), std::string::npos);
    runSettings([](Settings& s) {
        EXPECT_EQ(s.itemBackground(0), IColor(0xFFFFFFUL));
        s.countoffSpin()->setValue(2);
        s.applyButton()->click();
    });
    const std::string after = text();

    // Every line but the changed one is there, byte for byte and in its order.
    const std::vector<std::string> kept = lines(after);
    auto next = kept.begin();
    for (const std::string& line : lines(before)) {
        if (line == "\"Countoff\" = 4")
            continue;
        next = std::find(next, kept.end(), line);
        ASSERT_NE(next, kept.end()) << "lost or moved: " << line << "\n" << after;
        ++next;
    }
    EXPECT_NE(after.find("; clicks before playing\n\"Countoff\" = 2\n"), std::string::npos) << after;
    // What was added is keys the file lacked: every key it held holds its value still.
    const IProfile now(SequencerProfile::fileName);
    {
        std::ofstream out("BEFORE.INI", std::ios::binary | std::ios::trunc);
        out << before;
    }
    const IProfile old("BEFORE.INI");
    for (const std::string& application : old.applicationNames()) {
        for (const std::string& key : old.keyNames(application)) {
            if (key == "Countoff")
                continue;
            try {
                EXPECT_EQ(now.integerWithKey(key, application), old.integerWithKey(key, application)) << key;
            } catch (const IAccessError&) {
                EXPECT_EQ(now.elementWithKey(key, application), old.elementWithKey(key, application)) << key;
            }
        }
    }
}

// Two ports whose names share their first 32 characters are told apart in the Connections lists
// and the Port Map, which show the names cut, only by the number the later one gets: each item and
// each row tells its own port's full name.
TEST_F(SettingsCommandTest, PortsCutToOneNameShowTheirFullNames)
{
    const std::string synthA = "MPU StudioSynthesizerModuleNumber_A";
    const std::string synthB = "MPU StudioSynthesizerModuleNumber_B";
    const QString cut[] = {QString::fromStdString(synthA.substr(0, 32)),
                           QString::fromStdString(synthB.substr(0, 30) + "~2")};
    useService({{synthA}, {synthB}, {"MPU Virtual Sink", midiservice::kAttributeOutput}});
    start();
    ASSERT_EQ(drive(window).midiFailed(), 0);

    runSettings([&](Settings& s) {
        for (QListWidget* list : {s.inputList(), s.outputList()}) {
            ASSERT_GE(list->count(), 2);
            EXPECT_EQ(list->item(0)->text(), cut[0]);
            EXPECT_EQ(list->item(1)->text(), cut[1]);
            EXPECT_EQ(list->item(0)->toolTip().toStdString(), synthA);
            EXPECT_EQ(list->item(1)->toolTip().toStdString(), synthB);
        }
        s.cancelButton()->click();
    });
    actOnModal<IPortMapper>(
        [this] { command(CommandIds::portMapItem); },
        [&](IPortMapper& dialog) {
            QTableWidget* rows = dialog.container();
            ASSERT_GE(rows->rowCount(), 2);
            for (int row = 0; row < 2; ++row) {
                SCOPED_TRACE(row);
                EXPECT_EQ(rows->item(row, IPortMapper::addressColumn)->text().trimmed(), cut[row]);
                for (int column = 0; column < rows->columnCount(); ++column)
                    EXPECT_EQ(rows->item(row, column)->toolTip().toStdString(), row == 0 ? synthA : synthB);
            }
            dialog.cancelButton()->click();
        });
}

// A wave file named by a longer path than the field takes when typed is shown whole, and an Apply of
// another setting writes it back whole.
TEST_F(SettingsCommandTest, ALongWaveFileNameIsShownWholeAndKept)
{
    start();
    const std::string longName = "/home/musician/sounds/metronome/wood-block-high.wav";
    IProfile(SequencerProfile::fileName).addOrReplaceElementWithKey("Wave File", longName, "Metronome");
    runSettings([&](Settings& s) {
        EXPECT_EQ(s.waveFileField()->text().toStdString(), longName);
        s.countoffSpin()->setValue(3);
        s.applyButton()->click();
    });
    const IProfile ini(SequencerProfile::fileName);
    EXPECT_EQ(ini.integerWithKey("Countoff", "Metronome"), 3);
    EXPECT_EQ(ini.elementWithKey("Wave File", "Metronome"), longName);
}

// A stored colour with bits above the low 24 is one colour for the start-up and for the notebook:
// its top byte is no part of it, so -1 is white in the grid as on the Colors page.
TEST_F(SettingsCommandTest, AColourWithATopByteIsTheSameInTheGridAndTheNotebook)
{
    start();
    window.reset();
    {
        IProfile ini(SequencerProfile::fileName);
        ini.addOrReplaceElementWithKey("Vol Back", -1L, "Colors");
        ini.addOrReplaceElementWithKey("Mute Fore", 0x7F336699L, "Colors");
    }
    start();
    showWindow();
    const ICellGrid& grid = *drive(window).trackGrid();
    EXPECT_EQ(grid.cellBackgroundColor(5, 12), IColor(0xFFFFFFUL));
    EXPECT_EQ(grid.cellForegroundColor(5, 8), IColor(0x336699UL));
    runSettings([](Settings& s) {
        EXPECT_EQ(s.itemBackground(10), IColor(0xFFFFFFUL)); // "Volume"
        EXPECT_EQ(s.itemForeground(7), IColor(0x336699UL));  // "Mute"
        s.cancelButton()->click();
    });
}

// A PATCHES.INI that cannot be read, in any of the ways a file can be damaged: the notebook still
// opens, names the file and what is wrong with it, offers the built-in lists on the MIDI page and
// applies the other pages; the file stays as it was.
TEST_F(SettingsCommandTest, ADamagedPatchFileIsNamedAndTheNotebookOpensWithTheBuiltInLists)
{
    start();
    damaged::forEachKind("PATCHES.INI", [&](const std::string& before) {
        boxes.clear();
        QStringList offered;
        bool changeable = true;
        runSettings([&](Settings& s) {
            for (int row = 0; row < s.patchLists()->count(); ++row)
                offered << s.patchLists()->item(row)->text();
            s.patchLists()->setCurrentRow(2);
            changeable =
                s.addButton()->isEnabled() || s.editButton()->isEnabled() || s.deleteButton()->isEnabled();
            s.countoffSpin()->setValue(3);
            s.applyButton()->click();
        });
        ASSERT_GE(boxes.count(), 1u);
        const IMessageBoxRequest& told = boxes.boxes().front();
        EXPECT_EQ(told.kind, IMessageBoxKind::error);
        EXPECT_TRUE(told.text.contains(QStringLiteral("PATCHES.INI"))) << told.text.toStdString();
        EXPECT_EQ(offered, (QStringList{"Numeric", "General MIDI", "Roland GS", "MT-32"}));
        EXPECT_FALSE(changeable);
        const IProfile ini(SequencerProfile::fileName);
        EXPECT_EQ(ini.integerWithKey("Countoff", "Metronome"), 3);
        EXPECT_EQ(ini.elementWithKey("Patch Type", "Patch Names"), "Roland GS");
        EXPECT_EQ(damaged::snapshot("PATCHES.INI"), before);
        IProfile("SEQUENCE.INI").addOrReplaceElementWithKey("Countoff", 4L, "Metronome");
    });
}

// A damaged line is named by its number.
TEST_F(SettingsCommandTest, ADamagedPatchFileLineIsNamed)
{
    start();
    damaged::writeBytes("PATCHES.INI", "[\"Mine\"]\n\"1\" = \"Organ\"\nthis is no profile line\n");
    runSettings([](Settings& s) { s.cancelButton()->click(); });
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("PATCHES.INI")));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("line 3"))) << boxes.last().text.toStdString();
}

// The metronome set to click as a wave that cannot sound clicks as a MIDI note, and the user is
// told why once: when Apply sets it, and again at the next start, which sets it anew.
TEST_F(SettingsCommandTest, AWaveClickThatCannotSoundSaysOnceWhyTheMetronomeClicksAsAMidiNote)
{
    struct Case {
        const char* name;
        // Makes the file in the working folder; its name as the field takes it.
        std::function<std::string(const WaveFolder&)> make;
        // The library's status for it; AudioOk: the wave clicks and nothing is said.
        int status;
    };
    const Case cases[] = {
        {"no such file", [](const WaveFolder&) { return std::string("no-such-click.wav"); },
         AudioFileNotFound},
        {"no wave file",
         [](const WaveFolder&) {
             std::ofstream("notes.wav") << "these are notes, not samples\n";
             return std::string("notes.wav");
         },
         AudioNotWave},
        {"a wave file",
         [](const WaveFolder& folder) {
             std::filesystem::copy_file(folder.tone("tick.wav", 2205, 22050), "tick.wav",
                                        std::filesystem::copy_options::overwrite_existing);
             return std::string("tick.wav");
         },
         AudioOk},
    };
    WaveFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const std::string file = c.make(folder);
        boxes.clear();
        runSettings([&](Settings& s) {
            s.speakersButton()->click();
            s.waveFileField()->setText(QString::fromStdString(file));
            s.applyButton()->click();
        });
        const IMidiTimerServices::Status clicks = drive(window).engineFront()->status();
        EXPECT_EQ(clicks.waveClick, c.status == AudioOk);
        EXPECT_EQ(clicks.midiClick, c.status != AudioOk);
        const auto expectTold = [&](const char* when) {
            SCOPED_TRACE(when);
            if (c.status == AudioOk) {
                EXPECT_EQ(boxes.count(), 0u);
                return;
            }
            ASSERT_EQ(boxes.count(), 1u);
            const QString text = boxes.last().text;
            EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
            EXPECT_TRUE(text.contains(QStringLiteral("MIDI note"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromStdString(file))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromStdString(audioStatusText(c.status))))
                << text.toStdString();
        };
        expectTold("at Apply");
        window.reset();
        boxes.clear();
        start();
        expectTold("at the next start");
        EXPECT_EQ(drive(window).engineFront()->status().midiClick, c.status != AudioOk);
        window.reset();
    }
}

// One Apply that chooses another output moves the metronome's MIDI click with the song: the
// clicks of the next playback (its count-in among them) all go to the new output, none to the old.
TEST_F(SettingsCommandTest, TheClickMovesToTheOutputChosenInTheSameApply)
{
    start();
    showWindow();
    std::uint32_t before = 0;
    std::uint32_t after = 0;
    runSettings([&](Settings& s) {
        s.midiOutButton()->click();
        s.playbackBox()->setChecked(true);
        s.countoffSpin()->setValue(2);
        s.notebook()->setCurrentWidget(s.outputList()->parentWidget());
        QListWidget& outputs = *s.outputList();
        ASSERT_EQ(outputs.count(), 2);
        ASSERT_GE(outputs.currentRow(), 0);
        const auto instanceOf = [this](const QString& text) {
            return text.contains("Sink") ? service->sinkInstance() : service->loopbackInstance();
        };
        before = instanceOf(outputs.currentItem()->text());
        const int other = 1 - outputs.currentRow();
        after = instanceOf(outputs.item(other)->text());
        outputs.setCurrentRow(other);
        s.applyButton()->click();
    });
    ASSERT_NE(before, after);
    drive(window).button(CommandIds::metronomeButton)->click();
    ASSERT_TRUE(drive(window).engineFront()->status().metronomeOn);
    ASSERT_TRUE(drive(window).engineFront()->status().midiClick);
    const auto clicksOn = [this](std::uint32_t instance) {
        int count = 0;
        for (const midiservice::EmittedMessage& m : service->emitted())
            if (m.instance == instance && m.bytes.size() == 3 && m.bytes[0] == 0x9F && m.bytes[2] > 0)
                ++count;
        return count;
    };
    drive(window).button(CommandIds::playButton)->click();
    EXPECT_TRUE(pollUntil([&] { return clicksOn(after) + clicksOn(before) >= 2; }));
    drive(window).button(CommandIds::stopButton)->click();
    EXPECT_GE(clicksOn(after), 2);
    EXPECT_EQ(clicksOn(before), 0);
}

// A number typed outside a spin's range is not taken for another: Apply says what the spin takes,
// shows the page that holds it (also when the user went on to another page), and writes nothing;
// a colour spin, which colours its item as the number is typed, gives the item back its colour.
TEST_F(SettingsCommandTest, ASpinSaysWhenATypedNumberIsOutOfRange)
{
    start();
    showWindow();
    const auto profileText = [] {
        std::ifstream in(SequencerProfile::fileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string profile = profileText();
    // `spin` of the notebook, typed into with its page in front; `onward` shows another page
    // before Apply.
    const auto spinOf = [&](QSpinBox* (Settings::*spin)() const, bool onward) {
        return [&, spin, onward](const TypeAndTake& typeAndTake) {
            runSettings([&](Settings& s) {
                s.midiOutButton()->setChecked(true); // the MIDI Out fields take input
                s.colorItem(0)->click();             // Title, background
                const IColor title = s.itemBackground(0);
                QSpinBox* box = (s.*spin)();
                QWidget* page = nullptr;
                for (int i = 0; i < s.notebook()->count(); ++i)
                    if (s.notebook()->widget(i)->isAncestorOf(box))
                        page = s.notebook()->widget(i);
                ASSERT_NE(page, nullptr);
                s.notebook()->setCurrentWidget(page);
                typeAndTake(box, [&] {
                    if (onward)
                        s.notebook()->setCurrentIndex(s.notebook()->indexOf(page) == 0 ? 1 : 0);
                    s.applyButton()->click();
                });
                EXPECT_EQ(QApplication::activeModalWidget(), &s);
                EXPECT_EQ(s.notebook()->currentWidget(), page);
                EXPECT_EQ(s.itemBackground(0), title);
                if (s.isVisible())
                    s.cancelButton()->click();
            });
            EXPECT_EQ(profileText(), profile);
        };
    };
    const RefusedEntryCase cases[] = {
        {"click channel", spinOf(&Settings::channelSpin, false), "17", "Range must be between 1 and 16"},
        {"click volume", spinOf(&Settings::volumeSpin, true), "128", "Range must be between 0 and 127"},
        {"countoff", spinOf(&Settings::countoffSpin, false), "100", "Range must be between 0 and 99"},
        {"thru channel", spinOf(&Settings::thruChannelSpin, true), "17", "Range must be between 0 and 16"},
        {"thru velocity", spinOf(&Settings::thruVelocitySpin, false), "200",
         "Range must be between 0 and 127"},
        {"red", spinOf(&Settings::redSpin, false), "300", "Range must be between 0 and 255"},
        {"green", spinOf(&Settings::greenSpin, true), "256", "Range must be between 0 and 255"},
        {"blue", spinOf(&Settings::blueSpin, false), "999", "Range must be between 0 and 255"},
        {"timer", spinOf(&Settings::timerSpin, true), "251", "Range must be between 1 and 250"},
        {"timer below its range", spinOf(&Settings::timerSpin, false), "0",
         "Range must be between 1 and 250"},
    };
    expectRefusedEntries(cases, boxes);
}

} // namespace
