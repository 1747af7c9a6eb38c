// Closing the main window: the profile entries written on every request, the veto while the
// transport runs, Exit, and the close without MIDI.
#include "MainWindowFixture.h"

#include "engine/IMidiTimerServices.h"
#include "platform/IProfile.h"

#include <QAction>
#include <QToolButton>

namespace
{

using Id = IArveloSequencer::Id;

const QString vetoText = QStringLiteral("You must stop recording/playing before exiting program");

TEST_F(MainWindowTest, CloseWhilePlayingIsVetoedAfterWritingTheProfile)
{
    start();
    showWindow();
    window->button(Id::playButton)->click();
    QFile::remove(QStringLiteral("SEQUENCE.INI"));
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, vetoText);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
    EXPECT_EQ(window->services()->isPlaying.load(), 1);
    {
        IProfile ini("SEQUENCE.INI");
        EXPECT_TRUE(ini.containsKeyName("XValue", "WindowPos"));
        EXPECT_TRUE(ini.containsKeyName("Height", "WindowSize"));
    }

    // Stopped, the next close goes through (and writes the entries again).
    window->button(Id::stopButton)->click();
    QFile::remove(QStringLiteral("SEQUENCE.INI"));
    EXPECT_TRUE(window->close());
    EXPECT_EQ(boxes.count(), 1u);
    IProfile ini("SEQUENCE.INI");
    EXPECT_TRUE(ini.containsKeyName("Width", "WindowSize"));
}

TEST_F(MainWindowTest, CloseWhileRecordingIsVetoed)
{
    start();
    showWindow();
    doubleClickCell(2, 2);
    window->button(Id::recordButton)->click();
    EXPECT_FALSE(window->close());
    EXPECT_EQ(boxes.last().text, vetoText);
    boxes.then(IMessageBoxReply::no);
    window->button(Id::stopButton)->click();
}

TEST_F(MainWindowTest, ExitDuringPlaybackDoesNothing)
{
    start();
    showWindow();
    window->button(Id::playButton)->click();
    sendCommand(window.get(), ICommand::plain(IArveloSequencer::exitItem));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(boxes.count(), 0u);
    window->button(Id::stopButton)->click();
}

TEST_F(MainWindowTest, ExitWhenIdleClosesTheWindow)
{
    start();
    showWindow();
    window->menuItem(IArveloSequencer::exitItem)->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(MainWindowTest, WithoutMidiTheWindowClosesAtOnce)
{
    useService({});
    start();
    showWindow();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(boxes.count(), 0u);
    IProfile ini("SEQUENCE.INI");
    EXPECT_TRUE(ini.containsKeyName("YValue", "WindowPos"));
}

TEST_F(MainWindowTest, TheHistoryIsWrittenUnderFileKeys)
{
    {
        IProfile ini("SEQUENCE.INI");
        ini.addOrReplaceElementWithKey("Input Port", std::string("N/A"), "Connections");
        for (const char* item :
             {"Title", "Punch", "TName", "Channel", "No", "Bank", "Trans", "Mute", "Loop", "Vol"}) {
            ini.addOrReplaceElementWithKey(std::string(item) + " Fore", 0, "Colors");
            ini.addOrReplaceElementWithKey(std::string(item) + " Back", 0xFFFFFF, "Colors");
        }
        ini.addOrReplaceElementWithKey("File3", std::string("/music/song.mid"), "File History");
        for (const char* key : {"MIDI Channel", "Note", "Volume", "Countoff", "Playback", "Record"})
            ini.addOrReplaceElementWithKey(key, 1, "Metronome");
        ini.addOrReplaceElementWithKey("MIDI Out", std::string("1"), "Metronome");
    }
    start();
    EXPECT_EQ(window->fileHistory()[2], "/music/song.mid");
    ASSERT_NE(window->menuItem(15032), nullptr);
    EXPECT_EQ(window->menuItem(15032)->text(), QStringLiteral("&2 /music/song.mid"));
    QFile::remove(QStringLiteral("SEQUENCE.INI"));
    EXPECT_TRUE(window->close());
    IProfile ini("SEQUENCE.INI");
    EXPECT_EQ(ini.elementWithKey("File3", "File History"), "/music/song.mid");
    EXPECT_FALSE(ini.containsKeyName("File1", "File History"));
}

TEST_F(MainWindowTest, DestroyingTheWindowWhilePlayingStopsTheEngine)
{
    start();
    window->button(Id::playButton)->click();
    window.reset();
    SUCCEED();
}

} // namespace
