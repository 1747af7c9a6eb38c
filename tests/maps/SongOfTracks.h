#pragma once
// The song the window tests arrange in a real document: tracks built from events at absolute
// ticks, put in place as a song that was read (not modified, its maps built from its conductor).
#include "model/CEvent.h"
#include "model/IMidiTrack.h"
#include "services/ArrangedSong.h"
#include "services/SongDocument.h"

#include <memory>
#include <utility>
#include <vector>

namespace songs
{

// A track in delta times with its length counted, from events at absolute ticks in track order.
inline std::unique_ptr<IMidiTrack> track(int number, int channel, const std::vector<CEvent>& absolute,
                                         int division = 480)
{
    auto made = std::make_unique<IMidiTrack>(number, division);
    made->setChannel(channel);
    made->makeAbsolute();
    for (const CEvent& event : absolute)
        made->events().add(event);
    made->makeDelta();
    made->computeLength();
    return made;
}

} // namespace songs
