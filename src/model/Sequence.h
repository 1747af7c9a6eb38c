#pragma once
// The sequence in memory as the file reader, the writer and the conversions see it: the track
// list (position 1 is the conductor track) and the file-level values written in the header. The
// main window owns one; the windows that take the track list get `tracks()`.
#include "model/IMidiTrack.h"
#include "platform/ISequence.h"

#include <cstdint>
#include <memory>
#include <string>

class Sequence
{
  public:
    static constexpr const char* kMidiTag = "MThd";
    static constexpr const char* kOwnTag = "Arvq";

    Sequence() = default;
    ~Sequence();
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    Sequence(Sequence&& other) noexcept;
    Sequence& operator=(Sequence&& other) noexcept;

    // The tracks, owned by the sequence.
    ISequence<IMidiTrack*>& tracks() { return m_Tracks; }
    const ISequence<IMidiTrack*>& tracks() const { return m_Tracks; }
    std::size_t trackCount() const { return m_Tracks.numberOfElements(); }
    // 1-based; throws IPositionInvalidException outside 1..trackCount().
    IMidiTrack& track(std::size_t position) const { return *m_Tracks.elementAtPosition(position); }
    void addTrack(std::unique_ptr<IMidiTrack> track);
    // Deletes every track.
    void removeAllTracks();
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

  private:
    ISequence<IMidiTrack*> m_Tracks;
};
