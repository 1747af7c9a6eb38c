#pragma once
// The sequence in memory as the file reader, the writer and the conversions see it: the track
// list (position 1 is the conductor track), the file-level values written in the header and the
// song's state (its tempo and meter maps and system-exclusive list), which every track added
// points at. The song's document owns the song's sequence and hands it to its readers const: a
// const sequence hands out only const tracks and const song state.
#include "model/IMidiTrack.h"
#include "model/SongTracks.h"
#include "platform/ISequence.h"

#include <cstdint>
#include <memory>
#include <string>

class Sequence
{
  public:
    static constexpr const char* kMidiTag = "MThd";
    static constexpr const char* kOwnTag = "Arvq";

    Sequence();
    ~Sequence();
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    // A move takes the tracks with their song; the other is left empty with a new song.
    // Not noexcept: the other's new song is allocated.
    Sequence(Sequence&& other); // NOLINT(performance-noexcept-move-constructor)
    Sequence& operator=(Sequence&& other) noexcept;

    // The tracks, owned by the sequence; a const sequence hands them out const.
    ISequence<IMidiTrack*>& tracks() { return m_Tracks; }
    SongTracks tracks() const { return m_Tracks; }
    std::size_t trackCount() const { return m_Tracks.numberOfElements(); }
    // 1-based; throws IPositionInvalidException outside 1..trackCount().
    IMidiTrack& track(std::size_t position) { return *m_Tracks.elementAtPosition(position); }
    const IMidiTrack& track(std::size_t position) const { return *m_Tracks.elementAtPosition(position); }
    // Takes the track and points it at this sequence's song.
    void addTrack(std::unique_ptr<IMidiTrack> track);
    SongState& song() { return *m_Song; }
    const SongState& song() const { return *m_Song; }
    const std::shared_ptr<SongState>& songState() const { return m_Song; }
    // Deletes every track.
    void removeAllTracks();
    // A new song (no maps, 4/4, no system-exclusive list) for the tracks from now on; the tracks
    // already in the sequence join it.
    void startNewSong();
    // True when any track holds an event.
    bool hasEvents() const;
    bool isOwnFormat() const { return fileFormatTag == kOwnTag; }

    // "MThd" or "Arvq": written in the header; decides whether the library carries descriptions.
    std::string fileFormatTag = kMidiTag;
    std::uint32_t headerLength = 6;
    // The header's format: 0 or 1.
    unsigned fileType = 1;
    // Ticks per quarter note.
    unsigned division = 480;

    // A new song in the format of `tag` at the division: type 1, no maps, 4/4, an empty library, and
    // the preset tracks: the conductor without a channel, then a track on each of the 16 channels,
    // then `trackCount` - 17 more on channel 1.
    static Sequence newSong(const std::string& tag, unsigned division, int trackCount = 33);

  private:
    ISequence<IMidiTrack*> m_Tracks;
    std::shared_ptr<SongState> m_Song;
};
