#pragma once
// The cells of a track's row in the track grid that a file's chunk gives as it is read (the grid
// view fills every row from its track afterwards). Row: IMidiTrack::gridRow.
#include "platform/ITrackGrid.h"

class IMidiTrack;
struct TrackSettings;

namespace trackrow
{

// What a file's chunk said of the track: its name (not on track 1, which shares row 2), loop
// count, volume, bank, program, channel and port cells as the settings give them. A setting the
// chunk did not give leaves its cell. The track's own volume is the caller's to set.
void showReadSettings(ITrackGrid& grid, const IMidiTrack& track, const TrackSettings& settings);

} // namespace trackrow
