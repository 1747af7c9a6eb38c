#pragma once
// The song the editing windows' tests work on: a real song document, arranged as a song read from
// a file arrives (replaced whole, so not modified), and changed only through its edit call.
#include "model/IMidiTrack.h"
#include "model/TrackEvents.h"
#include "services/ArrangedSong.h"
#include "services/SongDocument.h"
#include "services/SongWriter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The track at a position of the document's song (1-based).
inline const IMidiTrack& songTrack(const SongDocument& document, std::size_t position)
{
    return *document.tracks().elementAtPosition(position);
}

// Changes one track's events and settings in one edit, as another window would.
inline void editTrack(SongDocument& document, const IMidiTrack& track,
                      const std::function<void(IMidiTrack&)>& change)
{
    document.edit([&](SongWriter& writer) {
        change(writer.events(track));
        return true;
    });
}

// The absolute ticks of the messages the engine would play of the track, in order.
inline std::vector<std::uint32_t> playTimes(const IMidiTrack& track)
{
    std::vector<std::uint32_t> times;
    for (const MidiMessage& message : playListOf(track))
        times.push_back(message.time);
    return times;
}
