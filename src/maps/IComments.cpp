#include "maps/IComments.h"

#include "platform/IException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IPartConnection.h"
#include "services/CommandIds.h"
#include "services/ISongEditor.h"

#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace
{

// The fly-over texts (short, long) by window id, for the window created with the comments window's id.
const std::map<unsigned long, std::pair<const char*, const char*>>& helpTexts()
{
    static const std::map<unsigned long, std::pair<const char*, const char*>> texts = {
        {CommandIds::commentsWindowId, {"Comments Window", "Enter any comments or text for the sequence"}},
        {15306, {"Cut", "Cut selected text to the clipboard"}},
        {15307, {"Copy", "Copy selected text to clipboard"}},
        {15308, {"Paste", "Paste text from clipboard"}},
        {15309, {"Clear", "Clear selected text from window"}},
    };
    return texts;
}

// The tool-bar bitmaps, drawn here: scissors, two sheets, a clipboard and an eraser cross.
QIcon toolIcon(IComments::ChildOffset offset)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    switch (offset) {
    case IComments::cutOffset:
        painter.drawLine(QPointF(5, 2), QPointF(13, 13));
        painter.drawLine(QPointF(15, 2), QPointF(7, 13));
        painter.drawEllipse(QPointF(6, 15.5), 2.5, 2.5);
        painter.drawEllipse(QPointF(14, 15.5), 2.5, 2.5);
        break;
    case IComments::copyOffset:
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(3, 2, 9, 11));
        painter.drawRect(QRectF(8, 7, 9, 11));
        break;
    case IComments::pasteOffset:
        painter.setBrush(QColor(0xC8, 0xA0, 0x64));
        painter.drawRect(QRectF(3, 3, 14, 15));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(7, 1.5, 6, 3));
        painter.drawRect(QRectF(6, 7, 8, 9));
        break;
    default:
        painter.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2.5));
        painter.drawLine(QPointF(4, 4), QPointF(16, 16));
        painter.drawLine(QPointF(16, 4), QPointF(4, 16));
        break;
    }
    return QIcon(pixmap);
}

// The longest line the edit area shows as one: it lays a line out whole at every change, and a
// line this long takes it a few milliseconds.
constexpr qsizetype longestShownLine = 16384;
// A longer line is cut after the last space this close to the piece's end, if there is one, so
// that a cut looks like a wrap.
constexpr qsizetype wordSearch = 256;

// Marks (on the character format of a block separator) a break between two lines of the edit area
// that the text does not hold.
constexpr int displayBreakProperty = QTextFormat::UserProperty + 1;

// The characters at which the edit area's document starts a new block.
bool breaksBlock(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case QChar::ParagraphSeparator:
    case 0xFDD0: // the document's beginning and end of frame
    case 0xFDD1:
        return true;
    default:
        return false;
    }
}

// Where the display breaks go in the text (before the characters at these indices): they cut the
// text's long lines into pieces of at most longestShownLine characters, neither inside a surrogate
// pair nor next to a line break.
std::vector<qsizetype> displayBreaks(const QString& text)
{
    std::vector<qsizetype> breaks;
    const qsizetype size = text.size();
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && !breaksBlock(text[i]))
            continue;
        qsizetype pieceStart = lineStart;
        while (i - pieceStart > longestShownLine) {
            qsizetype cut = pieceStart + longestShownLine;
            for (qsizetype after = cut; after > cut - wordSearch; --after) {
                if (text[after - 1] == u' ') {
                    cut = after;
                    break;
                }
            }
            if (text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
                --cut;
            breaks.push_back(cut);
            pieceStart = cut;
        }
        lineStart = i + 1;
    }
    return breaks;
}

// Whether the separator before this block is a display break.
bool followsDisplayBreak(const QTextBlock& block)
{
    return block.position() > 0 && block.charFormat().boolProperty(displayBreakProperty);
}

// `shown`, which the document holds from position `from` on (one character for each position),
// without the display breaks.
QString withoutDisplayBreaks(const QString& shown, const QTextDocument& document, int from)
{
    QString whole;
    qsizetype copied = 0;
    const qsizetype end = from + shown.size();
    for (QTextBlock block = document.findBlock(from).next(); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (!followsDisplayBreak(block))
            continue;
        if (copied == 0)
            whole.reserve(shown.size());
        const qsizetype separator = block.position() - 1 - from;
        whole.append(QStringView(shown).sliced(copied, separator - copied));
        copied = separator + 1;
    }
    if (copied == 0)
        return shown;
    whole.append(QStringView(shown).sliced(copied));
    return whole;
}

// The selection as the document's plain text gives it: line breaks as line feeds, non-breaking
// spaces as spaces.
QString plainSelectedText(const QTextCursor& cursor)
{
    QString text = cursor.selectedText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c.unicode() == 0xFDD0 ||
            c.unicode() == 0xFDD1)
            c = u'\n';
        else if (c == QChar::Nbsp)
            c = u' ';
    }
    return text;
}

} // namespace

class IComments::ICommentsEdit : public QPlainTextEdit
{
  public:
    using QPlainTextEdit::QPlainTextEdit;

    // Replaces the document with `text`, its long lines cut by display breaks.
    void showText(const QString& text)
    {
        const std::vector<qsizetype> breaks = displayBreaks(text);
        m_HasDisplayBreaks = !breaks.empty();
        if (breaks.empty()) {
            setPlainText(text);
            return;
        }
        setPlainText(text.first(breaks.front()));

        // The other pieces follow, each after a marked separator. They are part of the text as set,
        // not an edit to undo, and one edit block lets the document's layout hear of them once.
        QTextDocument* textDocument = document();
        const bool undo = textDocument->isUndoRedoEnabled();
        textDocument->setUndoRedoEnabled(false);
        QTextCursor cursor(textDocument);
        cursor.movePosition(QTextCursor::End);
        const QTextCharFormat plain = cursor.charFormat();
        QTextCharFormat mark = plain;
        mark.setProperty(displayBreakProperty, true);
        cursor.beginEditBlock();
        for (std::size_t i = 0; i < breaks.size(); ++i) {
            const qsizetype end = i + 1 < breaks.size() ? breaks[i + 1] : text.size();
            cursor.insertBlock(cursor.blockFormat(), mark);
            cursor.insertText(text.sliced(breaks[i], end - breaks[i]), plain);
        }
        cursor.endEditBlock();
        textDocument->setUndoRedoEnabled(undo);
        textDocument->setModified(false);
    }

    // The text, without the display breaks.
    QString wholeText() const
    {
        const QString shown = toPlainText();
        return m_HasDisplayBreaks ? withoutDisplayBreaks(shown, *document(), 0) : shown;
    }

  protected:
    // Backspace and Delete next to a display break remove the character beyond it, as in the
    // text. Enter makes a line break of the text even where the cursor follows a display break:
    // the edit area's own Enter would give the new separator the character format before it, which
    // can be a display break's (and on a selection that ends in an empty line it would change the
    // selection's format in a step of undo of its own, which undoing the line break leaves).
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!m_HasDisplayBreaks || isReadOnly()) {
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        QTextCursor cursor = textCursor();
        if (event->matches(QKeySequence::InsertParagraphSeparator)) {
            QTextCharFormat format = cursor.charFormat();
            format.clearProperty(displayBreakProperty);
            cursor.insertBlock(cursor.blockFormat(), format);
            setTextCursor(cursor);
            event->accept();
            return;
        }
        if (!cursor.hasSelection()) {
            const bool backward = (event->key() == Qt::Key_Backspace &&
                                   (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) ||
                                  event->matches(QKeySequence::DeleteStartOfWord);
            const bool forward =
                event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteEndOfWord);
            const int start = cursor.position();
            if (backward) {
                while (cursor.atBlockStart() && followsDisplayBreak(cursor.block()))
                    cursor.setPosition(cursor.position() - 1);
            } else if (forward) {
                while (cursor.atBlockEnd() && followsDisplayBreak(cursor.block().next()))
                    cursor.setPosition(cursor.position() + 1);
            }
            if (cursor.position() != start)
                setTextCursor(cursor);
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    // A selection across a display break is copied as the text holds it.
    QMimeData* createMimeDataFromSelection() const override
    {
        const QTextCursor cursor = textCursor();
        if (m_HasDisplayBreaks) {
            const QString shown = plainSelectedText(cursor);
            QString whole = withoutDisplayBreaks(shown, *document(), cursor.selectionStart());
            if (whole.size() != shown.size()) {
                auto* copied = new QMimeData;
                copied->setText(whole);
                return copied;
            }
        }
        return QPlainTextEdit::createMimeDataFromSelection();
    }

    // Line breaks pasted where the cursor follows a display break are line breaks of the text.
    void insertFromMimeData(const QMimeData* source) override
    {
        const int start = textCursor().selectionStart();
        QPlainTextEdit::insertFromMimeData(source);
        if (m_HasDisplayBreaks)
            keepLineBreaks(start, textCursor().position());
    }

  private:
    // A paste takes the character format of what precedes it, which can be a display break's: the
    // separators pasted in [from, to) lose the mark, in the same step of undo.
    void keepLineBreaks(int from, int to)
    {
        for (QTextBlock block = document()->findBlock(from).next(); block.isValid() && block.position() <= to;
             block = block.next()) {
            if (!followsDisplayBreak(block))
                continue;
            QTextCharFormat format = block.charFormat();
            format.clearProperty(displayBreakProperty);
            QTextCursor separator(document());
            separator.setPosition(block.position() - 1);
            separator.setPosition(block.position(), QTextCursor::KeepAnchor);
            const QSignalBlocker quiet(this); // the user's edit has announced the change
            separator.joinPreviousEditBlock();
            separator.setCharFormat(format);
            separator.endEditBlock();
        }
    }

    // Whether the document may hold display breaks; a document without them is left to the
    // edit area alone.
    bool m_HasDisplayBreaks = false;
};

class IComments::ICommentsConnection : public IActionConnection
{
  public:
    using IActionConnection::IActionConnection;
};

IRectangle IComments::defaultFramingSpec()
{
    return IRectangle::fromSize(150, desktop::height() - 401, 430, 370);
}

Qt::WindowFlags IComments::defaultStyle()
{
    // Title bar, sizing border and maximize button; no minimize button and no system menu, so no
    // close box either: Ok puts the window away.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint;
}

QString IComments::defaultTitle()
{
    return QStringLiteral("Comments");
}

QString IComments::shortHelpText(unsigned long windowId)
{
    const auto found = helpTexts().find(windowId);
    return found != helpTexts().end() ? QString::fromUtf8(found->second.first) : QString();
}

QString IComments::longHelpText(unsigned long windowId)
{
    const auto found = helpTexts().find(windowId);
    return found != helpTexts().end() ? QString::fromUtf8(found->second.second) : QString();
}

IComments::IComments(unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect,
                     Qt::WindowFlags style, const QString& title)
    : QMainWindow(owner != nullptr ? owner : parent, style | Qt::Window), m_Id(id)
{
    setWindowTitle(title);
    setObjectId(this, id);
    // The frame's own fly-over texts; children without texts of their own show none.
    setToolTip(shortHelpText(id));
    setStatusTip(longHelpText(id));

    auto* canvas = new QWidget(this);
    canvas->setObjectName(QStringLiteral("client"));
    auto* grid = new QGridLayout(canvas);

    m_Edit = new ICommentsEdit(canvas);
    setObjectId(m_Edit, id + editOffset);
    m_Edit->setFont(windowFont(QStringLiteral("Helv"), 10));
    m_Edit->setMinimumSize(388, 228);
    m_Edit->setStatusTip(QStringLiteral(" "));

    m_Ok = new QPushButton(mnemonicText(QStringLiteral("~Ok")), canvas);
    setObjectId(m_Ok, id + okOffset);
    m_Ok->setMinimumSize(376, 31);
    m_Ok->setStatusTip(QStringLiteral(" "));

    // The edit area spans rows 1 to 4 and grows with the frame; row 5 is a gap; Ok spans 6 and 7.
    grid->addWidget(m_Edit, 0, 0, 4, 8);
    grid->addWidget(m_Ok, 5, 0, 2, 8);
    for (int row = 0; row < 4; ++row)
        grid->setRowStretch(row, 1);
    grid->setRowMinimumHeight(4, 6);
    for (int column = 0; column < 8; ++column)
        grid->setColumnStretch(column, 1);
    setCentralWidget(canvas);

    m_ToolBar = new QToolBar(QStringLiteral("Comments Editing Controls"), this);
    setObjectId(m_ToolBar, id + toolBarOffset);
    m_ToolBar->setMovable(false);
    m_ToolBar->setFont(windowFont(QStringLiteral("WarpSans"), 9));
    addToolBar(Qt::TopToolBarArea, m_ToolBar);
    for (ChildOffset offset : {cutOffset, copyOffset, pasteOffset, clearOffset})
        m_ToolButtons.push_back(addToolButton(offset));

    // The information area shows the long texts.
    setObjectId(statusBar(), id + infoAreaOffset);

    desktop::placeFrame(this, rect);
}

IComments::~IComments() = default;

QToolButton* IComments::addToolButton(ChildOffset offset)
{
    auto* button = new QToolButton(m_ToolBar);
    const unsigned long buttonId = m_Id + static_cast<unsigned long>(offset);
    setObjectId(button, buttonId);
    button->setIcon(toolIcon(offset));
    button->setToolTip(shortHelpText(buttonId));
    button->setStatusTip(longHelpText(buttonId));
    button->setAccessibleName(shortHelpText(buttonId));
    m_ToolBar->addWidget(button);
    return button;
}

QToolButton* IComments::toolButton(ChildOffset offset) const
{
    if (offset < cutOffset || offset > clearOffset)
        return nullptr;
    return m_ToolButtons[static_cast<std::size_t>(offset - cutOffset)];
}

void IComments::initializePart()
{
    makeConnections();
    emit ready();
}

void IComments::makeConnections()
{
    if (!m_Connections.empty())
        return;
    // The comments are saved with the sequence: typing, cutting, pasting or clearing them is a
    // change that the save question must know of. They are nothing the engine plays, so their
    // change is taken at any time, also while the transport runs (when the song takes no edit of
    // what the engine plays), as an edit of the scope that runs then.
    connect(m_Edit, &QPlainTextEdit::textChanged, this, [this] {
        if (m_SettingText)
            return;
        if (m_Song != nullptr)
            m_Song->editWhilePlaying([](SongWriter& writer) {
                writer.textsChanged();
                return true;
            });
        emit edited();
    });
    m_Connections.push_back(std::make_unique<ICommentsConnection>(m_Ok, [this] { hide(); }));
    m_Connections.push_back(
        std::make_unique<ICommentsConnection>(toolButton(cutOffset), [this] { m_Edit->cut(); }));
    m_Connections.push_back(
        std::make_unique<ICommentsConnection>(toolButton(copyOffset), [this] { m_Edit->copy(); }));
    m_Connections.push_back(
        std::make_unique<ICommentsConnection>(toolButton(pasteOffset), [this] { m_Edit->paste(); }));
    // Deletes the selection without putting it on the clipboard.
    m_Connections.push_back(std::make_unique<ICommentsConnection>(
        toolButton(clearOffset), [this] { m_Edit->textCursor().removeSelectedText(); }));
}

QPlainTextEdit* IComments::editArea() const
{
    loadWaitingText();
    return m_Edit;
}

QString IComments::text() const
{
    return m_TextWaits ? m_WaitingText : m_Edit->wholeText();
}

void IComments::setText(const QString& text)
{
    // A text put in by the program is no edit of the user's.
    m_SettingText = true;
    if (isVisible()) {
        m_TextWaits = false;
        m_WaitingText.clear();
        m_Edit->showText(text);
    } else {
        // Hidden: the text waits for the window to show, and the edit area lets go of the old one.
        m_WaitingText = text;
        m_TextWaits = true;
        if (!m_Edit->document()->isEmpty())
            m_Edit->showText(QString());
    }
    m_SettingText = false;
}

void IComments::loadWaitingText() const
{
    if (!m_TextWaits)
        return;
    m_SettingText = true;
    m_Edit->showText(m_WaitingText);
    m_SettingText = false;
    m_TextWaits = false;
    m_WaitingText.clear();
}

void IComments::showEvent(QShowEvent* event)
{
    loadWaitingText();
    QMainWindow::showEvent(event);
}

std::string IComments::commentText() const
{
    return text().toStdString();
}

void IComments::setCommentText(const std::string& text)
{
    setText(QString::fromStdString(text));
}

void IComments::showComments()
{
    show();
    raise();
    activateWindow();
    setFocus();
}
