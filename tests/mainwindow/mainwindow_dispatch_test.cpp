// The menu dispatch of the main window: which commands of the menu table act in this build, that
// ids without an entry do nothing, that the track list stays whole while the engine plays, and the
// settings taken over after the settings notebook's Apply.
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
#include <QToolButton>

namespace
{

using Id = IArveloSequencer::Id;
using S = SequencerSettings;

const IColor darkGray(131, 131, 131);
const IColor red(255, 0, 0);

struct Command {
    unsigned long id;
    bool acts;
};

// The menu items whose state this build decides, idle and with MIDI: the track commands and the
// window's own items act; the commands of windows not built yet stay disabled. (The file commands
// are the file operations' own business.)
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
    IMidiTrack& track(std::size_t position) { return *window->tracks().elementAtPosition(position); }
    std::string cell(int row, int column) const { return window->trackGrid()->cellText(row, column); }
    IColor color(int row, int column) const { return window->trackGrid()->cellForegroundColor(row, column); }
    IColor background(int row, int column) const
    {
        return window->trackGrid()->cellBackgroundColor(row, column);
    }
    IColor setting(S::Color which) const
    {
        return IColor(static_cast<unsigned long>(window->settings().color(which)));
    }
    // The window as the settings notebook sees it: the block it fills, and the take-over after Apply.
    ISettingsHost& settingsHost() { return window->hosts().settingsHost(); }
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
        ASSERT_NE(window->menuItem(c.id), nullptr) << c.id;
        EXPECT_EQ(window->menuItem(c.id)->isEnabled(), c.acts) << "menu item " << c.id;
        EXPECT_EQ(IArveloSequencer::hasMenuAction(c.id), c.acts) << "menu item " << c.id;
    }
    // The grid's pop-up repeats the Edit and Track items under their ids, in the same states.
    int seen = 0;
    for (QAction* submenu : window->gridPopUp()->actions()) {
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
        EXPECT_EQ(window->tracks().numberOfElements(), 33u) << id;
    }
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(window->modified(), 0);
}

TEST_F(DispatchTest, TrackCommandsLeaveTheTrackListAloneWhileTheEnginePlays)
{
    clickCell(5, 3);
    window->button(Id::playButton)->click();
    ASSERT_FALSE(window->menuItem(IArveloSequencer::trackMenu)->isEnabled());
    ASSERT_FALSE(window->gridPopUp()->isEnabled());
    // Commands that reach the window anyway, e.g. posted, find the tracks in the engine's hands,
    // also while the playback is paused.
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        if (paused)
            window->button(Id::pauseButton)->click();
        // Unasked, a question box would answer Yes.
        for (unsigned long id : {IArveloSequencer::addTrackItem, IArveloSequencer::deleteTrackItem,
                                 IArveloSequencer::eraseItem, IArveloSequencer::appendItem})
            send(id);
        EXPECT_EQ(boxes.count(), 0u);
        EXPECT_EQ(window->tracks().numberOfElements(), 33u);
        EXPECT_EQ(window->trackGrid()->numberOfRows(), 33);
        EXPECT_EQ(window->modified(), 0);
    }
    window->button(Id::stopButton)->click();
    // Stopped, they act again.
    send(IArveloSequencer::addTrackItem);
    EXPECT_EQ(window->tracks().numberOfElements(), 34u);
}

TEST_F(DispatchTest, SettingsApplyRecoloursTheGridAfterAColourChange)
{
    clickCell(5, 3);
    doubleClickCell(7, 2);
    clickCell(5, 3);
    ASSERT_EQ(window->armedRow(), 7);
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
    EXPECT_EQ(window->selectedRow(), 5);
    EXPECT_EQ(background(5, 4), darkGray);
    EXPECT_EQ(color(5, 8), IColor::white());
    EXPECT_EQ(color(7, 2), red);
    // The dialog's labels take the title colours.
    for (QLabel* label : window->trackEdit()->labels())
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
    EXPECT_EQ(window->defaultFileTag(), "Arvq");
    EXPECT_EQ(window->defaultDivision(), 96);
}

TEST_F(DispatchTest, SettingsApplyRenumbersTheProgramsInTheGridAndTheDialog)
{
    ASSERT_EQ(window->patchNumbering(), 0);
    track(3).setProgram(4);
    window->trackGrid()->setCellText(3, 5, "4");
    doubleClickCell(3, 3);
    ASSERT_EQ(window->trackEdit()->programSpin()->currentItem(), QStringLiteral("4"));

    writePatchNumbering(1, "Roland GS");
    settingsHost().applySettings();
    EXPECT_EQ(window->patchNumbering(), 1);
    EXPECT_EQ(window->trackEdit()->rangeType(), 1);
    EXPECT_EQ(window->trackEdit()->patchListName(), "Roland GS");
    EXPECT_EQ(cell(3, 5), "5");
    EXPECT_EQ(cell(4, 5), "-");
    // The open dialog shows the same program in the new numbering; Apply keeps it.
    EXPECT_EQ(window->trackEdit()->programSpin()->currentItem(), QStringLiteral("5"));
    window->trackEdit()->applyButton()->click();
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
    EXPECT_EQ(window->trackEdit()->rangeType(), 0);
    EXPECT_EQ(window->trackEdit()->patchListName(), "General MIDI");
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
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString() << " " << id;
    }
    EXPECT_GT(leaves, 40);
    for (const unsigned long id :
         {Id::newButton, Id::openButton, Id::closeButton, Id::cutButton, Id::copyButton, Id::pasteButton,
          Id::recordButton, Id::playButton, Id::rewindButton, Id::fastForwardButton, Id::stopButton,
          Id::backButton, Id::forwardButton, Id::panicButton, Id::commentsButton, Id::mixerButton,
          Id::metronomeButton}) {
        ASSERT_NE(window->button(id), nullptr) << id;
        EXPECT_TRUE(window->button(id)->isEnabled()) << "button " << id;
    }
}
