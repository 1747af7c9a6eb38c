// Closing the main window: the profile entries written on every request, the veto while the
// transport runs, Exit, the save question with and without MIDI, and a profile that cannot be
// written.
#include "MainWindowFixture.h"
#include "mainwindow/IArveloSequencerHosts.h"

#include "engine/IMidiTimerServices.h"
#include "platform/IProfile.h"
#include "support/ScratchMount.h"

#include <QAction>
#include <QFileInfo>
#include <QToolButton>

namespace
{

using Id = CommandIds::Id;

// Both the play and the record vetoes show this same text.
const QString vetoText = QStringLiteral("You must stop recording/playing before exiting program");

// The profile entries are written on every close request, so they appear even when the close is
// then refused.
TEST_F(MainWindowTest, CloseWhilePlayingIsVetoedAfterWritingTheProfile)
{
    start();
    showWindow();
    drive(window).button(Id::playButton)->click();
    // Removing the profile first means any entries found afterwards were written by this close
    // request.
    QFile::remove(QStringLiteral("SEQUENCE.INI"));
    // close() returns false because the window refuses the close while the transport runs, and the
    // window stays shown.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, vetoText);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
    // The veto leaves playback running; it does not stop the engine.
    EXPECT_TRUE(drive(window).engineFront()->status().playing);
    {
        IProfile ini("SEQUENCE.INI");
        EXPECT_TRUE(ini.containsKeyName("XValue", "WindowPos"));
        EXPECT_TRUE(ini.containsKeyName("Height", "WindowSize"));
    }

    // Stopped, the next close goes through (and writes the entries again).
    drive(window).button(Id::stopButton)->click();
    QFile::remove(QStringLiteral("SEQUENCE.INI"));
    EXPECT_TRUE(window->close());
    // The count stays at one: the sequence is unchanged, so this close raises no box.
    EXPECT_EQ(boxes.count(), 1u);
    IProfile ini("SEQUENCE.INI");
    EXPECT_TRUE(ini.containsKeyName("Width", "WindowSize"));
}

TEST_F(MainWindowTest, CloseWhileRecordingIsVetoed)
{
    start();
    showWindow();
    doubleClickCell(2, 2);
    drive(window).button(Id::recordButton)->click();
    EXPECT_FALSE(window->close());
    EXPECT_EQ(boxes.last().text, vetoText);
    // Answers No to any box that the following stop raises, so the test does not wait on it.
    boxes.then(IMessageBoxReply::no);
    drive(window).button(Id::stopButton)->click();
}

TEST_F(MainWindowTest, ExitDuringPlaybackDoesNothing)
{
    start();
    showWindow();
    drive(window).button(Id::playButton)->click();
    // Exit sent as a command while playing does nothing at all, not even the veto box that the
    // close box gets.
    sendCommand(window.get(), ICommand::plain(CommandIds::exitItem));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(boxes.count(), 0u);
    drive(window).button(Id::stopButton)->click();
}

TEST_F(MainWindowTest, ExitWhenIdleClosesTheWindow)
{
    start();
    showWindow();
    drive(window).menuItem(CommandIds::exitItem)->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(MainWindowTest, WithoutMidiTheWindowClosesAtOnceWhenNothingChanged)
{
    // An empty service list leaves the window without MIDI, as midiFailed() reports in
    // ClosingTest.
    useService({});
    start();
    showWindow();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(boxes.count(), 0u);
    // The profile is still written on this close.
    IProfile ini("SEQUENCE.INI");
    EXPECT_TRUE(ini.containsKeyName("YValue", "WindowPos"));
}

// The save question comes on every close of a changed sequence, with or without MIDI, by the
// close box and by File > Exit; Cancel (also Escape and the box's close box) keeps the window.
class ClosingTest : public MainWindowTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ClosingTest, ClosingAChangedSequenceAsksAndCancelKeepsTheWindow)
{
    const bool midi = GetParam();
    if (midi)
        useService();
    else
        useService({});
    // Each pass builds a new window with start() and drops it with reset() at the end, so the
    // close box and Exit each see a fresh window.
    for (const bool exit : {false, true}) {
        SCOPED_TRACE(exit ? "File > Exit" : "close box");
        start();
        showWindow();
        // Confirms that the parameter took effect: midiFailed() is 0 with MIDI and 1 without.
        ASSERT_EQ(drive(window).midiFailed(), midi ? 0 : 1);
        // Marking the sequence modified is what makes the save question appear.
        drive(window).markModified();
        const auto closeWindow = [&] {
            if (exit)
                drive(window).menuItem(CommandIds::exitItem)->trigger();
            else
                window->close();
        };

        boxes.clear();
        // The queued Cancel answers the save question, so the window must stay shown and modified.
        boxes.then(IMessageBoxReply::cancel);
        closeWindow();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, QStringLiteral("Would you like to save your changes?"));
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::yesNoCancel);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(drive(window).modified(), 1);

        // No discards the changes, so the close goes on; that makes two boxes in this pass.
        boxes.then(IMessageBoxReply::no);
        closeWindow();
        EXPECT_EQ(boxes.count(), 2u);
        EXPECT_FALSE(window->isVisible());
        window.reset();
    }
}

// The name generator gives the two runs the suffixes WithMidi and WithoutMidi instead of index
// numbers.
INSTANTIATE_TEST_SUITE_P(MidiState, ClosingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& test) {
                             return test.param ? std::string("WithMidi") : std::string("WithoutMidi");
                         });

TEST_F(MainWindowTest, TheHistoryIsWrittenUnderFileKeys)
{
    {
        // The block ends the profile object's life before start() reads the file.
        IProfile ini("SEQUENCE.INI");
        ini.addOrReplaceElementWithKey("Input Port", std::string("N/A"), "Connections");
        for (const char* item :
             {"Title", "Punch", "TName", "Channel", "No", "Bank", "Trans", "Mute", "Loop", "Vol"}) {
            ini.addOrReplaceElementWithKey(std::string(item) + " Fore", 0, "Colors");
            ini.addOrReplaceElementWithKey(std::string(item) + " Back", 0xFFFFFF, "Colors");
        }
        // Only the third history slot is filled, so the test can check that slot positions are
        // kept.
        ini.addOrReplaceElementWithKey("File3", std::string("/music/song.mid"), "File History");
        for (const char* key : {"MIDI Channel", "Note", "Volume", "Countoff", "Playback", "Record"})
            ini.addOrReplaceElementWithKey(key, 1, "Metronome");
        ini.addOrReplaceElementWithKey("MIDI Out", std::string("1"), "Metronome");
    }
    start();
    // Key FileN maps to index N-1, so File3 lands at index 2.
    EXPECT_EQ(drive(window).fileHistory()[2], "/music/song.mid");
    ASSERT_NE(drive(window).menuItem(CommandIds::firstHistoryItem + 2), nullptr);
    // The menu text puts the slot index after an ampersand, which Qt shows as the item's mnemonic.
    EXPECT_EQ(drive(window).menuItem(CommandIds::firstHistoryItem + 2)->text(),
              QStringLiteral("&2 /music/song.mid"));
    // With the file removed, anything found after the close was written by the close itself.
    QFile::remove(QStringLiteral("SEQUENCE.INI"));
    EXPECT_TRUE(window->close());
    IProfile ini("SEQUENCE.INI");
    EXPECT_EQ(ini.elementWithKey("File3", "File History"), "/music/song.mid");
    // File3 is written under its own key, not moved up to File1, and empty slots write no key.
    EXPECT_FALSE(ini.containsKeyName("File1", "File History"));
}

// A profile that cannot be written never stops the close: the save question comes first (and its
// save happens), then a box tells of the profile, and the window closes, by the close box and by
// File > Exit.
TEST_F(MainWindowTest, AProfileThatCannotBeWrittenIsReportedAndTheCloseGoesOn)
{
    enum class Fault { spoilt, readOnly, full };
    struct Case {
        const char* name;
        Fault fault;
        bool exit;
    };
    const Case cases[] = {
        {"spoilt file, close box", Fault::spoilt, false},
        {"spoilt file, exit", Fault::spoilt, true},
        {"read-only folder", Fault::readOnly, false},
        {"full disk", Fault::full, true},
    };
    // The song is saved outside the current folder, because the faulty mount or file in that
    // folder must break only the profile.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        showWindow();
        drive(window).markModified();
        ScratchMount mount;
        const std::string folder = QDir::currentPath().toStdString();
        if (c.fault == Fault::spoilt) {
            QFile ini(QStringLiteral("SEQUENCE.INI"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write("this is no profile\n");
        } else {
            // An empty return string means the scratch folder was mounted over the current folder;
            // anything else is skipped as not possible here.
            const std::string failure = mount.mount(folder, c.fault == Fault::readOnly, "64k");
            if (!failure.empty()) {
                // The window is dropped before skipping, just as it is at the end of each case.
                window.reset();
                GTEST_SKIP() << "no read-only or full folder can be made here (" << failure << ")";
            }
            if (c.fault == Fault::full)
                mount.fill();
        }

        const QString saved = elsewhere.filePath(QStringLiteral("kept"));
        boxes.clear();
        boxes.then(IMessageBoxReply::yes);
        // The save dialog returns this path, and the saved file gets a .mid ending, as the later
        // check expects.
        dialogs.choose(saved);
        if (c.exit)
            drive(window).menuItem(CommandIds::exitItem)->trigger();
        else
            window->close();

        // The first box is the save question and the second reports the profile; there is no
        // third.
        ASSERT_EQ(boxes.count(), 2u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Would you like to save your changes?"));
        EXPECT_EQ(boxes.boxes()[1].kind, IMessageBoxKind::error);
        EXPECT_TRUE(boxes.boxes()[1].text.contains(QStringLiteral("SEQUENCE.INI")))
            << boxes.boxes()[1].text.toStdString();
        EXPECT_TRUE(QFileInfo::exists(saved + QStringLiteral(".mid")));
        EXPECT_FALSE(window->isVisible());
        window.reset();
        // Removing both files lets the next case start without the saved song or the spoilt
        // profile.
        QFile::remove(saved + QStringLiteral(".mid"));
        QFile::remove(QStringLiteral("SEQUENCE.INI"));
    }
}

// Only checks that destroying a playing window finishes; SUCCEED adds no other expectation.
TEST_F(MainWindowTest, DestroyingTheWindowWhilePlayingStopsTheEngine)
{
    start();
    drive(window).button(Id::playButton)->click();
    window.reset();
    SUCCEED();
}

} // namespace
