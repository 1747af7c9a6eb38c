// The bar counter: its worker wakes on postUpdate and has every track recount its bars on thread 1.
#include "maps/IBarsWindow.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "platform/ui/Desktop.h"
#include "services/CommandIds.h"

#include <QApplication>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Two tracks of 480 ticks per quarter under 4/4 from bar 1 and 3/4 from bar 3: a track whose last
// event lies in bar 4 ends with 1440 ticks per bar, one that stays in bar 1 with 1920.
class BarsWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        auto song = std::make_shared<SongState>();
        song->meterMap.add(MeterMapEntry{4, 4, 1});
        song->meterMap.add(MeterMapEntry{3, 4, 3});
        m_Long = std::make_unique<IMidiTrack>(2, 480);
        m_Short = std::make_unique<IMidiTrack>(3, 480);
        m_Long->setSong(song);
        m_Short->setSong(song);
        // Bars 1 and 2 of 4/4 (3840 ticks), bar 3 of 3/4 (1440), then 100 ticks into bar 4.
        m_Long->addEvent(CEvent(0, 0, {0x90, 60, 100}));
        m_Long->addEvent(CEvent(3840 + 1440 + 100, 0, {0x80, 60, 0}));
        m_Short->addEvent(CEvent(10, 0, {0x90, 60, 100}));
        tracks.add(m_Long.get());
        tracks.add(m_Short.get());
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

    ISequence<IMidiTrack*> tracks;
    std::unique_ptr<IMidiTrack> m_Long;
    std::unique_ptr<IMidiTrack> m_Short;
};

TEST_F(BarsWindowTest, PostUpdateRecountsEveryTrackOnThread1)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, &tracks);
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
    EXPECT_EQ(m_Long->ticksPerBar(), 1440);
    EXPECT_EQ(m_Short->ticksPerBar(), 1920);
}

TEST_F(BarsWindowTest, ShowsTheBarsItCountsAtThePlaceItOpens)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, &tracks);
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
    IMidiTrack empty(4, 480);
    tracks.add(&empty);
    window.postUpdate();
    ASSERT_TRUE(waitForRecount(window));
    EXPECT_EQ(window.countsText(), QStringLiteral("Sequence: 4 bars\nConductor: 4 bars\nTrack 1: 1 bar"));
    tracks.removeAtPosition(3);

    // A sequence of one track (type 0) calls it track 1.
    tracks.removeAtPosition(2);
    window.postUpdate();
    ASSERT_TRUE(waitForRecount(window));
    EXPECT_EQ(window.countsText(), QStringLiteral("Sequence: 4 bars\nTrack 1: 4 bars"));
}

TEST_F(BarsWindowTest, SeveralPostsBeforeTheRecountGiveOneRecount)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, &tracks);
    window.initializePart();
    for (int i = 0; i < 5; ++i)
        window.postUpdate();
    ASSERT_TRUE(waitForRecount(window));
    settle();
    EXPECT_EQ(window.recountCount(), 1);
}

TEST_F(BarsWindowTest, PostAfterARecountGivesAnother)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, &tracks);
    window.initializePart();
    window.postUpdate();
    ASSERT_TRUE(waitForRecount(window));

    // The track list changes, then the window is told: the new track is counted too.
    IMidiTrack added(4, 480);
    added.setSong(m_Long->songState());
    added.addEvent(CEvent(3840 + 1, 0, {0x90, 60, 100}));
    tracks.add(&added);
    window.postUpdate();
    ASSERT_TRUE(waitForRecount(window));
    EXPECT_EQ(window.recountCount(), 2);
    EXPECT_EQ(added.ticksPerBar(), 1440);
    tracks.removeAtPosition(3);
}

TEST_F(BarsWindowTest, NoPostNoRecount)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, &tracks);
    window.initializePart();
    settle();
    EXPECT_EQ(window.recountCount(), 0);
}

TEST_F(BarsWindowTest, PostWhileHiddenStillRecounts)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, &tracks);
    window.initializePart();
    ASSERT_FALSE(window.isVisible());
    window.postUpdate();
    ASSERT_TRUE(waitForRecount(window));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(m_Long->ticksPerBar(), 1440);
}

TEST_F(BarsWindowTest, CloseHidesTheWindowOnceItsHandlerIsAttached)
{
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, &tracks);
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
        IBarsWindow waiting(CommandIds::windowId, nullptr, nullptr, &tracks);
        waiting.initializePart();
    }
    {
        auto queued = std::make_unique<IBarsWindow>(CommandIds::windowId, nullptr, nullptr, &tracks);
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
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, &tracks);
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

TEST_F(BarsWindowTest, EmptyTrackListAndNullTracksAreCountedWithoutHarm)
{
    ISequence<IMidiTrack*> none;
    none.add(nullptr);
    IBarsWindow window(CommandIds::windowId, nullptr, nullptr, &none);
    window.postUpdate();
    ASSERT_TRUE(waitForRecount(window));
    EXPECT_EQ(window.recountCount(), 1);
}

} // namespace
