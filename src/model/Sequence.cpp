/*
 * Keeps the track list as raw pointers that the sequence owns, plus a shared song state that each
 * added track is pointed at. addTrack takes a track's ownership and removeAllTracks deletes every
 * track, so the destructor and the move assignment free the tracks this sequence holds. Moves take
 * the other's tracks and swap the song pointers, so the moved tracks keep the song they already
 * point at.
 */
#include "model/Sequence.h"

#include <utility>

Sequence::Sequence() : m_Song(std::make_shared<SongState>()) {}

Sequence::~Sequence()
{
    removeAllTracks();
}

Sequence::Sequence(Sequence&& other) // NOLINT(performance-noexcept-move-constructor)
    : fileFormatTag(std::move(other.fileFormatTag)), headerLength(other.headerLength),
      fileType(other.fileType), division(other.division), m_Tracks(std::move(other.m_Tracks)),
      m_Song(std::make_shared<SongState>())
{
    // The other's list is emptied because its destructor deletes whatever its list still holds,
    // and those tracks now belong here.
    other.m_Tracks.removeAll();
    m_Song.swap(other.m_Song);
}

Sequence& Sequence::operator=(Sequence&& other) noexcept
{
    if (this != &other) {
        // This sequence's own tracks are deleted first, because the list is overwritten next.
        removeAllTracks();
        fileFormatTag = std::move(other.fileFormatTag);
        headerLength = other.headerLength;
        fileType = other.fileType;
        division = other.division;
        m_Tracks = std::move(other.m_Tracks);
        other.m_Tracks.removeAll();
        // The other keeps this one's old song, now without tracks.
        m_Song.swap(other.m_Song);
    }
    return *this;
}

void Sequence::addTrack(std::unique_ptr<IMidiTrack> track)
{
    track->setSong(m_Song);
    m_Tracks.add(track.release());
}

void Sequence::removeAllTracks()
{
    for (IMidiTrack* t : m_Tracks)
        delete t;
    m_Tracks.removeAll();
}

void Sequence::startNewSong()
{
    // Each track already in the list is pointed at the new state.
    m_Song = std::make_shared<SongState>();
    for (IMidiTrack* t : m_Tracks)
        t->setSong(m_Song);
}

bool Sequence::hasEvents() const
{
    for (const IMidiTrack* t : m_Tracks)
        if (t->eventCount() != 0)
            return true;
    return false;
}

Sequence Sequence::newSong(const std::string& tag, unsigned division, int trackCount)
{
    Sequence song;
    song.fileFormatTag = tag;
    song.fileType = 1;
    song.division = division;
    for (int i = 1; i <= trackCount; ++i) {
        auto track = std::make_unique<IMidiTrack>(i, static_cast<int>(division));
        // Track 1 gets -1, track 2 gets 0, track 17 gets 15, and track 18 on get 0.
        track->setChannel(i == 1 ? -1 : (i <= 17 ? i - 2 : 0));
        song.addTrack(std::move(track));
    }
    return song;
}
