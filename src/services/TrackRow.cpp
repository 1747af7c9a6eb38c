#include "services/TrackRow.h"

#include "model/IMidiTrack.h"
#include "model/TrackChunk.h"
#include "services/GridColumns.h"

#include <cstdio>
#include <string>

namespace trackrow
{

void showChannel(ITrackGrid& grid, const IMidiTrack& track)
{
    char text[16];
    const int shown = track.channel() + 1;
    std::snprintf(text, sizeof text, shown < 10 ? "  %d" : " %d", shown);
    grid.setCellText(track.gridRow(), GridColumn::Channel, text);
}

void showVolume(ITrackGrid& grid, const IMidiTrack& track)
{
    grid.setCellText(track.gridRow(), GridColumn::Volume, std::to_string(track.volume()));
}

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
    if (settings.port)
        grid.setCellText(row, GridColumn::Port, std::to_string(*settings.port + 1));
}

} // namespace trackrow
