#include "mainwindow/TrackGrid.h"

#include "mainwindow/TransportController.h"
#include "model/IMidiTrack.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"
#include "services/CommandIds.h"
#include "services/GridColumns.h"
#include "services/ISongEditor.h"
#include "services/ITrackPropertiesWindow.h"
#include "services/SequencerSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{

using S = SequencerSettings;

struct ColumnColors {
    int column;
    S::Color fore;
    S::Color back;
};

// The colour pair of each data column.
constexpr ColumnColors columnColors[] = {
    {2, S::PunchFore, S::PunchBack}, {3, S::TNameFore, S::TNameBack}, {4, S::ChannelFore, S::ChannelBack},
    {5, S::NoFore, S::NoBack},       {6, S::BankFore, S::BankBack},   {7, S::TransFore, S::TransBack},
    {8, S::MuteFore, S::MuteBack},   {9, S::LoopFore, S::LoopBack},   {10, S::PortFore, S::PortBack},
    {12, S::VolFore, S::VolBack},
};

constexpr int columnWidths[] = {19, 16, 307, 51, 51, 41, 40, 32, 41, 25, 15, 50};
constexpr const char* headers[] = {"No.",  "Pc",   "Track Name", "Channel", "Program", "Bank",
                                   "Trns", "Mute", "Loop",       "Port",    "",        "Volume"};

constexpr int rowHeight = 18;
constexpr int minimumWidth = 720;

constexpr const char* armedText = " X  ";
// A double click takes the mark away.
constexpr const char* disarmedText = "     ";
// A change of the track took its arming with it (Erase).
constexpr const char* unarmedText = "  ";

const IColor red(255, 0, 0);
const IColor darkGray(131, 131, 131);

IColor colorOf(const SequencerSettings& settings, S::Color which)
{
    return IColor(static_cast<unsigned long>(settings.color(which)));
}

// The texts of a track row that no track has set yet: its number and the defaults of a new track
// (no program or bank, no transposition or loop, no port, full volume). The channel is the
// caller's.
void showDefaultCells(ICellGrid& grid, int row)
{
    grid.setCellText(row, GridColumn::Number, std::to_string(row - 1).c_str());
    grid.setCellText(row, GridColumn::Program, "-");
    grid.setCellText(row, GridColumn::Bank, "-");
    grid.setCellText(row, GridColumn::Transpose, "0");
    grid.setCellText(row, GridColumn::Loop, "0");
    grid.setCellText(row, GridColumn::Port, "-");
    grid.setCellText(row, GridColumn::Volume, "100");
}

// The title colours: the header row (but the gap column) and the number column of rows 2 to
// lastRow.
void paintTitles(ICellGrid& grid, const SequencerSettings& settings, int lastRow)
{
    const IColor titleBack = colorOf(settings, S::TitleBack);
    const IColor titleFore = colorOf(settings, S::TitleFore);
    for (int column = 1; column <= GridColumn::Count; ++column) {
        if (column == 11)
            continue;
        grid.setCellBackgroundColor(1, column, titleBack);
        grid.setCellForegroundColor(1, column, titleFore);
    }
    for (int row = 2; row <= lastRow; ++row) {
        grid.setCellBackgroundColor(row, 1, titleBack);
        grid.setCellForegroundColor(row, 1, titleFore);
    }
}

// The number a cell shows: -1 for "-", nothing for a cell that shows no number.
bool shownValue(const std::string& text, int& value)
{
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at < text.size() && text[at] == '-' && (at + 1 == text.size() || text[at + 1] == ' ')) {
        value = -1;
        return true;
    }
    const char* start = text.c_str() + at;
    char* end = nullptr;
    const long number = std::strtol(start, &end, 10);
    if (end == start)
        return false;
    value = static_cast<int>(number);
    return true;
}

// A channel shows in three places: "  1" .. " 16".
std::string threePlaces(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%3d", value);
    return text;
}

std::string numberOrNone(int value)
{
    return value == -1 ? std::string("-") : std::to_string(value);
}

} // namespace

TrackGrid::TrackGrid(QWidget* owner, ISongEditor& song, const SequencerSettings& settings,
                     TransportController& transport)
    : m_Cells(new ICellGrid(CommandIds::trackGridId, nullptr, owner, 2, GridColumn::Count, IPair{5, 0},
                            IPair{0, 0})),
      m_Song(song), m_Settings(settings), m_Transport(transport)
{
    m_Cells->setObjectName(QStringLiteral("trackGrid%1").arg(CommandIds::trackGridId));
    m_Subscription.attach(&song.changes(), *this);
}

TrackGrid::~TrackGrid()
{
    m_Subscription.detach();
    delete m_Cells;
}

// --- Rows and tracks ----------------------------------------------------------------------------

const IMidiTrack* TrackGrid::trackOfRow(int row) const
{
    if (row < 2 || row > m_Cells->numberOfRows())
        return nullptr;
    const std::size_t position = m_Song.sequence().fileType == 0 ? 1 : static_cast<std::size_t>(row);
    if (position > m_Song.tracks().numberOfElements())
        return nullptr;
    return m_Song.tracks().elementAtPosition(position);
}

int TrackGrid::rowOf(const IMidiTrack& track) const
{
    const std::size_t position = m_Song.tracks().positionOf(track);
    if (position == 0)
        return -1;
    const int row = m_Song.sequence().fileType == 0 ? (position == 1 ? 2 : -1) : static_cast<int>(position);
    return row >= 2 && row <= m_Cells->numberOfRows() ? row : -1;
}

const IMidiTrack* TrackGrid::selectedTrack() const
{
    return m_SelectedRow == -1 ? nullptr : trackOfRow(m_SelectedRow);
}

int TrackGrid::armedRow() const
{
    const IMidiTrack* armed = m_Transport.recordTrack();
    return armed != nullptr ? rowOf(*armed) : -1;
}

// --- The song's notices -------------------------------------------------------------------------

void TrackGrid::tracksReplaced()
{
    // Told while the old tracks still exist: the engine lets go of its record track before a new
    // track could stand where it stood.
    m_Transport.setRecordTrack(nullptr);
    m_SelectedRow = -1;
}

void TrackGrid::songReplaced()
{
    layOut();
    showAll();
}

void TrackGrid::trackAdded(const IMidiTrack& track)
{
    // The new track's row, with the texts and colours of a row that no track has set yet; it shows
    // channel 1, the channel of a new track.
    const int rows = std::max(static_cast<int>(m_Song.tracks().numberOfElements()), 2);
    while (m_Cells->numberOfRows() < rows) {
        m_Cells->addRow();
        formatAddedRow(m_Cells->numberOfRows());
    }
    showTrack(track);
}

void TrackGrid::trackDeleting(const IMidiTrack& track)
{
    // The engine records into no track that goes.
    if (m_Transport.recordTrack() == &track)
        m_Transport.setRecordTrack(nullptr);
    const int row = rowOf(track);
    // The one row of a type 0 song stands for the song.
    if (row == -1 || m_Song.sequence().fileType == 0)
        return;
    m_Cells->deleteRow(row);
    if (m_SelectedRow == row)
        m_SelectedRow = -1;
    else if (m_SelectedRow > row)
        --m_SelectedRow;
    // The tracks after it move up a position, and their rows a number.
    for (int moved = row; moved <= m_Cells->numberOfRows(); ++moved)
        m_Cells->setCellText(moved, GridColumn::Number, std::to_string(moved - 1).c_str());
    m_Cells->setMinimumSize(minimumWidth, rowHeight * m_Cells->numberOfRows());
    m_Cells->layoutCells();
}

// --- Layout -------------------------------------------------------------------------------------

void TrackGrid::layOut()
{
    // Rows 2 .. n show tracks 2 .. n (track 1 shares row 2), so there is a row for every track
    // whatever the format says: a type 0 song of one track has 2 rows.
    const int rows = std::max(static_cast<int>(m_Song.tracks().numberOfElements()), 2);
    m_Cells->removeAll();
    m_Cells->setDimensions(rows, GridColumn::Count);
    m_SelectedRow = -1;
    setUp(rows - 1);
}

void TrackGrid::setUp(int n)
{
    ICellGrid& grid = *m_Cells;
    // Font and sizes, header texts, alignments, column colours.
    grid.setCellFont(windowFont(QStringLiteral("WarpSans"), 9));
    setLayout();
    for (int column = 1; column <= GridColumn::Count; ++column) {
        if (column != 11)
            grid.setCellText(1, column, headers[column - 1]);
    }
    setAlignments();
    for (const ColumnColors& pair : columnColors) {
        grid.setColumnForegroundColor(pair.column, colorOf(m_Settings, pair.fore));
        grid.setColumnBackgroundColor(pair.column, colorOf(m_Settings, pair.back));
    }
    // The gap column shows no border; the grid is tall enough for every row.
    if (IGridCell* gap = grid.cellAt(1, 11))
        gap->setBorder(0);
    grid.setMinimumSize(minimumWidth, rowHeight * (n + 1));
    paintTitles(grid, m_Settings, n + 1);
    // The default texts of the track rows.
    for (int row = 2; row <= n + 1; ++row) {
        showDefaultCells(grid, row);
        if (IGridCell* gap = grid.cellAt(row, 11))
            gap->setBorder(0);
    }
    // The preset tracks' channels: 1 to 16, then 1.
    for (int i = 1; i <= n; ++i)
        grid.setCellText(i + 1, GridColumn::Channel, i <= 16 ? std::to_string(i).c_str() : "1");
    grid.layoutCells();
}

void TrackGrid::setLayout()
{
    ICellGrid& grid = *m_Cells;
    grid.setLayoutMode(1);
    // The widths below are the least a column gets: titles and contents in the fonts of this
    // desktop may need more, and the user may widen a column.
    grid.setColumnsFitText(true);
    grid.setSizes(rowHeight, 20);
    for (int column = 1; column <= GridColumn::Count; ++column)
        grid.setColumnWidth(column, columnWidths[column - 1]);
}

void TrackGrid::setAlignments()
{
    for (int column : {4, 5, 6, 7, 9, 11})
        m_Cells->setColumnAlignment(column, 2);
    for (int column : {4, 5, 6, 7, 9, 10, 12})
        m_Cells->setCellAlignment(1, column, 0);
}

void TrackGrid::formatAddedRow(int row)
{
    ICellGrid& grid = *m_Cells;
    // The layout as the set-up makes it, for the new row too.
    setLayout();
    setAlignments();
    grid.setCellBackgroundColor(row, 1, colorOf(m_Settings, S::TitleBack));
    grid.setCellForegroundColor(row, 1, colorOf(m_Settings, S::TitleFore));
    for (const ColumnColors& pair : columnColors) {
        grid.setCellForegroundColor(row, pair.column, colorOf(m_Settings, pair.fore));
        grid.setCellBackgroundColor(row, pair.column, colorOf(m_Settings, pair.back));
    }
    if (IGridCell* gap = grid.cellAt(row, 11))
        gap->setBorder(0);
    showDefaultCells(grid, row);
    grid.setCellText(row, GridColumn::Channel, "1");
    grid.setMinimumSize(minimumWidth, rowHeight * grid.numberOfRows());
    grid.layoutCells();
}

// --- Values -------------------------------------------------------------------------------------

void TrackGrid::showTrack(const IMidiTrack& track)
{
    const int row = rowOf(track);
    if (row != -1)
        showRow(row, track);
}

void TrackGrid::showAll()
{
    for (int row = 2; row <= m_Cells->numberOfRows(); ++row)
        if (const IMidiTrack* track = trackOfRow(row))
            showRow(row, *track);
}

void TrackGrid::showRow(int row, const IMidiTrack& track)
{
    if (m_Transport.recordTrack() == &track) {
        if (!rowShowsArmed(row))
            markArmed(row);
    } else if (rowShowsArmed(row)) {
        markDisarmed(row, unarmedText);
    }
    showText(row, GridColumn::Name, track.name());
    if (track.channel() >= 0 && track.channel() <= 15)
        showNumber(row, GridColumn::Channel, track.channel() + 1, threePlaces(track.channel() + 1));
    const int program = track.startProgram();
    const int shownProgram = program == -1 ? -1 : program + (m_ProgramNumbering != 0 ? 1 : 0);
    showNumber(row, GridColumn::Program, shownProgram, numberOrNone(shownProgram));
    showNumber(row, GridColumn::Bank, track.startBank(), numberOrNone(track.startBank()));
    showNumber(row, GridColumn::Transpose, track.transposition(), std::to_string(track.transposition()));
    const std::string mute = m_Cells->cellText(row, GridColumn::Mute);
    const bool shownMuted = mute.find('X') != std::string::npos;
    if (shownMuted != (track.isMuted() != 0))
        m_Cells->setCellText(row, GridColumn::Mute,
                             track.isMuted() != 0 ? ITrackPropertiesWindow::muteOnText
                                                  : ITrackPropertiesWindow::muteOffText);
    showNumber(row, GridColumn::Loop, track.loopCount(), std::to_string(track.loopCount()));
    const int port = track.port() < 0 ? -1 : track.port() + 1;
    showNumber(row, GridColumn::Port, port, numberOrNone(port));
    showNumber(row, GridColumn::Volume, track.volume(), std::to_string(track.volume()));
}

void TrackGrid::showNumber(int row, int column, int value, const std::string& text)
{
    int shown = 0;
    if (shownValue(m_Cells->cellText(row, column), shown) && shown == value)
        return;
    m_Cells->setCellText(row, column, text);
}

void TrackGrid::showText(int row, int column, const std::string& text)
{
    if (m_Cells->cellText(row, column) != text)
        m_Cells->setCellText(row, column, text);
}

void TrackGrid::setProgramNumbering(int oneBased)
{
    const int numbering = oneBased != 0 ? 1 : 0;
    if (numbering == m_ProgramNumbering)
        return;
    m_ProgramNumbering = numbering;
    showAll();
}

// --- Clicks, selection and arming ---------------------------------------------------------------

void TrackGrid::clicked()
{
    const int row = m_Cells->selectedRow();
    // Only a row that shows a track can be what Delete, Erase and Append act on.
    if (row <= 1 || trackOfRow(row) == nullptr)
        return;
    if (m_SelectedRow != -1 && m_SelectedRow != row)
        restoreRowColors(m_SelectedRow);
    if (row != m_SelectedRow)
        highlightRow(row);
}

void TrackGrid::doubleClicked()
{
    const int row = m_Cells->selectedRow();
    const IMidiTrack* track = trackOfRow(row);
    if (track == nullptr)
        return;
    const int column = m_Cells->selectedColumn();
    if (column == GridColumn::Arm) {
        toggleArming(row, *track);
    } else if (column == GridColumn::Mute) {
        // How the song is heard now, not what it holds: also while it plays.
        m_Song.editWhilePlaying([track](SongWriter& song) {
            song.playSettings(*track).setMute(track->isMuted() != 0 ? 0 : 1);
            return true;
        });
    } else {
        openTrackProperties(row, column);
    }
}

void TrackGrid::openTrackProperties(int row, int column)
{
    if (m_Song.sequence().fileType != 1) {
        // The one track of a type 0 song holds every channel: it has no channel, program or port
        // of its own to edit.
        showMessageBox(
            m_Cells->window(), QStringLiteral("Arvelo Sequencer"),
            QStringLiteral("Cannot edit track properties of Type 0 MIDI file - convert it to Type 1 first"),
            IMessageBoxKind::error);
    } else if (m_TrackProperties != nullptr) {
        m_TrackProperties->setParams(row, column);
        m_TrackProperties->showDialog();
    }
}

bool TrackGrid::rowShowsArmed(int row) const
{
    const std::string text = m_Cells->cellText(row, GridColumn::Arm);
    return text.size() >= 2 && text[1] == 'X';
}

void TrackGrid::markArmed(int row)
{
    m_Cells->setCellForegroundColor(row, GridColumn::Arm, red);
    m_Cells->setCellText(row, GridColumn::Arm, armedText);
}

void TrackGrid::markDisarmed(int row, const char* text)
{
    m_Cells->setCellForegroundColor(row, GridColumn::Arm, IColor::black());
    m_Cells->setCellText(row, GridColumn::Arm, text);
}

void TrackGrid::toggleArming(int row, const IMidiTrack& track)
{
    // One track at most is armed: a double click on its row disarms it, on another row moves the
    // arming there. The armed track is the engine's to record into, not part of the song.
    if (const IMidiTrack* armed = m_Transport.recordTrack()) {
        if (const int armedRow = rowOf(*armed); armedRow != -1)
            markDisarmed(armedRow, disarmedText);
        m_Transport.setRecordTrack(nullptr);
        if (armed == &track)
            return;
    }
    m_Transport.setRecordTrack(&track);
    markArmed(row);
}

void TrackGrid::highlightRow(int row)
{
    for (int column = GridColumn::Arm; column <= GridColumn::Port; ++column) {
        m_Cells->setCellBackgroundColor(row, column, darkGray);
        m_Cells->setCellForegroundColor(row, column, IColor::white());
    }
    if (rowShowsArmed(row))
        m_Cells->setCellForegroundColor(row, GridColumn::Arm, red);
    m_SelectedRow = row;
}

void TrackGrid::restoreRowColors(int row)
{
    for (const ColumnColors& pair : columnColors) {
        if (pair.column > GridColumn::Port)
            continue;
        m_Cells->setCellForegroundColor(row, pair.column, colorOf(m_Settings, pair.fore));
        m_Cells->setCellBackgroundColor(row, pair.column, colorOf(m_Settings, pair.back));
    }
    if (rowShowsArmed(row))
        m_Cells->setCellForegroundColor(row, GridColumn::Arm, red);
}

void TrackGrid::recolor()
{
    ICellGrid& grid = *m_Cells;
    const int rows = grid.numberOfRows();
    for (const ColumnColors& pair : columnColors) {
        grid.setColumnForegroundColor(pair.column, colorOf(m_Settings, pair.fore));
        grid.setColumnBackgroundColor(pair.column, colorOf(m_Settings, pair.back));
    }
    paintTitles(grid, m_Settings, rows);
    // The recolouring took the marks of the armed and the selected row with it; a selection
    // the user cannot see would still be what Delete and Erase act on.
    if (const int armed = armedRow(); armed != -1 && rowShowsArmed(armed))
        grid.setCellForegroundColor(armed, GridColumn::Arm, red);
    if (m_SelectedRow >= 2 && m_SelectedRow <= rows)
        highlightRow(m_SelectedRow);
}
