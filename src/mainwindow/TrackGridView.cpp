/*
 * Keeps the track rows of a cell grid in step with their tracks. showTrack and showAll find each
 * row's track through the row callback and hand it to showRow, which writes every column through
 * showNumber or showText. Those two read the cell first and write only when its text does not
 * already show the value. Rows are walked from 2 up to the grid's row count inclusive, so row 1 is
 * never written here.
 */
#include "mainwindow/TrackGridView.h"

#include "model/IMidiTrack.h"
#include "platform/ui/ICellGrid.h"
#include "services/GridColumns.h"
#include "services/ITrackPropertiesWindow.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace
{

// The number a cell shows: -1 for "-", nothing for a cell that shows no number.
bool shownValue(const std::string& text, int& value)
{
    // Leading spaces are skipped so a padded cell such as "  1" parses the same as "1".
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    // A dash alone, or followed by a space, is the none marker; "-3" is not matched here and
    // reaches strtol as -3.
    if (at < text.size() && text[at] == '-' && (at + 1 == text.size() || text[at + 1] == ' ')) {
        value = -1;
        return true;
    }
    const char* start = text.c_str() + at;
    char* end = nullptr;
    const long number = std::strtol(start, &end, 10);
    // No digits at all, as in an empty cell or "X", means no number, so the caller writes its
    // text.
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

TrackGridView::TrackGridView(ICellGrid& grid, TrackOfRow trackOfRow, LayOut layOut, const int& patchNumbering)
    : m_Grid(grid), m_TrackOfRow(std::move(trackOfRow)), m_LayOut(std::move(layOut)),
      m_PatchNumbering(patchNumbering)
{
}

void TrackGridView::showTrack(const IMidiTrack& track)
{
    for (int row = 2; row <= m_Grid.numberOfRows(); ++row)
        if (m_TrackOfRow(row) == &track)
            showRow(row, track);
}

void TrackGridView::showAll()
{
    for (int row = 2; row <= m_Grid.numberOfRows(); ++row)
        if (const IMidiTrack* track = m_TrackOfRow(row))
            showRow(row, *track);
}

void TrackGridView::showRow(int row, const IMidiTrack& track)
{
    showText(row, GridColumn::Name, track.name());
    // Only channels 0 to 15 are written, shown from 1 (channel 0 gives "  1"); any other value
    // leaves the cell's text alone.
    if (track.channel() >= 0 && track.channel() <= 15)
        showNumber(row, GridColumn::Channel, track.channel() + 1, threePlaces(track.channel() + 1));
    const int program = track.startProgram();
    // -1 stays -1 and shows as "-"; program 0 shows as 1 when the numbering is nonzero, else as 0.
    const int shownProgram = program == -1 ? -1 : program + (m_PatchNumbering != 0 ? 1 : 0);
    showNumber(row, GridColumn::Program, shownProgram, numberOrNone(shownProgram));
    showNumber(row, GridColumn::Bank, track.startBank(), numberOrNone(track.startBank()));
    showNumber(row, GridColumn::Transpose, track.transposition(), std::to_string(track.transposition()));
    const std::string mute = m_Grid.cellText(row, GridColumn::Mute);
    const bool shownMuted = mute.find('X') != std::string::npos;
    // The mute cell counts as on when its text holds an X anywhere; it is rewritten only when that
    // disagrees with the track.
    if (shownMuted != (track.isMuted() != 0))
        m_Grid.setCellText(row, GridColumn::Mute,
                           track.isMuted() != 0 ? ITrackPropertiesWindow::muteOnText
                                                : ITrackPropertiesWindow::muteOffText);
    showNumber(row, GridColumn::Loop, track.loopCount(), std::to_string(track.loopCount()));
    const int port = track.port() < 0 ? -1 : track.port() + 1;
    showNumber(row, GridColumn::Port, port, numberOrNone(port));
    showNumber(row, GridColumn::Volume, track.volume(), std::to_string(track.volume()));
}

void TrackGridView::showNumber(int row, int column, int value, const std::string& text)
{
    int shown = 0;
    // Example: the cell holds "1", the value is 1 and the text is "  1", so the parse gives 1 and
    // the cell keeps "1"; a cell that does not parse is always written.
    if (shownValue(m_Grid.cellText(row, column), shown) && shown == value)
        return;
    m_Grid.setCellText(row, column, text);
}

void TrackGridView::showText(int row, int column, const std::string& text)
{
    if (m_Grid.cellText(row, column) != text)
        m_Grid.setCellText(row, column, text);
}
