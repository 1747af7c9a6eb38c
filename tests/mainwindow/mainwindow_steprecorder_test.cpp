// Options > Step Record in the main window: it records into the track armed for recording, not
// the selected one, and only Ok marks the sequence modified.
#include "MainWindowFixture.h"

#include "livetools/IStepRecord.h"
#include "model/IMidiTrack.h"
#include "platform/ui/ICommandEvent.h"

#include <QPushButton>

#include <functional>

namespace
{

class StepRecorderCommandTest : public MainWindowTest
{
  protected:
    // The Fusion style scales the group boxes' frame pixmaps on Qt's own painting threads, whose
    // hand-offs ThreadSanitizer cannot see in an uninstrumented Qt; the Windows style paints on
    // thread 1 only, so that a run under ThreadSanitizer reports only what the recorder does.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QApplication::setStyle(QStringLiteral("Windows"));
    }
    // Once the recorder's loop runs: `during`, then the button that `press` names.
    void whileOpen(const std::function<void(IStepRecord&)>& during,
                   QPushButton* (IStepRecord::*press)() const)
    {
        QTimer::singleShot(0, [this, during, press] {
            auto* recorder = qobject_cast<IStepRecord*>(QApplication::activeModalWidget());
            if (recorder == nullptr)
                return;
            opened = true;
            during(*recorder);
            (recorder->*press)()->click();
        });
    }
    // A keyboard on an input of its own and a sound module on an output of its own: with the
    // loopback port as both, MIDI Thru would play every note back into the input again.
    void startWithKeyboard()
    {
        using midiservice::kAttributeInput;
        using midiservice::kAttributeOutput;
        useService(
            {{"MPU Virtual Keys", kAttributeInput, false}, {"MPU Virtual Module", kAttributeOutput, false}});
        start();
    }
    void playNote(int status, int key)
    {
        service->playInto(service->portInstance(0),
                          {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(key), 100});
    }
    static void waitForEvents(IStepRecord& recorder, std::size_t count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.recordedEvents().size() >= count; }, 10000));
    }
    const IMidiTrack& track(int number)
    {
        return *drive(window).tracks().elementAtPosition(static_cast<std::size_t>(number));
    }
    bool opened = false;
};

TEST_F(StepRecorderCommandTest, WithoutAnArmedTrackItRefuses)
{
    start();
    sendCommand(window.get(), ICommand::plain(CommandIds::stepRecordItem));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Step Recording"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("You must select a track for step recording"));

    // A selected row is not armed: the box says how to arm it.
    clickCell(5, 1);
    sendCommand(window.get(), ICommand::plain(CommandIds::stepRecordItem));
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Step Recording"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("The selected track is not armed for step recording: "
                                                "double-click its Pc cell to arm it"));
}

TEST_F(StepRecorderCommandTest, NotesGoToTheArmedTrackAndOkMarksTheSequence)
{
    startWithKeyboard();
    doubleClickCell(4, 2); // track 4 (channel 2) armed
    clickCell(6, 1);       // track 6 selected
    ASSERT_EQ(drive(window).armedRow(), 4);
    ASSERT_EQ(drive(window).selectedRow(), 6);
    whileOpen(
        [this](IStepRecord& recorder) {
            playNote(0x94, 50); // track 6's channel: not for the armed track
            playNote(0x92, 60);
            waitForEvents(recorder, 2);
        },
        &IStepRecord::okButton);
    sendCommand(window.get(), ICommand::plain(CommandIds::stepRecordItem));
    EXPECT_TRUE(opened);
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(track(4).eventCount(), 2u);
    EXPECT_EQ(track(6).eventCount(), 0u);
    EXPECT_FALSE(track(4).isAbsolute());
    ASSERT_EQ(drive(window).playListOf(4).numberOfElements(), 2u);
    EXPECT_EQ(drive(window).playListOf(4).elementAtPosition(1).status, 0x92);
}

TEST_F(StepRecorderCommandTest, CancelLeavesTrackAndModifiedFlag)
{
    startWithKeyboard();
    doubleClickCell(3, 2);
    whileOpen(
        [this](IStepRecord& recorder) {
            playNote(0x91, 60);
            waitForEvents(recorder, 2);
        },
        &IStepRecord::cancelButton);
    sendCommand(window.get(), ICommand::plain(CommandIds::stepRecordItem));
    EXPECT_TRUE(opened);
    EXPECT_EQ(drive(window).modified(), 0);
    EXPECT_EQ(track(3).eventCount(), 0u);
}

} // namespace
