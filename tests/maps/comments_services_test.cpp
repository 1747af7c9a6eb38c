// The comments window through the services: the sequence code reads and replaces its text as
// ICommentsText, and the user's edits are changes of the song in its real document.
#include "maps/IComments.h"
#include "services/CommandIds.h"
#include "services/ICommentsText.h"
#include "services/ITransportState.h"
#include "services/SongDocument.h"
#include "support/ServiceFakes.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

class CommentsServicesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        song.setTransport(&transport);
        song.changes().subscribe(notices);
        window = std::make_unique<IComments>(CommandIds::commentsWindowId, nullptr, nullptr);
        window->initializePart();
        window->setSong(&song);
    }
    void TearDown() override { song.changes().unsubscribe(notices); }

    ICommentsText& text() { return *window; }

    fakes::FakeTransport transport;
    SongDocument song;
    fakes::NoticeLog notices;
    std::unique_ptr<IComments> window;
};

TEST_F(CommentsServicesTest, TheSequenceCodesTextRoundTripsWithoutMarkingAChange)
{
    EXPECT_EQ(text().commentText(), "");
    // Lines and characters beyond ASCII come back as they were given (UTF-8).
    const std::string comments = "Verse in D minor\nCoda: \xC3\xBC"
                                 "ber alles\n";
    text().setCommentText(comments);
    EXPECT_EQ(text().commentText(), comments);
    EXPECT_EQ(window->editArea()->toPlainText(), QString::fromUtf8(comments.c_str()));
    text().setCommentText(std::string());
    EXPECT_EQ(text().commentText(), "");
    EXPECT_EQ(song.isModified(), 0);
}

// Each kind of edit is a change of the song, also while the transport runs (the comments are
// nothing the engine plays): the song is marked modified, and no view is told of a track.
TEST_F(CommentsServicesTest, EveryKindOfUserEditMarksTheSong)
{
    text().setCommentText("abc");
    window->showComments();
    ASSERT_TRUE(window->isVisible());

    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "transport running" : "transport stopped");
        transport.running = running;
        song.setModified(0);
        QTest::keyClicks(window->editArea(), "d");
        EXPECT_EQ(song.isModified(), 1);

        song.setModified(0);
        window->editArea()->selectAll();
        window->toolButton(IComments::clearOffset)->click();
        EXPECT_EQ(text().commentText(), "");
        EXPECT_EQ(song.isModified(), 1);

        song.setModified(0);
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        window->toolButton(IComments::pasteOffset)->click();
        EXPECT_EQ(text().commentText(), "pasted");
        EXPECT_EQ(song.isModified(), 1);
    }
    EXPECT_TRUE(notices.lines.empty());
}

TEST_F(CommentsServicesTest, WithoutASongEditsStillReachTheEditedSignalOnly)
{
    window->setSong(nullptr);
    QSignalSpy edits(window.get(), &IComments::edited);
    QTest::keyClicks(window->editArea(), "x");
    EXPECT_EQ(text().commentText(), "x");
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(song.isModified(), 0);
}

TEST_F(CommentsServicesTest, TheOwnerDeletesTheWindowThroughItsService)
{
    ICommentsText* service = window.release();
    service->showComments();
    delete service; // the main window holds the comments only as their service
}

} // namespace
