#pragma once
// How the windows learn that the song changed. The song's document (SongDocument.h), its only
// writer, says so here once per edit, after the change (and, for what is about to go, while it
// still exists); every view that shows a part of the song's tracks or maps, the main window's grid
// and fields among them, subscribes while it is open and reloads, re-times or closes itself. Two
// kinds of view get no notice: a modal dialog reads what it shows when it opens, and nothing else
// changes the song while it is open; the comments window holds the song's comments itself, and the
// main window sets them through ICommentsText when a song is made or opened.
//
// A notice passes the track it names const: a view reads the song and changes it only through the
// song's edit call (ISongEditor.h), and not from inside a notice, where that call is refused; once
// an edit has told everything, editDone says so, and the song takes edits again.
//
// Thread 1 only. An observer may unsubscribe (or subscribe another) from inside a notice; one that
// left is not called again.
#include <functional>
#include <vector>

class IMidiTrack;

class ISongObserver
{
  public:
    virtual ~ISongObserver() = default;
    // Every track is about to go (a new, opened or converted song) and still exists: a window on a
    // track closes. songReplaced follows once the new song is in place.
    virtual void tracksReplaced() {}
    // A new song is in place (after tracksReplaced): a view takes everything it shows from it. Its
    // maps are new too, so a view that only follows the maps need not tell the two apart.
    virtual void songReplaced() { mapsChanged(); }
    virtual void trackAdded(const IMidiTrack& /*track*/) {}
    // The track is about to be deleted, and still exists: a window that shows it closes now.
    virtual void trackDeleting(const IMidiTrack& /*track*/) {}
    // The track's events changed (its start program or bank among them); what the engine plays of
    // it is already rebuilt.
    virtual void trackChanged(const IMidiTrack& /*track*/) {}
    // The track's settings (name, port, channel, volume, mute, loop count, echo, transposition)
    // changed; its events did not.
    virtual void trackSettingsChanged(const IMidiTrack& /*track*/) {}
    // The tempo or meter map changed: bar numbers and times of every track may have moved.
    virtual void mapsChanged() {}
    // The modified flag took this value.
    virtual void modifiedChanged(int /*modified*/) {}
    // The edit whose notices came before is done, and the song takes edits again: a window that
    // let go of a track in one of them gives back here what it had tried on it. Told once after
    // each edit that told anything.
    virtual void editDone() {}
};

class SongChanges
{
  public:
    SongChanges() = default;
    SongChanges(const SongChanges&) = delete;
    SongChanges& operator=(const SongChanges&) = delete;

    void subscribe(ISongObserver& observer);
    void unsubscribe(ISongObserver& observer);
    bool isSubscribed(const ISongObserver& observer) const;

  private:
    // The song's document is the only sender: it tells what an edit changed once the edit is done,
    // and what is about to go while it still exists.
    friend class SongDocument;
    friend class SongWriter;

    // The notices. `from` (may be null) is the window that made the change and already shows it.
    void tracksReplaced();
    void songReplaced();
    void trackAdded(const IMidiTrack& track);
    void trackDeleting(const IMidiTrack& track);
    void trackChanged(const IMidiTrack& track, ISongObserver* from = nullptr);
    void trackSettingsChanged(const IMidiTrack& track, ISongObserver* from = nullptr);
    void mapsChanged(ISongObserver* from = nullptr);
    void modifiedChanged(int modified);
    void editDone();

    void tell(ISongObserver* from, const std::function<void(ISongObserver&)>& notice);

    std::vector<ISongObserver*> m_Observers;
};

// Subscribes an observer for as long as it exists; the changes must outlive it.
class SongSubscription
{
  public:
    SongSubscription() = default;
    SongSubscription(SongChanges* changes, ISongObserver& observer) { attach(changes, observer); }
    SongSubscription(const SongSubscription&) = delete;
    SongSubscription& operator=(const SongSubscription&) = delete;
    ~SongSubscription() { detach(); }

    void attach(SongChanges* changes, ISongObserver& observer)
    {
        detach();
        m_Changes = changes;
        m_Observer = &observer;
        if (m_Changes != nullptr)
            m_Changes->subscribe(observer);
    }
    void detach()
    {
        if (m_Changes != nullptr && m_Observer != nullptr)
            m_Changes->unsubscribe(*m_Observer);
        m_Changes = nullptr;
        m_Observer = nullptr;
    }
    SongChanges* changes() const { return m_Changes; }

  private:
    SongChanges* m_Changes = nullptr;
    ISongObserver* m_Observer = nullptr;
};
