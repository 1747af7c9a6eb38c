#include "model/Sequence.h"

#include <utility>

Sequence::~Sequence()
{
    removeAllTracks();
}

Sequence::Sequence(Sequence&& other) noexcept
    : fileFormatTag(std::move(other.fileFormatTag)), headerLength(other.headerLength),
      fileType(other.fileType), division(other.division), m_Tracks(std::move(other.m_Tracks))
{
    other.m_Tracks.removeAll();
}

Sequence& Sequence::operator=(Sequence&& other) noexcept
{
    if (this != &other) {
        removeAllTracks();
        fileFormatTag = std::move(other.fileFormatTag);
        headerLength = other.headerLength;
        fileType = other.fileType;
        division = other.division;
        m_Tracks = std::move(other.m_Tracks);
        other.m_Tracks.removeAll();
    }
    return *this;
}

void Sequence::addTrack(std::unique_ptr<IMidiTrack> track)
{
    m_Tracks.add(track.release());
}

void Sequence::removeAllTracks()
{
    for (IMidiTrack* t : m_Tracks)
        delete t;
    m_Tracks.removeAll();
}

bool Sequence::hasEvents() const
{
    for (const IMidiTrack* t : m_Tracks)
        if (t->eventCount() != 0)
            return true;
    return false;
}
