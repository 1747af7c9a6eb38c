#pragma once
// The system's table control: a custom-painted window of rows x columns text cells, each with its
// own colours, alignment, frame and width. It reports clicks to its owner as commands (4246 click,
// 4247 double click, both with the row and column; 4248 after an in-place edit) and can open an
// edit field over a cell. Rows and columns count from 1; cell (row, column) is list position
// column + (row - 1) x columns.
//
// An edit belongs to the cell the field was opened over: Enter, endEdit or a mouse press anywhere
// on the grid (another cell included) writes the field's text into that cell and posts 4248 before
// the press is handled as a click. The commands are posted, so by the time 4248 arrives the
// selection may already be another cell: the owner remembers which cell it opened the field over.
//
// Cell boxes are kept in window coordinates with the origin at the window's bottom left, as the
// layout computes them; painting and hit testing turn them into Qt's top-left pixels.
#include "platform/ITrackGrid.h"
#include "platform/ui/IColor.h"
#include "platform/ui/IGridCell.h"
#include "platform/ui/IRectangle.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class ICellEditField;
class QFontMetrics;

class ICellGrid : public QWidget, public ITrackGrid
{
    Q_OBJECT
  public:
    static constexpr unsigned long clickCommand = 4246;
    static constexpr unsigned long doubleClickCommand = 4247;
    static constexpr unsigned long editDoneCommand = 4248;

    // rect: position and size in the parent, or on the desktop without one (bottom-left origin);
    // an empty one leaves the size to the layout. origin: left edge of the first column and the
    // first row's distance below the window's top. spacing: gaps added between cells when a
    // resize lays them out again.
    ICellGrid(unsigned long id, QWidget* parent, QWidget* owner, int rows, int columns, const IPair& origin,
              const IPair& spacing, const IRectangle& rect = {});
    ~ICellGrid() override;

    unsigned long id() const { return m_Id; }
    QWidget* owner() const { return m_Owner; }

    // Shape.
    ICellGrid& setDimensions(int rows, int columns);
    ICellGrid& removeAll();
    ICellGrid& addRow();
    ICellGrid& deleteRow(int row);
    int numberOfRows() const { return m_Rows; }
    int numberOfColumns() const { return m_Columns; }

    // Layout.
    ICellGrid& setSizes(int rowHeight, int width);
    ICellGrid& setLayoutMode(int mode);
    ICellGrid& layoutCells();
    ICellGrid& setColumnWidth(int column, int width);
    int layoutMode() const { return m_LayoutMode; }
    int rowHeight() const { return m_RowHeight; }
    // Columns that show their texts whole: each layout widens a column (never narrows it) so that
    // every text of it fits, and raises the minimum width to the columns' sum. The user can then
    // widen a column by dragging its right edge in the first row. Off by default.
    ICellGrid& setColumnsFitText(bool on);
    // The width of the first row's cell of the column (0 outside the grid).
    int columnWidth(int column) const;

    // Appearance.
    ICellGrid& setColumnAlignment(int column, int code);
    ICellGrid& setCellAlignment(int row, int column, int code);
    ICellGrid& setColumnBackgroundColor(int column, const IColor& color);
    ICellGrid& setColumnForegroundColor(int column, const IColor& color);
    ICellGrid& setCellBackgroundColor(int row, int column, const IColor& color);
    ICellGrid& setCellForegroundColor(int row, int column, const IColor& color);
    IColor cellBackgroundColor(int row, int column) const;
    IColor cellForegroundColor(int row, int column) const;
    ICellGrid& setCellFont(const QFont& font);
    ICellGrid& setGridLines(int on);
    bool hasGridLines() const { return m_GridLines != 0; }
    ICellGrid& setLineType(Qt::PenStyle type);

    // Texts.
    ICellGrid& setCellText(int row, int column, const char* text);
    void setCellText(int row, int column, const std::string& text) override;
    ICellGrid& setCellData(int row, int column, const char* data);
    std::string cellText(int row, int column) const;
    std::string cellData(int row, int column) const;

    // Cells: null outside the grid.
    IGridCell* cellAt(int row, int column) const;
    IGridCell* cellAtPosition(int position) const;

    // The cell last clicked.
    int selectedRow() const { return m_SelectedRow; }
    int selectedColumn() const { return m_SelectedColumn; }
    IGridCell* currentCell() const { return m_CurrentCell; }

    // In-place editing (see ICellEditField for the styles and the mask).
    ICellGrid& enableEditing(int on, unsigned long textLimit = 0, int style = 0, const char* mask = nullptr);
    ICellGrid& setEditSuppressed(int on);
    ICellGrid& beginEdit();
    ICellGrid& endEdit();
    bool isEditorVisible() const;
    ICellEditField* editField() const { return m_EditField; }

    // The pointer position of the last mouse move (bottom-left origin).
    const IPair& pointer() const { return m_Pointer; }

    // Window coordinates (bottom-left origin) to Qt's pixel rows and back.
    int toQtY(int y) const { return height() - 1 - y; }
    int fromQtY(int y) const { return height() - 1 - y; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void appendCells(int fromRow, int toRow);
    // Lays the boxes out for a window of the given size; returns the lowest y reached and the
    // widest right edge.
    void arrangeCells(int width, int height, bool withSpacing, int* lowestY, int* rightEdge);
    void paintCell(class QPainter& painter, const IGridCell& cell, int charHeight, int charWidth) const;
    void refreshCell(const IGridCell& cell);
    IGridCell* hitCell(int x, int y) const;
    bool mouseClicked(QMouseEvent* event, bool doubleClick);
    // Lays the edit field over the cell with the cell's text and gives it the focus.
    void openEditor(IGridCell& cell);
    void forgetCell(const IGridCell* cell);
    // Widens the columns whose texts do not fit (fitting mode only).
    void fitColumns();
    // The width that shows the cell's text whole, as paintCell places it.
    int widthForText(const IGridCell& cell, const QFontMetrics& metrics) const;
    // The column whose right edge in the first row lies at the pixel (Qt coordinates), or 0.
    int edgeAt(const QPoint& at) const;

    unsigned long m_Id;
    QPointer<QWidget> m_Owner;
    std::vector<std::unique_ptr<IGridCell>> m_Cells;
    int m_Rows = 0;
    int m_Columns = 0;
    IGridCell* m_CurrentCell = nullptr;
    IGridCell* m_EditCell = nullptr; // the cell under the open edit field
    int m_SelectedRow = 0;
    int m_SelectedColumn = 0;
    IPair m_Origin;
    IPair m_Spacing;
    int m_RowHeight = 0;
    int m_CellWidth = 0;
    int m_LayoutMode = 0;
    int m_GridLines = 1;
    Qt::PenStyle m_LineType = Qt::SolidLine;
    int m_Editing = 0;
    int m_EditSuppressed = 0;
    ICellEditField* m_EditField = nullptr;
    bool m_FitText = false;
    std::vector<int> m_UserWidths; // by column - 1; 0 where the user has not dragged
    int m_DragColumn = 0;          // the column whose edge is being dragged, 0 when none
    IPair m_Pointer;
};
