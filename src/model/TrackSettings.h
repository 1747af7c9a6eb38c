#pragma once
// What a track carries beside its notes and what IMidiTrack::clear resets with its events: the
// volume, the mute, the loop count and the echo, and the program and bank,
// which are events of the track. A command that replaces only a track's
// data (Erase Data Only, a kept take) takes them before clearing the track and gives them back
// after, so that the track keeps what its grid row shows.
#include "model/CEvent.h"

#include <optional>

class IMidiTrack;

struct HeldTrackSettings {
    int volume = 100;
    int mute = 0;
    int loopCount = 0;
    int echo = 0;
    // The track's first program change and first bank select, as they were.
    std::optional<CEvent> program;
    std::optional<CEvent> bank;

    static HeldTrackSettings of(const IMidiTrack& track);
    // Gives the settings back to a track that has just been cleared. The bank select and the
    // program change become its first events, at time 0 and in that order; the volume reaches the
    // grid row.
    void restoreTo(IMidiTrack& track) const;
};
