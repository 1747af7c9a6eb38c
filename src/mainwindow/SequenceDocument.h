#pragma once
// The open sequence as a document: where it lives, its file format, whether it changed since it
// was last read or saved, the tracks it owns and the files opened recently. The main window shows
// it; the file, track and transport commands change it.
#include "mainwindow/SequencerProfile.h"
#include "model/IMidiTrack.h"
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
    // The document owns its tracks.
    ~SequenceDocument() { deleteTracks(); }

    // Deletes every track and empties the list.
    void deleteTracks();
    // Appends the track (the list owns it) and points it at the song.
    void addTrack(IMidiTrack* track);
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

    // Where the sequence was read from or last saved; empty for a new one.
    std::string path;
    // 1 when the sequence changed since it was last read or saved.
    int modified = 0;
    unsigned short fileType = 1;
    // "MThd" for a Standard MIDI File, the own format's tag otherwise.
    std::string formatTag = "MThd";
    unsigned short division = startDivision;
    // The format and division a new sequence starts with.
    std::string defaultTag;
    int defaultDivision = startDivision;
    // Position 1 is the conductor track.
    ISequence<IMidiTrack*> tracks;
    // The song's maps, current meter and system-exclusive list: every track of the list points
    // at it.
    std::shared_ptr<SongState> song = std::make_shared<SongState>();
    SequencerProfile::FileHistory history;
    // Every change of the song is told here; the windows that show it subscribe. A change of the
    // conductor track's events rebuilds the maps first.
    SongChanges changes;
};
