#pragma once
// The system-exclusive librarian's list. It holds two sorts of message:
// - library messages: the user's own (added, read from a `.syx` file, or read back from a
//   sequence file that stored them with their descriptions). The sequence writer puts them into
//   the conductor track at tick 0 (storeToTrack), with their descriptions in the own format.
// - song messages: the system-exclusive events of the sequence's tracks, listed where they are.
//   They stay events of their tracks, so every track edit moves them with the track and a save
//   writes each in its own track at its own time; editing or deleting one here changes the event
//   in its track.
// Library messages come first, then the song's in track and time order; the event numbers are the
// positions in the list (1, 2, ...).
//
// The list reads the song's tracks through a read-only view; a change of a song message asks for
// its track for writing (the song's own edit hands it out) and leaves recounting the track, and
// everything else an edit of the song brings, to whoever hands it out.
#include "model/CEvent.h"
#include "model/IMidiTrack.h"
#include "model/SongTracks.h"
#include "model/SysExFile.h"
#include "platform/ISequence.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Where a song message lies: the track's position in the track list, the event's position in
// the track, and its absolute tick.
struct SysExSongPlace {
    std::size_t track = 0;
    std::size_t event = 0;
    std::uint32_t tick = 0;
    bool operator==(const SysExSongPlace&) const = default;
};

struct SysExMessage {
    std::string description;
    SysExBytes bytes;
    // The size as shown: set when the message is read or stored by the editor.
    std::string size = "0";
    std::optional<SysExSongPlace> song;
    bool isSong() const { return song.has_value(); }
};

class SysExLibrary
{
  public:
    // The song's own track for writing, for a track the view shows.
    using TrackForWriting = std::function<IMidiTrack&(const IMidiTrack&)>;

    const std::vector<SysExMessage>& messages() const { return m_Messages; }
    std::size_t count() const { return m_Messages.size(); }
    std::size_t libraryCount() const;
    const SysExMessage& at(std::size_t index) const { return m_Messages.at(index); }
    // 1 after a change the user made, 0 after clearAll and loadFromTrack.
    int modified() const { return m_Modified; }
    void setModified(int modified) { m_Modified = modified; }

    // An empty library message after the other library messages; its index.
    std::size_t add();
    // Whether any of the messages at the indices is one of the song's.
    bool anySong(const std::vector<std::size_t>& indices) const;
    // Removes the messages at the indices (0-based, any order). A song message leaves its track
    // too, when the track still holds it there; false when one did not (nothing was removed then:
    // refresh the song messages and ask again). `write` is asked only for the tracks that change;
    // without it a song message is not changed (false).
    bool remove(std::vector<std::size_t> indices, const SongTracks* tracks,
                const TrackForWriting& write = {});
    // New bytes (and, for a library message, a new description) for a message; the size follows.
    // A song message's event changes in its track, and one emptied leaves the track and becomes an
    // empty library message. False when the track no longer holds it there.
    bool replace(std::size_t index, const SysExBytes& bytes, const std::string& description,
                 const SongTracks* tracks, const TrackForWriting& write = {});
    // Removes every library message; the song messages stay. Modified 0.
    void clearAll();
    // Lists the tracks' system-exclusive events anew (none without tracks); false when the list
    // already showed them so.
    bool refreshSong(const SongTracks* tracks);

    // Appends each library message that has bytes beginning with F0 as events at time 0: with
    // `descriptions` 1 first a sequencer-specific meta event FF 7F "SYSX" + description (its length
    // a variable-length number), then the system-exclusive event (F0 and the rest, no length).
    void storeToTrack(ILinkedSequence<CEvent>& events, int descriptions) const;
    // The library messages from a list of system-exclusive events and "SYSX" descriptions (each
    // description belongs to the message right after it; a description without its message and
    // every other event is passed over); they replace the library messages. Empties the list;
    // modified 0.
    void loadFromTrack(ILinkedSequence<CEvent>& list);

    // A `.syx` file's messages become library messages: after the others, or in their place with
    // `overwrite`. Modified 1.
    void takeSyx(const SyxReadResult& read, bool overwrite);
    // Every message, library and song, in list order, for a `.syx` file.
    std::vector<SysExBytes> allBytes() const;

    // The description a song message shows: where it lies.
    static std::string placeText(int gridTrack, std::uint32_t tick);

  private:
    bool songEventIsThere(const SysExMessage& message, const SongTracks* tracks) const;
    std::vector<SysExMessage> m_Messages;
    int m_Modified = 0;
};

// The system-exclusive events (kind 2) of the tracks, in track and time order.
std::vector<SysExMessage> songSysExMessages(const SongTracks& tracks);
// Whether any track holds a system-exclusive event (kind 2).
bool songHoldsSysEx(const SongTracks& tracks);
// A library description's text: the data of an FF 7F "SYSX" event after those four letters;
// nothing when the event is no such description.
std::optional<std::string> libraryDescription(const CEvent& event);
