// The track grid as the window's commands leave it: a row for each track and what the track has,
// after every command that adds, deletes, empties or replaces tracks; the armed row where the
// engine records (or, without an engine, where the grid's own double click armed); the selection
// the commands act on; and the colours of the settings, after the notebook's Apply too.
#include "MainWindowFixture.h"
#include "SequenceFiles.h"

#include "engine/IMidiTimerServices.h"
#include "services/GridColumns.h"
#include "settings/IColorWheel.h"
#include "settings/Settings.h"

#include <QAction>
#include <QRadioButton>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace
{

const IColor darkGray(131, 131, 131);
const IColor red(255, 0, 0);

class TrackGridTest : public MainWindowTest
{
  protected:
    // A window on the virtual service's ports, or without MIDI (no engine).
    void startWith(bool midi)
    {
        if (!midi)
            useService({});
        start();
        showWindow();
    }
    ICellGrid& grid() const { return *drive(window).trackGrid(); }
    std::string cell(int row, int column) const { return grid().cellText(row, column); }
    const IMidiTrack& track(std::size_t position) const
    {
        return *drive(window).tracks().elementAtPosition(position);
    }
    IColor settingsColor(SequencerSettings::Color which) const
    {
        return IColor(static_cast<unsigned long>(drive(window).settings().color(which)));
    }
    // Chooses the menu item, answering its question with Yes.
    void chooseYes(unsigned long id)
    {
        boxes.then(IMessageBoxReply::yes);
        drive(window).menuItem(id)->trigger();
    }
    void selectAndChoose(int row, unsigned long id)
    {
        clickCell(row, GridColumn::Name);
        chooseYes(id);
    }

    // What a row shows and what its track has: (number, name, channel, program, bank,
    // transposition, muted, loop count, port, volume), numbers as shown (-1 for "-").
    using Shown = std::tuple<int, std::string, int, int, int, int, bool, int, int, int>;
    Shown rowShows(int row) const
    {
        auto number = [&](int column) {
            const QString text = QString::fromStdString(cell(row, column)).trimmed();
            return text == QStringLiteral("-") ? -1 : text.toInt();
        };
        return {number(GridColumn::Number),
                cell(row, GridColumn::Name),
                number(GridColumn::Channel),
                number(GridColumn::Program),
                number(GridColumn::Bank),
                number(GridColumn::Transpose),
                cell(row, GridColumn::Mute).find('X') != std::string::npos,
                number(GridColumn::Loop),
                number(GridColumn::Port),
                number(GridColumn::Volume)};
    }
    Shown trackHas(int row, const IMidiTrack& t) const
    {
        const int program = t.startProgram();
        return {row - 1,
                t.name(),
                t.channel() + 1,
                program == -1 ? -1 : program + drive(window).patchNumbering(),
                t.startBank(),
                t.transposition(),
                t.isMuted() != 0,
                t.loopCount(),
                t.port() == -1 ? -1 : t.port() + 1,
                t.volume()};
    }
    // One row for each track after the conductor (the one track of a type 0 song in row 2), each
    // showing its number and its track's settings, and one mark at most, on the armed track's row.
    void expectRowsShowTheSong() const
    {
        const bool type0 = drive(window).fileType() == 0;
        const int tracks = static_cast<int>(drive(window).tracks().numberOfElements());
        ASSERT_EQ(grid().numberOfRows(), std::max(tracks, 2));
        for (int row = 2; row <= grid().numberOfRows(); ++row) {
            const IMidiTrack& shown = track(type0 ? 1 : static_cast<std::size_t>(row));
            EXPECT_EQ(rowShows(row), trackHas(row, shown)) << "row " << row;
            const bool marked = cell(row, GridColumn::Arm).find('X') != std::string::npos;
            EXPECT_EQ(marked, drive(window).armedRow() == row) << "row " << row;
        }
    }
};

// Each command that changes the track list leaves one row per track, numbered in order, each
// showing its track: the grid follows the song's notice, and no command writes a row.
TEST_F(TrackGridTest, RowsFollowEveryCommandThatAddsDeletesEmptiesOrReplacesTracks)
{
    startWith(true);
    seqfile::write(pathOf("three.mid"), seqfile::threeTracks());
    seqfile::write(pathOf("zero.mid"), seqfile::typeZero());
    drive(window).editTrack(9, [](IMidiTrack& t) {
        t.setName("Strings");
        t.setLoopCount(2);
        t.addEvent(CEvent(0, 0, {0x98, 60, 100}));
    });
    struct Step {
        const char* what;
        std::function<void()> command;
        int rows;
    };
    const Step steps[] = {
        {"Add", [this] { drive(window).menuItem(CommandIds::addTrackItem)->trigger(); }, 34},
        {"Add again", [this] { drive(window).menuItem(CommandIds::addTrackItem)->trigger(); }, 35},
        {"Delete a row above a named one", [this] { selectAndChoose(5, CommandIds::deleteTrackItem); }, 34},
        {"Delete the last row", [this] { selectAndChoose(34, CommandIds::deleteTrackItem); }, 33},
        {"Append", [this] { selectAndChoose(8, CommandIds::appendItem); }, 33},
        {"Erase", [this] { selectAndChoose(8, CommandIds::eraseItem); }, 33},
        {"Open",
         [this] {
             boxes.then(IMessageBoxReply::no); // the changes are not saved
             openThroughDialog("three.mid");
         },
         3},
        {"Add to the opened song", [this] { drive(window).menuItem(CommandIds::addTrackItem)->trigger(); },
         4},
        {"Convert to type 0", [this] { chooseYes(CommandIds::convertType0Item); }, 2},
        {"New",
         [this] {
             boxes.then(IMessageBoxReply::no);
             drive(window).menuItem(CommandIds::newItem)->trigger();
         },
         33},
        {"Open type 0", [this] { openThroughDialog("zero.mid"); }, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.command();
        EXPECT_EQ(grid().numberOfRows(), step.rows);
        expectRowsShowTheSong();
    }
}

// The armed track is the engine's record track: the grid shows the mark where the engine records,
// its double click arms there, and a command that takes the track away (Delete, Erase, a new song)
// leaves the engine recording into none. Without an engine the grid's arming works alike.
TEST_F(TrackGridTest, TheArmedRowIsWhereTheEngineRecords)
{
    for (const bool midi : {true, false}) {
        SCOPED_TRACE(midi ? "engine" : "no MIDI");
        TearDown();
        SetUp();
        startWith(midi);
        const auto recordTrack = [this]() -> const IMidiTrack* {
            const IMidiTimerServices* front = drive(window).engineFront();
            return front != nullptr ? front->recordTrack() : nullptr;
        };
        if (midi) {
            // Armed in the engine: the row shows it with its track's next notice.
            drive(window).engineFront()->setRecordTrack(&track(8));
            drive(window).editTrack(8, [](IMidiTrack& t) { t.setName("Armed"); });
            EXPECT_EQ(drive(window).armedRow(), 8);
            EXPECT_EQ(cell(8, GridColumn::Arm), " X  ");
            EXPECT_EQ(grid().cellForegroundColor(8, GridColumn::Arm), red);
        }

        doubleClickCell(6, GridColumn::Arm);
        const IMidiTrack* armed = &track(6);
        EXPECT_EQ(drive(window).armedRow(), 6);
        EXPECT_EQ(recordTrack(), midi ? armed : nullptr);
        expectRowsShowTheSong();

        // A row above deleted: the mark moves up with its track, which the engine keeps.
        selectAndChoose(4, CommandIds::deleteTrackItem);
        EXPECT_EQ(drive(window).armedRow(), 5);
        EXPECT_EQ(&track(5), armed);
        EXPECT_EQ(recordTrack(), midi ? armed : nullptr);
        expectRowsShowTheSong();

        // Erased: no longer a record target.
        selectAndChoose(5, CommandIds::eraseItem);
        EXPECT_EQ(drive(window).armedRow(), -1);
        EXPECT_EQ(cell(5, GridColumn::Arm), "  ");
        EXPECT_EQ(recordTrack(), nullptr);
        expectRowsShowTheSong();

        // Deleted while armed.
        doubleClickCell(9, GridColumn::Arm);
        ASSERT_EQ(drive(window).armedRow(), 9);
        selectAndChoose(9, CommandIds::deleteTrackItem);
        EXPECT_EQ(drive(window).armedRow(), -1);
        EXPECT_EQ(recordTrack(), nullptr);
        expectRowsShowTheSong();

        // A new song.
        doubleClickCell(3, GridColumn::Arm);
        ASSERT_EQ(drive(window).armedRow(), 3);
        boxes.then(IMessageBoxReply::no);
        drive(window).menuItem(CommandIds::newItem)->trigger();
        EXPECT_EQ(drive(window).armedRow(), -1);
        EXPECT_EQ(recordTrack(), nullptr);
        expectRowsShowTheSong();
    }
}

// A click selects the row of a track, and the commands act on the selected track: in a type 0 song
// the one row stands for the one track. A deletion and a new song leave nothing selected.
TEST_F(TrackGridTest, TheSelectionIsTheClickedTrackRowAndTheCommandsTakeIt)
{
    startWith(true);
    clickCell(1, GridColumn::Name);
    EXPECT_EQ(drive(window).selectedRow(), -1);
    clickCell(7, GridColumn::Name);
    EXPECT_EQ(drive(window).selectedRow(), 7);
    for (int column = GridColumn::Arm; column <= GridColumn::Port; ++column)
        EXPECT_EQ(grid().cellBackgroundColor(7, column), darkGray) << column;

    drive(window).editTrack(7, [](IMidiTrack& t) { t.addEvent(CEvent(0, 0, {0x95, 60, 100})); });
    chooseYes(CommandIds::appendItem);
    EXPECT_EQ(track(7).eventCount(), 2u);
    chooseYes(CommandIds::eraseDataOnlyItem);
    EXPECT_EQ(track(7).eventCount(), 0u);
    EXPECT_EQ(drive(window).selectedRow(), 7);

    chooseYes(CommandIds::deleteTrackItem);
    EXPECT_EQ(drive(window).selectedRow(), -1);
    // The row that moved up is not selected: its colours are the settings'.
    EXPECT_EQ(grid().cellBackgroundColor(7, GridColumn::Channel),
              settingsColor(SequencerSettings::ChannelBack));

    seqfile::write(pathOf("zero.mid"), seqfile::typeZero());
    boxes.then(IMessageBoxReply::no);
    openThroughDialog("zero.mid");
    ASSERT_EQ(drive(window).fileType(), 0);
    EXPECT_EQ(drive(window).selectedRow(), -1);
    clickCell(2, GridColumn::Name);
    const std::size_t events = track(1).eventCount();
    chooseYes(CommandIds::appendItem);
    EXPECT_GT(track(1).eventCount(), events);
}

// Apply in the settings notebook recolours the grid: the titles, every data column and a row added
// afterwards take the new colours; the selected row stays dark grey and the armed mark red.
TEST_F(TrackGridTest, ASettingsApplyRecoloursTheRowsAndKeepsTheMarks)
{
    startWith(true);
    clickCell(5, GridColumn::Name);
    doubleClickCell(7, GridColumn::Arm);
    clickCell(5, GridColumn::Name);
    actOnModal<Settings>([this] { drive(window).menuItem(CommandIds::generalSettingsItem)->trigger(); },
                         [](Settings& s) {
                             s.colorItem(0)->click(); // Title
                             s.colorWheel()->pick(0x336699);
                             s.colorItem(3)->click(); // Channel
                             s.colorWheel()->pick(0x224466);
                             s.colorItem(1)->click(); // Pc, its text
                             s.foregroundButton()->click();
                             s.colorWheel()->pick(0x0000FF);
                             s.applyButton()->click();
                         });
    ASSERT_EQ(drive(window).settings().color(SequencerSettings::ChannelBack), 0x224466);
    const IColor title(0x336699UL);
    const IColor channel(0x224466UL);
    EXPECT_EQ(grid().cellBackgroundColor(1, GridColumn::Volume), title);
    EXPECT_EQ(grid().cellBackgroundColor(9, GridColumn::Number), title);
    EXPECT_EQ(grid().cellBackgroundColor(9, GridColumn::Channel), channel);
    EXPECT_EQ(grid().cellForegroundColor(9, GridColumn::Arm), IColor(0x0000FFUL));
    // The marks stay.
    EXPECT_EQ(drive(window).selectedRow(), 5);
    for (int column = GridColumn::Arm; column <= GridColumn::Port; ++column) {
        EXPECT_EQ(grid().cellBackgroundColor(5, column), darkGray) << column;
        EXPECT_EQ(grid().cellForegroundColor(5, column), IColor::white()) << column;
    }
    EXPECT_EQ(grid().cellForegroundColor(7, GridColumn::Arm), red);
    EXPECT_EQ(grid().cellBackgroundColor(7, GridColumn::Channel), channel);
    // The selection moves on in the new colours.
    clickCell(6, GridColumn::Name);
    EXPECT_EQ(grid().cellBackgroundColor(5, GridColumn::Channel), channel);
    // A row added, and a new song's rows, are laid out in them.
    drive(window).menuItem(CommandIds::addTrackItem)->trigger();
    EXPECT_EQ(grid().cellBackgroundColor(34, GridColumn::Channel), channel);
    EXPECT_EQ(grid().cellBackgroundColor(34, GridColumn::Number), title);
    boxes.then(IMessageBoxReply::no);
    drive(window).menuItem(CommandIds::newItem)->trigger();
    EXPECT_EQ(grid().cellBackgroundColor(20, GridColumn::Channel), channel);
    EXPECT_EQ(grid().cellForegroundColor(20, GridColumn::Arm), IColor(0x0000FFUL));
}

} // namespace
