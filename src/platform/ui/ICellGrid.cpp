/*
 * Implements the cell grid. The cells live in one row-major list of owned objects, and
 * arrangeCells works out each cell's box in bottom-left coordinates. paintEvent, refreshCell and
 * hit testing turn those boxes into Qt pixels using the current window height. Shape changes
 * rebuild or splice the list and then rely on layoutCells or a resize to place the boxes again. A
 * mouse press first closes any open edit through endEdit, then either takes hold of a column edge
 * or selects a cell and posts a command to the owner; mouse moves drive the edge drag by recording
 * the user's width and laying out again.
 */
#include "platform/ui/ICellGrid.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/ICellEditField.h"
#include "platform/ui/ICommandEvent.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cstdlib>

namespace
{

// The palette grey of the cell frames.
const QColor gridLineColor(204, 204, 204);

// An inclusive box (bottom-left origin) as Qt pixels of a window of the given height.
QRect toQtPixels(int left, int bottom, int right, int top, int windowHeight)
{
    // Both edges are flipped: with height 100, a box with bottom 0 and top 19 becomes Qt rows 80
    // to 99, and the QPoint corners make the rectangle inclusive.
    return QRect(QPoint(left, windowHeight - 1 - top), QPoint(right, windowHeight - 1 - bottom));
}

} // namespace

ICellGrid::ICellGrid(unsigned long id, QWidget* parent, QWidget* owner, int rows, int columns,
                     const IPair& origin, const IPair& spacing, const IRectangle& rect)
    : QWidget(parent), m_Id(id), m_Owner(owner), m_Origin(origin), m_Spacing(spacing)
{
    // White window and black text form the base palette; paintEvent fills the exposed area with
    // the window colour itself, which the opaque-paint attribute relies on.
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Qt::white);
    colors.setColor(QPalette::WindowText, Qt::black);
    setPalette(colors);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking delivers moves with no button held, which mouseMoveEvent needs to change the cursor
    // over a column edge and keep m_Pointer current.
    setMouseTracking(true);
    // Negative counts are clamped to zero, so appendCells then adds nothing.
    m_Rows = std::max(0, rows);
    m_Columns = std::max(0, columns);
    appendCells(1, m_Rows);
    if (!rect.isEmpty()) {
        // The rect's top is measured up from the bottom, so subtracting it from the parent's (or
        // desktop's) height gives a Qt y: with parent height 400 and top 350 the window starts at
        // y 50.
        const int parentHeight = parent != nullptr ? parent->height() : desktop::height();
        setGeometry(rect.left, parentHeight - rect.top, rect.width(), rect.height());
    }
}

ICellGrid::~ICellGrid()
{
    // The field is deleted and its pointer cleared before the list is emptied; the unique pointers
    // in m_Cells free the cells.
    delete m_EditField;
    m_EditField = nullptr;
    m_Cells.clear();
}

void ICellGrid::appendCells(int fromRow, int toRow)
{
    // Whole rows are appended in row-major order, which keeps cell (row, column) at list position
    // column + (row - 1) x columns; callers only append after the last row.
    for (int row = fromRow; row <= toRow; ++row)
        for (int column = 1; column <= m_Columns; ++column)
            m_Cells.push_back(std::make_unique<IGridCell>(row, column));
}

// Clears each grid pointer that refers to a cell about to be destroyed, so m_CurrentCell and
// m_EditCell never outlive it; when the edit's cell goes, the field is emptied and hidden without
// writing text or posting the edit command.
void ICellGrid::forgetCell(const IGridCell* cell)
{
    if (cell != nullptr && cell == m_CurrentCell)
        m_CurrentCell = nullptr;
    if (cell != nullptr && cell == m_EditCell) {
        // The edit goes with its cell: nothing is left to write into.
        m_EditCell = nullptr;
        if (m_EditField != nullptr) {
            m_EditField->clear();
            m_EditField->hide();
        }
    }
}

ICellGrid& ICellGrid::setDimensions(int rows, int columns)
{
    // Cells left over from an earlier shape would no longer sit at their list positions.
    removeAll();
    m_Rows = std::max(0, rows);
    m_Columns = std::max(0, columns);
    appendCells(1, m_Rows);
    // The new cells have no boxes until layoutCells runs.
    return layoutCells();
}

ICellGrid& ICellGrid::removeAll()
{
    // Runs before the list is cleared, while m_EditCell still points at a live cell; a null edit
    // cell does nothing there.
    forgetCell(m_EditCell);
    m_CurrentCell = nullptr;
    m_Cells.clear();
    m_Rows = 0;
    m_Columns = 0;
    return *this;
}

ICellGrid& ICellGrid::addRow()
{
    // The new row goes at the list's end, matching the row-major order; growing the window by one
    // row height brings a resize event, which lays every box out again.
    ++m_Rows;
    appendCells(m_Rows, m_Rows);
    resize(width(), height() + m_RowHeight);
    return *this;
}

ICellGrid& ICellGrid::deleteRow(int row)
{
    // Rows out of range are ignored; with no columns a row holds no cells to erase.
    if (row < 1 || row > m_Rows || m_Columns == 0)
        return *this;
    // Row 3 of a 4-column grid covers list indices 8 to 11, the half-open range from 8 to 12.
    const auto first = m_Cells.begin() + static_cast<std::ptrdiff_t>(row - 1) * m_Columns;
    const auto last = first + m_Columns;
    // The height is read before the erase, taken from the row's first cell.
    const int removedHeight = (*first)->box().height();
    // Pointers to the doomed cells are dropped before erase destroys them.
    for (auto cell = first; cell != last; ++cell)
        forgetCell(cell->get());
    m_Cells.erase(first, last);
    // Later cells keep their order and move up one row number, so the position rule still holds.
    for (auto& cell : m_Cells)
        if (cell->row() > row)
            cell->setRow(cell->row() - 1);
    --m_Rows;
    // Shrinking triggers a relayout through resizeEvent; the max keeps the height from going below
    // zero.
    resize(width(), std::max(0, height() - removedHeight));
    return *this;
}

ICellGrid& ICellGrid::setSizes(int rowHeight, int width)
{
    m_RowHeight = rowHeight;
    m_CellWidth = width;
    // Only the cells that exist now get the width; rows added later are not given it here.
    for (auto& cell : m_Cells)
        cell->setWidth(width);
    return layoutCells();
}

ICellGrid& ICellGrid::setLayoutMode(int mode)
{
    m_LayoutMode = mode;
    return *this;
}

void ICellGrid::arrangeCells(int windowWidth, int windowHeight, bool withSpacing, int* lowestY,
                             int* rightEdge)
{
    // Mode 1 uses each cell's own width and m_RowHeight; any other mode splits the window evenly
    // among rows and columns and never adds spacing.
    const bool even = m_LayoutMode != 1;
    const bool spaced = withSpacing && !even;
    // Integer division: a 250-pixel window with 3 columns gives 83-pixel cells and leaves one
    // pixel unused.
    const int evenWidth = m_Columns > 0 ? windowWidth / m_Columns : 0;
    const int evenHeight = m_Rows > 0 ? windowHeight / m_Rows : 0;
    // Layout runs from the top down: origin.y is the first row's distance below the window's top.
    int y = windowHeight - m_Origin.y;
    int x = m_Origin.x;
    int right = 0;
    for (std::size_t i = 0; i < m_Cells.size(); ++i) {
        IGridCell& cell = *m_Cells[i];
        const int w = even ? evenWidth : cell.width();
        const int h = even ? evenHeight : m_RowHeight;
        cell.setBox(IRectangle{x, y - h, x + w, y});
        x += w + (spaced ? m_Spacing.x : 0);
        // At the end of each row the right end is recorded, x returns to the origin and y drops by
        // the row height plus any spacing. With origin (0, 10), height 100, row height 20 and two
        // unspaced rows, the rows span 70 to 90 and 50 to 70, and lowestY ends at 50.
        if (m_Columns > 0 && (i + 1) % static_cast<std::size_t>(m_Columns) == 0) {
            right = std::max(right, x);
            x = m_Origin.x;
            y -= h + (spaced ? m_Spacing.y : 0);
        }
    }
    if (lowestY != nullptr)
        *lowestY = y;
    if (rightEdge != nullptr)
        *rightEdge = right;
}

ICellGrid& ICellGrid::setColumnsFitText(bool on)
{
    m_FitText = on;
    return *this;
}

int ICellGrid::columnWidth(int column) const
{
    const IGridCell* cell = cellAt(1, column);
    return cell != nullptr ? cell->width() : 0;
}

// With 10 characters at an average width of 7 the estimate is 70; if the measured advance is 74
// the result is 74 + 14 + 1 = 89.
int ICellGrid::widthForText(const IGridCell& cell, const QFontMetrics& metrics) const
{
    // An empty text asks for no width, so it never widens its column.
    if (cell.text().empty())
        return 0;
    const QString text = QString::fromStdString(cell.text());
    const int charWidth = metrics.averageCharWidth();
    // paintCell places a text by its length in average characters and keeps up to two of them
    // as margins; the real advance may be larger than that estimate.
    const int estimate = charWidth * static_cast<int>(text.size());
    return std::max(estimate, metrics.horizontalAdvance(text)) + 2 * charWidth + 1;
}

void ICellGrid::fitColumns()
{
    // Fitting applies only with layout mode 1, where cells keep their own widths. Each column gets
    // the largest of its cells' current widths, its texts' needs and any width the user dragged
    // to, so a layout never narrows a column.
    if (!m_FitText || m_LayoutMode != 1)
        return;
    const QFontMetrics metrics(font());
    // Sized to the column count, with new entries at zero, meaning not dragged.
    m_UserWidths.resize(static_cast<std::size_t>(m_Columns), 0);
    std::vector<int> widths(static_cast<std::size_t>(m_Columns), 0);
    for (const auto& cell : m_Cells) {
        // Columns count from 1, so column 1 is index 0.
        const auto index = static_cast<std::size_t>(cell->column() - 1);
        widths[index] = std::max({widths[index], cell->width(), widthForText(*cell, metrics)});
    }
    for (int column = 1; column <= m_Columns; ++column) {
        const auto index = static_cast<std::size_t>(column - 1);
        setColumnWidth(column, std::max(widths[index], m_UserWidths[index]));
    }
}

ICellGrid& ICellGrid::layoutCells()
{
    // Widths must be final before arrangeCells places the boxes.
    fitColumns();
    int lowest = 0;
    int right = 0;
    // This first pass runs without spacing only to measure how far right the rows reach and how
    // low the last row ends.
    arrangeCells(width(), height(), false, &lowest, &right);
    // A scrolling parent must offer the whole width of the columns.
    if (m_FitText && right + 2 > minimumWidth())
        setMinimumWidth(right + 2);
    // The width becomes the widest row plus 2 pixels, and the height loses the unused space below
    // the last row: with height 100 and lowest 50 the window becomes 50 tall and the last row then
    // ends at y 0; a negative lowest grows the window instead.
    resize(right + 2, height() - lowest);
    // The resize handler lays the cells out again for the new size; a hidden window gets its
    // resize event only when shown, so the boxes are brought up to date here already.
    arrangeCells(width(), height(), true, nullptr, nullptr);
    // Every box may have moved, so the whole window is repainted.
    update();
    return *this;
}

ICellGrid& ICellGrid::setColumnWidth(int column, int width)
{
    // Only the widths change here; the boxes move at the next layout or resize.
    for (auto& cell : m_Cells)
        if (cell->column() == column)
            cell->setWidth(width);
    return *this;
}

ICellGrid& ICellGrid::setColumnAlignment(int column, int code)
{
    for (auto& cell : m_Cells)
        if (cell->column() == column)
            cell->setAlignment(static_cast<unsigned char>(code));
    return *this;
}

ICellGrid& ICellGrid::setCellAlignment(int row, int column, int code)
{
    if (IGridCell* cell = cellAt(row, column))
        cell->setAlignment(static_cast<unsigned char>(code));
    return *this;
}

ICellGrid& ICellGrid::setColumnBackgroundColor(int column, const IColor& color)
{
    // Cells that report skipsColumnColor keep their own colour; each changed cell repaints only
    // its own box.
    for (auto& cell : m_Cells)
        if (cell->column() == column && !cell->skipsColumnColor()) {
            cell->setBackgroundColor(color);
            refreshCell(*cell);
        }
    return *this;
}

ICellGrid& ICellGrid::setColumnForegroundColor(int column, const IColor& color)
{
    for (auto& cell : m_Cells)
        if (cell->column() == column && !cell->skipsColumnColor()) {
            cell->setForegroundColor(color);
            refreshCell(*cell);
        }
    return *this;
}

ICellGrid& ICellGrid::setCellBackgroundColor(int row, int column, const IColor& color)
{
    if (IGridCell* cell = cellAt(row, column)) {
        cell->setBackgroundColor(color);
        refreshCell(*cell);
    }
    return *this;
}

ICellGrid& ICellGrid::setCellForegroundColor(int row, int column, const IColor& color)
{
    if (IGridCell* cell = cellAt(row, column)) {
        cell->setForegroundColor(color);
        refreshCell(*cell);
    }
    return *this;
}

IColor ICellGrid::cellBackgroundColor(int row, int column) const
{
    const IGridCell* cell = cellAt(row, column);
    // Outside the grid the defaults are a white background and black text, matching the
    // constructor's palette.
    return cell != nullptr ? cell->backgroundColor() : IColor::white();
}

IColor ICellGrid::cellForegroundColor(int row, int column) const
{
    const IGridCell* cell = cellAt(row, column);
    return cell != nullptr ? cell->foregroundColor() : IColor::black();
}

ICellGrid& ICellGrid::setCellFont(const QFont& font)
{
    setFont(font);
    // The edit field follows the grid font so edited text looks like painted text.
    if (m_EditField != nullptr)
        m_EditField->setFont(font);
    update();
    return *this;
}

ICellGrid& ICellGrid::setGridLines(int on)
{
    m_GridLines = on;
    return *this;
}

ICellGrid& ICellGrid::setLineType(Qt::PenStyle type)
{
    m_LineType = type;
    return *this;
}

ICellGrid& ICellGrid::setCellText(int row, int column, const char* text)
{
    if (IGridCell* cell = cellAt(row, column)) {
        // A null text empties the cell.
        cell->setText(text != nullptr ? std::string(text) : std::string());
        refreshCell(*cell);
    }
    return *this;
}

void ICellGrid::setCellText(int row, int column, const std::string& text)
{
    setCellText(row, column, text.c_str());
}

ICellGrid& ICellGrid::setCellData(int row, int column, const char* value)
{
    if (IGridCell* cell = cellAt(row, column)) {
        cell->setData(value != nullptr ? std::string(value) : std::string());
        refreshCell(*cell);
    }
    return *this;
}

std::string ICellGrid::cellText(int row, int column) const
{
    const IGridCell* cell = cellAt(row, column);
    return cell != nullptr ? cell->text() : std::string();
}

std::string ICellGrid::cellData(int row, int column) const
{
    const IGridCell* cell = cellAt(row, column);
    return cell != nullptr ? cell->data() : std::string();
}

IGridCell* ICellGrid::cellAt(int row, int column) const
{
    if (row < 1 || row > m_Rows || column < 1 || column > m_Columns)
        return nullptr;
    // Row 2, column 3 of a 4-column grid is position 3 + 1 x 4 = 7, which cellAtPosition reads at
    // index 6.
    return cellAtPosition(column + (row - 1) * m_Columns);
}

IGridCell* ICellGrid::cellAtPosition(int position) const
{
    // Positions count from 1 up to the list size.
    if (position < 1 || static_cast<std::size_t>(position) > m_Cells.size())
        return nullptr;
    return m_Cells[static_cast<std::size_t>(position) - 1].get();
}

void ICellGrid::refreshCell(const IGridCell& cell)
{
    const IRectangle& box = cell.box();
    // Only the cell's pixels are invalidated, so Qt repaints that area alone.
    update(toQtPixels(box.left, box.bottom, box.right, box.top, height()));
}

// Editing.

ICellGrid& ICellGrid::enableEditing(int on, unsigned long textLimit, int style, const char* mask)
{
    // Only a value of exactly 1 turns editing on. The field is made once and kept hidden; enabling
    // again keeps the first text limit, style and mask.
    if (on == 1) {
        if (m_EditField == nullptr) {
            // The grid is both parent and owner; the empty rectangle is replaced by openEditor
            // each time it shows the field.
            m_EditField = new ICellEditField(1, this, this, textLimit, style, mask, IRectangle{});
            m_EditField->setEditable(1);
            m_EditField->hide();
            m_EditField->setFont(font());
        }
    } else {
        // Turning editing off drops an open edit without writing it back or posting the edit
        // command.
        delete m_EditField;
        m_EditField = nullptr;
        m_EditCell = nullptr;
    }
    m_Editing = on;
    return *this;
}

ICellGrid& ICellGrid::setEditSuppressed(int on)
{
    m_EditSuppressed = on;
    return *this;
}

ICellGrid& ICellGrid::beginEdit()
{
    // Opens over the last clicked cell only when the field exists and is not already showing.
    if (m_EditField != nullptr && m_CurrentCell != nullptr && m_EditField->isHidden())
        openEditor(*m_CurrentCell);
    return *this;
}

void ICellGrid::openEditor(IGridCell& cell)
{
    m_EditCell = &cell;
    const IRectangle& box = cell.box();
    // With height 100 and a box top of 90 the field starts at Qt row 10, one row below the frame's
    // top row 9.
    m_EditField->setGeometry(box.left, toQtY(box.top - 1), box.width(), box.height());
    m_EditField->setText(QString::fromStdString(cell.text()));
    m_EditField->show();
    m_EditField->setFocus();
}

ICellGrid& ICellGrid::endEdit()
{
    // Without a field open over a cell there is nothing to end.
    if (m_EditField == nullptr || m_EditCell == nullptr)
        return *this;
    // m_EditCell is cleared first, so any further endEdit before the next openEditor stops at the
    // guard.
    IGridCell& cell = *m_EditCell;
    m_EditCell = nullptr;
    cell.setText(m_EditField->text().toStdString());
    m_EditField->clear();
    m_EditField->hide();
    refreshCell(cell);
    // The command is posted, so the owner handles it after this call returns; it carries no cell.
    postCommand(m_Owner, ICommand::plain(editDoneCommand));
    return *this;
}

bool ICellGrid::isEditorVisible() const
{
    return m_EditField != nullptr && m_EditField->isVisible();
}

// Events.

void ICellGrid::resizeEvent(QResizeEvent* event)
{
    // Each resize lays the boxes out again, with spacing, for the new size; rows keep their
    // distance from the top.
    arrangeCells(event->size().width(), event->size().height(), true, nullptr, nullptr);
    QWidget::resizeEvent(event);
}

void ICellGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    // The exposed area is filled first, as the opaque-paint attribute requires.
    painter.fillRect(area, palette().color(QPalette::Window));
    const QFontMetrics metrics(font());
    const int charHeight = metrics.height();
    const int charWidth = metrics.averageCharWidth();
    bool met = false;
    // Rows are visited top to bottom; each row's extent comes from its first and last cells.
    for (int row = 1; row <= m_Rows && m_Columns > 0; ++row) {
        const IRectangle& first = cellAt(row, 1)->box();
        const IRectangle& last = cellAt(row, m_Columns)->box();
        const QRect rowPixels =
            toQtPixels(std::min(first.left, last.left), std::min(first.bottom, last.bottom),
                       std::max(first.right, last.right), std::max(first.top, last.top), height());
        // Rows run down the window, so rows above the area are skipped, and once a drawn row is
        // followed by one outside the area no later row can meet it.
        if (!rowPixels.intersects(area)) {
            if (met)
                break;
            continue;
        }
        met = true;
        for (int column = 1; column <= m_Columns; ++column) {
            const IGridCell& cell = *cellAt(row, column);
            const IRectangle& box = cell.box();
            if (toQtPixels(box.left, box.bottom, box.right, box.top, height()).intersects(area))
                paintCell(painter, cell, charHeight, charWidth);
        }
    }
    event->accept();
}

void ICellGrid::paintCell(QPainter& painter, const IGridCell& cell, int ch, int cw) const
{
    const IRectangle& box = cell.box();
    const QColor background = cell.backgroundColor().toQColor();
    // A framed cell fills its whole inclusive box and outlines it one pixel short on the right and
    // bottom, since a one-pixel pen's drawRect covers width + 1 pixels.
    if (cell.hasBorder() && m_GridLines != 0) {
        const QRect pixels = toQtPixels(box.left, box.bottom, box.right, box.top, height());
        painter.fillRect(pixels, background);
        painter.setPen(QPen(gridLineColor, 0, m_LineType));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(pixels.x(), pixels.y(), pixels.width() - 1, pixels.height() - 1);
    } else {
        // No visible frame: the box less one pixel all round, framed in its own colour.
        const QRect pixels = toQtPixels(box.left + 1, box.bottom + 1, box.right - 1, box.top - 1, height());
        // A box spanning fewer than three pixels gives an invalid rectangle and is not filled.
        if (pixels.isValid())
            painter.fillRect(pixels, background);
    }
    // An empty text paints only the background.
    if (cell.text().empty())
        return;
    const QString text = QString::fromStdString(cell.text());
    // The width is estimated as length times the average character width, the same estimate
    // widthForText allows for.
    const int tw = cw * static_cast<int>(text.size());
    const int w = box.width();
    const int h = box.height();
    int x = box.left;
    int y = box.bottom;
    // The code's remainder by 3 picks the place: 0 left with half a character of margin, 1
    // centred, 2 right. For a box from 0 to 100 with 10 characters of width 7, code 1 gives x 15
    // and code 2 gives 100 - 70 - 14 = 16; other right-placed codes leave 1.5 characters.
    switch (cell.alignment() % 3) {
    case 0:
        x = box.left + cw / 2;
        break;
    case 1:
        x = box.left + (w - tw) / 2;
        break;
    default:
        x = static_cast<int>(box.right - tw - (cell.alignment() == 2 ? 2.0 : 1.5) * cw);
        break;
    }
    // Codes 0 to 2 put the baseline 0.85 character heights under the top (top 90, height 20 gives
    // 73), 3 to 5 put it at bottom + (h - ch) / 2, and higher codes 8 pixels above the bottom.
    if (cell.alignment() <= 2)
        y = static_cast<int>(box.top - 0.85 * ch);
    else if (cell.alignment() <= 5)
        y = box.bottom + (h - ch) / 2;
    else
        y = box.bottom + 8;
    painter.setPen(cell.foregroundColor().toQColor());
    painter.setFont(font());
    painter.drawText(QPoint(x, toQtY(y)), text);
}

IGridCell* ICellGrid::hitCell(int x, int y) const
{
    // Returns the first cell in list order whose box contains the point.
    for (const auto& cell : m_Cells)
        if (cell->box().contains(x, y))
            return cell.get();
    return nullptr;
}

bool ICellGrid::mouseClicked(QMouseEvent* event, bool doubleClick)
{
    const QPoint at = event->position().toPoint();
    // Qt's y is flipped into box coordinates before the lookup; a press on no cell changes nothing
    // and posts nothing.
    IGridCell* hit = hitCell(at.x(), fromQtY(at.y()));
    if (hit == nullptr)
        return false;
    m_CurrentCell = hit;
    m_SelectedRow = hit->row();
    m_SelectedColumn = hit->column();
    postCommand(m_Owner, ICommand::atCell(doubleClick ? doubleClickCommand : clickCommand, m_SelectedRow,
                                          m_SelectedColumn));
    // A single click opens the field over the clicked cell only while editing is exactly 1 and not
    // suppressed; a double click never opens it.
    if (!doubleClick && m_Editing == 1 && m_EditSuppressed == 0 && m_EditField != nullptr)
        openEditor(*hit);
    return true;
}

int ICellGrid::edgeAt(const QPoint& at) const
{
    // Edges are only offered in fitting mode with layout mode 1 and at least one row, and only the
    // first row's boxes are tested.
    if (!m_FitText || m_LayoutMode != 1 || m_Rows < 1)
        return 0;
    constexpr int grip = 3; // pixels either side of an edge that take hold of it
    const int y = fromQtY(at.y());
    for (int column = 1; column <= m_Columns; ++column) {
        const IRectangle& box = cellAt(1, column)->box();
        // A column whose box ends at x 120 is taken with the pointer anywhere from x 117 to 123
        // within that row's height.
        if (y >= box.bottom && y < box.top && std::abs(at.x() - box.right) <= grip)
            return column;
    }
    return 0;
}

void ICellGrid::mousePressEvent(QMouseEvent* event)
{
    // A press beside the field ends the edit where it was opened, before the press picks a cell.
    if (m_EditCell != nullptr)
        endEdit();
    // Only the left button can take hold of an edge.
    const int edge = event->button() == Qt::LeftButton ? edgeAt(event->position().toPoint()) : 0;
    if (edge != 0) {
        // Taking hold of a column's edge is no click on a cell.
        m_DragColumn = edge;
        event->accept();
        return;
    }
    // Because endEdit ran first, the edit command is posted ahead of the click command.
    mouseClicked(event, false);
    QWidget::mousePressEvent(event);
}

void ICellGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Any release ends a drag.
    m_DragColumn = 0;
    QWidget::mouseReleaseEvent(event);
}

void ICellGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt's own handling of a double click would treat it as a second press (and click).
    if (m_EditCell != nullptr)
        endEdit();
    mouseClicked(event, true);
    event->accept();
}

void ICellGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Kept in bottom-left coordinates for pointer().
    m_Pointer = IPair{at.x(), fromQtY(at.y())};
    if (m_DragColumn != 0 && (event->buttons() & Qt::LeftButton) != 0) {
        constexpr int narrowest = 8;
        // The wanted width is the pointer's distance from the column's left edge, at least 8:
        // dragging to x 150 over a column starting at 100 asks for 50.
        const int wanted = std::max(narrowest, at.x() - cellAt(1, m_DragColumn)->box().left);
        m_UserWidths.resize(static_cast<std::size_t>(m_Columns), 0);
        // Remembered per column so that fitColumns keeps it as a lower bound at later layouts.
        m_UserWidths[static_cast<std::size_t>(m_DragColumn - 1)] = wanted;
        // The column may go down to what its texts need, not below.
        setColumnWidth(m_DragColumn, wanted);
        // The relayout moves the later columns and resizes the grid while the drag goes on.
        layoutCells();
    } else {
        // A move without the left button held ends any drag.
        m_DragColumn = 0;
        if (edgeAt(at) != 0)
            setCursor(Qt::SplitHCursor);
        else
            unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}
