// The command table of the main window: which commands of the menus act, that ids without a row
// do nothing, that the track list stays whole while the engine plays, that every row is on a menu
// or a tool bar and enabled as the transport and the sequence allow, and the settings taken over
// after the settings notebook's Apply.
#include "MainWindowFixture.h"
#include "mainwindow/IArveloSequencerHosts.h"
#include "services/CommandIds.h"

#include "editing/ITrackEdit.h"
#include "engine/IMidiTimerServices.h"
#include "platform/IProfile.h"
#include "platform/ui/IListSpinButton.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <set>
#include <string>
#include <vector>

namespace
{

using Id = CommandIds::Id;
using S = SequencerSettings;

const IColor darkGray(131, 131, 131);
const IColor red(255, 0, 0);

struct Command {
    unsigned long id;
    bool acts;
};

// Menu items as they stand idle and with MIDI: every one acts. (The file commands are the file
// operations' own business.)
constexpr Command menuTable[] = {
    {CommandIds::exitItem, true},
    {CommandIds::addTrackItem, true},
    {CommandIds::deleteTrackItem, true},
    {CommandIds::copyTrackItem, true},
    {CommandIds::mergeTrackItem, true},
    {CommandIds::eraseItem, true},
    {CommandIds::eraseDataOnlyItem, true},
    {CommandIds::quantizeItem, true},
    {CommandIds::copyItem, true},
    {CommandIds::pasteItem, true},
    {CommandIds::barsItem, true},
    {CommandIds::scrapBufferItem, true},
    {CommandIds::controllersItem, true},
    {CommandIds::sysExItem, true},
    {CommandIds::stepRecordItem, true},
    {CommandIds::rhythmEditorItem, true},
    {CommandIds::waveBankItem, true},
    {CommandIds::midiThruItem, true},
    {CommandIds::deleteItem, true},
    {CommandIds::appendItem, true},
    {CommandIds::commentsItem, true},
    {CommandIds::eventListItem, true},
    {CommandIds::cutItem, true},
    {CommandIds::rechannelItem, true},
    {CommandIds::endlessLoopItem, true},
    {CommandIds::dataFilterItem, true},
    {CommandIds::autoRewindItem, true},
    {CommandIds::mixerItem, true},
    {CommandIds::generalSettingsItem, true},
    {CommandIds::portMapItem, true},
    {CommandIds::audioSettingsItem, true},
    {CommandIds::usingHelpItem, true},
    {CommandIds::productInformationItem, true},
    {CommandIds::tempoMapItem, true},
    {CommandIds::meterMapItem, true},
    {CommandIds::helpIndexItem, true},
    {CommandIds::generalHelpItem, true},
};

class DispatchTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        start();
        showWindow();
    }
    void send(unsigned long id)
    {
        sendCommand(window.get(), ICommand::plain(static_cast<std::uint32_t>(id)));
    }
    const IMidiTrack& track(std::size_t position)
    {
        return *drive(window).tracks().elementAtPosition(position);
    }
    std::string cell(int row, int column) const { return drive(window).trackGrid()->cellText(row, column); }
    IColor color(int row, int column) const
    {
        return drive(window).trackGrid()->cellForegroundColor(row, column);
    }
    IColor background(int row, int column) const
    {
        return drive(window).trackGrid()->cellBackgroundColor(row, column);
    }
    IColor setting(S::Color which) const
    {
        return IColor(static_cast<unsigned long>(drive(window).settings().color(which)));
    }
    // The window as the settings notebook sees it: the block it fills, and the take-over after Apply.
    ISettingsHost& settingsHost() { return drive(window).hosts().settingsHost(); }
    // What the notebook's Apply leaves in SEQUENCE.INI for the program numbering.
    static void writePatchNumbering(int range, const std::string& list)
    {
        IProfile ini(SequencerProfile::fileName);
        ini.addOrReplaceElementWithKey("Patch Range", range, "Patch Names");
        ini.addOrReplaceElementWithKey("Patch Type", list, "Patch Names");
    }
};

TEST_F(DispatchTest, TheMenuTableActsWhereItsCommandsExist)
{
    for (const Command& c : menuTable) {
        ASSERT_NE(drive(window).menuItem(c.id), nullptr) << c.id;
        EXPECT_EQ(drive(window).menuItem(c.id)->isEnabled(), c.acts) << "menu item " << c.id;
        EXPECT_EQ(IArveloSequencer::hasMenuAction(c.id), c.acts) << "menu item " << c.id;
    }
    // The grid's pop-up repeats the Edit and Track items under their ids, in the same states.
    int seen = 0;
    for (QAction* submenu : drive(window).gridPopUp()->actions()) {
        if (submenu->menu() == nullptr)
            continue;
        for (QAction* item : submenu->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const auto id = static_cast<unsigned long>(item->data().toULongLong());
            for (const Command& c : menuTable) {
                if (c.id == id) {
                    EXPECT_EQ(item->isEnabled(), c.acts) << "pop-up item " << id;
                    ++seen;
                }
            }
        }
    }
    EXPECT_EQ(seen, 13);
}

TEST_F(DispatchTest, IdsWithoutAnEntryDoNothing)
{
    for (unsigned long id : {15041ul, 15060ul, 15065ul, 15077ul}) {
        send(id);
        EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u) << id;
    }
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(drive(window).modified(), 0);
}

TEST_F(DispatchTest, TrackCommandsLeaveTheTrackListAloneWhileTheEnginePlays)
{
    clickCell(5, 3);
    drive(window).button(Id::playButton)->click();
    ASSERT_FALSE(drive(window).menuItem(CommandIds::trackMenu)->isEnabled());
    ASSERT_FALSE(drive(window).gridPopUp()->isEnabled());
    // Commands that reach the window anyway, e.g. posted, find the tracks in the engine's hands,
    // also while the playback is paused.
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        if (paused)
            drive(window).button(Id::pauseButton)->click();
        // Unasked, a question box would answer Yes.
        for (unsigned long id : {CommandIds::addTrackItem, CommandIds::deleteTrackItem, CommandIds::eraseItem,
                                 CommandIds::appendItem})
            send(id);
        EXPECT_EQ(boxes.count(), 0u);
        EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);
        EXPECT_EQ(drive(window).trackGrid()->numberOfRows(), 33);
        EXPECT_EQ(drive(window).modified(), 0);
    }
    drive(window).button(Id::stopButton)->click();
    // Stopped, they act again.
    send(CommandIds::addTrackItem);
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 34u);
}

TEST_F(DispatchTest, SettingsApplyRecoloursTheGridAfterAColourChange)
{
    clickCell(5, 3);
    doubleClickCell(7, 2);
    clickCell(5, 3);
    ASSERT_EQ(drive(window).armedRow(), 7);
    SequencerSettings& block = *settingsHost().settingsBlock();
    block.setColor(S::MuteFore, 0x123456);
    block.setColor(S::TitleBack, 0x0000AA);
    block.colorsChanged = 1;
    settingsHost().applySettings();

    EXPECT_EQ(block.colorsChanged, 0);
    const IColor muteFore(0x12, 0x34, 0x56);
    const IColor titleBack(0, 0, 0xAA);
    for (int row : {3, 7, 20, 33})
        EXPECT_EQ(color(row, 8), muteFore) << "row " << row;
    for (int column : {1, 3, 8, 12})
        EXPECT_EQ(background(1, column), titleBack) << "title column " << column;
    EXPECT_EQ(color(1, 8), setting(S::TitleFore));
    for (int row : {2, 7, 33})
        EXPECT_EQ(background(row, 1), titleBack) << "row " << row;
    // The selection and the arm mark still show.
    EXPECT_EQ(drive(window).selectedRow(), 5);
    EXPECT_EQ(background(5, 4), darkGray);
    EXPECT_EQ(color(5, 8), IColor::white());
    EXPECT_EQ(color(7, 2), red);
    // The dialog's labels take the title colours.
    for (QLabel* label : drive(window).trackEdit()->labels())
        EXPECT_EQ(label->palette().color(QPalette::Window), titleBack.toQColor());
}

TEST_F(DispatchTest, SettingsApplyWithoutAColourChangeKeepsTheColours)
{
    SequencerSettings& block = *settingsHost().settingsBlock();
    const IColor before = color(4, 8);
    block.setColor(S::MuteFore, 0x654321);
    block.colorsChanged = 0;
    settingsHost().applySettings();
    EXPECT_EQ(color(4, 8), before);
}

TEST_F(DispatchTest, SettingsApplyTakesOverTheDefaultsForNewSequencesEveryTime)
{
    SequencerSettings& block = *settingsHost().settingsBlock();
    block.colorsChanged = 0;
    block.fileFormat = "Arvq";
    block.division = 96;
    settingsHost().applySettings();
    EXPECT_EQ(drive(window).defaultFileTag(), "Arvq");
    EXPECT_EQ(drive(window).defaultDivision(), 96);
}

TEST_F(DispatchTest, SettingsApplyRenumbersTheProgramsInTheGridAndTheDialog)
{
    ASSERT_EQ(drive(window).patchNumbering(), 0);
    drive(window).editTrack(3, [](IMidiTrack& track) { track.setProgram(4); });
    ASSERT_EQ(drive(window).trackGrid()->cellText(3, 5), "4");
    doubleClickCell(3, 3);
    ASSERT_EQ(drive(window).trackEdit()->programSpin()->currentItem(), QStringLiteral("4"));

    writePatchNumbering(1, "Roland GS");
    settingsHost().applySettings();
    EXPECT_EQ(drive(window).patchNumbering(), 1);
    EXPECT_EQ(drive(window).trackEdit()->rangeType(), 1);
    EXPECT_EQ(drive(window).trackEdit()->patchListName(), "Roland GS");
    EXPECT_EQ(cell(3, 5), "5");
    EXPECT_EQ(cell(4, 5), "-");
    // The open dialog shows the same program in the new numbering; Apply keeps it.
    EXPECT_EQ(drive(window).trackEdit()->programSpin()->currentItem(), QStringLiteral("5"));
    drive(window).trackEdit()->applyButton()->click();
    EXPECT_EQ(track(3).program(), 4);

    writePatchNumbering(0, "Roland GS");
    settingsHost().applySettings();
    EXPECT_EQ(cell(3, 5), "4");
}

TEST_F(DispatchTest, SettingsApplyKeepsTheNumberingWhenTheProfileLacksIt)
{
    {
        IProfile ini(SequencerProfile::fileName);
        ini.deleteElementWithKey("Patch Type", "Patch Names");
    }
    settingsHost().applySettings();
    EXPECT_EQ(drive(window).trackEdit()->rangeType(), 0);
    EXPECT_EQ(drive(window).trackEdit()->patchListName(), "General MIDI");
}

} // namespace

// Every item of the menu bar and its sub-menus has a command behind it and, idle with MIDI and a
// sound device, none waits for a window that does not exist: only the transport's own states
// (Pause outside playback) leave a control disabled.
TEST_F(DispatchTest, EveryMenuItemAndButtonHasACommandBehindIt)
{
    QList<QAction*> pending = window->menuBar()->actions();
    int leaves = 0;
    while (!pending.empty()) {
        QAction* action = pending.back();
        pending.pop_back();
        if (action->isSeparator())
            continue;
        if (action->menu() != nullptr) {
            for (QAction* item : action->menu()->actions())
                pending.push_back(item);
            continue;
        }
        const auto id = static_cast<unsigned long>(action->data().toULongLong());
        // The Window menu's entries for open tool windows carry no command: they raise their window.
        if (id == 0)
            continue;
        ++leaves;
        EXPECT_TRUE(IArveloSequencer::hasMenuAction(id)) << action->text().toStdString() << " " << id;
        // The start-up's song is a type 1 Standard MIDI File: only Convert > Type 1 has nothing to do.
        EXPECT_EQ(action->isEnabled(), id != CommandIds::convertType1Item)
            << action->text().toStdString() << " " << id;
    }
    EXPECT_GT(leaves, 40);
    for (const unsigned long id :
         {Id::newButton, Id::openButton, Id::closeButton, Id::cutButton, Id::copyButton, Id::pasteButton,
          Id::recordButton, Id::playButton, Id::rewindButton, Id::fastForwardButton, Id::stopButton,
          Id::backButton, Id::forwardButton, Id::panicButton, Id::commentsButton, Id::mixerButton,
          Id::metronomeButton}) {
        ASSERT_NE(drive(window).button(id), nullptr) << id;
        EXPECT_TRUE(drive(window).button(id)->isEnabled()) << "button " << id;
    }
}

namespace
{

// The ids a user reaches on the menu bar and in its menus, at any depth.
std::set<unsigned long> menuBarIds(IArveloSequencer& window)
{
    std::set<unsigned long> ids;
    QList<QAction*> pending = window.menuBar()->actions();
    while (!pending.empty()) {
        QAction* action = pending.back();
        pending.pop_back();
        if (action->isSeparator())
            continue;
        ids.insert(static_cast<unsigned long>(action->data().toULongLong()));
        if (action->menu() != nullptr)
            pending.append(action->menu()->actions());
    }
    return ids;
}

enum class Scenario { idle, playing, paused, recording, withoutMidi };

// Whether a row of each condition is enabled in a scenario (nothing refused by the sequence's
// format): the transport's rules, written out.
bool enabledIn(WindowCommand::When when, Scenario scenario)
{
    using When = WindowCommand::When;
    struct Row {
        When when;
        bool idle, playing, recording, withoutMidi;
    };
    static constexpr Row rows[] = {
        //                         idle   playing recording withoutMidi
        {When::always, true, true, true, true},       {When::idle, true, false, false, true},
        {When::engine, true, true, true, false},      {When::idleWithEngine, true, false, false, false},
        {When::playing, false, true, false, false},   {When::notPlaying, true, false, true, false},
        {When::recordable, true, false, true, false}, {When::format, true, false, false, true},
    };
    for (const Row& row : rows) {
        if (row.when != when)
            continue;
        switch (scenario) {
        case Scenario::idle:
            return row.idle;
        case Scenario::playing:
        case Scenario::paused:
            return row.playing;
        case Scenario::recording:
            return row.recording;
        case Scenario::withoutMidi:
            return row.withoutMidi;
        }
    }
    ADD_FAILURE() << "no expectation for a condition";
    return false;
}

class CommandTableTest : public MainWindowTest, public ::testing::WithParamInterface<Scenario>
{
  protected:
    // A window whose File menu holds one history entry.
    void startWithHistory()
    {
        start();
        window.reset();
        {
            IProfile ini(SequencerProfile::fileName);
            ini.addOrReplaceElementWithKey("File1", std::string("/music/song.mid"), "File History");
        }
        start();
        showWindow();
    }
    void enter(Scenario scenario)
    {
        switch (scenario) {
        case Scenario::idle:
        case Scenario::withoutMidi:
            break;
        case Scenario::playing:
            drive(window).button(CommandIds::playButton)->click();
            break;
        case Scenario::paused:
            drive(window).button(CommandIds::playButton)->click();
            drive(window).button(CommandIds::pauseButton)->click();
            break;
        case Scenario::recording:
            doubleClickCell(4, 2);
            drive(window).button(CommandIds::recordButton)->click();
            break;
        }
    }
    bool isEnabled(const WindowCommand& command) const
    {
        switch (command.place) {
        case WindowCommand::Place::button:
            return drive(window).button(command.id)->isEnabled();
        case WindowCommand::Place::history:
            return drive(window).menuItem(CommandIds::firstHistoryItem)->isEnabled();
        default:
            return drive(window).menuItem(command.id)->isEnabled();
        }
    }
};

} // namespace

// Every row of the command table is on the menu bar or a tool bar, and every entry there has a
// row: the menus, the tool bars and the dispatch are made from the one table.
TEST_F(CommandTableTest, EveryRowIsReachableAndEveryMenuEntryHasARow)
{
    startWithHistory();
    const std::set<unsigned long> onMenus = menuBarIds(*window);
    int rows = 0;
    for (const WindowCommand& command : MainWindowDriver::commands()) {
        SCOPED_TRACE(command.id);
        ++rows;
        if (command.button.id != 0) {
            ASSERT_NE(drive(window).button(command.button.id), nullptr);
            QWidget* bar = command.button.bar == CommandIds::toolBarId
                               ? static_cast<QWidget*>(drive(window).toolBar())
                               : static_cast<QWidget*>(drive(window).displayBar());
            EXPECT_EQ(drive(window).button(command.button.id)->parentWidget(), bar);
            EXPECT_TRUE(drive(window).button(command.button.id)->isVisible());
        }
        if (command.place != WindowCommand::Place::button) {
            EXPECT_TRUE(onMenus.contains(command.id));
            EXPECT_EQ(command.run == nullptr, command.place == WindowCommand::Place::submenu);
        }
    }
    EXPECT_GT(rows, 60);
    for (unsigned long id : onMenus) {
        EXPECT_TRUE(IArveloSequencer::hasMenuAction(id)) << id;
        EXPECT_NE(MainWindowDriver::findCommand(id), nullptr) << id;
    }
    // The grid's pop-up shows the menu bar's own entries.
    for (QAction* submenu : drive(window).gridPopUp()->actions()) {
        ASSERT_NE(submenu->menu(), nullptr);
        for (QAction* item : submenu->menu()->actions()) {
            if (!item->isSeparator()) {
                EXPECT_EQ(item,
                          drive(window).menuItem(static_cast<unsigned long>(item->data().toULongLong())));
            }
        }
    }
}

TEST_P(CommandTableTest, EveryControlIsEnabledAsItsRowSaysForTheTransport)
{
    const Scenario scenario = GetParam();
    if (scenario == Scenario::withoutMidi)
        useService({});
    startWithHistory();
    enter(scenario);
    for (const WindowCommand& command : MainWindowDriver::commands()) {
        // The start-up's song, a type 1 Standard MIDI File, leaves Convert > Type 1 closed.
        const bool formatAllows = command.id != CommandIds::convertType1Item;
        EXPECT_EQ(isEnabled(command), enabledIn(command.when, scenario) && formatAllows) << command.id;
    }
    EXPECT_EQ(drive(window).gridPopUp()->isEnabled(), enabledIn(WindowCommand::When::idle, scenario));
    EXPECT_EQ(drive(window).button(CommandIds::pauseButton)->isChecked(), scenario == Scenario::paused);
    boxes.then(IMessageBoxReply::no); // the take, when one was recorded
    if (scenario != Scenario::idle && scenario != Scenario::withoutMidi) {
        drive(window).button(CommandIds::stopButton)->click();
        EXPECT_TRUE(drive(window).menuItem(CommandIds::fileMenu)->isEnabled());
        EXPECT_FALSE(drive(window).button(CommandIds::pauseButton)->isChecked());
    }
}

// A command that is both a menu item and a button is one action that the button shows: the two
// run the same thing and are enabled alike in every state of the transport, also without MIDI.
TEST_P(CommandTableTest, AMenuItemAndItsButtonAreOneActionEnabledAlike)
{
    const Scenario scenario = GetParam();
    if (scenario == Scenario::withoutMidi)
        useService({});
    start();
    showWindow();
    enter(scenario);
    int shared = 0;
    for (const WindowCommand& command : MainWindowDriver::commands()) {
        if (command.button.id == 0 || command.place == WindowCommand::Place::button)
            continue;
        SCOPED_TRACE(command.id);
        ++shared;
        QToolButton* control = drive(window).button(command.button.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->defaultAction(), drive(window).menuItem(command.id));
        EXPECT_EQ(control->isEnabled(), drive(window).menuItem(command.id)->isEnabled());
        EXPECT_EQ(control->toolTip(), MainWindowDriver::shortHelpText(command.button.id));
    }
    EXPECT_EQ(shared, 8);
    // The mixer's pair, which once differed without MIDI: both open it.
    if (scenario == Scenario::withoutMidi) {
        EXPECT_TRUE(drive(window).menuItem(CommandIds::mixerItem)->isEnabled());
        drive(window).menuItem(CommandIds::mixerItem)->trigger();
        ASSERT_NE(drive(window).mixerWindow(), nullptr);
        EXPECT_TRUE(drive(window).mixerWindow()->isVisible());
    }
    boxes.then(IMessageBoxReply::no); // the take, when one was recorded
    if (scenario != Scenario::idle && scenario != Scenario::withoutMidi)
        drive(window).button(CommandIds::stopButton)->click();
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CommandTableTest,
                         ::testing::Values(Scenario::idle, Scenario::playing, Scenario::paused,
                                           Scenario::recording, Scenario::withoutMidi));

// The convert items and Track > Merge follow the sequence's format, and the transport closes them
// like the rest of the File and Track menus.
TEST_F(CommandTableTest, TheFormatItemsFollowTheSequence)
{
    start();
    const auto states = [this] {
        std::vector<bool> shown;
        for (unsigned long id : {CommandIds::convertType0Item, CommandIds::convertType1Item,
                                 CommandIds::convertOwnItem, CommandIds::mergeTrackItem})
            shown.push_back(drive(window).menuItem(id)->isEnabled());
        return shown;
    };
    // The start-up's song is a new type 1 Standard MIDI File, as File > New makes it.
    EXPECT_EQ(states(), (std::vector<bool>{true, false, true, true}));
    drive(window).editTrack(2, [](IMidiTrack& track) {
        track.addEvent(CEvent(0, 0, {0x90, 60, 100}));
        track.addEvent(CEvent(480, 0, {0x80, 60, 0}));
    });
    command(CommandIds::convertOwnItem);
    EXPECT_EQ(states(), (std::vector<bool>{true, true, false, true}));
    drive(window).button(CommandIds::playButton)->click();
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false}));
    drive(window).button(CommandIds::stopButton)->click();
    EXPECT_EQ(states(), (std::vector<bool>{true, true, false, true}));
    // A new MIDI sequence of type 1 cannot become type 1.
    boxes.then(IMessageBoxReply::no); // the changes are not saved
    command(CommandIds::newItem);
    EXPECT_EQ(states(), (std::vector<bool>{true, false, true, true}));
}
