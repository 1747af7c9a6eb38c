// The comments window through the services: the sequence code reads and replaces its text as
// ICommentsText, and the user's edits mark a fake main window's modified flag.
#include "maps/IComments.h"
#include "services/CommandIds.h"
#include "services/ICommentsText.h"
#include "services/IModifiedFlag.h"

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

class FakeModifiedFlag : public IModifiedFlag
{
  public:
    int isModified() const override { return marks > 0 ? 1 : 0; }
    void markModified() override { ++marks; }
    int marks = 0;
};

class CommentsServicesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        window = std::make_unique<IComments>(CommandIds::commentsWindowId, nullptr, nullptr);
        window->initializePart();
        window->setModifiedFlag(&flag);
    }

    ICommentsText& text() { return *window; }

    FakeModifiedFlag flag;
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
    EXPECT_EQ(flag.marks, 0);
}

TEST_F(CommentsServicesTest, EveryKindOfUserEditMarksTheFlag)
{
    text().setCommentText("abc");
    window->showComments();
    ASSERT_TRUE(window->isVisible());

    QTest::keyClicks(window->editArea(), "d");
    EXPECT_EQ(flag.marks, 1);

    window->editArea()->selectAll();
    window->toolButton(IComments::clearOffset)->click();
    EXPECT_EQ(text().commentText(), "");
    EXPECT_EQ(flag.marks, 2);

    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    window->toolButton(IComments::pasteOffset)->click();
    EXPECT_EQ(text().commentText(), "pasted");
    EXPECT_EQ(flag.marks, 3);
}

TEST_F(CommentsServicesTest, WithoutAFlagEditsStillReachTheEditedSignalOnly)
{
    window->setModifiedFlag(nullptr);
    QSignalSpy edits(window.get(), &IComments::edited);
    QTest::keyClicks(window->editArea(), "x");
    EXPECT_EQ(text().commentText(), "x");
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(flag.marks, 0);
}

TEST_F(CommentsServicesTest, TheOwnerDeletesTheWindowThroughItsService)
{
    ICommentsText* service = window.release();
    service->showComments();
    delete service; // the main window holds the comments only as their service
}

} // namespace
