// The comments window: its text survives hiding, and the tool-bar buttons edit the selection.
#include "maps/IComments.h"
#include "services/CommandIds.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{

class CommentsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        comments = std::make_unique<IComments>(CommandIds::commentsWindowId, nullptr, nullptr);
        comments->initializePart();
        QApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
    }

    // Selects characters [from, to) of the edit area.
    void select(int from, int to)
    {
        QTextCursor cursor = comments->editArea()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        comments->editArea()->setTextCursor(cursor);
    }
    void click(IComments::ChildOffset offset) { comments->toolButton(offset)->click(); }
    static QString clipboard() { return QApplication::clipboard()->text(); }

    std::unique_ptr<IComments> comments;
};

TEST_F(CommentsTest, TextHiddenWithOkAndShownAgainIsStillThere)
{
    comments->show();
    comments->setText(QStringLiteral("Verse in D minor\nBridge modulates"));
    comments->okButton()->click();
    EXPECT_FALSE(comments->isVisible());
    comments->show();
    EXPECT_TRUE(comments->isVisible());
    EXPECT_EQ(comments->text(), QStringLiteral("Verse in D minor\nBridge modulates"));
}

TEST_F(CommentsTest, SetTextReplacesTheWholeText)
{
    comments->setText(QStringLiteral("old"));
    comments->setText(QString());
    EXPECT_EQ(comments->text(), QString());
    comments->setText(QStringLiteral("conductor track text"));
    EXPECT_EQ(comments->text(), QStringLiteral("conductor track text"));
}

TEST_F(CommentsTest, OnlyTheUsersChangesCountAsEdits)
{
    QSignalSpy edits(comments.get(), &IComments::edited);
    comments->setText(QStringLiteral("from the file"));
    comments->setText(QString());
    EXPECT_EQ(edits.count(), 0);

    comments->editArea()->insertPlainText(QStringLiteral("typed"));
    EXPECT_GE(edits.count(), 1);
    edits.clear();
    select(0, 5);
    click(IComments::clearOffset);
    EXPECT_GE(edits.count(), 1);
    // Buttons that change nothing are no edit.
    edits.clear();
    select(0, 0);
    click(IComments::copyOffset);
    EXPECT_EQ(edits.count(), 0);
}

TEST_F(CommentsTest, ButtonsWithNothingSelectedChangeNothing)
{
    comments->setText(QStringLiteral("abc"));
    select(1, 1);
    for (auto offset : {IComments::cutOffset, IComments::copyOffset, IComments::clearOffset}) {
        SCOPED_TRACE(offset);
        click(offset);
        EXPECT_EQ(comments->text(), QStringLiteral("abc"));
        EXPECT_EQ(clipboard(), QStringLiteral("on the clipboard"));
    }
}

TEST_F(CommentsTest, CutCopyPasteAndClearWorkOnTheSelection)
{
    struct Case {
        IComments::ChildOffset button;
        QString textAfter;
        QString clipboardAfter;
    };
    const Case cases[] = {
        {IComments::cutOffset, QStringLiteral("ab  ef"), QStringLiteral("cd")},
        {IComments::copyOffset, QStringLiteral("ab cd ef"), QStringLiteral("cd")},
        {IComments::pasteOffset, QStringLiteral("ab on the clipboard ef"),
         QStringLiteral("on the clipboard")},
        {IComments::clearOffset, QStringLiteral("ab  ef"), QStringLiteral("on the clipboard")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
        comments->setText(QStringLiteral("ab cd ef"));
        select(3, 5);
        click(c.button);
        EXPECT_EQ(comments->text(), c.textAfter);
        EXPECT_EQ(clipboard(), c.clipboardAfter);
    }
}

TEST_F(CommentsTest, ButtonsDoNothingBeforeInitializePart)
{
    IComments fresh(CommandIds::commentsWindowId, nullptr, nullptr);
    QSignalSpy ready(&fresh, &IComments::ready);
    fresh.setText(QStringLiteral("keep"));
    fresh.show();
    fresh.okButton()->click();
    EXPECT_TRUE(fresh.isVisible());
    fresh.initializePart();
    EXPECT_EQ(ready.count(), 1);
    fresh.okButton()->click();
    EXPECT_FALSE(fresh.isVisible());
    EXPECT_EQ(fresh.text(), QStringLiteral("keep"));
}

TEST_F(CommentsTest, WindowLayoutIdsAndDefaults)
{
    EXPECT_EQ(comments->windowTitle(), QStringLiteral("Comments"));
    EXPECT_FALSE(comments->isVisible());
    const Qt::WindowFlags style = IComments::defaultStyle();
    EXPECT_FALSE(style & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(style & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(style & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(style & Qt::WindowMaximizeButtonHint);
    const IRectangle frame = IComments::defaultFramingSpec();
    EXPECT_EQ(frame.left, 150);
    EXPECT_EQ(frame.width(), 430);
    EXPECT_EQ(frame.height(), 370);

    EXPECT_EQ(comments->editArea()->objectName(), QStringLiteral("15301"));
    EXPECT_EQ(comments->okButton()->objectName(), QStringLiteral("15302"));
    EXPECT_EQ(comments->okButton()->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(comments->toolBar()->windowTitle(), QStringLiteral("Comments Editing Controls"));
    EXPECT_GE(comments->editArea()->minimumWidth(), 388);
    EXPECT_GE(comments->editArea()->minimumHeight(), 228);

    // Cut, Copy, Paste, Clear, in that order, with their fly-over texts.
    const QList<QToolButton*> buttons =
        comments->toolBar()->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    QStringList order;
    for (QToolButton* button : buttons)
        if (!button->objectName().isEmpty() && button->objectName() != "qt_toolbar_ext_button")
            order << button->objectName() + "=" + button->toolTip();
    EXPECT_EQ(order, (QStringList{"15306=Cut", "15307=Copy", "15308=Paste", "15309=Clear"}));
    EXPECT_EQ(comments->toolButton(IComments::copyOffset)->statusTip(),
              QStringLiteral("Copy selected text to clipboard"));
    EXPECT_EQ(comments->statusTip(), QStringLiteral("Enter any comments or text for the sequence"));
    EXPECT_EQ(comments->toolTip(), QStringLiteral("Comments Window"));
}

TEST(CommentsHelpTexts, OnlyTheKnownIdsHaveTexts)
{
    EXPECT_EQ(IComments::shortHelpText(15309), QStringLiteral("Clear"));
    EXPECT_EQ(IComments::longHelpText(15306), QStringLiteral("Cut selected text to the clipboard"));
    EXPECT_EQ(IComments::shortHelpText(15301), QString());
    EXPECT_EQ(IComments::longHelpText(15302), QString());
    // Another window id has no strings at all.
    IComments other(16000, nullptr, nullptr);
    EXPECT_EQ(other.toolButton(IComments::cutOffset)->toolTip(), QString());
}

} // namespace
