#pragma once
// The song's track list as everyone but its owner sees it: every track const. The windows read the
// tracks through it and change them only through the song's edit call (services/ISongEditor.h),
// which hands out a track for writing for the length of one edit.
//
// It names positions as the track list does (1-based, position 1 the conductor track) and walks
// the tracks in that order. It follows the list it was made over, whatever that list holds later:
// a new or opened song is seen at once.
#include "model/IMidiTrack.h"
#include "platform/ISequence.h"

#include <cstddef>
#include <iterator>

class SongTracks
{
  public:
    // The list must outlive the view (a copy is another view of the same list).
    SongTracks(const ISequence<IMidiTrack*>& tracks)
        : m_Tracks(&tracks) {} // NOLINT(google-explicit-constructor)

    std::size_t numberOfElements() const { return m_Tracks->numberOfElements(); }
    bool isEmpty() const { return m_Tracks->isEmpty(); }
    // 1-based; throws IPositionInvalidException outside 1..numberOfElements().
    const IMidiTrack* elementAtPosition(std::size_t position) const
    {
        return m_Tracks->elementAtPosition(position);
    }
    const IMidiTrack* firstElement() const { return m_Tracks->firstElement(); }
    const IMidiTrack* lastElement() const { return m_Tracks->lastElement(); }
    // The track's position, 0 when the song does not hold it.
    std::size_t positionOf(const IMidiTrack& track) const
    {
        for (std::size_t position = 1; position <= numberOfElements(); ++position)
            if (elementAtPosition(position) == &track)
                return position;
        return 0;
    }
    bool contains(const IMidiTrack& track) const { return positionOf(track) != 0; }

    class const_iterator
    {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = const IMidiTrack*;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = value_type;

        const_iterator() = default;
        const_iterator(const ISequence<IMidiTrack*>* tracks, std::size_t position)
            : m_Tracks(tracks), m_Position(position)
        {
        }
        value_type operator*() const { return m_Tracks->elementAtPosition(m_Position); }
        const_iterator& operator++()
        {
            ++m_Position;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_Position;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_Position == other.m_Position; }

      private:
        const ISequence<IMidiTrack*>* m_Tracks = nullptr;
        std::size_t m_Position = 1;
    };
    const_iterator begin() const { return {m_Tracks, 1}; }
    const_iterator end() const { return {m_Tracks, numberOfElements() + 1}; }

  private:
    const ISequence<IMidiTrack*>* m_Tracks;
};
