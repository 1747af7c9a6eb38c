#include "services/EnginePlayLists.h"

#include "engine/IMidiTimerServices.h"

void EnginePlayLists::rebuild(const IMidiTrack& track)
{
    m_Front.rebuild(track);
}

void EnginePlayLists::followTracks()
{
    m_Front.followTracks();
}

void EnginePlayLists::followMaps()
{
    m_Front.followSong();
}

void EnginePlayLists::reset(const Sequence& sequence)
{
    // The new tracks start where an opened song's do: the engine rewinds over them at the song's
    // division and takes its opening tempo and meter, so Play plays them from bar 1.
    m_Front.setDivision(static_cast<int>(sequence.division));
    m_Front.reset();
    m_Front.followSong();
}
