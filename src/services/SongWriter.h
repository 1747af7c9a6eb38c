#pragma once
// The song for writing, handed to an edit for the length of one ISongEditor::edit call. An edit
// asks for each track by what it is about to change, and for the track list by the change it
// makes; the song's document learns from that what to bring up to date and what to tell once the
// edit is done. Nothing here rebuilds, marks or tells anything by itself, but for the notices that
// must come while what they name still exists (a track about to be deleted, a song about to be
// replaced).
//
// What an edit gets of a track is what it asked for: the whole track for a change of its events,
// and for a change of its settings a writer of those settings alone (below), which reads the whole
// track but cannot reach its events. Such a writer is a handle, passed by value, that lasts no
// longer than the edit that handed it out.
//
// A track asked for must belong to the song (anything else is a programming error and throws
// std::invalid_argument before anything changes).
#include "model/IMidiTrack.h"
#include "model/Sequence.h"

#include <memory>
#include <string>
#include <vector>

class SongDocument;
class SongWriter;

// The settings the engine reads with each message it plays: volume, mute, echo
// (SongWriter::playSettings).
class PlaySettingsWriter
{
  public:
    const IMidiTrack& track() const { return m_Track; }
    void setVolume(int percent) { m_Track.setVolume(percent); }
    void setMute(int mute) { m_Track.setMute(mute); }
    void setEcho(int echo) { m_Track.setEcho(echo); }

  protected:
    explicit PlaySettingsWriter(IMidiTrack& track) : m_Track(track) {}
    IMidiTrack& m_Track;

  private:
    friend class SongWriter;
};

// All of a track's settings (SongWriter::settings): the play settings, and its name, channel, port,
// loop count and transposition; its start program and bank too, which the file keeps as events at
// its start: setting them tells the edit that the track's events changed.
class TrackSettingsWriter : public PlaySettingsWriter
{
  public:
    void setName(const std::string& name) { m_Track.setName(name); }
    void setChannel(int channel) { m_Track.setChannel(channel); }
    void setPort(int port) { m_Track.setPort(port); }
    void setLoopCount(int count) { m_Track.setLoopCount(count); }
    void setTransposition(int semitones) { m_Track.setTransposition(semitones); }
    // As IMidiTrack::setStartProgram and setStartBank.
    void setStartProgram(int program);
    void setStartBank(int bank);

  private:
    friend class SongWriter;
    TrackSettingsWriter(IMidiTrack& track, SongWriter& writer) : PlaySettingsWriter(track), m_Writer(writer)
    {
    }
    SongWriter& m_Writer;
};

// A window's preview of a setting, which it gives back unless the user applies it
// (SongWriter::preview): the channel and port it tries, and the loop count it showed.
class TrackPreviewWriter
{
  public:
    const IMidiTrack& track() const { return m_Track; }
    void setChannel(int channel) { m_Track.setChannel(channel); }
    void setPort(int port) { m_Track.setPort(port); }
    void setLoopCount(int count) { m_Track.setLoopCount(count); }

  private:
    friend class SongWriter;
    explicit TrackPreviewWriter(IMidiTrack& track) : m_Track(track) {}
    IMidiTrack& m_Track;
};

class SongWriter
{
  public:
    SongWriter(const SongWriter&) = delete;
    SongWriter& operator=(const SongWriter&) = delete;

    // The track's events change, and its settings may change with them: afterwards the track is
    // back in delta times with its length recounted, the tempo and meter maps are rebuilt when it
    // is the conductor track, and what the engine plays of it is rebuilt.
    IMidiTrack& events(const IMidiTrack& track);
    // Only the track's settings change (name, channel, port, loop count, transposition and the play
    // settings below); its events stay as they are, but for a start program or bank set through
    // it, which makes the edit a change of the events.
    TrackSettingsWriter settings(const IMidiTrack& track);
    // Only the settings the engine reads with each message it plays (volume, mute, echo): writing an
    // edit while playing may do. A save keeps the volume, so an edit that leaves a track with
    // another volume marks the song modified; mute and echo are how the song is heard now, not what
    // it holds, and mark nothing.
    PlaySettingsWriter playSettings(const IMidiTrack& track);
    // A window's live preview of a setting it will give back unless the user applies it (a track's
    // channel or port), and the give-back: a change of the song's settings, which marks nothing.
    TrackPreviewWriter preview(const IMidiTrack& track);

    // Appends the track (the song owns it and its song state); it does not mark the song modified.
    IMidiTrack& addTrack(std::unique_ptr<IMidiTrack> track);
    // Deletes the track: every view is told while it still exists, then it goes, and the tracks
    // after it move up one position and take their new numbers.
    void deleteTrack(const IMidiTrack& track);
    // A song read from a file or made new replaces this one whole (tracks, tag, type, division and
    // song state); it is not modified. Every view is told first, while the old tracks still exist.
    void replaceSong(Sequence&& incoming);
    // The whole song for a change of its structure in place (a conversion between file types):
    // every view is told first that the tracks go, as for a replacement; the song is modified.
    Sequence& restructure();
    // File-level values a save writes.
    void setFileFormatTag(const std::string& tag);
    void setFileType(unsigned short type);
    // What a save writes beside the tracks changed: the comments or the system-exclusive library,
    // which their windows keep and a save reads from them. Marks the song modified; an edit while
    // playing may do it.
    void textsChanged();

  private:
    friend class SongDocument;
    friend class TrackSettingsWriter;
    enum class Change { settings, events };
    struct Touched {
        IMidiTrack* track;
        Change change;
    };
    // A track's volume when its play settings were first asked for.
    struct VolumeBefore {
        IMidiTrack* track;
        int volume;
    };

    explicit SongWriter(SongDocument& document, bool whilePlaying)
        : m_Document(document), m_WhilePlaying(whilePlaying)
    {
    }
    // The song's own (writable) track, after the scope's check.
    IMidiTrack& own(const IMidiTrack& track, bool playSettings);
    void touch(IMidiTrack& track, Change change);
    // Whether a track's play settings left it with another volume, which a save keeps.
    bool volumeChanged() const;
    void forget(const IMidiTrack& track);
    // Replace and restructure: the old tracks are told to go, once; `refusal` while playing.
    void replaceTracks(const char* refusal);

    SongDocument& m_Document;
    bool m_WhilePlaying;
    // What the edit changed, each track once, in the order first asked for.
    std::vector<Touched> m_Touched;
    std::vector<VolumeBefore> m_VolumesBefore;
    std::vector<IMidiTrack*> m_Added;
    // Tracks that moved up a position (Delete): their numbers changed.
    std::vector<IMidiTrack*> m_Renumbered;
    bool m_Modifies = false;
    bool m_Deleted = false;
    bool m_Replaced = false;
    bool m_ResetsModified = false;
};
