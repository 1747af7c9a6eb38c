// The cell grid: positions, layout, painting, clicks and the in-place edit as its owner sees them.
#include "platform/ui/ICellEditField.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/ICommandHandler.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// The window that owns a grid and keeps every command the grid posts to it.
class Owner : public QWidget, public ICommandHandler
{
  public:
    // Registers this widget so commands posted or sent to it reach command().
    Owner() { handleEventsFor(this); }
    std::vector<ICommand> commands()
    {
        // Delivers any command events still queued for this widget first, so the list returned is
        // complete.
        QCoreApplication::sendPostedEvents(this, ICommandEvent::eventType());
        return m_Commands;
    }

  protected:
    // Keeps every command and reports it as handled.
    bool command(const ICommand& c) override
    {
        m_Commands.push_back(c);
        return true;
    }

  private:
    std::vector<ICommand> m_Commands;
};

// The main window's track grid shape: 12 columns of fixed widths, rows 18 high, origin (5, 0).
const int trackWidths[12] = {19, 16, 307, 51, 51, 41, 40, 32, 41, 25, 15, 50};

// Builds a grid with origin (5, 0) in layout mode 1, with rows 18 high and explicit column widths,
// then lays it out. Only the first columns entries of widths are read, so smaller grids can reuse
// trackWidths, whose twelve entries sum to 688.
std::unique_ptr<ICellGrid> fixedGrid(Owner& owner, int rows, int columns, const int* widths)
{
    auto grid = std::make_unique<ICellGrid>(15018, nullptr, &owner, rows, columns, IPair{5, 0}, IPair{0, 0});
    grid->setLayoutMode(1);
    grid->setSizes(18, 20);
    for (int c = 1; c <= columns; ++c)
        grid->setColumnWidth(c, widths[c - 1]);
    grid->layoutCells();
    return grid;
}

// The centre of a cell in Qt's pixels.
QPoint centreOf(const ICellGrid& grid, int row, int column)
{
    // Cell boxes measure y upward from the window's bottom (bottom below top), so the vertical
    // centre is converted to Qt's downward y with toQtY.
    const IRectangle& box = grid.cellAt(row, column)->box();
    return QPoint((box.left + box.right) / 2, grid.toQtY((box.bottom + box.top) / 2));
}

// Reads a pixel at x and an upward y, using the same conversion the grid uses for its boxes.
QColor pixel(const QImage& image, const ICellGrid& grid, int x, int yUp)
{
    return image.pixelColor(x, grid.toQtY(yUp));
}

} // namespace

TEST(CellGrid, CellsSitAtTheirListPositionsRowByRow)
{
    Owner owner;
    ICellGrid grid(15018, nullptr, &owner, 33, 12, IPair{5, 0}, IPair{0, 0});
    struct Case {
        int row, column, position;
    };
    // Positions count from 1, row by row: position = (row - 1) * 12 + column. For example, row 3,
    // column 4 gives 2 * 12 + 4 = 28, and row 33, column 12 gives 396, the last one.
    for (const Case& c : {Case{1, 1, 1}, Case{1, 4, 4}, Case{3, 4, 28}, Case{33, 12, 396}}) {
        IGridCell* cell = grid.cellAtPosition(c.position);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell, grid.cellAt(c.row, c.column));
        EXPECT_EQ(cell->row(), c.row);
        EXPECT_EQ(cell->column(), c.column);
    }
    // Position 0 and anything past rows times columns, and any row or column beyond the grid, give
    // no cell.
    EXPECT_EQ(grid.cellAtPosition(0), nullptr);
    EXPECT_EQ(grid.cellAtPosition(397), nullptr);
    EXPECT_EQ(grid.cellAt(34, 1), nullptr);
    EXPECT_EQ(grid.cellAt(1, 13), nullptr);
    EXPECT_EQ(grid.numberOfRows(), 33);
}

TEST(CellGrid, FixedLayoutPlacesCellsFromTheOriginAndSizesTheWindowToThem)
{
    Owner owner;
    auto grid = fixedGrid(owner, 33, 12, trackWidths);
    // 688 pixels of columns from x 5, two pixels to spare; 33 rows of 18.
    EXPECT_EQ(grid->width(), 5 + 688 + 2);
    EXPECT_EQ(grid->height(), 33 * 18);
    // Row 1 is the top row: 33 rows of 18 make the height 594, so row 1 spans y 576 to 594, and
    // column 1 runs from x 5 to 5 + 19 = 24.
    EXPECT_EQ(grid->cellAt(1, 1)->box(), (IRectangle{5, 594 - 18, 24, 594}));
    // Column 3 starts after 19 + 16 pixels, at x 40, and ends 307 pixels later, at 347.
    EXPECT_EQ(grid->cellAt(1, 3)->box(), (IRectangle{40, 576, 347, 594}));
    // The last row sits at the bottom, y 0 to 18, and the last column ends at 5 + 688 = 693.
    EXPECT_EQ(grid->cellAt(33, 12)->box(), (IRectangle{693 - 50, 0, 693, 18}));
}

TEST(CellGrid, EvenLayoutSharesTheWindowBetweenTheCells)
{
    Owner owner;
    ICellGrid grid(1, nullptr, &owner, 3, 4, IPair{0, 0}, IPair{0, 0});
    grid.resize(121, 66);
    grid.layoutCells();
    // 121 / 4 = 30 wide and 66 / 3 = 22 high; the window keeps two pixels to the right.
    EXPECT_EQ(grid.width(), 122);
    EXPECT_EQ(grid.height(), 66);
    // The first row is at the top, at y 44 to 66; cell (3, 4) is in the bottom row, at x 90 to
    // 120.
    EXPECT_EQ(grid.cellAt(1, 1)->box(), (IRectangle{0, 44, 30, 66}));
    EXPECT_EQ(grid.cellAt(3, 4)->box(), (IRectangle{90, 0, 120, 22}));

    // A resize shares the new size.
    grid.resize(202, 90);
    // Qt delivers a hidden widget's resize event only when it is shown, so showing it is what lets
    // the new size reach the cells. 202 / 4 = 50 wide and 90 / 3 = 30 high.
    grid.show();
    EXPECT_EQ(grid.cellAt(3, 4)->box(), (IRectangle{150, 0, 200, 30}));

    // A grid without cells lays out without dividing by zero.
    grid.removeAll();
    grid.layoutCells();
    grid.resize(50, 50);
    EXPECT_EQ(grid.numberOfRows(), 0);
}

TEST(CellGrid, AClickPostsOneClickAndADoubleClickOneMoreWithRowAndColumn)
{
    Owner owner;
    auto grid = fixedGrid(owner, 6, 12, trackWidths);
    grid->show();

    // A single click posts atCell(4246, row, column) and selects the cell.
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, centreOf(*grid, 2, 3));
    auto seen = owner.commands();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], ICommand::atCell(4246, 2, 3));
    EXPECT_EQ(grid->selectedRow(), 2);
    EXPECT_EQ(grid->selectedColumn(), 3);

    // A double click as the window system delivers it: press, release, double click, release.
    const QPoint at = centreOf(*grid, 5, 8);
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.get(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, at);
    seen = owner.commands();
    // commands() keeps everything seen so far: the first test click, the single click of this pair
    // and the double click. The final release adds nothing.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].id(), 4246u);
    // The double click's command puts its row in the high 16 bits of parameter1 and the id 4247 in
    // the low 16 bits: 5 * 65536 + 4247 = 331927. The column goes in the high 16 bits of
    // parameter2.
    EXPECT_EQ(seen[2].parameter1, 5u * 65536u + 4247u);
    EXPECT_EQ(seen[2].parameter2, 8u * 65536u);
    EXPECT_EQ(grid->selectedRow(), 5);
    EXPECT_EQ(grid->selectedColumn(), 8);
    EXPECT_EQ(grid->currentCell(), grid->cellAt(5, 8));
}

TEST(CellGrid, AClickOutsideEveryCellSelectsAndPostsNothing)
{
    Owner owner;
    auto grid = fixedGrid(owner, 3, 2, trackWidths);
    grid->show();
    // x 2 lies left of the origin at 5, and width - 1 falls in the two spare pixels right of the
    // last column. Neither point selects a cell or posts a command.
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, QPoint(2, 5));                 // left of the origin
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, QPoint(grid->width() - 1, 5)); // the spare pixels
    EXPECT_TRUE(owner.commands().empty());
    EXPECT_EQ(grid->currentCell(), nullptr);
}

TEST(CellGrid, ColumnColoursLeaveCellsThatSkipThemAndCellColoursAreKept)
{
    Owner owner;
    auto grid = fixedGrid(owner, 4, 3, trackWidths);
    // A cell marked to skip column colours keeps white on black, while the other rows of that
    // column take the colours set afterwards.
    grid->cellAt(1, 2)->setSkipColumnColor(1);
    grid->setColumnBackgroundColor(2, IColor(0x102030));
    grid->setColumnForegroundColor(2, IColor(0x405060));
    EXPECT_EQ(grid->cellBackgroundColor(1, 2), IColor::white());
    EXPECT_EQ(grid->cellForegroundColor(1, 2), IColor::black());
    for (int row = 2; row <= 4; ++row) {
        EXPECT_EQ(grid->cellBackgroundColor(row, 2), IColor(0x102030));
        EXPECT_EQ(grid->cellForegroundColor(row, 2), IColor(0x405060));
    }
    EXPECT_EQ(grid->cellBackgroundColor(2, 1), IColor::white());
    // A colour set on the cell itself is kept, even though the cell skips its column's colours.
    grid->setCellBackgroundColor(1, 2, IColor(0xFF0000));
    EXPECT_EQ(grid->cellBackgroundColor(1, 2), IColor(0xFF0000));
}

TEST(CellGrid, PaintsCellColoursAndFramesOnlyWhereTheGridLinesAndBorderAllowThem)
{
    Owner owner;
    const int widths[3] = {40, 40, 40};
    auto grid = fixedGrid(owner, 2, 3, widths);
    grid->setCellBackgroundColor(2, 2, IColor(0x00C000));
    grid->cellAt(2, 3)->setBorder(0);
    grid->setCellBackgroundColor(2, 3, IColor(0x0000C0));
    // The frame colour expected on the bottom edge of a bordered cell.
    const QColor grey(204, 204, 204);

    const IRectangle green = grid->cellAt(2, 2)->box();
    const IRectangle blue = grid->cellAt(2, 3)->box();
    QImage image = grid->grab().toImage();
    // Nine pixels above the bottom edge lies inside an 18-high cell, so it shows the fill rather
    // than the frame.
    EXPECT_EQ(pixel(image, *grid, green.left + 10, green.bottom + 9), QColor(0, 0xC0, 0));
    EXPECT_EQ(pixel(image, *grid, green.left + 10, green.bottom), grey); // bordered: framed
    EXPECT_EQ(pixel(image, *grid, blue.left + 10, blue.bottom + 9), QColor(0, 0, 0xC0));
    // With setBorder(0), neither the bottom edge nor the right edge of the blue cell is framed;
    // both stay white.
    EXPECT_EQ(pixel(image, *grid, blue.left + 10, blue.bottom), QColor(Qt::white)); // no border: no frame
    EXPECT_EQ(pixel(image, *grid, blue.right, blue.bottom + 9), QColor(Qt::white));

    // Turning grid lines off removes the frame even from a bordered cell, but keeps its fill.
    grid->setGridLines(0);
    image = grid->grab().toImage();
    EXPECT_EQ(pixel(image, *grid, green.left + 10, green.bottom), QColor(Qt::white));
    EXPECT_EQ(pixel(image, *grid, green.left + 10, green.bottom + 9), QColor(0, 0xC0, 0));
}

TEST(CellGrid, TextIsDrawnInTheForegroundColourAtItsAlignment)
{
    Owner owner;
    const int widths[1] = {200};
    auto grid = fixedGrid(owner, 2, 1, widths);
    grid->setCellForegroundColor(1, 1, IColor(0xFF0000));
    grid->setCellForegroundColor(2, 1, IColor(0xFF0000));
    grid->setCellText(1, 1, "88");
    // The test expects alignment 2 to put the text in the right half of the cell.
    grid->setCellAlignment(2, 1, 2);
    grid->setCellText(2, 1, "88");

    const QImage image = grid->grab().toImage();
    // Scans the inside of a cell, skipping its edge lines, for reddish pixels (red above 128,
    // green below 100, which also allows for antialiasing). It returns the first and last such x,
    // measured from the cell's left edge; both are negative when nothing red is found.
    auto redColumns = [&](int row) {
        const IRectangle box = grid->cellAt(row, 1)->box();
        int first = -1, last = -1;
        for (int x = box.left + 1; x < box.right; ++x)
            for (int y = box.bottom + 1; y < box.top; ++y) {
                const QColor c = pixel(image, *grid, x, y);
                if (c.red() > 128 && c.green() < 100) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            }
        return std::pair{first - box.left, last - box.left};
    };
    const auto left = redColumns(1);
    const auto right = redColumns(2);
    ASSERT_GE(left.first, 0) << "no text drawn";
    ASSERT_GE(right.first, 0) << "no text drawn";
    // In a 200-wide cell, left-aligned text ends before x 100 and right-aligned text starts after
    // it.
    EXPECT_LT(left.second, 100);
    EXPECT_GT(right.first, 100);
}

TEST(CellGrid, DeleteRowRenumbersTheRowsBelowAndShrinksTheWindow)
{
    Owner owner;
    auto grid = fixedGrid(owner, 4, 2, trackWidths);
    for (int row = 1; row <= 4; ++row)
        grid->setCellText(row, 1, std::to_string(row).c_str());
    grid->show();
    // Row 2 is selected first so that the test can check that deleting the row also drops the
    // current cell.
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, centreOf(*grid, 2, 1));
    ASSERT_EQ(grid->currentCell(), grid->cellAt(2, 1));

    // The rows below move up and are renumbered, and the window shrinks by one row. Positions are
    // counted again too: cell (3, 2) of two columns is (3 - 1) * 2 + 2 = 6.
    grid->deleteRow(2);
    EXPECT_EQ(grid->numberOfRows(), 3);
    EXPECT_EQ(grid->height(), 3 * 18);
    EXPECT_EQ(grid->cellText(2, 1), "3");
    EXPECT_EQ(grid->cellText(3, 1), "4");
    EXPECT_EQ(grid->cellAt(3, 2)->row(), 3);
    EXPECT_EQ(grid->cellAtPosition(6), grid->cellAt(3, 2));
    EXPECT_EQ(grid->currentCell(), nullptr); // it went with its row

    // Row 0, and row 4 now that only three rows are left, are ignored.
    grid->deleteRow(0);
    grid->deleteRow(4);
    EXPECT_EQ(grid->numberOfRows(), 3);
}

TEST(CellGrid, AddRowAndNewDimensionsNumberTheCellsAfresh)
{
    Owner owner;
    auto grid = fixedGrid(owner, 2, 3, trackWidths);
    // The new row is appended at the bottom and numbered like the others: position 9 is (3 - 1) *
    // 3 + 3.
    grid->addRow();
    EXPECT_EQ(grid->numberOfRows(), 3);
    EXPECT_EQ(grid->height(), 3 * 18);
    ASSERT_NE(grid->cellAt(3, 3), nullptr);
    EXPECT_EQ(grid->cellAt(3, 3)->row(), 3);
    EXPECT_EQ(grid->cellAtPosition(9), grid->cellAt(3, 3));

    grid->removeAll();
    EXPECT_EQ(grid->numberOfRows(), 0);
    EXPECT_EQ(grid->cellAt(1, 1), nullptr);
    // After removeAll, setDimensions builds new cells numbered from 1: 2 rows by 12 columns end at
    // position 24, and position 25 does not exist.
    grid->setDimensions(2, 12);
    EXPECT_EQ(grid->cellAtPosition(24)->row(), 2);
    EXPECT_EQ(grid->cellAtPosition(24)->column(), 12);
    EXPECT_EQ(grid->cellAtPosition(25), nullptr);
}

TEST(CellGrid, TextsAndDataOfCellsOutsideTheGridChangeNothing)
{
    Owner owner;
    auto grid = fixedGrid(owner, 2, 2, trackWidths);
    grid->setCellText(1, 1, "No.");
    grid->setCellData(1, 1, "hidden");
    // Writes to cells outside the grid are dropped. A null text reads back as an empty string.
    grid->setCellText(3, 1, "x");
    grid->setCellData(0, 0, "y");
    grid->setCellText(1, 2, nullptr);
    EXPECT_EQ(grid->cellText(1, 1), "No.");
    EXPECT_EQ(grid->cellData(1, 1), "hidden");
    EXPECT_EQ(grid->cellText(3, 1), "");
    EXPECT_EQ(grid->cellText(1, 2), "");

    // Tracks write their cells through the row interface.
    ITrackGrid& rows = *grid;
    rows.setCellText(2, 2, std::string("16"));
    EXPECT_EQ(grid->cellText(2, 2), "16");
}

TEST(CellGrid, ASingleClickOpensTheEditFieldAndEnterWritesTheCellAndPosts4248)
{
    Owner owner;
    auto grid = fixedGrid(owner, 3, 3, trackWidths);
    grid->enableEditing(1, 3, ICellEditField::digits);
    grid->setCellText(2, 2, "7");
    grid->show();
    QApplication::setActiveWindow(grid.get());
    ASSERT_FALSE(grid->isEditorVisible());

    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, centreOf(*grid, 2, 2));
    ASSERT_TRUE(grid->isEditorVisible());
    ICellEditField* field = grid->editField();
    EXPECT_EQ(field->text(), QStringLiteral("7"));
    const IRectangle box = grid->cellAt(2, 2)->box();
    // The field covers the cell exactly. Its Qt top comes from box.top - 1, the highest pixel row
    // inside the cell, since box.top is the edge it shares with the cell above.
    EXPECT_EQ(field->geometry(), QRect(box.left, grid->toQtY(box.top - 1), box.width(), box.height()));

    field->clear();
    QTest::keyClicks(field, QStringLiteral("12"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(grid->cellText(2, 2), "12");
    EXPECT_FALSE(grid->isEditorVisible());
    // Return writes the text to the cell, hides the field and empties it for the next edit.
    EXPECT_TRUE(field->text().isEmpty());
    const auto seen = owner.commands();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id(), 4246u);
    // Only two commands are posted: the click's 4246, and a plain 4248 when the edit ends.
    EXPECT_EQ(seen[1], ICommand::plain(4248));
}

TEST(CellGrid, APressBesideTheFieldEndsTheEditOnTheCellBeingEdited)
{
    // However the user leaves the field, what was typed goes to the cell it was typed over, never
    // to the cell pressed next, and the owner hears of the end before the press.
    struct Case {
        const char* what;
        bool suppressed; // editing opened by the owner (double click), not by a single click
        Qt::MouseButton button;
        bool doubleClick;
        int row, column; // 0: below the last row
    };
    const Case cases[] = {
        {"click on another cell", false, Qt::LeftButton, false, 3, 3},
        {"click on a cell of another column", true, Qt::LeftButton, false, 2, 1},
        {"double click on another cell", true, Qt::LeftButton, true, 3, 3},
        {"right click for a pop-up menu", true, Qt::RightButton, false, 3, 2},
        {"click below the cells", true, Qt::LeftButton, false, 0, 0},
    };
    for (const Case& c : cases) {
        Owner owner;
        auto grid = fixedGrid(owner, 3, 3, trackWidths);
        // Forty extra pixels below the last row give the "below the cells" case a point inside the
        // window but outside every cell.
        grid->resize(grid->width(), grid->height() + 40);
        grid->enableEditing(1, 3, ICellEditField::digits);
        // Suppressed cases open the field through beginEdit, as an owner would after a double
        // click, instead of by the single click.
        grid->setEditSuppressed(c.suppressed ? 1 : 0);
        grid->setCellText(2, 1, "Kick");
        grid->setCellText(2, 2, "7");
        grid->setCellText(3, 3, "5");
        grid->show();
        QApplication::setActiveWindow(grid.get());
        QTest::mouseClick(grid.get(), Qt::LeftButton, {}, centreOf(*grid, 2, 2));
        if (c.suppressed)
            grid->beginEdit();
        ASSERT_TRUE(grid->isEditorVisible()) << c.what;
        grid->editField()->clear();
        QTest::keyClicks(grid->editField(), QStringLiteral("12"));
        // Counting the earlier commands lets the test look only at what the leaving press itself
        // posts.
        const std::size_t before = owner.commands().size();

        const QPoint at = c.row != 0 ? centreOf(*grid, c.row, c.column) : QPoint(10, grid->height() - 5);
        if (c.doubleClick)
            QTest::mouseDClick(grid.get(), c.button, {}, at);
        else
            QTest::mouseClick(grid.get(), c.button, {}, at);
        EXPECT_EQ(grid->cellText(2, 2), "12") << c.what;
        EXPECT_EQ(grid->cellText(2, 1), "Kick") << c.what;
        EXPECT_EQ(grid->cellText(3, 3), "5") << c.what;
        const auto all = owner.commands();
        const std::vector<ICommand> seen(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        ASSERT_FALSE(seen.empty()) << c.what;
        // Exactly one 4248 is posted, and it comes before whatever the press posts for the new
        // cell.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), ICommand::plain(4248)), 1) << c.what;
        EXPECT_EQ(seen.front(), ICommand::plain(4248)) << c.what;
        if (c.row != 0) {
            // The last command carries the pressed cell's row and column.
            EXPECT_EQ(seen.back().row(), c.row) << c.what;
            EXPECT_EQ(seen.back().column(), c.column) << c.what;
        }
        // A field that a single click opened over the pressed cell edits that cell now.
        if (grid->isEditorVisible()) {
            EXPECT_FALSE(c.suppressed) << c.what;
            QTest::keyClick(grid->editField(), Qt::Key_Return);
            EXPECT_EQ(grid->cellText(2, 2), "12") << c.what;
            EXPECT_EQ(grid->cellText(3, 3), "5") << c.what;
        }
    }
}

TEST(CellGrid, DoubleClicksAndSuppressedEditingOpenNoField)
{
    Owner owner;
    auto grid = fixedGrid(owner, 6, 12, trackWidths);
    grid->enableEditing(1, 3, ICellEditField::digits);
    grid->show();
    // A double click alone never opens the field, even with editing enabled.
    QTest::mouseDClick(grid.get(), Qt::LeftButton, {}, centreOf(*grid, 5, 8));
    EXPECT_FALSE(grid->isEditorVisible());

    grid->setEditSuppressed(1);
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, centreOf(*grid, 5, 8));
    EXPECT_FALSE(grid->isEditorVisible());
    // The owner may still open it itself.
    grid->beginEdit();
    EXPECT_TRUE(grid->isEditorVisible());

    // Turning editing off removes the field, so editField gives null and no editor is visible.
    grid->enableEditing(0);
    EXPECT_EQ(grid->editField(), nullptr);
    EXPECT_FALSE(grid->isEditorVisible());
}

TEST(CellGrid, EndingAnEditWithoutACellOrFieldDoesNothing)
{
    Owner owner;
    auto grid = fixedGrid(owner, 2, 2, trackWidths);
    // Ending an edit before editing is enabled, or before any cell was clicked, must post nothing.
    grid->endEdit();
    grid->enableEditing(1, 3, 0);
    grid->endEdit(); // no cell clicked yet
    grid->show();
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, centreOf(*grid, 1, 1));
    grid->removeAll();
    // removeAll deleted the clicked cell, so this endEdit has no cell to write and posts no 4248,
    // leaving only the click's 4246.
    grid->endEdit(); // the clicked cell is gone
    const auto seen = owner.commands();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id(), 4246u);
}
