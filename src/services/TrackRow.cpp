/*
 * Writes into a track's grid row each cell that a chunk's read settings carry, converting numbers
 * to text, and leaves every cell whose setting is absent as it was.
 */
#include "services/TrackRow.h"

#include "model/IMidiTrack.h"
#include "model/TrackChunk.h"
#include "services/GridColumns.h"

#include <string>

namespace trackrow
{

void showReadSettings(ITrackGrid& grid, const IMidiTrack& track, const TrackSettings& settings)
{
    const int row = track.gridRow();
    if (settings.name && track.number() != 1)
        grid.setCellText(row, GridColumn::Name, *settings.name);
    if (settings.loopCell)
        grid.setCellText(row, GridColumn::Loop, *settings.loopCell);
    if (settings.volume)
        grid.setCellText(row, GridColumn::Volume, std::to_string(*settings.volume));
    if (settings.bankCell)
        grid.setCellText(row, GridColumn::Bank, *settings.bankCell);
    if (settings.programCell)
        grid.setCellText(row, GridColumn::Program, *settings.programCell);
    if (settings.channelCell)
        grid.setCellText(row, GridColumn::Channel, *settings.channelCell);
    // The port is held counting from zero and shown counting from one, so a stored port 0 appears
    // as "1".
    if (settings.port)
        grid.setCellText(row, GridColumn::Port, std::to_string(*settings.port + 1));
}

} // namespace trackrow
