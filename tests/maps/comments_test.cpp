// The comments window: its text survives hiding, and the tool-bar buttons edit the selection.
#include "maps/IComments.h"
#include "services/CommandIds.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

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

// A line of distinct words, so that a character lost, doubled or moved anywhere shows.
QString wordLine(int words)
{
    QString line;
    for (int i = 0; i < words; ++i)
        line += QStringLiteral("w%1 ").arg(i, 5, 10, QLatin1Char('0'));
    return line;
}

// Equal texts, or where they first differ (a long text is not printed whole).
::testing::AssertionResult sameText(const QString& actual, const QString& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const auto differ = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const qsizetype at = differ.first - actual.begin();
    const qsizetype from = std::max<qsizetype>(0, at - 10);
    return ::testing::AssertionFailure()
           << "lengths " << actual.size() << " and " << expected.size() << ", first difference at " << at
           << ": \"" << actual.mid(from, 30).toStdString() << "\" where \""
           << expected.mid(from, 30).toStdString() << "\" was expected";
}

// The texts the window gives back as they were given, shown after they were set (while hidden) or
// set while shown; the edit area's lines never split a character made of two UTF-16 units.
TEST_F(CommentsTest, EveryTextComesBackWhole)
{
    const QString line = wordLine(6000);
    const QString noSpaces(40000, QLatin1Char('x'));
    QString pairs = QStringLiteral("a");
    while (pairs.size() < 40000)
        pairs += QString::fromUtf8("\xF0\x9F\x8E\xB5"); // one character, two UTF-16 units
    const QString texts[] = {
        QString(),
        QStringLiteral("Verse in D minor"),
        QStringLiteral("Verse in D minor\nBridge modulates\n\nCoda\n"),
        line,
        QStringLiteral("Intro\n") + line + QStringLiteral("\n\n") + line + QStringLiteral("\nCoda"),
        noSpaces.left(16384),
        noSpaces.left(16385),
        noSpaces,
        pairs,
        line + QString::fromUtf8("\xC2\xA0\xE2\x80\xA8") + line, // a non-breaking space, a line separator
    };
    for (bool shown : {false, true}) {
        for (const QString& text : texts) {
            SCOPED_TRACE(testing::Message()
                         << (shown ? "set while shown, " : "shown after set, ") << "length " << text.size());
            comments->hide();
            comments->setText(QString());
            if (shown)
                comments->show();
            comments->setText(text);
            comments->show();
            // The edit area gives a non-breaking space as a space and a line separator as a line
            // feed, as it always has.
            QString expected = text;
            expected.replace(QChar::Nbsp, u' ').replace(QChar::LineSeparator, u'\n');
            EXPECT_TRUE(sameText(comments->text(), expected));
            EXPECT_EQ(comments->commentText(), expected.toStdString());
            const QTextDocument* document = comments->editArea()->document();
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
                EXPECT_FALSE(!block.text().isEmpty() && block.text().front().isLowSurrogate())
                    << "at " << block.position();
        }
    }
}

// Edits in the comments window change its text as they would a plain string, next to the breaks
// between the lines the edit area shows a long line as, and next to line breaks. Each case acts
// around an anchor: the start of the first line of the edit area that continues a long line, or of
// the second line if no line is that long; offsets are positions of the edit area from there.
class CommentsEditTest : public CommentsTest
{
  protected:
    enum Action { type, enter, backspace, del, clear, cut, copy, paste };

    // The document position of every character of `text` (and of its end), the edit area's lines
    // matched to it as set: a line of the edit area that ends where the text holds no line feed
    // continues in the next one (a long line is never cut next to a line feed).
    static std::vector<int> positionsOf(const QString& text, const QTextDocument& document)
    {
        std::vector<int> positions;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (int i = 0; i < block.length() - 1; ++i)
                positions.push_back(block.position() + i);
            const auto index = static_cast<qsizetype>(positions.size());
            if (block.next().isValid() && index < text.size() && text[index] == u'\n')
                positions.push_back(block.position() + block.length() - 1);
        }
        positions.push_back(document.characterCount() - 1);
        return positions;
    }

    struct Case {
        const char* what;
        int from; // the cursor (and the selection's start), from the anchor
        int to;   // the selection's end
        Action action;
        QString typed; // what is typed or pasted
    };

    void check(const QString& text, const Case& c)
    {
        SCOPED_TRACE(c.what);
        comments->setText(text);
        comments->show();
        QPlainTextEdit* edit = comments->editArea();
        const std::vector<int> positions = positionsOf(text, *edit->document());
        ASSERT_EQ(positions.size(), static_cast<std::size_t>(text.size()) + 1) << "the lines match the text";
        int anchor = edit->document()->begin().next().position();
        for (QTextBlock block = edit->document()->begin().next(); block.isValid(); block = block.next()) {
            if (!std::binary_search(positions.begin(), positions.end(), block.position() - 1)) {
                anchor = block.position();
                break;
            }
        }
        // The text's indices of the positions: a position at a break between lines of the edit area
        // is where the next line's text starts.
        const auto indexOf = [&](int position) {
            return static_cast<qsizetype>(std::lower_bound(positions.begin(), positions.end(), position) -
                                          positions.begin());
        };
        const qsizetype from = indexOf(anchor + c.from);
        const qsizetype to = indexOf(anchor + c.to);
        select(anchor + c.from, anchor + c.to);
        QApplication::clipboard()->setText(c.action == paste ? c.typed : QStringLiteral("on the clipboard"));

        QString expected = text;
        QString clipboardAfter = QApplication::clipboard()->text();
        switch (c.action) {
        case type:
            QTest::keyClicks(edit, c.typed);
            expected.replace(from, to - from, c.typed);
            break;
        case enter:
            QTest::keyClick(edit, Qt::Key_Return);
            expected.replace(from, to - from, QStringLiteral("\n"));
            break;
        case backspace:
            QTest::keyClick(edit, Qt::Key_Backspace);
            if (from != to)
                expected.remove(from, to - from);
            else if (from > 0)
                expected.remove(from - 1, 1);
            break;
        case del:
            QTest::keyClick(edit, Qt::Key_Delete);
            expected.remove(from, std::max<qsizetype>(to - from, 1));
            break;
        case clear:
            click(IComments::clearOffset);
            expected.remove(from, to - from);
            break;
        case cut:
            click(IComments::cutOffset);
            clipboardAfter = text.mid(from, to - from);
            expected.remove(from, to - from);
            break;
        case copy:
            click(IComments::copyOffset);
            clipboardAfter = text.mid(from, to - from);
            break;
        case paste:
            click(IComments::pasteOffset);
            expected.replace(from, to - from, c.typed);
            break;
        }
        EXPECT_TRUE(sameText(comments->text(), expected));
        EXPECT_TRUE(sameText(clipboard(), clipboardAfter));

        // One undo gives the text back, one redo the edit.
        edit->undo();
        EXPECT_TRUE(sameText(comments->text(), text)) << "after undo";
        edit->redo();
        EXPECT_TRUE(sameText(comments->text(), expected)) << "after redo";
    }

    const std::vector<Case> cases = {
        {"type inside a line", 5, 5, type, QStringLiteral("ab")},
        {"type at a line's start", 0, 0, type, QStringLiteral("ab")},
        {"type at the previous line's end", -1, -1, type, QStringLiteral("ab")},
        {"type over a selection across the break", -3, 3, type, QStringLiteral("ab")},
        {"type over the line's start and more", 0, 9, type, QStringLiteral("ab")},
        {"Enter inside a line", 5, 5, enter, {}},
        {"Enter at a line's start", 0, 0, enter, {}},
        {"Enter at the previous line's end", -1, -1, enter, {}},
        {"Enter over a selection across the break", -3, 3, enter, {}},
        {"Backspace at a line's start", 0, 0, backspace, {}},
        {"Backspace after a line's first character", 1, 1, backspace, {}},
        {"Backspace at the previous line's end", -1, -1, backspace, {}},
        {"Backspace on a selection across the break", -3, 3, backspace, {}},
        {"Delete at the previous line's end", -1, -1, del, {}},
        {"Delete before the previous line's last character", -2, -2, del, {}},
        {"Delete at a line's start", 0, 0, del, {}},
        {"Clear a selection across the break", -4, 4, clear, {}},
        {"Clear from a line's start on", 0, 6, clear, {}},
        {"Clear up to a line's start", -6, 0, clear, {}},
        {"Cut a selection across the break", -4, 4, cut, {}},
        {"Copy a selection across the break", -4, 4, copy, {}},
        {"Copy within a line", 1, 4, copy, {}},
        {"paste lines inside a line", 5, 5, paste, QStringLiteral("one\ntwo\nthree")},
        {"paste lines at a line's start", 0, 0, paste, QStringLiteral("one\ntwo\n")},
        {"paste lines at the previous line's end", -1, -1, paste, QStringLiteral("\none\ntwo")},
        {"paste over a selection across the break", -3, 3, paste, QStringLiteral("one\ntwo")},
    };
};

TEST_F(CommentsEditTest, OnALongLine)
{
    const QString text = wordLine(6000);
    for (const Case& c : cases)
        check(text, c);
}

TEST_F(CommentsEditTest, OnALongLineBetweenShortOnes)
{
    const QString text = QStringLiteral("Verse one\n") + wordLine(3000) + QStringLiteral("\nCoda");
    for (const Case& c : cases)
        check(text, c);
}

TEST_F(CommentsEditTest, OnShortLines)
{
    const QString text = QStringLiteral("Verse in D minor\nBridge modulates\nCoda");
    for (const Case& c : cases)
        check(text, c);
}

// Emptying one of the lines a long line is shown as, then typing, breaking the line and pasting
// lines there, each step checked against the same steps on a plain string.
TEST_F(CommentsTest, EditsInAnEmptiedPartOfALongLine)
{
    const QString text = wordLine(6000);
    comments->setText(text);
    comments->show();
    QPlainTextEdit* edit = comments->editArea();
    const QTextBlock second = edit->document()->begin().next();
    ASSERT_TRUE(second.isValid());
    const int start = second.position();
    const int length = second.length() - 1;
    const qsizetype index = start - 1; // one break before it, which the text does not hold
    QString expected = text;

    select(start, start + length);
    click(IComments::clearOffset);
    expected.remove(index, length);
    EXPECT_TRUE(sameText(comments->text(), expected));

    // Enter on a selection that ends there (four characters and the break), undone in one step.
    select(start - 5, start);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(sameText(comments->text(), QString(expected).replace(index - 4, 4, QStringLiteral("\n"))));
    edit->undo();
    EXPECT_TRUE(sameText(comments->text(), expected));

    select(start, start);
    QTest::keyClicks(edit, QStringLiteral("xy"));
    expected.insert(index, QStringLiteral("xy"));
    EXPECT_TRUE(sameText(comments->text(), expected));

    QTest::keyClick(edit, Qt::Key_Return);
    expected.insert(index + 2, u'\n');
    EXPECT_TRUE(sameText(comments->text(), expected));

    select(start, start + 2);
    click(IComments::clearOffset);
    expected.remove(index, 2);
    EXPECT_TRUE(sameText(comments->text(), expected));
    QApplication::clipboard()->setText(QStringLiteral("one\ntwo"));
    click(IComments::pasteOffset);
    expected.insert(index, QStringLiteral("one\ntwo"));
    EXPECT_TRUE(sameText(comments->text(), expected));
    QTest::keyClick(edit, Qt::Key_Return);
    expected.insert(index + 7, u'\n');
    EXPECT_TRUE(sameText(comments->text(), expected));

    while (edit->document()->isUndoAvailable())
        edit->undo();
    EXPECT_TRUE(sameText(comments->text(), text));
}

} // namespace
