// The song is read-only by its types: a reader gets const tracks and const song state, and an edit
// gets of a track what it names. Each check names a way to change the song from where it may not,
// which must not compile, beside the form that must: a check that failed to compile for another
// reason would prove nothing.
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "model/Sequence.h"
#include "services/SongChanges.h"
#include "services/SongWriter.h"

#include <concepts>
#include <utility>

namespace readonlysong
{

// Take what may be written, and what may only be read (never called: the checks only compile).
void write(IMidiTrack& track);
void write(SongState& song);
void read(const IMidiTrack& track);
void read(const SongState& song);

// A const sequence's track at a position.
template <class Song>
concept TrackAtWritable = requires(const Song& song)
{
    write(song.track(1));
};
template <class Song>
concept TrackAtReadable = requires(const Song& song)
{
    read(song.track(1));
};
static_assert(!TrackAtWritable<Sequence> && TrackAtReadable<Sequence>);

// A const sequence's track list, by position and walked.
template <class Song>
concept PositionedTrackWritable = requires(const Song& song)
{
    write(*song.tracks().elementAtPosition(1));
};
template <class Song>
concept WalkedTrackWritable = requires(const Song& song)
{
    write(**song.tracks().begin());
};
template <class Song>
concept ListedTrackReadable = requires(const Song& song)
{
    read(*song.tracks().elementAtPosition(1));
    read(**song.tracks().begin());
};
static_assert(!PositionedTrackWritable<Sequence> && !WalkedTrackWritable<Sequence>);
static_assert(ListedTrackReadable<Sequence>);

// The song state of a const sequence and of a const track.
template <class Owner>
concept SongStateWritable = requires(const Owner& owner)
{
    write(owner.song());
};
template <class Owner>
concept SongStateReadable = requires(const Owner& owner)
{
    read(owner.song());
};
static_assert(!SongStateWritable<Sequence> && SongStateReadable<Sequence>);
static_assert(!SongStateWritable<IMidiTrack> && SongStateReadable<IMidiTrack>);

// Every notice about a track passes it const.
using TrackNotice = void (ISongObserver::*)(const IMidiTrack&);
static_assert(std::same_as<decltype(&ISongObserver::trackAdded), TrackNotice>);
static_assert(std::same_as<decltype(&ISongObserver::trackDeleting), TrackNotice>);
static_assert(std::same_as<decltype(&ISongObserver::trackChanged), TrackNotice>);
static_assert(std::same_as<decltype(&ISongObserver::trackSettingsChanged), TrackNotice>);

// An edit's writer hands out the whole track for a change of its events; for a change of its
// settings, a writer of those settings that reads the track but cannot write it whole, so cannot
// reach its events. The play settings, which an edit while playing may change, are volume, mute
// and echo alone; a dialog's preview writes a setting such as the channel, and no events either.
template <class Handle>
concept WritesTheTrack = requires(Handle handle)
{
    write(handle);
};
template <class Handle>
concept HandsOutTheTrack = requires(Handle handle)
{
    write(handle.track());
};
template <class Handle>
concept ReadsTheTrack = requires(Handle handle)
{
    read(handle.track());
};
template <class Handle>
concept WritesPlaySettings = requires(Handle handle)
{
    handle.setVolume(100);
    handle.setMute(1);
    handle.setEcho(1);
};
template <class Handle>
concept WritesChannel = requires(Handle handle)
{
    handle.setChannel(0);
};
template <class Handle>
concept WritesSettings = WritesPlaySettings<Handle> && WritesChannel<Handle> && requires(Handle handle)
{
    handle.setName("");
    handle.setPort(0);
    handle.setLoopCount(2);
    handle.setTransposition(12);
    handle.setStartProgram(0);
    handle.setStartBank(0);
};

SongWriter& writer();
const IMidiTrack& track();
using Events = decltype(writer().events(track()));
using Settings = decltype(writer().settings(track()));
using PlaySettings = decltype(writer().playSettings(track()));
using Preview = decltype(writer().preview(track()));

static_assert(WritesTheTrack<Events>);
static_assert(!WritesTheTrack<Settings> && !HandsOutTheTrack<Settings>);
static_assert(ReadsTheTrack<Settings> && WritesSettings<Settings>);
static_assert(!WritesTheTrack<PlaySettings> && !HandsOutTheTrack<PlaySettings>);
static_assert(ReadsTheTrack<PlaySettings> && WritesPlaySettings<PlaySettings> &&
              !WritesChannel<PlaySettings>);
static_assert(!WritesTheTrack<Preview> && !HandsOutTheTrack<Preview>);
static_assert(ReadsTheTrack<Preview> && WritesChannel<Preview> && !WritesPlaySettings<Preview>);

} // namespace readonlysong
