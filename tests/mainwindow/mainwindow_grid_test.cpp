// Clicks and double clicks on the track grid reach the main window: selection colours, record
// arming, muting; and the time-signature field's double click.
#include "MainWindowFixture.h"
#include "SequenceFiles.h"

#include "editing/ITrackEdit.h"
#include "engine/IMidiTimerEngine.h"
#include "engine/IMidiTimerServices.h"
#include "mainwindow/IMeterField.h"
#include "maps/IMeterMap.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>

namespace
{

const IColor darkGray(131, 131, 131);
const IColor red(255, 0, 0);

class GridTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        start();
        showWindow();
        // Every command that reaches the frame, in order.
        QObject::connect(window.get(), &IArveloSequencer::frameCommand,
                         [this](const ICommand& command) { seen.push_back(command.id()); });
    }
    std::vector<unsigned long> seen;
};

TEST_F(GridTest, ClickSelectsTheRowAndDoubleClickPostsOneOfEach)
{
    clickCell(5, 3);
    EXPECT_EQ(seen, (std::vector<unsigned long>{ICellGrid::clickCommand}));
    EXPECT_EQ(drive(window).selectedRow(), 5);
    seen.clear();
    // A double click as the window system delivers it: the first press, then the double click.
    doubleClickCell(5, 8);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), ICellGrid::doubleClickCommand), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), ICellGrid::clickCommand), 1);
}

TEST_F(GridTest, SelectionColoursMoveWithTheSelectedRow)
{
    clickCell(5, 3);
    for (int column = 2; column <= 10; ++column) {
        EXPECT_EQ(drive(window).trackGrid()->cellBackgroundColor(5, column), darkGray) << column;
        EXPECT_EQ(drive(window).trackGrid()->cellForegroundColor(5, column), IColor::white()) << column;
    }
    const IColor volume = drive(window).trackGrid()->cellBackgroundColor(5, 12);
    clickCell(3, 3);
    EXPECT_EQ(drive(window).selectedRow(), 3);
    EXPECT_EQ(drive(window).trackGrid()->cellBackgroundColor(3, 4), darkGray);
    const SequencerSettings& settings = drive(window).settings();
    EXPECT_EQ(drive(window).trackGrid()->cellBackgroundColor(5, 4),
              IColor(static_cast<unsigned long>(settings.color(SequencerSettings::ChannelBack))));
    EXPECT_EQ(drive(window).trackGrid()->cellForegroundColor(5, 3),
              IColor(static_cast<unsigned long>(settings.color(SequencerSettings::TNameFore))));
    // Columns 1 and 12 keep their colours.
    EXPECT_EQ(drive(window).trackGrid()->cellBackgroundColor(5, 12), volume);
    // The title row selects nothing.
    clickCell(1, 3);
    EXPECT_EQ(drive(window).selectedRow(), 3);
}

TEST_F(GridTest, ArmingMovesFromRowToRowAndDisarmsOnTheArmedRow)
{
    doubleClickCell(6, 2);
    EXPECT_EQ(drive(window).armedRow(), 6);
    EXPECT_EQ(drive(window).trackGrid()->cellText(6, 2), " X  ");
    EXPECT_EQ(drive(window).trackGrid()->cellForegroundColor(6, 2), red);
    EXPECT_EQ(drive(window).recordsInto(*drive(window).tracks().elementAtPosition(6)), 1);

    doubleClickCell(4, 2);
    EXPECT_EQ(drive(window).armedRow(), 4);
    EXPECT_EQ(drive(window).recordsInto(*drive(window).tracks().elementAtPosition(6)), 0);
    EXPECT_EQ(drive(window).trackGrid()->cellText(6, 2), "     ");
    EXPECT_EQ(drive(window).trackGrid()->cellForegroundColor(6, 2), IColor::black());
    EXPECT_EQ(drive(window).trackGrid()->cellText(4, 2), " X  ");
    EXPECT_EQ(drive(window).engineFront()->engine().status().recordTrack,
              drive(window).tracks().elementAtPosition(4));

    doubleClickCell(4, 2);
    EXPECT_EQ(drive(window).armedRow(), -1);
    EXPECT_EQ(drive(window).recordsInto(*drive(window).tracks().elementAtPosition(4)), 0);
    EXPECT_EQ(drive(window).engineFront()->engine().status().recordTrack, nullptr);
}

TEST_F(GridTest, ANewSongLeavesNoTrackArmed)
{
    doubleClickCell(5, 2);
    ASSERT_EQ(drive(window).armedRow(), 5);
    command(CommandIds::newItem);
    EXPECT_EQ(drive(window).armedRow(), -1);
    EXPECT_EQ(drive(window).recordsInto(*drive(window).tracks().elementAtPosition(5)), 0);
    EXPECT_EQ(drive(window).engineFront()->engine().status().recordTrack, nullptr);
    EXPECT_EQ(drive(window).trackGrid()->cellText(5, 2), "");
    // Arming another row afterwards touches no stale row.
    doubleClickCell(3, 2);
    EXPECT_EQ(drive(window).armedRow(), 3);
    EXPECT_EQ(drive(window).trackGrid()->cellText(5, 2), "");
}

TEST_F(GridTest, MuteTogglesTwiceBackToTheStart)
{
    doubleClickCell(7, 8);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(7)->isMuted(), 1);
    EXPECT_EQ(drive(window).trackGrid()->cellText(7, 8), "     X  ");
    doubleClickCell(7, 8);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(7)->isMuted(), 0);
    EXPECT_EQ(drive(window).trackGrid()->cellText(7, 8), "        ");
}

// The one track of a type 0 song has no properties of its own: a double click on its row says so
// and opens nothing, while its arm and mute cells work as in any song.
TEST_F(GridTest, ADoubleClickOnATypeZeroRowSaysWhyNoPropertiesOpen)
{
    seqfile::write(pathOf("zero.mid"), seqfile::typeZero());
    openThroughDialog("zero.mid");
    ASSERT_EQ(drive(window).fileType(), 0);
    for (int column : {1, 3, 4, 5, 10, 12}) {
        SCOPED_TRACE(column);
        boxes.clear();
        doubleClickCell(2, column);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
        EXPECT_EQ(
            boxes.last().text,
            QStringLiteral("Cannot edit track properties of Type 0 MIDI file - convert it to Type 1 first"));
        EXPECT_FALSE(drive(window).trackEdit()->isVisible());
    }
    boxes.clear();
    doubleClickCell(2, 8);
    doubleClickCell(2, 2);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(1)->isMuted(), 1);
    EXPECT_EQ(drive(window).armedRow(), 2);
}

TEST_F(GridTest, MeterFieldTakesSingleClicksAndPostsMeterMapOnDoubleClick)
{
    IMeterField* field = drive(window).meterField();
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    deliverCommands();
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(field->hasFocus());
    // The command opens the meter map modally: it is cancelled once its loop runs.
    QTimer::singleShot(0, [] {
        if (auto* map = qobject_cast<IMeterMap*>(QApplication::activeModalWidget()))
            map->cancelButton()->click();
    });
    QTest::mouseDClick(field, Qt::LeftButton, {}, field->rect().center());
    // The command opens the meter map, a modal window: closed as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(10);
    deliverCommands();
    EXPECT_EQ(seen, (std::vector<unsigned long>{IMeterField::meterMapCommand}));
}

class NoMidiGridTest : public MainWindowTest
{
};

// (Which track records is the engine's to know: without one, only the row shows it.)
TEST_F(NoMidiGridTest, ArmingWithoutAnEngineFrontMarksTheRow)
{
    useService({});
    start();
    showWindow();
    doubleClickCell(3, 2);
    EXPECT_EQ(drive(window).armedRow(), 3);
    EXPECT_EQ(drive(window).trackGrid()->cellText(3, 2), " X  ");
}

// Every text of the grid shows whole: the columns are at least as wide as the grid's set-up makes
// them and as wide as their titles and contents need in the desktop's font.
void expectEveryTextFits(const ICellGrid& grid)
{
    const QFontMetrics metrics(grid.font());
    for (int row = 1; row <= grid.numberOfRows(); ++row)
        for (int column = 1; column <= grid.numberOfColumns(); ++column) {
            const IGridCell& cell = *grid.cellAt(row, column);
            const QString text = QString::fromStdString(cell.text());
            if (text.isEmpty())
                continue;
            EXPECT_GE(cell.box().width(), metrics.horizontalAdvance(text) + metrics.averageCharWidth())
                << row << "," << column << " " << cell.text();
        }
}

TEST_F(GridTest, ColumnsFitTheirTitlesAndContentsAndTheUserCanWidenThem)
{
    ICellGrid& grid = *drive(window).trackGrid();
    expectEveryTextFits(grid);
    EXPECT_GE(grid.columnWidth(3), 307); // never narrower than the set-up's widths
    EXPECT_GE(grid.minimumWidth(), 720);

    // A long name widens its column at the next layout, and the grid's minimum width with it.
    grid.setCellText(4, 3, std::string(80, 'W'));
    grid.layoutCells();
    expectEveryTextFits(grid);
    EXPECT_GE(grid.minimumWidth(), grid.cellAt(1, 12)->box().right);

    // Dragging the Volume title's right edge widens the column; it is no click on a cell.
    const IRectangle volume = grid.cellAt(1, 12)->box();
    const int y = grid.toQtY((volume.bottom + volume.top) / 2);
    const int before = grid.columnWidth(12);
    seen.clear();
    QTest::mousePress(&grid, Qt::LeftButton, {}, QPoint(volume.right, y));
    QMouseEvent drag(QEvent::MouseMove, QPointF(volume.right + 40, y),
                     grid.mapToGlobal(QPointF(volume.right + 40, y)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&grid, &drag);
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(volume.right + 40, y));
    deliverCommands();
    EXPECT_EQ(grid.columnWidth(12), before + 40);
    EXPECT_EQ(grid.cellAt(20, 12)->box().width(), before + 40);
    EXPECT_TRUE(seen.empty());

    // The widened column stays so when the grid is set up again, as a new track row does.
    command(CommandIds::addTrackItem);
    EXPECT_EQ(grid.columnWidth(12), before + 40);
}

} // namespace
