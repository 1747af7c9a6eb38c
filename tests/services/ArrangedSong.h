#pragma once
// Puts tracks in a real document as a song that was read: not modified, its maps built from its
// conductor, the engine's play lists rebuilt, one notice sent.
#include "model/IMidiTrack.h"
#include "model/Sequence.h"
#include "services/SongDocument.h"
#include "services/SongWriter.h"

#include <memory>
#include <utility>
#include <vector>

// Replaces the document's song with this one, as a file read or File > New puts it in place.
inline void arrangeSong(SongDocument& document, Sequence&& song)
{
    document.edit([&song](SongWriter& writer) {
        writer.replaceSong(std::move(song));
        return true;
    });
}

// Replaces the document's song with these tracks in their order (position 1 is the conductor).
inline void arrangeSong(SongDocument& document, std::vector<std::unique_ptr<IMidiTrack>> tracks,
                        unsigned division = 480)
{
    Sequence song;
    song.division = division;
    for (std::unique_ptr<IMidiTrack>& track : tracks)
        song.addTrack(std::move(track));
    arrangeSong(document, std::move(song));
}
