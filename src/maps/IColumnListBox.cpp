/*
 * Splits each item's text into fields at a separator shared by all instances, and draws field i at
 * column i's fixed offset through a private delegate. addColumn records each column and works out
 * the right boundaries that column lines and sizeHint use. fieldRect maps a column and an item
 * rectangle to the field's box. Both paint and viewportEvent go through fieldRect and fieldsOf, so
 * a field is elided and gets a tip under the same width test. The default style is read only in
 * the constructor, so changing it affects only boxes created afterwards.
 */
#include "maps/IColumnListBox.h"
#include "platform/ui/DialogFrame.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <atomic>

namespace
{

// Process-wide: every box splits its items with the same separator.
std::atomic<char> s_Separator{'\t'};
std::atomic<unsigned> s_DefaultStyle{IColumnListBox::plain};

// Drops only trailing white space, so " a  " becomes " a" and leading blanks still indent a field.
QString trimmedRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

// Draws one item: its background, then each field in its column, with the dotted lines its style
// asks for.
class IColumnListBox::Painter : public QStyledItemDelegate
{
  public:
    explicit Painter(IColumnListBox& box) : QStyledItemDelegate(&box), m_Box(box) {}

    // Width is the furthest extent of any drawn column: its right boundary with column lines,
    // otherwise x + width. For columns (0,50) and (70,40) without lines that is 110. Height is one
    // text line times m_LinesPerItem.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const int lineHeight = option.fontMetrics.height() + option.fontMetrics.leading();
        int width = 0;
        for (const Column& column : m_Box.m_Columns) {
            if (column.width != 0)
                width = std::max<int>(width, (m_Box.m_Style & columnLines) != 0 ? column.rightBoundary
                                                                                : column.x + column.width);
        }
        return QSize(width, lineHeight * m_Box.m_LinesPerItem);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette& palette = option.palette;
        const QColor back = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
        const QColor fore =
            selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
        const QRect item = option.rect;
        painter->save();
        painter->fillRect(item, back);
        // The item line is dotted; the plain pen is set again before the text is drawn.
        painter->setPen(QPen(fore, 1, Qt::DotLine));
        if ((m_Box.m_Style & itemLines) != 0)
            painter->drawLine(item.bottomLeft(), item.bottomRight());
        painter->setPen(fore);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (m_Box.m_Columns.empty()) {
            painter->drawText(item, Qt::AlignLeft | Qt::AlignVCenter, text);
        } else {
            // fieldsOf returns exactly one entry per column, so fields.at(i) below stays in range.
            const QStringList fields = fieldsOf(text, m_Box.m_Columns.size());
            for (std::size_t i = 0; i < m_Box.m_Columns.size(); ++i) {
                const Column& column = m_Box.m_Columns[i];
                const QRect box = m_Box.fieldRect(i, item);
                // A column of width 0 gets an empty box and is skipped, so it draws neither text
                // nor a boundary line.
                if (box.isEmpty())
                    continue;
                const int flags =
                    column.drawFlags != 0 ? column.drawFlags : int(Qt::AlignLeft | Qt::AlignVCenter);
                // A field too long for its column ends in an ellipsis, so that it does not read as
                // whole; its tip shows it all.
                const QString& field = fields.at(static_cast<qsizetype>(i));
                painter->drawText(box, flags,
                                  option.fontMetrics.horizontalAdvance(field) > box.width()
                                      ? option.fontMetrics.elidedText(field, Qt::ElideRight, box.width())
                                      : field);
                if ((m_Box.m_Style & columnLines) != 0) {
                    painter->setPen(QPen(fore, 1, Qt::DotLine));
                    // rightBoundary is relative to the item's left edge, like column.x.
                    const int x = item.left() + column.rightBoundary;
                    painter->drawLine(x, item.top() + 1, x, item.bottom());
                    painter->setPen(fore);
                }
            }
        }
        painter->restore();
    }

  private:
    IColumnListBox& m_Box;
};

IColumnListBox::IColumnListBox(unsigned long id, QWidget* parent)
    : QListWidget(parent), m_Style(s_DefaultStyle.load())
{
    setObjectId(this, id);
    setItemDelegate(new Painter(*this));
    // All rows share one height, which sizeHint gives regardless of the index.
    setUniformItemSizes(true);
}

IColumnListBox::~IColumnListBox() = default;

void IColumnListBox::addColumn(std::uint16_t x, std::uint16_t width, int drawFlags)
{
    // Example: a first drawn column (0,50) gets boundary 0+50+10 = 60. Adding (70,40) makes gap =
    // (70-0-50)/2 = 10, so the earlier boundary becomes 60 and the new one 70+40+10 = 120. Width-0
    // columns are skipped by the search, so they never shift others.
    Column column{x, width, drawFlags, 0};
    if (width == 0) {
        column.rightBoundary = x;
    } else if (auto drawn = std::find_if(m_Columns.rbegin(), m_Columns.rend(),
                                         [](const Column& c) { return c.width != 0; });
               drawn == m_Columns.rend()) {
        column.rightBoundary = static_cast<std::uint16_t>(x + width + 10);
    } else {
        Column& last = *drawn;
        const int gap = (int(x) - int(last.x) - int(last.width)) / 2;
        last.rightBoundary = static_cast<std::uint16_t>(last.x + last.width + gap);
        column.rightBoundary = static_cast<std::uint16_t>(x + width + gap);
    }
    m_Columns.push_back(column);
    // Columns change sizeHint's width, so the items must be laid out again.
    doItemsLayout();
}

void IColumnListBox::setLastColumnStretches(bool stretches)
{
    m_LastStretches = stretches;
    // sizeHint ignores stretching, so a repaint is enough here.
    viewport()->update();
}

QRect IColumnListBox::fieldRect(std::size_t column, const QRect& item) const
{
    if (column >= m_Columns.size() || m_Columns[column].width == 0)
        return {};
    const Column& c = m_Columns[column];
    QRect box(item.left() + c.x, item.top(), c.width, item.height());
    if (m_LastStretches) {
        // Index of the last column with nonzero width, or size() when no column is drawn.
        std::size_t lastDrawn = m_Columns.size();
        for (std::size_t i = 0; i < m_Columns.size(); ++i)
            if (m_Columns[i].width != 0)
                lastDrawn = i;
        // A small margin keeps the text off the list's frame.
        if (column == lastDrawn)
            box.setRight(std::max(box.right(), viewport()->rect().right() - 2));
    }
    return box;
}

bool IColumnListBox::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QListWidget::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    QString tip;
    if (const QListWidgetItem* item = itemAt(help->pos()); item != nullptr) {
        const QRect line = visualItemRect(item);
        const QStringList fields = fieldsOf(item->text(), m_Columns.size());
        for (std::size_t i = 0; i < m_Columns.size(); ++i) {
            const QRect box = fieldRect(i, line);
            const QString& field = fields.at(static_cast<qsizetype>(i));
            // Same width test as paint, so a tip appears only over a field that was drawn elided.
            if (box.contains(help->pos()) && fontMetrics().horizontalAdvance(field) > box.width())
                tip = field;
        }
    }
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, viewport());
    // The event is always consumed; an empty tip hides any tip still showing.
    return true;
}

void IColumnListBox::setSeparator(char separator)
{
    s_Separator.store(separator);
}
char IColumnListBox::separator()
{
    return s_Separator.load();
}

void IColumnListBox::setLinesPerItem(std::uint16_t lines)
{
    m_LinesPerItem = lines;
    // Item height depends on the line count, so the items are laid out again.
    doItemsLayout();
}

void IColumnListBox::setStyle(unsigned style)
{
    m_Style = style;
    viewport()->update();
}

unsigned IColumnListBox::defaultStyle()
{
    return s_DefaultStyle.load();
}
void IColumnListBox::setDefaultStyle(unsigned style)
{
    s_DefaultStyle.store(style);
}

QStringList IColumnListBox::fieldsOf(const QString& text, std::size_t columnCount)
{
    const QChar separator = QLatin1Char(s_Separator.load());
    // A doubled separator is first turned into this placeholder so the split sees only single
    // separators, then turned back. With a tab separator, "a\t\tb\tc" gives "a\tb" and "c". Fields
    // past columnCount are dropped, and missing ones come back empty.
    const QChar escaped(0x7F);
    QString rest = text;
    rest.replace(QString(2, separator), QString(escaped));
    QStringList fields;
    for (std::size_t i = 0; i < columnCount; ++i) {
        QString field;
        const qsizetype at = rest.indexOf(separator);
        if (at < 0) {
            field = rest;
            rest.clear();
        } else {
            field = rest.left(at);
            rest.remove(0, at + 1);
        }
        field.replace(escaped, separator);
        fields << trimmedRight(field);
    }
    return fields;
}
