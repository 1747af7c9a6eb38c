#pragma once
// The song's document's link to the engine front: what the engine plays of the song (its play
// lists and the tempo and meter maps it plays them under) follows each change of the song here,
// told once by the document (SongDocument::setPlayLists) while the transport is stopped. Nothing
// else asks the engine to rebuild, reset or follow the song: the windows only show what the engine
// and the song say. Whoever owns the engine front makes it with the front, and unsets it from the
// document before the front goes.
//
// Thread 1 only.
#include "services/SongDocument.h"

class IMidiTimerServices;

class EnginePlayLists final : public SongDocument::IPlayLists
{
  public:
    explicit EnginePlayLists(IMidiTimerServices& front) : m_Front(front) {}

    void rebuild(const IMidiTrack& track) override;
    void followTracks() override;
    void followMaps() override;
    void reset(const Sequence& sequence) override;

  private:
    IMidiTimerServices& m_Front;
};
