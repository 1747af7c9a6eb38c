#pragma once
// A track's events as (delta time, bytes), to compare what a track holds with what a test expects.
#include "model/IMidiTrack.h"
#include "model/PlayList.h"

#include <cstdint>
#include <utility>
#include <vector>

inline std::vector<std::pair<int, std::vector<std::uint8_t>>> eventsOf(const IMidiTrack& track)
{
    std::vector<std::pair<int, std::vector<std::uint8_t>>> result;
    for (const CEvent& event : track.events())
        result.emplace_back(event.time(), std::vector<std::uint8_t>(event.begin(), event.end()));
    return result;
}

// What the engine would play of the track: a play list built afresh from it (model/PlayList.h),
// naming no instance, as without a connection.
inline ILinkedSequence<MidiMessage> playListOf(const IMidiTrack& track)
{
    PlayList list(track);
    list.build(0);
    return list.messages();
}
