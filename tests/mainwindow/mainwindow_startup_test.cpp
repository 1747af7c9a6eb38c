// Start-up of the main window: a first run, a start with and without MIDI, every start-up failure
// code of the MIDI service, and main's Retry and Cancel.
#include "MainWindowFixture.h"
#include "services/CommandIds.h"

#include "editing/ITrackEdit.h"
#include "engine/IMidiTimerServices.h"
#include "mainwindow/IArveloSequencerKeySpin.h"
#include "mainwindow/IArveloSequencerProfileHost.h"
#include "mainwindow/IMeterField.h"
#include "mainwindow/SequencerProfile.h"
#include "maps/IBarsWindow.h"
#include "maps/IComments.h"
#include "midi/IRealTimeMidi.h"
#include "platform/IProfile.h"
#include "platform/midiservice/ServiceCore.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/IHelpWindow.h"
#include "support/DamagedProfiles.h"
#include "support/ScratchMount.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace
{

using Id = CommandIds::Id;
using midiservice::Operation;

// The six transport buttons that need an engine front, and the three that would call into it.
constexpr unsigned long transportButtons[] = {Id::recordButton,      Id::playButton, Id::rewindButton,
                                              Id::fastForwardButton, Id::stopButton, Id::pauseButton,
                                              Id::forwardButton,     Id::backButton, Id::panicButton};
// (The mixer is not among them: without MIDI it still sets the tracks' volumes and echo flags.)
constexpr unsigned long midiMenuItems[] = {CommandIds::controllersItem, CommandIds::midiThruItem,
                                           CommandIds::endlessLoopItem, CommandIds::stepRecordItem,
                                           CommandIds::sysExItem};

TEST_F(MainWindowTest, FirstRunSeedsTheProfileAndShowsThirtyTwoTrackRows)
{
    start();
    EXPECT_TRUE(errors.shown.empty());
    EXPECT_EQ(drive(window).midiFailed(), 0);
    ASSERT_NE(drive(window).engineFront(), nullptr);

    IProfile ini("SEQUENCE.INI");
    for (const char* application :
         {"Connections", "Patch Names", "WindowPos", "WindowSize", "Metronome", "Colors"})
        EXPECT_TRUE(ini.containsApplication(application)) << application;
    // The ports are named after the first instance of the service, in a 32-character field.
    const std::string input = ini.elementWithKey("Input Port", "Connections");
    EXPECT_EQ(input.size(), 32u);
    EXPECT_EQ(ini.integerWithKey("YValue", "WindowPos"), desktop::height() - 588);

    // 33 tracks: the conductor track, channels 0 to 15, then channel 0.
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 33u);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(1)->channel(), -1);
    for (std::size_t position = 2; position <= 33; ++position) {
        const int channel = position <= 17 ? static_cast<int>(position) - 2 : 0;
        EXPECT_EQ(drive(window).tracks().elementAtPosition(position)->channel(), channel) << position;
        EXPECT_EQ(drive(window).tracks().elementAtPosition(position)->number(), static_cast<int>(position));
    }
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);

    const ICellGrid& grid = *drive(window).trackGrid();
    EXPECT_EQ(grid.numberOfRows(), 33);
    EXPECT_EQ(grid.cellText(1, 3), "Track Name");
    for (int row = 2; row <= 33; ++row) {
        EXPECT_EQ(grid.cellText(row, 1), std::to_string(row - 1));
        EXPECT_EQ(grid.cellText(row, 4), row <= 17 ? std::to_string(row - 1) : std::string("1")) << row;
        EXPECT_EQ(grid.cellText(row, 12), "100");
    }
    // At least 720 wide: wider where the desktop's font needs more room for the titles.
    EXPECT_GE(grid.minimumSize().width(), 720);
    EXPECT_EQ(grid.minimumSize().height(), 594);

    EXPECT_EQ(drive(window).division(), 480u);
    EXPECT_EQ(drive(window).fileType(), 1);
    EXPECT_EQ(drive(window).defaultFileTag(), "MThd");
    EXPECT_EQ(drive(window).defaultDivision(), 480);
    EXPECT_TRUE(drive(window).comments() != nullptr && !drive(window).comments()->isVisible());
    // Without an "Autostart" application only the mixer opens.
    EXPECT_EQ(drive(window).barsWindow(), nullptr);
    ASSERT_NE(drive(window).mixerWindow(), nullptr);
    EXPECT_TRUE(drive(window).mixerWindow()->isVisible());
    EXPECT_EQ(drive(window).controllersWindow(), nullptr);
}

TEST_F(MainWindowTest, FirstRunFrameOpensAtTheDefaultRectangle)
{
    start();
    showWindow();
    const IRectangle wanted = IArveloSequencer::defaultFramingSpec();
    EXPECT_EQ(wanted, IRectangle::fromSize(30, desktop::height() - 598, 692, 618));
    // No larger than the screen's available area (the test platform's screen may be smaller).
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(drive(window).frameRect().width(), std::min(692, area.width()));
    EXPECT_EQ(drive(window).frameRect().height(), std::min(618, area.height()));
}

// What a close writes is the frame; the next start must make the same frame of it, not a client
// area of that size inside a larger frame.
TEST_F(MainWindowTest, TheSavedFrameComesBackAsTheFrameStartAfterStart)
{
    std::vector<IRectangle> frames;
    for (int run = 0; run < 4; ++run) {
        start();
        showWindow();
        frames.push_back(drive(window).frameRect());
        ASSERT_TRUE(window->close());
        window.reset();
    }
    for (std::size_t run = 1; run < frames.size(); ++run)
        EXPECT_EQ(frames[run], frames[1]) << run;
    EXPECT_EQ(frames[0].width(), frames[1].width());
    EXPECT_EQ(frames[0].height(), frames[1].height());
}

TEST_F(MainWindowTest, HugeSavedGeometryOpensTheWindowWithItsTitleBarOnTheScreen)
{
    start();
    window.reset();
    {
        IProfile ini("SEQUENCE.INI");
        ini.addOrReplaceElementWithKey("XValue", INT32_MAX, "WindowPos");
        ini.addOrReplaceElementWithKey("YValue", INT32_MIN, "WindowPos");
        ini.addOrReplaceElementWithKey("Width", INT32_MAX, "WindowSize");
        ini.addOrReplaceElementWithKey("Height", INT32_MAX, "WindowSize");
    }
    start();
    showWindow();
    const IRectangle frame = drive(window).frameRect();
    EXPECT_GE(frame.left, 0);
    EXPECT_LE(frame.right, desktop::width());
    EXPECT_LE(frame.top, desktop::height());
    EXPECT_GE(frame.top - desktop::titleBarRoom, 0);
}

TEST_F(MainWindowTest, ControlsStartAsTheirTablesSay)
{
    start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Arvelo Sequencer - Beta"));
    EXPECT_EQ(drive(window).positionDisplay()->text(), QStringLiteral("001:01:000"));
    EXPECT_EQ(drive(window).clockDisplay()->text(), QStringLiteral("000:00:00:00"));
    EXPECT_TRUE(drive(window).positionDisplay()->isReadOnly());
    EXPECT_EQ(drive(window).meterField()->text(), QStringLiteral("4/4"));

    QSpinBox& tempo = *drive(window).tempoSpin();
    EXPECT_EQ(tempo.value(), 120);
    tempo.setValue(3);
    EXPECT_EQ(tempo.value(), 8);
    tempo.setValue(900);
    EXPECT_EQ(tempo.value(), 500);

    IKeySpinButton& key = *drive(window).keySpin();
    EXPECT_EQ(key.itemCount(), 30);
    EXPECT_EQ(key.currentText(), QStringLiteral("C+ "));
    QStringList seen;
    for (int i = 0; i < key.itemCount(); ++i) {
        key.setValue(i);
        EXPECT_EQ(key.currentText().size(), 3);
        EXPECT_FALSE(seen.contains(key.currentText())) << key.currentText().toStdString();
        seen << key.currentText();
    }

    // The Pause button waits for playback; the Metronome starts red (off).
    EXPECT_FALSE(drive(window).button(Id::pauseButton)->isEnabled());
    EXPECT_TRUE(drive(window).button(Id::pauseButton)->isCheckable());
    EXPECT_EQ(drive(window).metronomeColor(), IColor(255, 0, 0));
    EXPECT_TRUE(drive(window).menuItem(CommandIds::midiThruItem)->isChecked());

    // Fly-over texts exist for the controls of the table only; the displays have none.
    EXPECT_EQ(MainWindowDriver::shortHelpText(Id::stopButton), QStringLiteral("Stop "));
    EXPECT_EQ(MainWindowDriver::longHelpText(Id::meterFieldId),
              QStringLiteral("Double click window to set the time signature"));
    EXPECT_TRUE(MainWindowDriver::shortHelpText(Id::positionDisplayId).isEmpty());
    EXPECT_TRUE(MainWindowDriver::longHelpText(Id::clockDisplayId).isEmpty());
    EXPECT_EQ(drive(window).button(Id::panicButton)->statusTip(),
              QStringLiteral("Panic Button turns off all notes - Useful if notes get stuck"));
}

// The letter after '&' in each item of the menu and of its submenus, menu by menu.
void expectUniqueMnemonics(const QMenu& menu, const QString& where)
{
    std::map<QChar, QString> seen;
    for (const QAction* item : menu.actions()) {
        if (item->isSeparator())
            continue;
        const QString text = item->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < text.size()) {
            const QChar letter = text.at(amp + 1).toLower();
            const auto [at, fresh] = seen.emplace(letter, text);
            EXPECT_TRUE(fresh) << where.toStdString() << ": " << text.toStdString() << " and "
                               << at->second.toStdString();
        }
        if (item->menu() != nullptr)
            expectUniqueMnemonics(*item->menu(), where + QStringLiteral(" > ") + text);
    }
}

TEST_F(MainWindowTest, EveryMenuUsesEachMnemonicOnce)
{
    start();
    QMenu bar;
    for (QAction* top : window->menuBar()->actions())
        bar.addAction(top);
    expectUniqueMnemonics(bar, QStringLiteral("menu bar"));
    expectUniqueMnemonics(*drive(window).gridPopUp(), QStringLiteral("pop-up"));
}

TEST_F(MainWindowTest, WithoutMidiPortsTheWindowRunsWithoutTransport)
{
    useService({});
    start();
    // The service has no "MPU" port: enableHardware fails with -1.
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(errors.shown[0].heading, "RTMIDI error");
    EXPECT_EQ(errors.shown[0].lines, "Error with RTMIDI: Error Code:-1");
    EXPECT_EQ(drive(window).midiFailed(), 1);
    EXPECT_EQ(drive(window).engineFront(), nullptr);
    for (unsigned long id : transportButtons)
        EXPECT_FALSE(drive(window).button(id)->isEnabled()) << id;
    for (unsigned long id : midiMenuItems)
        EXPECT_FALSE(drive(window).menuItem(id)->isEnabled()) << id;
    EXPECT_TRUE(drive(window).menuItem(CommandIds::mixerItem)->isEnabled());
    // The editor side still works: tracks, grid, comments, metronome colour.
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);
    EXPECT_TRUE(drive(window).button(Id::metronomeButton)->isEnabled());
    drive(window).button(Id::metronomeButton)->click();
    EXPECT_EQ(drive(window).metronomeColor(), IColor(0, 255, 0));
    // The commands that need the engine do nothing.
    for (unsigned long id : {Id::forwardButton, Id::backButton, Id::panicButton, Id::playButton})
        command(id);
    EXPECT_EQ(boxes.count(), 0u);
}

// The tool windows that open with the main window stand beside it, clear of its tool bar and grid,
// and the main window has the focus. (The test screen is small: the bar counter, which needs most
// of its width, opens too and is the other window the librarian keeps clear of.)
TEST_F(MainWindowTest, AutostartedToolWindowsOpenBesideTheMainWindow)
{
    start();
    window.reset();
    {
        IProfile ini("SEQUENCE.INI");
        // A small main window at the top left leaves room beside and below it.
        ini.addOrReplaceElementWithKey("XValue", 0, "WindowPos");
        ini.addOrReplaceElementWithKey("YValue", desktop::height() - 300, "WindowPos");
        ini.addOrReplaceElementWithKey("Width", desktop::width() / 4, "WindowSize");
        ini.addOrReplaceElementWithKey("Height", 300, "WindowSize");
        ini.addOrReplaceElementWithKey("Mixer Window", 0, "Autostart");
        ini.addOrReplaceElementWithKey("Bars Window", 1, "Autostart");
        ini.addOrReplaceElementWithKey("Controllers Window", 0, "Autostart");
        ini.addOrReplaceElementWithKey("SysEx Window", 1, "Autostart");
    }
    start();
    showWindow();
    const QRect main = window->frameGeometry();
    const auto* bars = dynamic_cast<const QWidget*>(drive(window).barsWindow());
    const auto* librarian = dynamic_cast<const QWidget*>(drive(window).sysExLibrary());
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(librarian, nullptr);
    EXPECT_TRUE(bars->isVisible());
    EXPECT_TRUE(librarian->isVisible());
    const QRect frame = librarian->frameGeometry();
    EXPECT_FALSE(frame.intersects(main))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << ", main "
        << main.width() << "x" << main.height();
    EXPECT_TRUE(librarian->screen()->geometry().contains(frame));
    EXPECT_EQ(QApplication::activeWindow(), window.get());
}

TEST_F(MainWindowTest, AutostartOpensTheBarCounterAndAppliesTheAdvancedSettings)
{
    {
        IProfile ini("SEQUENCE.INI");
        ini.addOrReplaceElementWithKey("Mixer Window", 0, "Autostart");
        ini.addOrReplaceElementWithKey("Bars Window", 1, "Autostart");
        ini.addOrReplaceElementWithKey("Controllers Window", 0, "Autostart");
        ini.addOrReplaceElementWithKey("SysEx Window", 0, "Autostart");
        ini.addOrReplaceElementWithKey("Timer Sensitivity", 7, "Advanced");
        ini.addOrReplaceElementWithKey("File Format", std::string("Arvq"), "Advanced");
        ini.addOrReplaceElementWithKey("Division", 192, "Advanced");
        ini.addOrReplaceElementWithKey("Patch Range", 1, "Patch Names");
        ini.addOrReplaceElementWithKey("Patch Type", std::string("General MIDI"), "Patch Names");
        for (const auto& [key, value] : std::vector<std::pair<const char*, int>>{
                 {"Title Fore", 0},        {"Title Back", 0x808000},   {"Punch Fore", 0},
                 {"Punch Back", 0xFFFFFF}, {"TName Fore", 0},          {"TName Back", 0xFFFFFF},
                 {"Channel Fore", 0},      {"Channel Back", 0xFFFFFF}, {"No Fore", 0},
                 {"No Back", 0xFFFFFF},    {"Bank Fore", 0},           {"Bank Back", 0xFFFFFF},
                 {"Trans Fore", 0},        {"Trans Back", 0xFFFFFF},   {"Mute Fore", 0},
                 {"Mute Back", 0xFFFFFF},  {"Loop Fore", 0},           {"Loop Back", 0xFFFFFF},
                 {"Vol Fore", 0xF70600},   {"Vol Back", 0x00FF00}})
            ini.addOrReplaceElementWithKey(key, value, "Colors");
        ini.addOrReplaceElementWithKey("MIDI Out", std::string("1"), "Metronome");
        ini.addOrReplaceElementWithKey("MIDI Channel", 10, "Metronome");
        ini.addOrReplaceElementWithKey("Note", 37, "Metronome");
        ini.addOrReplaceElementWithKey("Volume", 90, "Metronome");
        ini.addOrReplaceElementWithKey("Countoff", 2, "Metronome");
        ini.addOrReplaceElementWithKey("Playback", 1, "Metronome");
        ini.addOrReplaceElementWithKey("Record", 0, "Metronome");
    }
    start();
    ASSERT_NE(drive(window).barsWindow(), nullptr);
    EXPECT_TRUE(drive(window).barsWindow()->isVisible());
    EXPECT_EQ(drive(window).mixerWindow(), nullptr);
    EXPECT_EQ(drive(window).defaultFileTag(), "Arvq");
    EXPECT_EQ(drive(window).defaultDivision(), 192);
    EXPECT_EQ(drive(window).patchNumbering(), 1);
    EXPECT_EQ(drive(window).engineFront()->status().countoff, 2);
    EXPECT_FALSE(drive(window).engineFront()->status().metronomeInRecord);
    // The colours read are the grid's: the volume column in green.
    EXPECT_EQ(drive(window).trackGrid()->cellBackgroundColor(5, 12), IColor(0x00FF00UL));
    // The Window menu offers the bar counter again.
    bool listed = false;
    for (QAction* item : drive(window).menuItem(CommandIds::windowMenu)->menu()->actions())
        listed = listed || item->text() == QStringLiteral("&Bars Window");
    EXPECT_TRUE(listed);
}

// Every failure code of the MIDI start-up, injected into the step that meets it.
struct FailureCase {
    Operation operation;
    int code;
    const char* heading;
    bool midiFails;
};

class StartUpFailureTest : public MainWindowTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(StartUpFailureTest, ShowsOneDialogAndDisablesWhatTheCodeRules)
{
    const FailureCase& failure = GetParam();
    useService();
    service->injectStatus(failure.operation, failure.code, -1);
    start();
    service->clearInjectedStatuses();

    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(errors.shown[0].code, failure.code);
    EXPECT_EQ(errors.shown[0].heading, failure.heading);
    EXPECT_EQ(drive(window).midiFailed(), failure.midiFails ? 1 : 0);
    EXPECT_EQ(drive(window).engineFront() == nullptr, failure.midiFails);
    EXPECT_FALSE(drive(window).button(Id::recordButton)->isEnabled());
    EXPECT_EQ(drive(window).button(Id::playButton)->isEnabled(), !failure.midiFails);
    EXPECT_EQ(drive(window).menuItem(CommandIds::midiThruItem)->isEnabled(), !failure.midiFails);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StartUpFailureTest,
    ::testing::Values(
        FailureCase{Operation::EnableInstance, 7001, "Duplicate Instance Name", true},
        FailureCase{Operation::EnableInstance, 7002, "Hardware failure", true},
        FailureCase{Operation::CreateInstance, 7003, " RealTime MIDI Subsystem failure", true},
        FailureCase{Operation::EnableInstance, 7005, "RTMIDI error", true},
        FailureCase{Operation::EnableInstance, 7008, "There are no RTMIDI devices available", true},
        FailureCase{Operation::EnableInstance, 7013, "No default hardware node", true},
        FailureCase{Operation::CreateInstance, 7016, "RTMIDI Resource Not Available", true},
        FailureCase{Operation::Timer, 7017, "Driver can only send messages", true},
        FailureCase{Operation::EnableInstance, 7018, "Driver can only receive messages", false}));

TEST_F(MainWindowTest, ResourceRefusalAtCreateInstancesStopsTheStartUpThere)
{
    useService();
    service->injectStatus(Operation::CreateInstance, 7016, -1);
    start();
    service->clearInjectedStatuses();
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(drive(window).midiFailed(), 1);
    // No timer start and no links followed the failed step.
    EXPECT_EQ(drive(window).realTimeMidi()->outputInstance(), 0u);
}

TEST_F(MainWindowTest, OnlyRecordingFailedKeepsTheRestOfTheStartUp)
{
    useService();
    service->injectStatus(Operation::EnableInstance, 7018, 1);
    start();
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(drive(window).midiFailed(), 0);
    EXPECT_NE(drive(window).realTimeMidi()->applicationInstance(0), 0u);
    // Play works, and stopping it does not bring Record back.
    drive(window).button(Id::playButton)->click();
    EXPECT_TRUE(drive(window).button(Id::pauseButton)->isEnabled());
    drive(window).button(Id::stopButton)->click();
    EXPECT_TRUE(drive(window).button(Id::playButton)->isEnabled());
    EXPECT_FALSE(drive(window).button(Id::recordButton)->isEnabled());
}

// main's steps 2 and 3: a profile that misses a key the start-up reads without a test.
void writeProfileWithoutTitleColours()
{
    IProfile ini("SEQUENCE.INI");
    ini.addOrReplaceElementWithKey("Input Port", std::string("N/A"), "Connections");
    ini.addOrReplaceElementWithKey("Punch Fore", 0, "Colors");
}

TEST_F(MainWindowTest, CancelInTheStartUpBoxEndsWithoutAWindow)
{
    useService();
    writeProfileWithoutTitleColours();
    boxes.then(IMessageBoxReply::cancel);
    std::unique_ptr<IArveloSequencer> made(IArveloSequencer::startUp());
    EXPECT_EQ(made, nullptr);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::retryCancel);
    EXPECT_TRUE(boxes.last().title.isEmpty());
    EXPECT_FALSE(boxes.last().text.isEmpty());
}

TEST_F(MainWindowTest, RetryInTheStartUpBoxRepairsTheProfileAndBuildsAFreshWindow)
{
    useService();
    writeProfileWithoutTitleColours();
    boxes.then(IMessageBoxReply::retry);
    std::unique_ptr<IArveloSequencer> made(IArveloSequencer::startUp());
    ASSERT_NE(made, nullptr);
    // The refusal, then the settings the repair set to their defaults.
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("\"Title Fore\" in \"Colors\"")))
        << boxes.last().text.toStdString();
    EXPECT_FALSE(boxes.last().text.contains(QStringLiteral("Punch Fore")));
    EXPECT_EQ(drive(made).tracks().numberOfElements(), 33u);
    IProfile ini("SEQUENCE.INI");
    EXPECT_TRUE(ini.containsKeyName("Title Fore", "Colors"));
}

// After a first run, a folder that can no longer be written (or a full disk) neither stops the
// start-up nor sends it round the Retry box: the window opens, says once why its settings will not
// be saved, and closing does not say it again.
TEST_F(MainWindowTest, AProfileThatCannotBeWrittenIsToldOnceAndTheWindowRuns)
{
    for (const UnwritableFolder& c : kUnwritableFolders) {
        SCOPED_TRACE(c.name);
        ScratchMount mount;
        const std::string failure = mount.mount(QDir::currentPath().toStdString(), false, "256k");
        if (!failure.empty())
            GTEST_SKIP() << "no read-only or full folder can be made here (" << failure << ")";
        mount.enter();
        start();
        window.reset();
        if (c.readOnly)
            ASSERT_EQ(mount.makeReadOnly(), "");
        else
            mount.fill();

        // A Retry box is answered Cancel, so that a start-up that fails ends instead of looping.
        std::vector<IMessageBoxRequest> shown;
        const IMessageBoxAnswerer previous =
            setMessageBoxAnswerer([&shown](const IMessageBoxRequest& request) {
                shown.push_back(request);
                return request.kind == IMessageBoxKind::retryCancel ? IMessageBoxReply::cancel
                                                                    : defaultReply(request.kind);
            });
        window.reset(IArveloSequencer::startUp());
        const bool started = window != nullptr;
        if (started) {
            showWindow();
            window->close();
        }
        setMessageBoxAnswerer(previous);

        EXPECT_TRUE(started);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, IMessageBoxKind::error);
        EXPECT_TRUE(shown[0].text.contains(QStringLiteral("SEQUENCE.INI"))) << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.contains(QString::fromLocal8Bit(std::strerror(c.error))))
            << shown[0].text.toStdString();
        window.reset();
    }
}

// A start-up refused for a missing key in a profile that cannot be written: Retry's repair cannot
// give the key its default, and says why before the start-up is tried again.
TEST_F(MainWindowTest, RetryThatCannotRepairTheProfileSaysWhy)
{
    ScratchMount mount;
    const std::string failure = mount.mount(QDir::currentPath().toStdString(), false, "256k");
    if (!failure.empty())
        GTEST_SKIP() << "no read-only folder can be made here (" << failure << ")";
    mount.enter();
    useService();
    writeProfileWithoutTitleColours();
    ASSERT_EQ(mount.makeReadOnly(), "");

    // Retry once, then Cancel.
    std::vector<IMessageBoxRequest> shown;
    const IMessageBoxAnswerer previous = setMessageBoxAnswerer([&shown](const IMessageBoxRequest& request) {
        shown.push_back(request);
        if (request.kind != IMessageBoxKind::retryCancel)
            return defaultReply(request.kind);
        return shown.size() == 1 ? IMessageBoxReply::retry : IMessageBoxReply::cancel;
    });
    std::unique_ptr<IArveloSequencer> made(IArveloSequencer::startUp());
    setMessageBoxAnswerer(previous);

    EXPECT_EQ(made, nullptr);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].kind, IMessageBoxKind::retryCancel);
    EXPECT_EQ(shown[1].kind, IMessageBoxKind::error);
    EXPECT_TRUE(shown[1].text.startsWith(QStringLiteral("The settings could not be set to their defaults:")))
        << shown[1].text.toStdString();
    EXPECT_TRUE(shown[1].text.contains(QString::fromLocal8Bit(std::strerror(EROFS))))
        << shown[1].text.toStdString();
    EXPECT_EQ(shown[2].kind, IMessageBoxKind::retryCancel);
}

// A SEQUENCE.INI that cannot be read at all, in each way a file can be damaged, fails every Retry
// until it is mended: the start-up box keeps Retry and Cancel, which leave the file as it is, and
// offers to start with the default settings, which keeps the damaged file unchanged beside the new
// one and says where.
TEST_F(MainWindowTest, ADamagedProfileIsKeptAsideToStartWithTheDefaults)
{
    useService();
    const std::string kept =
        QDir::current().absoluteFilePath(QStringLiteral("SEQUENCE.INI.damaged")).toStdString();
    damaged::forEachKind("SEQUENCE.INI", [&](const std::string& before) {
        boxes.clear();
        boxes.then(IMessageBoxReply::retry).then(IMessageBoxReply::cancel);
        std::unique_ptr<IArveloSequencer> none(IArveloSequencer::startUp());
        EXPECT_EQ(none, nullptr);
        ASSERT_EQ(boxes.count(), 2u);
        for (const IMessageBoxRequest& box : boxes.boxes()) {
            EXPECT_EQ(box.kind, IMessageBoxKind::retryDefaultsCancel);
            EXPECT_TRUE(box.text.contains(QStringLiteral("SEQUENCE.INI"))) << box.text.toStdString();
        }
        EXPECT_EQ(damaged::snapshot("SEQUENCE.INI"), before);

        boxes.clear();
        boxes.then(IMessageBoxReply::defaults);
        std::unique_ptr<IArveloSequencer> made(IArveloSequencer::startUp());
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(boxes.count(), 2u);
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::information);
        EXPECT_TRUE(boxes.last().text.contains(QString::fromStdString(kept)))
            << boxes.last().text.toStdString();
        EXPECT_EQ(boxes.mismatches(), 0);
        EXPECT_EQ(damaged::snapshot(kept), before);
        EXPECT_EQ(drive(made).tracks().numberOfElements(), 33u);
        made.reset();
        EXPECT_TRUE(IProfile("SEQUENCE.INI").containsApplication("Colors")) << "the defaults were written";
        damaged::remove(kept);
    });
}

// A damaged file already kept aside is not written over: the next one gets a name of its own.
TEST_F(MainWindowTest, AProfileKeptAsideBeforeIsNotWrittenOver)
{
    useService();
    damaged::writeBytes("SEQUENCE.INI.damaged", "kept before");
    damaged::writeBytes("SEQUENCE.INI", "[\"Colors\"\n");
    boxes.then(IMessageBoxReply::defaults);
    std::unique_ptr<IArveloSequencer> made(IArveloSequencer::startUp());
    ASSERT_NE(made, nullptr);
    const QString second = QDir::current().absoluteFilePath(QStringLiteral("SEQUENCE.INI.damaged-2"));
    EXPECT_TRUE(boxes.last().text.contains(second)) << boxes.last().text.toStdString();
    std::ifstream before("SEQUENCE.INI.damaged");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "kept before");
    std::ifstream now(second.toStdString());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(now), {}), "[\"Colors\"\n");
}

TEST_F(MainWindowTest, HelpItemsShowTheWindowsOwnPages)
{
    start();
    drive(window).menuItem(CommandIds::generalHelpItem)->trigger();
    EXPECT_EQ(drive(window).helpWindow()->currentPanel(), 1);
    EXPECT_TRUE(drive(window).helpWindow()->currentPlainText().contains(QStringLiteral("track grid")));
    // The transport controls share one panel; the comments window has its own.
    EXPECT_TRUE(drive(window).helpWindow()->showContextHelp(CommandIds::windowId, Id::stopButton));
    EXPECT_EQ(drive(window).helpWindow()->currentPanel(), 111);
    EXPECT_TRUE(drive(window).helpWindow()->showGeneralHelp(CommandIds::commentsWindowId));
    EXPECT_EQ(drive(window).helpWindow()->currentPanel(), 132);
    // The Help button of the track properties dialog finds its page in the same library.
    ASSERT_NE(drive(window).trackEdit(), nullptr);
    drive(window).trackEdit()->helpButton()->click();
    EXPECT_EQ(drive(window).trackEdit()->helpWindow()->currentPanel(), ITrackEdit::helpPanel);
    EXPECT_TRUE(
        drive(window).trackEdit()->helpWindow()->currentPlainText().contains(QStringLiteral("Apply")));
}

TEST_F(MainWindowTest, F1ShowsTheHelpOfTheControlWithTheFocus)
{
    start();
    showWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    drive(window).tempoSpin()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(drive(window).helpWindow()->currentPanel(), 111);
}

TEST_F(MainWindowTest, SetFileTypeTakesOnlyZeroAndOne)
{
    start();
    drive(window).setFileType(0);
    EXPECT_EQ(drive(window).fileType(), 0);
    drive(window).setFileType(2);
    EXPECT_EQ(drive(window).fileType(), 0);
    drive(window).setFileType(1);
    EXPECT_EQ(drive(window).fileType(), 1);
}

TEST_F(MainWindowTest, ANewSongsDivisionReachesTheEngineFront)
{
    start();
    drive(window).song().edit([](SongWriter& song) {
        song.replaceSong(Sequence::newSong(Sequence::kMidiTag, 96));
        return true;
    });
    EXPECT_EQ(drive(window).division(), 96u);
    EXPECT_EQ(drive(window).engineFront()->division(), 96);
}

} // namespace
