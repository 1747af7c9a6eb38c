#pragma once
// The cells of a track's row in the track grid that follow the track's own settings. The track
// writes no cell itself: whoever changes a setting the row shows (a file read, a rechannel, a
// mixer knob, an erased track) fills the row through these. Row: IMidiTrack::gridRow.
#include "platform/ITrackGrid.h"

class IMidiTrack;
struct TrackSettings;

namespace trackrow
{

// Column 4: the channel + 1, right-aligned in three places ("  3", " 12").
void showChannel(ITrackGrid& grid, const IMidiTrack& track);
// Column 12: the volume in percent.
void showVolume(ITrackGrid& grid, const IMidiTrack& track);
// What a file's chunk said of the track: its name (not on track 1, which shares row 2), loop
// count, volume, bank, program, channel and port cells as the settings give them. A setting the
// chunk did not give leaves its cell. The track's own volume is the caller's to set.
void showReadSettings(ITrackGrid& grid, const IMidiTrack& track, const TrackSettings& settings);

} // namespace trackrow
