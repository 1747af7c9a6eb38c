#pragma once
// The song for writing, handed to an edit for the length of one ISongEditor::edit call. An edit
// asks for each track by what it is about to change, and for the track list by the change it
// makes; the song's document learns from that what to bring up to date and what to tell once the
// edit is done. Nothing here rebuilds, marks or tells anything by itself, but for the notices that
// must come while what they name still exists (a track about to be deleted, a song about to be
// replaced).
//
// A track asked for must belong to the song (anything else is a programming error and throws
// std::invalid_argument before anything changes).
#include "model/IMidiTrack.h"
#include "model/Sequence.h"

#include <memory>
#include <string>
#include <vector>

class SongDocument;

class SongWriter
{
  public:
    SongWriter(const SongWriter&) = delete;
    SongWriter& operator=(const SongWriter&) = delete;

    // The track's events change, and its settings may change with them: afterwards the track is
    // back in delta times with its length recounted, the tempo and meter maps are rebuilt when it
    // is the conductor track, and what the engine plays of it is rebuilt.
    IMidiTrack& events(const IMidiTrack& track);
    // Only the track's settings change (name, channel, port, loop count, transposition, and the
    // play settings below); its events stay as they are.
    IMidiTrack& settings(const IMidiTrack& track);
    // Only the settings the engine reads with each message it plays (volume, mute, echo): writing an
    // edit while playing may do. A save keeps the volume, so an edit that leaves a track with
    // another volume marks the song modified; mute and echo are how the song is heard now, not what
    // it holds, and mark nothing. A window's live preview of a setting it will give back unless the
    // user applies it (a track's channel or port) is written so too, in an edit of the song: it
    // marks nothing either.
    IMidiTrack& playSettings(const IMidiTrack& track);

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
