#include "maps/IComments.h"

#include "platform/IException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IPartConnection.h"
#include "services/CommandIds.h"
#include "services/IModifiedFlag.h"

#include <QGridLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <map>
#include <utility>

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

} // namespace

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

    m_Edit = new QPlainTextEdit(canvas);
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
    // change that the save question must know of.
    connect(m_Edit, &QPlainTextEdit::textChanged, this, [this] {
        if (m_SettingText)
            return;
        if (m_Modified != nullptr)
            m_Modified->markModified();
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

QString IComments::text() const
{
    return m_TextWaits ? m_WaitingText : m_Edit->toPlainText();
}

void IComments::setText(const QString& text)
{
    // A text put in by the program is no edit of the user's.
    m_SettingText = true;
    if (isVisible()) {
        m_TextWaits = false;
        m_WaitingText.clear();
        m_Edit->setPlainText(text);
    } else {
        // Hidden: the text waits for the window to show, and the edit area lets go of the old one.
        m_WaitingText = text;
        m_TextWaits = true;
        if (!m_Edit->document()->isEmpty())
            m_Edit->clear();
    }
    m_SettingText = false;
}

void IComments::loadWaitingText() const
{
    if (!m_TextWaits)
        return;
    m_SettingText = true;
    m_Edit->setPlainText(m_WaitingText);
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
