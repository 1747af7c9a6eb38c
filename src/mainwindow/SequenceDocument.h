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

class SequenceDocument
{
  public:
    static constexpr unsigned short startDivision = 480;

    SequenceDocument();
    SequenceDocument(const SequenceDocument&) = delete;
    SequenceDocument& operator=(const SequenceDocument&) = delete;
    ~SequenceDocument() = default;

    // Deletes every track and empties the list.
    void deleteTracks() { sequence.removeAllTracks(); }
    // Appends the track (the sequence owns it) and points it at the song.
    void addTrack(std::unique_ptr<IMidiTrack> track) { sequence.addTrack(std::move(track)); }
    // Position 1 is the conductor track. The windows that show tracks hold on to this list for the
    // window's whole life.
    ISequence<IMidiTrack*>& tracks() { return sequence.tracks(); }
    const ISequence<IMidiTrack*>& tracks() const { return sequence.tracks(); }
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

    // 1 when the sequence changed since it was last read or saved.
    int modified() const { return m_Modified; }
    // A change of the flag is told (SongChanges::modifiedChanged); setting it to what it is tells
    // nothing.
    void setModified(int modified);

    // Where the sequence was read from or last saved; empty for a new one.
    std::string path;
    // The format and division a new sequence starts with.
    std::string defaultTag;
    int defaultDivision = startDivision;
    // The tracks, the file's tag ("MThd" for a Standard MIDI File, the own format's tag
    // otherwise), type and division, and the song's maps, current meter and system-exclusive
    // list, which every track points at. A save writes it as it is; a read replaces it whole.
    Sequence sequence;
    SequencerProfile::FileHistory history;
    // Every change of the song is told here; the windows that show it subscribe. A change of the
    // conductor track's events rebuilds the maps first.
    SongChanges changes;

  private:
    int m_Modified = 0;
};
