/*
 * Keeps the librarian's list of system-exclusive messages in step with the song's tracks.
 * songSysExMessages lists each track's SysEx events with 1-based track and event positions and an
 * absolute tick, and refreshSong rebuilds the song part of the list from it. Every edit of a song
 * message first has songEventIsThere confirm that the recorded place still holds the same bytes.
 * remove and replace change tracks only through the TrackForWriting callback and refresh
 * afterwards, while storeToTrack, loadFromTrack and takeSyx move library messages between the list
 * and a track or a `.syx` read.
 */
#include "model/SysExLibrary.h"

#include "model/TrackChunk.h"

#include <algorithm>
#include <cstring>

namespace
{

bool sameBytes(const CEvent& event, const SysExBytes& bytes)
{
    return event.size() == bytes.size() && std::equal(event.begin(), event.end(), bytes.begin());
}

} // namespace

std::optional<std::string> libraryDescription(const CEvent& event)
{
    if (event.kind() != CEvent::Meta || event.firstByte() != 0x7F)
        return std::nullopt;
    const std::size_t offset = event.metaDataOffset();
    const std::size_t length = event.metaDataLength();
    // The length is checked against the event's size before any read, so the read stays within the
    // event's data; a description of exactly "SYSX" gives an empty string.
    if (length < 4 || offset + length > event.size() || std::memcmp(event.data() + offset, "SYSX", 4) != 0)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(event.data() + offset + 4), length - 4);
}

namespace
{

// The number the track grid shows for a track: one less than the track's number (the conductor
// track is 0, as the event list has it), except that a song whose first track is its only one
// (a type 0 song) shows that track in the grid's first row, as 1.
int gridNumber(const IMidiTrack& track, const SongTracks& tracks)
{
    // E.g. track 3 shows as 2. Track 1 shows as 0 once any other track has events, and as 1 only
    // when it is alone.
    if (track.number() != 1)
        return track.number() - 1;
    for (const IMidiTrack* other : tracks)
        if (other != nullptr && other != &track && other->eventCount() != 0)
            return 0;
    return 1;
}

} // namespace

std::vector<SysExMessage> songSysExMessages(const SongTracks& tracks)
{
    std::vector<SysExMessage> found;
    // Counted before the null check, so it stays the 1-based position in tracks that
    // elementAtPosition takes back.
    std::size_t trackPosition = 0;
    for (const IMidiTrack* track : tracks) {
        ++trackPosition;
        if (track == nullptr)
            continue;
        const int shownNumber = gridNumber(*track, tracks);
        const bool absolute = track->isAbsolute() != 0;
        std::uint64_t now = 0;
        std::size_t position = 0;
        for (const CEvent& e : track->events()) {
            ++position;
            // In absolute mode utime is the tick itself; otherwise deltas add up, so deltas 0, 96,
            // 48 give ticks 0, 96, 144.
            now = absolute ? e.utime() : now + e.utime();
            if (e.kind() != CEvent::SysEx)
                continue;
            SysExMessage m;
            m.bytes.assign(e.begin(), e.end());
            m.size = std::to_string(m.bytes.size());
            // position counts every event, not only SysEx ones, so it addresses the event directly
            // in its track.
            m.song = SysExSongPlace{trackPosition, position, static_cast<std::uint32_t>(now)};
            m.description = SysExLibrary::placeText(shownNumber, m.song->tick);
            found.push_back(std::move(m));
        }
    }
    return found;
}

bool songHoldsSysEx(const SongTracks& tracks)
{
    for (const IMidiTrack* track : tracks) {
        if (track == nullptr)
            continue;
        for (const CEvent& e : track->events())
            if (e.kind() == CEvent::SysEx)
                return true;
    }
    return false;
}

std::string SysExLibrary::placeText(int gridTrack, std::uint32_t tick)
{
    return "Track " + std::to_string(gridTrack) + " at tick " + std::to_string(tick);
}

// Library messages always precede song ones, so this count is also the index of the first song
// message, where add, replace and takeSyx insert.
std::size_t SysExLibrary::libraryCount() const
{
    return static_cast<std::size_t>(std::count_if(m_Messages.begin(), m_Messages.end(),
                                                  [](const SysExMessage& m) { return !m.isSong(); }));
}

std::size_t SysExLibrary::add()
{
    const std::size_t at = libraryCount();
    m_Messages.insert(m_Messages.begin() + static_cast<std::ptrdiff_t>(at), SysExMessage{});
    m_Modified = 1;
    return at;
}

bool SysExLibrary::anySong(const std::vector<std::size_t>& indices) const
{
    // An index past the end counts as no song message rather than failing.
    return std::any_of(indices.begin(), indices.end(),
                       [this](std::size_t i) { return i < m_Messages.size() && m_Messages[i].isSong(); });
}

// A library message always passes. A song message passes only when its recorded positions are in
// range and the event there is still SysEx with the same bytes; any track edit since the last
// refresh can make it fail.
bool SysExLibrary::songEventIsThere(const SysExMessage& message, const SongTracks* tracks) const
{
    if (!message.song)
        return true;
    if (tracks == nullptr || message.song->track < 1 || message.song->track > tracks->numberOfElements())
        return false;
    const IMidiTrack* track = tracks->elementAtPosition(message.song->track);
    if (track == nullptr || message.song->event < 1 ||
        message.song->event > track->events().numberOfElements())
        return false;
    const CEvent& e = track->events().elementAtPosition(message.song->event);
    return e.kind() == CEvent::SysEx && sameBytes(e, message.bytes);
}

namespace
{

// Takes the event out of its track; in delta mode the next event keeps its time.
void removeTrackEvent(IMidiTrack& track, std::size_t position)
{
    // In delta mode the removed event's delta moves onto the next one, so deltas 10 then 20 leave
    // one event of 30 at the same tick; the last event has no next.
    auto& events = track.events();
    if (track.isAbsolute() == 0 && position < events.numberOfElements()) {
        CEvent& next = events.elementAtPosition(position + 1);
        next.setTime(static_cast<int>(next.utime() + events.elementAtPosition(position).utime()));
    }
    events.removeAtPosition(position);
}

} // namespace

// Works in stages so that a refusal changes nothing: the indices are sorted and deduplicated and
// all are checked before any track or list entry changes.
bool SysExLibrary::remove(std::vector<std::size_t> indices, const SongTracks* tracks,
                          const TrackForWriting& write)
{
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (const std::size_t i : indices)
        if (i >= m_Messages.size() || !songEventIsThere(m_Messages[i], tracks))
            return false;
    // After the checks above, tracks is non-null whenever a song message is removed, because
    // songEventIsThere refuses a song message without tracks.
    if (!write && anySong(indices))
        return false;
    // From the back, so that the places still to remove keep their positions.
    std::vector<std::size_t> byPlace(indices);
    // Song messages sort first, by track and then by event, both descending, so removing an event
    // never shifts one still to be removed; library messages follow and touch no track.
    std::sort(byPlace.begin(), byPlace.end(), [this](std::size_t a, std::size_t b) {
        const auto& pa = m_Messages[a].song;
        const auto& pb = m_Messages[b].song;
        if (pa.has_value() != pb.has_value())
            return pa.has_value();
        if (!pa)
            return a > b;
        return pa->track != pb->track ? pa->track > pb->track : pa->event > pb->event;
    });
    for (const std::size_t i : byPlace)
        if (const auto& place = m_Messages[i].song)
            removeTrackEvent(write(*tracks->elementAtPosition(place->track)), place->event);
    // indices is ascending, so erasing from its back keeps the smaller indices valid.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        m_Messages.erase(m_Messages.begin() + static_cast<std::ptrdiff_t>(*it));
    // The song messages after a removed one in its track moved up by one.
    if (tracks != nullptr && !indices.empty())
        refreshSong(tracks);
    m_Modified = 1;
    return true;
}

bool SysExLibrary::replace(std::size_t index, const SysExBytes& bytes, const std::string& description,
                           const SongTracks* tracks, const TrackForWriting& write)
{
    // A stale song message returns false here, with both the list and the track untouched.
    if (index >= m_Messages.size() || !songEventIsThere(m_Messages[index], tracks))
        return false;
    SysExMessage& m = m_Messages[index];
    if (m.song) {
        if (!write)
            return false;
        IMidiTrack& track = write(*tracks->elementAtPosition(m.song->track));
        if (bytes.empty()) {
            // An event without bytes would vanish from the file, so it leaves the track now.
            removeTrackEvent(track, m.song->event);
            // Erasing the song entry leaves libraryCount unchanged, so the emptied message lands
            // after the last library message; the refresh then renumbers the events that follow it
            // in its track.
            SysExMessage emptied;
            emptied.description = description;
            emptied.size = "0";
            m_Messages.erase(m_Messages.begin() + static_cast<std::ptrdiff_t>(index));
            m_Messages.insert(m_Messages.begin() + static_cast<std::ptrdiff_t>(libraryCount()), emptied);
            refreshSong(tracks);
            m_Modified = 1;
            return true;
        }
        // A song message keeps its place text as its description; only the event's bytes and the
        // listed copy change.
        track.events().elementAtPosition(m.song->event).setBytes(bytes.data(), bytes.size());
    } else {
        m.description = description;
    }
    m.bytes = bytes;
    m.size = std::to_string(bytes.size());
    m_Modified = 1;
    return true;
}

void SysExLibrary::clearAll()
{
    std::erase_if(m_Messages, [](const SysExMessage& m) { return !m.isSong(); });
    m_Modified = 0;
}

// Compares only places and bytes, from which a song message's description and size are derived.
// Null tracks give an empty song list, so every song message goes.
bool SysExLibrary::refreshSong(const SongTracks* tracks)
{
    std::vector<SysExMessage> song;
    if (tracks != nullptr)
        song = songSysExMessages(*tracks);
    const std::size_t first = libraryCount();
    const bool same =
        m_Messages.size() - first == song.size() &&
        std::equal(song.begin(), song.end(), m_Messages.begin() + static_cast<std::ptrdiff_t>(first),
                   [](const SysExMessage& a, const SysExMessage& b) {
                       return a.song == b.song && a.bytes == b.bytes;
                   });
    if (same)
        return false;
    // On any difference the whole song part is rebuilt at the end of the list, which keeps library
    // messages first.
    std::erase_if(m_Messages, [](const SysExMessage& m) { return m.isSong(); });
    m_Messages.insert(m_Messages.end(), std::make_move_iterator(song.begin()),
                      std::make_move_iterator(song.end()));
    return true;
}

void SysExLibrary::storeToTrack(ILinkedSequence<CEvent>& events, int descriptions) const
{
    for (const SysExMessage& m : m_Messages) {
        // An empty message, or one the reader could not take back as a system-exclusive event,
        // is not stored.
        if (m.isSong() || m.bytes.empty() || m.bytes.front() != 0xF0)
            continue;
        // Only the value 1 writes the description meta event, directly before its message, where
        // loadFromTrack looks for it.
        if (descriptions == 1)
            events.add(metaEvent(0x7F, "SYSX" + m.description));
        events.add(CEvent(0, CEvent::SysEx, m.bytes.data(), m.bytes.size()));
    }
}

void SysExLibrary::loadFromTrack(ILinkedSequence<CEvent>& list)
{
    std::vector<SysExMessage> loaded;
    std::optional<std::string> description;
    for (const CEvent& e : list) {
        // A description waits only for the next event: a non-empty SysEx takes it, any other event
        // drops it, and a second description replaces it.
        if (auto text = libraryDescription(e)) {
            // A description the next event does not take up describes nothing.
            description = std::move(text);
            continue;
        }
        if (e.kind() != CEvent::SysEx || e.size() == 0) {
            description.reset();
            continue;
        }
        SysExMessage m;
        m.description = description.value_or(std::string());
        m.bytes.assign(e.begin(), e.end());
        m.size = std::to_string(m.bytes.size());
        loaded.push_back(std::move(m));
        description.reset();
    }
    list.removeAll();
    // The loaded messages go to the front in track order and replace only library messages; song
    // messages stay after them.
    std::erase_if(m_Messages, [](const SysExMessage& m) { return !m.isSong(); });
    m_Messages.insert(m_Messages.begin(), std::make_move_iterator(loaded.begin()),
                      std::make_move_iterator(loaded.end()));
    m_Modified = 0;
}

void SysExLibrary::takeSyx(const SyxReadResult& read, bool overwrite)
{
    if (overwrite)
        std::erase_if(m_Messages, [](const SysExMessage& m) { return !m.isSong(); });
    // The file's messages go in order after the remaining library messages, with empty
    // descriptions and before the song messages.
    std::size_t at = libraryCount();
    for (const SysExBytes& bytes : read.messages) {
        SysExMessage m;
        m.bytes = bytes;
        m.size = std::to_string(bytes.size());
        m_Messages.insert(m_Messages.begin() + static_cast<std::ptrdiff_t>(at++), std::move(m));
    }
    m_Modified = 1;
}

std::vector<SysExBytes> SysExLibrary::allBytes() const
{
    std::vector<SysExBytes> all;
    all.reserve(m_Messages.size());
    // Song messages and empty library messages are included; an empty one adds no bytes in
    // syxBytes.
    for (const SysExMessage& m : m_Messages)
        all.push_back(m.bytes);
    return all;
}
