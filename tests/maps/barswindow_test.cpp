// The bar counter: its worker wakes on postUpdate and on the song's notices, and has every track
// of the song in its real document recount its bars on thread 1.
#include "SongOfTracks.h"
#include "maps/IBarsWindow.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "platform/ui/Desktop.h"
#include "services/CommandIds.h"
#include "services/SongDocument.h"
#include "support/EventBuilders.h"

#include <QApplication>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Two tracks of 480 ticks per quarter under 4/4 from bar 1 and 3/4 from bar 3, one to bar 4 and
// one in bar 1. The conductor holds the two time signatures, the second one on the line of bar 3,
// which counts in bar 2.
class BarsWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::vector<std::unique_ptr<IMidiTrack>> tracks;
        tracks.push_back(songs::track(1, -1, {timeSignature(0, 4, 2), timeSignature(3840, 3, 2)}));
        // Bars 1 and 2 of 4/4 (3840 ticks), bar 3 of 3/4 (1440), then 100 ticks into bar 4.
        tracks.push_back(
            songs::track(2, 0, {CEvent(0, 0, {0x90, 60, 100}), CEvent(3840 + 1440 + 100, 0, {0x80, 60, 0})}));
        tracks.push_back(songs::track(3, 0, {CEvent(10, 0, {0x90, 60, 100})}));
        arrangeSong(song, std::move(tracks));
        ASSERT_EQ(song.tracks().firstElement()->song().meterMap.numberOfElements(), 2u);
        m_Short = song.tracks().elementAtPosition(3);
    }
    void addTrack(const std::vector<CEvent>& absolute)
    {
        song.edit([&](SongWriter& writer) {
            writer.addTrack(
                songs::track(static_cast<int>(song.tracks().numberOfElements()) + 1, 0, absolute));
            return true;
        });
    }
    void deleteTrack(std::size_t position)
    {
        song.edit([&](SongWriter& writer) {
            writer.deleteTrack(*song.tracks().elementAtPosition(position));
            return true;
        });
    }

    // Runs the event loop until the window reports a recount; false after 10 s.
    static bool waitForRecount(IBarsWindow& window)
    {
        QSignalSpy spy(&window, &IBarsWindow::recounted);
        return spy.wait(10000);
    }
    // Lets queued calls run for a while, so that a recount that should not happen would.
    static void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(5);
        }
    }

    // What the window shows once it counted the song above.
    const QString counted =
        QStringLiteral("Sequence: 4 bars\nConductor: 2 bars\nTrack 1: 4 bars\nTrack 2: 1 bar");
    SongDocument song;
    const IMidiTrack* m_Short = nullptr;
};

TEST_F(BarsWindowTest, PostUpdateRecountsEveryTrackOnThread1)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, song);
    window.initializePart();
    QThread* recountThread = nullptr;
    QObject::connect(
        &window, &IBarsWindow::recounted, &window, [&] { recountThread = QThread::currentThread(); },
        Qt::DirectConnection);
    EXPECT_EQ(window.recountCount(), 0);

    window.postUpdate();
    ASSERT_TRUE(waitForRecount(window));

    EXPECT_EQ(window.recountCount(), 1);
    EXPECT_EQ(recountThread, QApplication::instance()->thread());
    EXPECT_EQ(window.countsText(), counted) << "every track counted";
}

TEST_F(BarsWindowTest, ShowsTheBarsItCountsAtThePlaceItOpens)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, song);
    window.initializePart();
    window.show();
    // From 60 to 460 pixels below the desktop's top, at its left edge.
    const IRectangle frame = desktop::frameRectangle(&window);
    EXPECT_EQ(frame.left, 1);
    EXPECT_EQ(frame.top, desktop::height() - 60);
    EXPECT_EQ(frame.height(), 400);

    window.postUpdate();
    ASSERT_TRUE(waitForRecount(window));
    // The first of several tracks is the conductor; a track without events is left out.
    addTrack({});
    ASSERT_TRUE(waitForRecount(window));
    EXPECT_EQ(window.countsText(), counted);
    deleteTrack(4);
    ASSERT_TRUE(waitForRecount(window));

    // A sequence of one track (type 0) calls it track 1.
    deleteTrack(3);
    deleteTrack(2);
    ASSERT_TRUE(waitForRecount(window));
    EXPECT_EQ(window.countsText(), QStringLiteral("Sequence: 2 bars\nTrack 1: 2 bars"));
}

TEST_F(BarsWindowTest, SeveralPostsBeforeTheRecountGiveOneRecount)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, song);
    window.initializePart();
    for (int i = 0; i < 5; ++i)
        window.postUpdate();
    ASSERT_TRUE(waitForRecount(window));
    settle();
    EXPECT_EQ(window.recountCount(), 1);
}

TEST_F(BarsWindowTest, PostAfterARecountGivesAnother)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, song);
    window.initializePart();
    window.postUpdate();
    ASSERT_TRUE(waitForRecount(window));

    // The song gets a track, and its notice wakes the window: the new track is counted too, once
    // whatever else posts before the recount runs.
    addTrack({CEvent(3840 + 1, 0, {0x90, 60, 100})});
    window.postUpdate();
    ASSERT_TRUE(waitForRecount(window));
    settle();
    EXPECT_EQ(window.recountCount(), 2);
    EXPECT_EQ(window.countsText(), counted + QStringLiteral("\nTrack 3: 3 bars"));
}

TEST_F(BarsWindowTest, NoPostNoRecount)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, song);
    window.initializePart();
    settle();
    EXPECT_EQ(window.recountCount(), 0);
}

TEST_F(BarsWindowTest, PostWhileHiddenStillRecounts)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, song);
    window.initializePart();
    ASSERT_FALSE(window.isVisible());
    window.postUpdate();
    ASSERT_TRUE(waitForRecount(window));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.countsText(), counted);
}

TEST_F(BarsWindowTest, CloseHidesTheWindowOnceItsHandlerIsAttached)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, song);
    window.initializePart();
    window.show();
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_TRUE(window.isVisible());
    // The worker survives the hiding.
    window.postUpdate();
    EXPECT_TRUE(waitForRecount(window));
}

TEST_F(BarsWindowTest, DestroyingEndsTheWorkerWhetherWaitingOrWithARecountQueued)
{
    {
        IBarsWindow waiting(CommandIds::windowId, nullptr, nullptr, song);
        waiting.initializePart();
    }
    {
        auto queued = std::make_unique<IBarsWindow>(CommandIds::windowId, nullptr, nullptr, song);
        queued->postUpdate();
        QThread::msleep(20); // let the worker ring for its recount
        queued.reset();
        // The ring went with the window: nothing runs on a dead object.
        settle();
    }
    SUCCEED();
}

TEST_F(BarsWindowTest, DefaultsAndTheWhiteClient)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, song);
    EXPECT_EQ(window.windowTitle(), "Bars");
    EXPECT_EQ(window.id(), 15000u);
    const IRectangle frame = IBarsWindow::defaultFramingSpec();
    EXPECT_EQ(frame.width(), 780);
    EXPECT_EQ(frame.height(), 400);
    EXPECT_EQ(frame.left, 1);
    EXPECT_FALSE(window.defaultStyle() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window.centralWidget(), window.viewPort());
    EXPECT_EQ(window.viewPort()->palette().color(QPalette::Window), QColor(Qt::white));
    // Nothing is shown before the first count.
    EXPECT_TRUE(window.countsText().isEmpty());
}

TEST_F(BarsWindowTest, ASongWithoutTracksIsCountedWithoutHarm)
{
    arrangeSong(song, std::vector<std::unique_ptr<IMidiTrack>>{});
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, song);
    window.postUpdate();
    ASSERT_TRUE(waitForRecount(window));
    EXPECT_EQ(window.recountCount(), 1);
    EXPECT_EQ(window.countsText(), QStringLiteral("Sequence: 0 bars"));
}

// Every change of the song the window hears of brings a recount; a change of a track's settings
// alone moves no bar and brings none.
TEST_F(BarsWindowTest, TheSongsNoticesBringARecountEach)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, song);
    window.initializePart();
    const std::function<void()> edits[] = {
        [this] {
            song.edit([this](SongWriter& writer) {
                writer.events(*m_Short).addEvent(CEvent(3840, 0, {0x80, 60, 0}));
                return true;
            });
        },
        [this] {
            addTrack({CEvent(0, 0, {0x90, 62, 90})});
        },
        [this] { deleteTrack(4); },
        [this] {
            std::vector<std::unique_ptr<IMidiTrack>> tracks;
            tracks.push_back(songs::track(1, -1, {CEvent(2 * 1920, 0, {0x90, 60, 100})}));
            arrangeSong(song, std::move(tracks));
        },
    };
    int recounts = 0;
    for (const auto& edit : edits) {
        edit();
        ASSERT_TRUE(waitForRecount(window)) << "edit " << recounts;
        EXPECT_EQ(window.recountCount(), ++recounts);
    }
    EXPECT_EQ(window.countsText(), QStringLiteral("Sequence: 2 bars\nTrack 1: 2 bars"));

    song.edit([this](SongWriter& writer) {
        writer.settings(*song.tracks().firstElement()).setName("renamed");
        return true;
    });
    settle();
    EXPECT_EQ(window.recountCount(), recounts);
}

} // namespace
