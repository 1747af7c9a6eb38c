// Sequence files dropped on the track grid: which drags the grid takes, the open that follows a
// drop (save question first, history untouched), a refused file, and no drop while the transport
// runs.
#include "MainWindowFixture.h"
#include "SequenceFiles.h"
#include "mainwindow/IArveloSequencerHosts.h"

#include "engine/IMidiTimerServices.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

namespace
{

using Id = CommandIds::Id;

class DropTest : public MainWindowTest
{
  protected:
    void TearDown() override
    {
        // The drag manager forgets the grid that took the last drag before the grid goes.
        if (window != nullptr) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(drive(window).trackGrid(), &leave);
        }
        MainWindowTest::TearDown();
    }

    static std::unique_ptr<QMimeData> filesData(const QList<QUrl>& urls)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    }
    std::unique_ptr<QMimeData> fileData(const QString& name) const
    {
        return filesData({QUrl::fromLocalFile(pathOf(name))});
    }

    bool dragEnter(const QMimeData* data)
    {
        QDragEnterEvent event(QPoint(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        QApplication::sendEvent(drive(window).trackGrid(), &event);
        return event.isAccepted();
    }
    // Drops (the drag has entered the grid before) and lets the open that the drop leaves for
    // later run. A drop reaches only the widget that took the drag when it entered.
    bool drop(const QMimeData* data, bool runLater = true)
    {
        QDropEvent event(QPointF(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        QApplication::sendEvent(drive(window).trackGrid(), &event);
        if (runLater)
            settle();
        return event.isAccepted();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(DropTest, TheGridTakesAFileOfThisMachineOnly)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QMimeData>()> data;
        bool accepted;
    };
    const Case cases[] = {
        {"a .mid file", [&] { return fileData("song.mid"); }, true},
        {"any file, whatever its name", [&] { return fileData("notes.txt"); }, true},
        {"text",
         [] {
             auto data = std::make_unique<QMimeData>();
             data->setText(QStringLiteral("/music/song.mid"));
             return data;
         },
         false},
        {"a file elsewhere", [] { return filesData({QUrl(QStringLiteral("https://example.org/song.mid"))}); },
         false},
        {"the first item counts",
         [&] {
             return filesData({QUrl(QStringLiteral("https://example.org/song.mid")),
                               QUrl::fromLocalFile(pathOf("song.mid"))});
         },
         false},
    };
    start();
    for (const Case& c : cases) {
        const auto data = c.data();
        EXPECT_EQ(dragEnter(data.get()), c.accepted) << c.name;
    }
}

TEST_F(DropTest, ADroppedFileOpensWithoutTouchingTheHistory)
{
    seqfile::write(pathOf("dropped.mid"), seqfile::threeTracks());
    start();
    const auto history = drive(window).fileHistory();
    const auto data = fileData("dropped.mid");
    ASSERT_TRUE(dragEnter(data.get()));
    EXPECT_TRUE(drop(data.get()));
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 3u);
    EXPECT_EQ(drive(window).currentPath(), pathOf("dropped.mid").toStdString());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Arvelo Sequencer - ") + pathOf("dropped.mid"));
    EXPECT_EQ(drive(window).fileHistory(), history);
    EXPECT_EQ(dialogs.count(), 0u);
}

TEST_F(DropTest, ADropAsksAboutUnsavedChangesFirst)
{
    seqfile::write(pathOf("dropped.mid"), seqfile::threeTracks());
    start();
    drive(window).markModified();
    boxes.then(IMessageBoxReply::no);
    const auto data = fileData("dropped.mid");
    ASSERT_TRUE(dragEnter(data.get()));
    drop(data.get());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Would you like to save your changes?"));
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 3u);
    EXPECT_EQ(drive(window).modified(), 0);
}

TEST_F(DropTest, ADroppedFileThatIsNoSequenceIsRefused)
{
    seqfile::write(pathOf("notes.txt"), "plain text, no sequence");
    start();
    const auto data = fileData("notes.txt");
    ASSERT_TRUE(dragEnter(data.get()));
    EXPECT_TRUE(drop(data.get()));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("This is not a valid MIDI or Arvelo Sequencer file"));
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);
    EXPECT_EQ(drive(window).currentPath(), "");
    EXPECT_EQ(window->windowTitle(), IArveloSequencer::defaultTitle());
}

TEST_F(DropTest, NoDropWhileTheTransportRuns)
{
    seqfile::write(pathOf("dropped.mid"), seqfile::threeTracks());
    start();
    showWindow();
    const auto data = fileData("dropped.mid");

    drive(window).button(Id::playButton)->click();
    ASSERT_TRUE(drive(window).engineFront()->status().playing);
    EXPECT_FALSE(dragEnter(data.get()));
    drive(window).button(Id::stopButton)->click();

    // A drag that entered while idle is not dropped once playback has started.
    ASSERT_TRUE(dragEnter(data.get()));
    drive(window).button(Id::playButton)->click();
    EXPECT_FALSE(drop(data.get()));
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);
    drive(window).button(Id::stopButton)->click();

    // A drop taken while idle does not open once playback has started before the open ran.
    ASSERT_TRUE(dragEnter(data.get()));
    EXPECT_TRUE(drop(data.get(), false));
    drive(window).button(Id::playButton)->click();
    settle();
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);
    EXPECT_EQ(drive(window).currentPath(), "");
    drive(window).button(Id::stopButton)->click();
    EXPECT_EQ(boxes.count(), 0u);
}

// A paused playback still holds the tracks and the window's playing state.
TEST_F(DropTest, NoDropWhilePaused)
{
    seqfile::write(pathOf("dropped.mid"), seqfile::threeTracks());
    start();
    showWindow();
    const auto data = fileData("dropped.mid");
    drive(window).button(Id::playButton)->click();
    drive(window).button(Id::pauseButton)->click();
    ASSERT_FALSE(drive(window).engineFront()->status().playing);
    EXPECT_FALSE(dragEnter(data.get()));
    EXPECT_FALSE(drop(data.get()));
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);
    EXPECT_EQ(drive(window).currentPath(), "");

    // A drop taken before the pause does not open under it either.
    drive(window).button(Id::pauseButton)->click();
    drive(window).button(Id::stopButton)->click();
    ASSERT_TRUE(dragEnter(data.get()));
    EXPECT_TRUE(drop(data.get(), false));
    drive(window).button(Id::playButton)->click();
    drive(window).button(Id::pauseButton)->click();
    settle();
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);
    drive(window).button(Id::stopButton)->click();
    EXPECT_EQ(boxes.count(), 0u);
}

// Cancel on the save question stops the drop: the changed sequence stays.
TEST_F(DropTest, CancelOnTheSaveQuestionStopsTheDrop)
{
    seqfile::write(pathOf("dropped.mid"), seqfile::threeTracks());
    start();
    drive(window).markModified();
    boxes.then(IMessageBoxReply::cancel);
    const auto data = fileData("dropped.mid");
    ASSERT_TRUE(dragEnter(data.get()));
    drop(data.get());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Would you like to save your changes?"));
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::yesNoCancel);
    EXPECT_EQ(boxes.mismatches(), 0);
    EXPECT_EQ(dialogs.count(), 0u); // no save was tried
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);
    EXPECT_EQ(drive(window).currentPath(), "");
    EXPECT_EQ(drive(window).modified(), 1);
}

} // namespace
