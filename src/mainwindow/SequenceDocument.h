#pragma once
// The open sequence as a document: where it lives, whether it changed since it was last read or
// saved, the sequence itself (its tracks, file format, division and song) and the files opened
// recently. The main window shows it; the file, track and transport commands change it.
#include "mainwindow/SequencerProfile.h"
#include "model/IMidiTrack.h"
#include "model/Sequence.h"
#include "platform/ISequence.h"
#include "services/SongChanges.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

class SequenceDocument
{
  public:
    static constexpr unsigned short startDivision = 480;

    SequenceDocument();
    SequenceDocument(const SequenceDocument&) = delete;
    SequenceDocument& operator=(const SequenceDocument&) = delete;
    ~SequenceDocument() = default;

    // The tag, type, division and song of the sequence as it is. It changes only through the members
    // below and through its tracks.
    const Sequence& sequence() const { return m_Sequence; }
    // The whole sequence for a conversion, which tells its changes through its own host.
    Sequence& sequenceToConvert() { return m_Sequence; }
    // A read sequence replaces this one whole: tracks, tag, type, division and song.
    void replaceSequence(Sequence&& incoming) { m_Sequence = std::move(incoming); }
    // A new song in the format of `tag`: no tracks, no maps, 4/4, an empty library.
    void startNewSong(const std::string& tag);
    void setDivision(unsigned division) { m_Sequence.division = division; }

    // Deletes every track and empties the list.
    void deleteTracks() { m_Sequence.removeAllTracks(); }
    // Appends the track (the sequence owns it) and points it at the song.
    void addTrack(std::unique_ptr<IMidiTrack> track) { m_Sequence.addTrack(std::move(track)); }
    // Position 1 is the conductor track. The windows that show tracks hold on to this list for the
    // window's whole life.
    ISequence<IMidiTrack*>& tracks() { return m_Sequence.tracks(); }
    const ISequence<IMidiTrack*>& tracks() const { return m_Sequence.tracks(); }
    // The conductor track (position 1), null without tracks.
    IMidiTrack* conductor() const;
    // Rebuilds the tempo and meter maps from the conductor track when `track` is it: true then.
    bool rebuildMapsFrom(IMidiTrack& track);
    // Types 0 and 1 are the only Standard MIDI File types written; any other is ignored.
    void setFileType(unsigned short type);

    // What recording a path in the file history did: nothing (already listed), filled the empty
    // entry at the index, or shifted every entry down to put it first.
    struct HistoryChange {
        enum Kind { alreadyListed, filled, shifted } kind = alreadyListed;
        std::size_t index = 0;
    };
    HistoryChange remember(const std::string& file);
    // The files opened recently, newest first, as the profile keeps them.
    const SequencerProfile::FileHistory& history() const { return m_History; }
    void setHistory(const SequencerProfile::FileHistory& history) { m_History = history; }

    // 1 when the sequence changed since it was last read or saved.
    int modified() const { return m_Modified; }
    // A change of the flag is told (SongChanges::modifiedChanged); setting it to what it is tells
    // nothing.
    void setModified(int modified);

    // Where the sequence was read from or last saved; empty for a new one.
    const std::string& path() const { return m_Path; }
    void setPath(const std::string& path) { m_Path = path; }
    // The format and division a new sequence starts with.
    const std::string& defaultTag() const { return m_DefaultTag; }
    void setDefaultTag(const std::string& tag) { m_DefaultTag = tag; }
    int defaultDivision() const { return m_DefaultDivision; }
    void setDefaultDivision(int division) { m_DefaultDivision = division; }

    // Every change of the song is told here; the windows that show it subscribe. A change of the
    // conductor track's events rebuilds the maps first.
    SongChanges changes;

  private:
    // The tracks, the file's tag ("MThd" for a Standard MIDI File, the own format's tag
    // otherwise), type and division, and the song's maps, current meter and system-exclusive
    // list, which every track points at. A save writes it as it is; a read replaces it whole.
    Sequence m_Sequence;
    SequencerProfile::FileHistory m_History;
    std::string m_Path;
    std::string m_DefaultTag;
    int m_DefaultDivision = startDivision;
    int m_Modified = 0;
};
