#pragma once
// The song as a document: the sequence (its tracks, tag, type, division and song state), whether it
// changed since it was last read or saved, and the notices its views follow. It is the song's only
// writer: every change goes through edit() (ISongEditor.h), which applies it, brings each changed
// track's length and the tempo and meter maps up to date, tells the engine once what changed of
// what it plays (IPlayLists), marks the song modified and sends the notice, in that order and here
// alone, and then says that the edit is done (editDone), when the next edit may start. Everyone
// else gets the song read-only.
//
// Thread 1 only.
#include "model/Sequence.h"
#include "model/SongTracks.h"
#include "services/ISongEditor.h"
#include "services/SongChanges.h"
#include "services/SongWriter.h"

#include <functional>

class ITransportState;

class SongDocument : public ISongEditor
{
  public:
    // What the engine plays of the song (its play lists, model/PlayList.h, and the tempo and meter
    // maps it plays them under), given by whoever owns the engine (EnginePlayLists.h); without an
    // engine nothing is played. The document tells it each change once, after the change and
    // before the notice, and only while the transport is stopped (a change while playing touches
    // nothing it plays); each call leaves the engine standing where the song stood. The calls come
    // inside the edit: an edit started from one is refused.
    class IPlayLists
    {
      public:
        virtual ~IPlayLists() = default;
        // The track's events or settings changed: what the engine plays of it is built again.
        virtual void rebuild(const IMidiTrack& track) = 0;
        // Tracks were added or deleted: every track has its play list, and no list outlives its
        // track (told before the changed tracks are rebuilt).
        virtual void followTracks() = 0;
        // The conductor track's tempo or time signatures changed (told after it was rebuilt): the
        // engine plays under the song's maps as they are now.
        virtual void followMaps() = 0;
        // The whole song was replaced or restructured: the engine takes the new song from its
        // start, at its division, in its opening tempo and meter.
        virtual void reset(const Sequence& sequence) = 0;
    };

    SongDocument() = default;
    SongDocument(const SongDocument&) = delete;
    SongDocument& operator=(const SongDocument&) = delete;
    ~SongDocument() override = default;

    // --- ISongEditor ---
    const SongTracks& tracks() const override { return m_Tracks; }
    const Sequence& sequence() const override { return m_Sequence; }
    SongChanges& changes() override { return m_Changes; }
    int isModified() const override { return m_Modified; }

    // The conductor track (position 1), null without tracks.
    const IMidiTrack* conductor() const;

    // Where the document learns whether the transport holds the tracks (null: it never does), and
    // what the engine plays (null: no engine). Both must outlive the document or be unset first.
    void setTransport(const ITransportState* transport) { m_Transport = transport; }
    void setPlayLists(IPlayLists* playLists) { m_PlayLists = playLists; }

    // The song was saved (0) or, for what a save question must ask about beside the tracks, holds
    // changes (1). A change of the flag is told (modifiedChanged); the same value tells nothing.
    void setModified(int modified);

  protected:
    bool apply(const Edit& change, ISongObserver* from, Scope scope) override;

  private:
    friend class SongWriter;

    // What an edit that changed the song does afterwards, in this order: lengths and maps, what
    // the engine plays, the modified flag, the notices.
    void finish(SongWriter& writer, ISongObserver* from);
    IMidiTrack* ownTrack(const IMidiTrack& track);
    bool isConductor(const IMidiTrack& track) const;
    bool transportRunning() const;

    Sequence m_Sequence;
    SongTracks m_Tracks{m_Sequence.tracks()};
    SongChanges m_Changes;
    int m_Modified = 0;
    // From the start of an edit to the last notice of what it changed: another edit is refused
    // (from editDone on, one runs).
    bool m_Editing = false;
    const ITransportState* m_Transport = nullptr;
    IPlayLists* m_PlayLists = nullptr;
};
