// The transport: which controls and menu items each transport state leaves enabled, Stop after a
// recording (the take kept or dropped), Panic, the metronome button, Forward and Back, and the
// tempo spin button's echo guard.
#include "MainWindowFixture.h"
#include "services/CommandIds.h"

#include "engine/EngineNotifier.h"
#include "engine/IMidiTimerEngine.h"
#include "engine/IMidiTimerServices.h"
#include "mainwindow/IMeterField.h"
#include "support/PollUntil.h"

#include <QAction>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>

#include <map>

namespace
{

using Id = CommandIds::Id;
using M = CommandIds::MenuId;

enum class State { idle, playing, recording, stopped };

// The controls whose state the transport decides, and in which states each is enabled.
struct Expected {
    unsigned long id;
    bool idle;
    bool playing;
    bool recording;
};

constexpr Expected buttons[] = {
    // id                    idle   play   record
    {Id::recordButton, true, false, true},  {Id::playButton, true, false, false},
    {Id::rewindButton, true, false, false}, {Id::fastForwardButton, true, false, false},
    {Id::stopButton, true, true, true},     {Id::pauseButton, false, true, false},
    {Id::panicButton, true, false, true},   {Id::metronomeButton, true, false, false},
    {Id::backButton, true, false, false},   {Id::forwardButton, true, false, false},
    {Id::commentsButton, true, true, true}, {Id::newButton, true, false, false},
    {Id::openButton, true, false, false},   {Id::closeButton, true, false, false},
    {Id::cutButton, true, false, false},    {Id::copyButton, true, false, false},
    {Id::pasteButton, true, false, false},
};

constexpr Expected menuItems[] = {
    {M::fileMenu, true, false, false},
    {M::editMenu, true, false, false},
    {M::trackMenu, true, false, false},
    {M::viewMenu, true, true, true},
    {M::optionsMenu, true, true, true},
    {M::midiThruItem, true, true, true},
    {M::exitItem, true, true, true},
    // The maps rewrite the conductor track the engine plays; the event list only reads while it runs.
    {M::tempoMapItem, true, false, false},
    {M::meterMapItem, true, false, false},
    {M::eventListItem, true, true, true},
    // The port map and the product information touch no track.
    {M::portMapItem, true, true, true},
    {M::productInformationItem, true, true, true},
    // The settings change the timer and the metronome of a running engine too.
    {M::generalSettingsItem, true, true, true},
    // The rhythm editor lends its pattern to the track list and fills tracks.
    {M::rhythmEditorItem, true, false, false},
    {M::mixerItem, true, true, true},
    {M::controllersItem, true, true, true},
    // The wave bank is modal and loads files; the master settings act on the device alone.
    {M::waveBankItem, true, false, false},
    {M::audioSettingsItem, true, true, true},
    // The step recorder holds its track in absolute times and rebuilds its play list.
    {M::stepRecordItem, true, false, false},
    // The librarian sends and files messages; it leaves the tracks to the engine.
    {M::sysExItem, true, true, true},
};

// The mixer is worked while the song plays.
constexpr unsigned long alwaysEnabledButtons[] = {Id::mixerButton};

class TransportTest : public MainWindowTest, public ::testing::WithParamInterface<State>
{
  protected:
    void enter(State state)
    {
        start();
        switch (state) {
        case State::idle:
            break;
        case State::playing:
            drive(window).button(Id::playButton)->click();
            break;
        case State::recording:
            doubleClickCell(4, 2);
            drive(window).button(Id::recordButton)->click();
            break;
        case State::stopped:
            drive(window).button(Id::playButton)->click();
            drive(window).button(Id::stopButton)->click();
            break;
        }
    }
    static bool wanted(const Expected& e, State state)
    {
        switch (state) {
        case State::playing:
            return e.playing;
        case State::recording:
            return e.recording;
        default:
            return e.idle;
        }
    }
};

TEST_P(TransportTest, EnablesExactlyTheControlsOfTheState)
{
    const State state = GetParam();
    enter(state);
    boxes.then(IMessageBoxReply::no); // the take, when one was recorded
    for (const Expected& e : buttons)
        EXPECT_EQ(drive(window).button(e.id)->isEnabled(), wanted(e, state)) << "button " << e.id;
    for (const Expected& e : menuItems)
        EXPECT_EQ(drive(window).menuItem(e.id)->isEnabled(), wanted(e, state)) << "menu item " << e.id;
    EXPECT_EQ(drive(window).gridPopUp()->isEnabled(), state != State::playing && state != State::recording);
    for (unsigned long id : alwaysEnabledButtons)
        EXPECT_TRUE(drive(window).button(id)->isEnabled()) << "button " << id;
    // Recording alone changes no track: the song is modified when a take is kept.
    if (state == State::recording) {
        EXPECT_EQ(drive(window).modified(), 0);
    }
    if (drive(window).engineFront() != nullptr && (state == State::playing || state == State::recording))
        drive(window).button(Id::stopButton)->click();
}

INSTANTIATE_TEST_SUITE_P(States, TransportTest,
                         ::testing::Values(State::idle, State::playing, State::recording, State::stopped));

TEST_F(MainWindowTest, EndOfPlaybackReturnsTheControlsToIdle)
{
    start();
    drive(window).button(Id::playButton)->click();
    ASSERT_FALSE(drive(window).button(Id::rewindButton)->isEnabled());
    sendCommand(window.get(), ICommand::plain(EngineCommand::endOfData));
    EXPECT_TRUE(drive(window).button(Id::rewindButton)->isEnabled());
    EXPECT_TRUE(drive(window).button(Id::recordButton)->isEnabled());
    EXPECT_FALSE(drive(window).button(Id::pauseButton)->isEnabled());
    EXPECT_TRUE(drive(window).menuItem(M::fileMenu)->isEnabled());
    EXPECT_TRUE(drive(window).gridPopUp()->isEnabled());
    drive(window).engineFront()->stop();
}

TEST_F(MainWindowTest, RecordWithoutAnArmedTrackOnlyAsks)
{
    start();
    drive(window).button(Id::recordButton)->click();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Recording"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("You must select a track for recording"));
    EXPECT_FALSE(drive(window).engineFront()->status().recording);
    EXPECT_TRUE(drive(window).button(Id::playButton)->isEnabled());
    EXPECT_EQ(drive(window).modified(), 0);
}

// Stop after a recording: a take is asked about and, kept, replaces the armed track's events
// while the track keeps its settings (and its program and bank, unless the take brings its own),
// so that the grid row and the track agree, and the song is to be saved; a take that is dropped,
// or a recording that took nothing (which says so, without the question), leaves the track as it
// was and the song unmodified.
TEST_F(MainWindowTest, StopAfterRecordingKeepsTheTracksSettingsAndTellsWhenNothingWasTaken)
{
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* name;
        std::vector<Bytes> played;
        int program; // the track's program afterwards
        IMessageBoxReply answer = IMessageBoxReply::yes;
    };
    const Case cases[] = {
        {"nothing played", {}, 5},
        {"notes", {{0x91, 64, 90}, {0x81, 64, 0}}, 5},
        {"a program change and notes", {{0xC1, 20}, {0x91, 64, 90}, {0x81, 64, 0}}, 20},
        {"a program change and notes, not kept",
         {{0xC1, 20}, {0x91, 64, 90}, {0x81, 64, 0}},
         5,
         IMessageBoxReply::no},
    };
    // A port that only listens: the thru of what is played does not come back as input.
    useService({{"MPU Virtual Sink", midiservice::kAttributeInput | midiservice::kAttributeOutput, false}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const int row = 3; // track 3, channel 2
        const IMidiTrack* track = drive(window).tracks().elementAtPosition(row);
        const int shownFrom = drive(window).patchNumbering() == 1 ? 1 : 0;
        drive(window).editTrack(row, [](IMidiTrack& edited) {
            edited.addEvent(CEvent(0, CEvent::Channel, {0x91, 60, 100}));
            edited.addEvent(CEvent(480, CEvent::Channel, {0x81, 60, 0}));
            edited.setProgram(5);
            edited.setBank(2);
            edited.setLoopCount(2);
            edited.setVolume(80);
        });
        drive(window).markSaved();
        ICellGrid& grid = *drive(window).trackGrid();
        grid.setCellText(row, 5, std::to_string(5 + shownFrom).c_str());
        grid.setCellText(row, 6, "2");
        grid.setCellText(row, 9, "2");
        grid.setCellText(row, 12, "80");
        const std::vector<CEvent> before = track->events().elements();

        doubleClickCell(row, 2);
        drive(window).engineFront()->setCountoff(0);
        drive(window).button(Id::recordButton)->click();
        ASSERT_TRUE(drive(window).engineFront()->status().recording);
        IMidiTimerEngine& engine = drive(window).engineFront()->engine();
        if (!c.played.empty()) {
            // The engine records once its first cycle has set the start of the take.
            for (int i = 0; i < 500 && engine.status().countoffEndTime == IMidiTimerEngine::kUnsetTime; ++i)
                QTest::qWait(2);
            for (const Bytes& message : c.played)
                ASSERT_EQ(service->playInto(service->portInstance(0), message), 0);
            std::size_t taken = 0;
            for (int i = 0; i < 500 && taken < c.played.size(); ++i) {
                QTest::qWait(2);
                taken = engine.recordedTake().size();
            }
            ASSERT_EQ(taken, c.played.size());
        }
        boxes.clear();
        boxes.then(c.answer);
        drive(window).button(Id::stopButton)->click();
        EXPECT_FALSE(drive(window).engineFront()->status().recording);

        ASSERT_EQ(boxes.count(), 1u);
        if (c.played.empty()) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("Nothing was recorded. The track is as it was."));
            EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
            EXPECT_EQ(track->events().elements(), before);
        } else if (c.answer == IMessageBoxReply::no) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("Do you want to keep the take?"));
            EXPECT_EQ(track->events().elements(), before);
        } else {
            EXPECT_EQ(boxes.last().text, QStringLiteral("Do you want to keep the take?"));
            EXPECT_EQ(boxes.last().kind, IMessageBoxKind::question);
            std::size_t notes = 0;
            for (const CEvent& event : track->events())
                notes += (event.firstByte() & 0xE0) == 0x80 && event.byteAt(2) == 64 ? 1u : 0u;
            EXPECT_EQ(notes, 2u);
        }
        const bool kept = !c.played.empty() && c.answer == IMessageBoxReply::yes;
        EXPECT_EQ(drive(window).modified(), kept ? 1 : 0);
        EXPECT_EQ(track->program(), c.program);
        EXPECT_EQ(track->bank(), 2);
        EXPECT_EQ(track->volume(), 80);
        EXPECT_EQ(track->loopCount(), 2);
        EXPECT_EQ(drive(window).recordsInto(*track), 1);
        EXPECT_EQ(grid.cellText(row, 5), std::to_string(c.program + shownFrom));
        EXPECT_EQ(grid.cellText(row, 6), "2");
        EXPECT_EQ(grid.cellText(row, 9), "2");
        EXPECT_EQ(grid.cellText(row, 12), "80");
        window.reset();
    }
}

// Records into track 3 (channel 2) without a count-in from a port that only listens (so that thru
// does not bring what is played back as input), plays `played` into it once the take has begun,
// and waits until the engine has taken each.
class RecordingTest : public MainWindowTest
{
  protected:
    void recordPlaying(const std::vector<std::vector<std::uint8_t>>& played)
    {
        useService(
            {{"MPU Virtual Sink", midiservice::kAttributeInput | midiservice::kAttributeOutput, false}});
        start();
        doubleClickCell(kRow, 2);
        drive(window).engineFront()->setCountoff(0);
        drive(window).button(Id::recordButton)->click();
        ASSERT_TRUE(drive(window).engineFront()->status().recording);
        IMidiTimerEngine& engine = drive(window).engineFront()->engine();
        ASSERT_TRUE(
            pollUntil([&] { return engine.status().countoffEndTime != IMidiTimerEngine::kUnsetTime; }));
        for (const std::vector<std::uint8_t>& message : played)
            ASSERT_EQ(service->playInto(service->portInstance(0), message), 0);
        ASSERT_TRUE(pollUntil([&] { return engine.recordedTake().size() == played.size(); }));
    }
    void stopAnswering(IMessageBoxReply answer)
    {
        boxes.clear();
        boxes.then(answer);
        drive(window).button(Id::stopButton)->click();
        deliverCommands();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, QStringLiteral("Do you want to keep the take?"));
    }
    static constexpr int kRow = 3;
};

// A key still held when Stop ends the recording ends in the kept take: the track that takes it
// holds a note-off for the note after its note-on, so that the saved song holds no note for ever.
TEST_F(RecordingTest, AKeyHeldAtStopEndsInTheKeptTake)
{
    ASSERT_NO_FATAL_FAILURE(recordPlaying({{0x91, 64, 90}, {0x91, 66, 90}, {0x81, 66, 0}}));
    ASSERT_NO_FATAL_FAILURE(stopAnswering(IMessageBoxReply::yes));
    const IMidiTrack* track = drive(window).tracks().elementAtPosition(kRow);
    int sounding = 0;
    int ended = 0;
    for (const CEvent& event : track->events()) {
        // Its bytes from 1: status, key, velocity.
        if (event.kind() != CEvent::Channel || event.byteAt(2) != 64)
            continue;
        const bool on = (event.firstByte() & 0xF0) == 0x90 && event.byteAt(3) > 0;
        EXPECT_EQ(event.firstByte() & 0x0F, 1);
        sounding += on ? 1 : -1;
        ended += on ? 0 : 1;
        EXPECT_GE(sounding, 0) << "a note-off before its note-on";
    }
    EXPECT_EQ(sounding, 0);
    EXPECT_EQ(ended, 1);
}

// A take dropped after the tempo was changed while it recorded leaves the song's tempo in force
// again: the tempo field and the engine show 120 again, not the 100 typed during the take.
TEST_F(RecordingTest, AfterNoToATakeTheSongsTempoIsShownAgain)
{
    ASSERT_NO_FATAL_FAILURE(recordPlaying({}));
    drive(window).tempoSpin()->setValue(100);
    ASSERT_EQ(drive(window).engineFront()->beatsPerMinute(), 100);
    ASSERT_EQ(service->playInto(service->portInstance(0), {0x91, 64, 90}), 0);
    IMidiTimerEngine& engine = drive(window).engineFront()->engine();
    ASSERT_TRUE(pollUntil([&] { return engine.recordedTake().size() == 1; }));
    ASSERT_NO_FATAL_FAILURE(stopAnswering(IMessageBoxReply::no));
    EXPECT_EQ(drive(window).tempoSpin()->value(), 120);
    EXPECT_EQ(drive(window).engineFront()->beatsPerMinute(), 120);
    EXPECT_EQ(drive(window).engineFront()->tempo(), 120);
    EXPECT_EQ(drive(window).modified(), 0);
}

TEST_F(MainWindowTest, PanicSendsAllSoundOffAndEveryNoteOff)
{
    // A port that only listens: nothing comes back on an input to be passed thru again.
    useService({{"MPU Virtual Sink", midiservice::kAttributeInput | midiservice::kAttributeOutput, false}});
    service->setLogCapacity(10000);
    start();
    service->clearEmitted();
    drive(window).button(Id::panicButton)->click();
    // The messages are sent at the current time; the service emits them on its own thread.
    std::vector<midiservice::EmittedMessage> sent;
    for (int i = 0; i < 200 && sent.size() < 2080; ++i) {
        QTest::qWait(10);
        sent = service->emitted();
    }
    QTest::qWait(50);
    sent = service->emitted();
    ASSERT_EQ(sent.size(), 2080u);
    std::map<int, int> perChannel;
    for (int c = 0; c < 16; ++c) {
        const std::size_t first = static_cast<std::size_t>(c) * 130;
        EXPECT_EQ(sent[first].bytes,
                  (std::vector<std::uint8_t>{static_cast<std::uint8_t>(0xB0 + c), 120, 0}));
        EXPECT_EQ(sent[first + 1].bytes,
                  (std::vector<std::uint8_t>{static_cast<std::uint8_t>(0xB0 + c), 69, 0}));
        for (int n = 0; n < 128; ++n)
            EXPECT_EQ(sent[first + 2 + static_cast<std::size_t>(n)].bytes,
                      (std::vector<std::uint8_t>{static_cast<std::uint8_t>(0x80 + c),
                                                 static_cast<std::uint8_t>(n), 0}));
    }
}

TEST_F(MainWindowTest, MetronomeButtonTogglesBetweenRedOffAndGreenOn)
{
    start();
    drive(window).button(Id::metronomeButton)->click();
    EXPECT_EQ(drive(window).metronomeColor(), IColor(0, 255, 0));
    EXPECT_TRUE(drive(window).engineFront()->status().metronomeOn);
    drive(window).button(Id::metronomeButton)->click();
    EXPECT_EQ(drive(window).metronomeColor(), IColor(255, 0, 0));
    EXPECT_FALSE(drive(window).engineFront()->status().metronomeOn);
}

TEST_F(MainWindowTest, BackFromBarOneAndForwardPastTheEndTellTheUser)
{
    start();
    drive(window).button(Id::backButton)->click();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("You have hit the beginning of the sequence"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
    drive(window).button(Id::forwardButton)->click();
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("You have hit the end of sequence"));
}

TEST_F(MainWindowTest, TempoFromTheUserReachesTheEngineAndAPlayedTempoDoesNotComeBack)
{
    start();
    drive(window).tempoSpin()->setValue(100);
    EXPECT_EQ(drive(window).engineFront()->tempo(), 100);

    // A tempo the engine played: shown, not sent back, and the guard is up again afterwards,
    // also when the value shown does not change.
    drive(window).engineFront()->setTempo(90);
    sendCommand(window.get(), ICommand::plain(EngineCommand::tempoPlayed));
    EXPECT_EQ(drive(window).tempoSpin()->value(), drive(window).engineFront()->beatsPerMinute());
    EXPECT_EQ(drive(window).tempoEchoGuard(), 1);
    sendCommand(window.get(), ICommand::plain(EngineCommand::tempoPlayed));
    EXPECT_EQ(drive(window).tempoEchoGuard(), 1);
    drive(window).tempoSpin()->setValue(140);
    EXPECT_EQ(drive(window).engineFront()->tempo(), 140);
}

TEST_F(MainWindowTest, PlayedMeterShowsInTheTimeSignatureField)
{
    start();
    drive(window).engineFront()->setMeter(6, 8);
    sendCommand(window.get(), ICommand::plain(EngineCommand::meterPlayed));
    EXPECT_EQ(drive(window).meterField()->text(), QStringLiteral("6/8"));
}

TEST_F(MainWindowTest, CheckMarkItemsToggleAndReachTheEngine)
{
    start();
    drive(window).menuItem(M::endlessLoopItem)->trigger();
    EXPECT_TRUE(drive(window).menuItem(M::endlessLoopItem)->isChecked());
    drive(window).menuItem(M::autoRewindItem)->trigger();
    EXPECT_TRUE(drive(window).engineFront()->status().rewindAfterStop);
    drive(window).menuItem(M::midiThruItem)->trigger();
    EXPECT_FALSE(drive(window).menuItem(M::midiThruItem)->isChecked());
}

} // namespace
