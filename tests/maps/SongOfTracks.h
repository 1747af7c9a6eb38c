#pragma once
// The song the window tests arrange in a real document: tracks built from events at absolute
// ticks, put in place as a song that was read (not modified, its maps built from its conductor).
#include "model/CEvent.h"
#include "model/IMidiTrack.h"
#include "model/Sequence.h"
#include "services/SongDocument.h"
#include "services/SongWriter.h"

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

// Replaces the document's song by the tracks (position 1 is the conductor).
inline void arrange(SongDocument& document, std::vector<std::unique_ptr<IMidiTrack>> tracks,
                    unsigned division = 480)
{
    Sequence song;
    song.division = division;
    for (std::unique_ptr<IMidiTrack>& track : tracks)
        song.addTrack(std::move(track));
    document.edit([&song](SongWriter& writer) {
        writer.replaceSong(std::move(song));
        return true;
    });
}

// The track's events at their absolute ticks.
inline std::vector<CEvent> absoluteEvents(const IMidiTrack& track)
{
    IMidiTrack copy(track);
    copy.makeAbsolute();
    return {copy.events().begin(), copy.events().end()};
}

} // namespace songs
