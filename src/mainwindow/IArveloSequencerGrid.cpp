// The track grid of the main window: its layout and the clicks, double clicks and engine
// notifications that reach the window as commands.
#include "mainwindow/IArveloSequencer.h"
#include "mainwindow/IArveloSequencerProfileHost.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/IMeterField.h"
#include "platform/IException.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"

#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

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

constexpr const char* armedText = " X  ";
constexpr const char* disarmedText = "     ";

const IColor red(255, 0, 0);
const IColor darkGray(131, 131, 131);

IColor colorOf(const SequencerSettings& settings, S::Color which)
{
    return IColor(static_cast<unsigned long>(settings.color(which)));
}

// The texts of a track row that no track has set yet: its number and the defaults of a new track
// (no program or bank, no transposition or loop, no port, full volume). The channel is the
// caller's.
void showDefaultCells(ICellGrid& grid, int row, int number)
{
    grid.setCellText(row, GridColumn::Number, std::to_string(number).c_str());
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

} // namespace

void IArveloSequencer::setUpTrackGrid(int n)
{
    ICellGrid& grid = *m_TrackGrid;
    // Font and sizes, header texts, alignments, column colours.
    grid.setCellFont(windowFont(QStringLiteral("WarpSans"), 9));
    setTrackGridLayout();
    for (int column = 1; column <= GridColumn::Count; ++column) {
        if (column != 11)
            grid.setCellText(1, column, headers[column - 1]);
    }
    setTrackGridAlignments();
    for (const ColumnColors& pair : columnColors) {
        grid.setColumnForegroundColor(pair.column, colorOf(m_Settings, pair.fore));
        grid.setColumnBackgroundColor(pair.column, colorOf(m_Settings, pair.back));
    }
    // The gap column shows no border; the grid is tall enough for every row.
    if (IGridCell* gap = grid.cellAt(1, 11))
        gap->setBorder(0);
    grid.setMinimumSize(720, 18 * (n + 1));
    paintTitles(grid, m_Settings, n + 1);
    // The default texts of the track rows.
    for (int row = 2; row <= n + 1; ++row) {
        showDefaultCells(grid, row, row - 1);
        if (IGridCell* gap = grid.cellAt(row, 11))
            gap->setBorder(0);
    }
    // The preset tracks' channels: 1 to 16, then 1.
    for (int i = 1; i <= n; ++i)
        grid.setCellText(i + 1, GridColumn::Channel, i <= 16 ? std::to_string(i).c_str() : "1");
    grid.layoutCells();
}

void IArveloSequencer::layOutTrackGrid()
{
    // Rows 2 .. n show tracks 2 .. n (track 1 shares row 2), so there is a row for every track
    // whatever the format says: a type 0 song of one track has 2 rows.
    const int rows = std::max(static_cast<int>(m_Document.tracks().numberOfElements()), 2);
    m_TrackGrid->removeAll();
    m_TrackGrid->setDimensions(rows, GridColumn::Count);
    setUpTrackGrid(rows - 1);
}

void IArveloSequencer::setTrackGridLayout()
{
    ICellGrid& grid = *m_TrackGrid;
    grid.setLayoutMode(1);
    // The widths below are the least a column gets: titles and contents in the fonts of this
    // desktop may need more, and the user may widen a column.
    grid.setColumnsFitText(true);
    grid.setSizes(18, 20);
    for (int column = 1; column <= GridColumn::Count; ++column)
        grid.setColumnWidth(column, columnWidths[column - 1]);
}

void IArveloSequencer::setTrackGridAlignments()
{
    for (int column : {4, 5, 6, 7, 9, 11})
        m_TrackGrid->setColumnAlignment(column, 2);
    for (int column : {4, 5, 6, 7, 9, 10, 12})
        m_TrackGrid->setCellAlignment(1, column, 0);
}

void IArveloSequencer::formatAddedRow(int row, int number)
{
    ICellGrid& grid = *m_TrackGrid;
    // The layout as the grid's set-up makes it, for the new row too.
    setTrackGridLayout();
    setTrackGridAlignments();
    grid.setCellBackgroundColor(row, 1, colorOf(m_Settings, S::TitleBack));
    grid.setCellForegroundColor(row, 1, colorOf(m_Settings, S::TitleFore));
    for (const ColumnColors& pair : columnColors) {
        grid.setCellForegroundColor(row, pair.column, colorOf(m_Settings, pair.fore));
        grid.setCellBackgroundColor(row, pair.column, colorOf(m_Settings, pair.back));
    }
    if (IGridCell* gap = grid.cellAt(row, 11))
        gap->setBorder(0);
    showDefaultCells(grid, row, number);
    grid.setCellText(row, GridColumn::Channel, "1");
    grid.setMinimumSize(720, 18 * grid.numberOfRows());
    grid.layoutCells();
}

const IMidiTrack* IArveloSequencer::trackOfRow(int row) const
{
    if (row < 2)
        return nullptr;
    const std::size_t position = m_Document.sequence().fileType == 0 ? 1 : static_cast<std::size_t>(row);
    if (position > m_Document.tracks().numberOfElements())
        return nullptr;
    return m_Document.tracks().elementAtPosition(position);
}

bool IArveloSequencer::rowIsArmed(int row) const
{
    const std::string text = m_TrackGrid->cellText(row, GridColumn::Arm);
    return text.size() >= 2 && text[1] == 'X';
}

void IArveloSequencer::restoreRowColors(int row)
{
    for (const ColumnColors& pair : columnColors) {
        if (pair.column > 10)
            continue;
        m_TrackGrid->setCellForegroundColor(row, pair.column, colorOf(m_Settings, pair.fore));
        m_TrackGrid->setCellBackgroundColor(row, pair.column, colorOf(m_Settings, pair.back));
    }
    if (rowIsArmed(row))
        m_TrackGrid->setCellForegroundColor(row, GridColumn::Arm, red);
}

void IArveloSequencer::gridClicked()
{
    const int row = m_TrackGrid->selectedRow();
    // Only a row that shows a track can be what Delete, Erase and Append act on.
    if (row <= 1 || trackOfRow(row) == nullptr)
        return;
    if (m_SelectedRow != -1 && m_SelectedRow != row)
        restoreRowColors(m_SelectedRow);
    if (row != m_SelectedRow)
        highlightRow(row);
}

void IArveloSequencer::highlightRow(int row)
{
    for (int column = GridColumn::Arm; column <= GridColumn::Port; ++column) {
        m_TrackGrid->setCellBackgroundColor(row, column, darkGray);
        m_TrackGrid->setCellForegroundColor(row, column, IColor::white());
    }
    if (rowIsArmed(row))
        m_TrackGrid->setCellForegroundColor(row, GridColumn::Arm, red);
    m_SelectedRow = row;
}

void IArveloSequencer::disarm()
{
    if (m_ArmedRow == -1)
        return;
    m_TrackGrid->setCellForegroundColor(m_ArmedRow, GridColumn::Arm, IColor::black());
    m_TrackGrid->setCellText(m_ArmedRow, GridColumn::Arm, disarmedText);
}

void IArveloSequencer::clearArming()
{
    disarm();
    m_ArmedRow = -1;
    if (m_Transport.engine() != nullptr)
        m_Transport.engine()->setRecordTrack(-1);
}

void IArveloSequencer::gridDoubleClicked()
{
    const int row = m_TrackGrid->selectedRow();
    const int column = m_TrackGrid->selectedColumn();
    if (row <= 1)
        return;
    const IMidiTrack* track = trackOfRow(row);
    if (track == nullptr)
        return;
    if (column == GridColumn::Arm) {
        if (m_ArmedRow != -1) {
            disarm();
            if (row == m_ArmedRow) {
                m_ArmedRow = -1;
                if (m_Transport.engine() != nullptr)
                    m_Transport.engine()->setRecordTrack(-1);
                return;
            }
        }
        // The armed track is the engine's to record into, not part of the song.
        if (m_Transport.engine() != nullptr)
            m_Transport.engine()->setRecordTrack(track->number());
        m_TrackGrid->setCellForegroundColor(row, GridColumn::Arm, red);
        m_TrackGrid->setCellText(row, GridColumn::Arm, armedText);
        m_ArmedRow = m_SelectedRow;
    } else if (column == GridColumn::Mute) {
        m_Document.editWhilePlaying([track](SongWriter& song) {
            song.playSettings(*track).setMute(track->isMuted() != 0 ? 0 : 1);
            return true;
        });
    } else if (m_Document.sequence().fileType != 1) {
        // The one track of a type 0 song holds every channel: it has no channel, program or port
        // of its own to edit.
        showMessageBox(
            this, QStringLiteral("Arvelo Sequencer"),
            QStringLiteral("Cannot edit track properties of Type 0 MIDI file - convert it to Type 1 first"),
            IMessageBoxKind::error);
    } else if (m_TrackEdit != nullptr) {
        m_TrackEdit->setParams(row, column);
        m_TrackEdit->showDialog();
    }
}

void IArveloSequencer::aboutToReplaceTracks()
{
    if (m_TrackEdit != nullptr)
        m_TrackEdit->reset();
    if (m_WindowServices.maps != nullptr)
        m_WindowServices.maps->closeEventLists();
    clearArming();
    m_SelectedRow = -1;
}

bool IArveloSequencer::transportRunning() const
{
    // A paused playback still holds the tracks: the Pause button stays down while it lasts.
    if (m_Transport.engine() == nullptr)
        return false;
    const auto status = m_Transport.engine()->status();
    return status.playing || status.recording || button(CommandIds::pauseButton)->isChecked();
}

void IArveloSequencer::recolorTrackGrid()
{
    ICellGrid& grid = *m_TrackGrid;
    const int rows = grid.numberOfRows();
    for (const ColumnColors& pair : columnColors) {
        grid.setColumnForegroundColor(pair.column, colorOf(m_Settings, pair.fore));
        grid.setColumnBackgroundColor(pair.column, colorOf(m_Settings, pair.back));
    }
    paintTitles(grid, m_Settings, rows);
    if (m_TrackEdit != nullptr)
        m_TrackEdit->setLabelColors(colorOf(m_Settings, S::TitleBack).asRGBLong(),
                                    colorOf(m_Settings, S::TitleFore).asRGBLong());
    // The recolouring took the marks of the armed and the selected row with it; a selection
    // the user cannot see would still be what Delete and Erase act on.
    if (m_ArmedRow >= 2 && m_ArmedRow <= rows && rowIsArmed(m_ArmedRow))
        grid.setCellForegroundColor(m_ArmedRow, GridColumn::Arm, red);
    if (m_SelectedRow >= 2 && m_SelectedRow <= rows) {
        const int selected = m_SelectedRow;
        m_SelectedRow = -1;
        highlightRow(selected);
    }
}

void IArveloSequencer::applySettings()
{
    if (m_Settings.colorsChanged == 1) {
        m_Settings.colorsChanged = 0;
        recolorTrackGrid();
    }
    // The defaults for new sequences follow every Apply, not only one that changed a colour.
    if (!m_Settings.fileFormat.empty())
        m_Document.setDefaultTag(m_Settings.fileFormat);
    if (m_Settings.division > 0)
        m_Document.setDefaultDivision(m_Settings.division);

    // The program numbering, as the notebook wrote it into SEQUENCE.INI.
    const int oldRange = m_PatchRangeType;
    try {
        ProfileHost profileHost(*this);
        SequencerProfile profile(profileHost);
        profile.applyPatchNames();
        profile.close();
    } catch (const IException&) {
        // A profile edited by hand without the keys keeps the numbering in use.
    }
    if (m_TrackEdit != nullptr)
        m_TrackEdit->setRangeType(m_PatchRangeType, m_PatchListTitle);
    if (m_PatchRangeType != oldRange) {
        // The Program column shows the tracks' programs in the new numbering.
        m_GridView->showAll();
        // An open dialog refills its program in the new numbering.
        if (m_TrackEdit != nullptr && m_TrackEdit->isDialogShown() && m_TrackEdit->row() != -1)
            m_TrackEdit->setParams(m_TrackEdit->row(), m_TrackEdit->column());
    }
}

void IArveloSequencer::handleGridAndEngineCommand(const ICommand& command)
{
    switch (command.id()) {
    case ICellGrid::clickCommand:
        gridClicked();
        break;
    case ICellGrid::doubleClickCommand:
        gridDoubleClicked();
        break;
    case EngineCommand::endOfData: {
        const bool recorded = m_Transport.state() == TransportController::State::recording;
        restoreIdleControls();
        // A recording that ran to the end has had its take kept or dropped by now.
        if (recorded)
            recordingEnded();
        break;
    }
    case EngineCommand::tempoPlayed:
        if (m_Transport.engine() != nullptr) {
            // The played tempo is shown, not sent back to the engine.
            const QSignalBlocker quiet(m_TempoSpin);
            m_TempoSpin->setValue(m_Transport.engine()->beatsPerMinute());
        }
        break;
    case EngineCommand::meterPlayed:
        if (m_Transport.engine() != nullptr) {
            int numerator = 4;
            int denominator = 4;
            m_Transport.engine()->meter(numerator, denominator);
            char text[24];
            std::snprintf(text, sizeof text, "%d/%d", numerator, denominator);
            m_MeterField->setText(QString::fromLatin1(text));
        }
        break;
    case PortChoice::portsChangedCommand:
        m_Ports->tellPortsGone();
        break;
    default:
        break;
    }
}
