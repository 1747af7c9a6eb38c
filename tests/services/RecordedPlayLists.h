#pragma once
// What the song's document asks of the engine's play lists, written down instead of done: a test
// that gives it to the document (SongDocument::setPlayLists) sees which tracks an edit had rebuilt,
// which a play list built afresh from the track cannot show.
#include "model/IMidiTrack.h"
#include "model/Sequence.h"
#include "services/SongDocument.h"

#include <vector>

namespace fakes
{

class RecordedPlayLists : public SongDocument::IPlayLists
{
  public:
    void rebuild(const IMidiTrack& track) override { rebuilt.push_back(&track); }
    void followTracks() override {}
    void followMaps() override {}
    void reset(const Sequence&) override {}

    // Each track asked to be rebuilt, in the order asked.
    std::vector<const IMidiTrack*> rebuilt;
};

} // namespace fakes
