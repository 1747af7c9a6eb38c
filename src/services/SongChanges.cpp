/*
 * Keeps subscribed observers as raw pointers, with no duplicates, and delivers each notice through
 * tell. tell skips the sending window and any observer that left during the walk. Only
 * trackChanged, trackSettingsChanged and mapsChanged pass a sender on; every other notice reaches
 * all subscribers. Observers are told in the order they subscribed.
 */
#include "services/SongChanges.h"

#include <algorithm>

void SongChanges::subscribe(ISongObserver& observer)
{
    // Duplicates are refused, so an observer subscribed twice is told once, and a single
    // unsubscribe removes it.
    if (!isSubscribed(observer))
        m_Observers.push_back(&observer);
}

void SongChanges::unsubscribe(ISongObserver& observer)
{
    // Removes every matching pointer; unsubscribing an observer that is not in the list does
    // nothing.
    std::erase(m_Observers, &observer);
}

bool SongChanges::isSubscribed(const ISongObserver& observer) const
{
    return std::find(m_Observers.begin(), m_Observers.end(), &observer) != m_Observers.end();
}

void SongChanges::tell(ISongObserver* from, const std::function<void(ISongObserver&)>& notice)
{
    // A window that closes on a notice leaves the list while it is walked: walk a copy, and skip
    // whoever is no longer subscribed when its turn comes.
    const std::vector<ISongObserver*> observers = m_Observers;
    // An observer that subscribes during the walk is not in the copy, so its first notice is the
    // next one.
    for (ISongObserver* observer : observers) {
        // isSubscribed scans the list for each observer, so one notice costs quadratic time in the
        // number of observers.
        if (observer == from || !isSubscribed(*observer))
            continue;
        notice(*observer);
    }
}

void SongChanges::tracksReplaced()
{
    tell(nullptr, [](ISongObserver& observer) { observer.tracksReplaced(); });
}

void SongChanges::songReplaced()
{
    tell(nullptr, [](ISongObserver& observer) { observer.songReplaced(); });
}

void SongChanges::trackAdded(const IMidiTrack& track)
{
    // The track is captured by reference; that is sound because tell calls every observer before
    // returning.
    tell(nullptr, [&track](ISongObserver& observer) { observer.trackAdded(track); });
}

void SongChanges::trackDeleting(const IMidiTrack& track)
{
    tell(nullptr, [&track](ISongObserver& observer) { observer.trackDeleting(track); });
}

void SongChanges::trackChanged(const IMidiTrack& track, ISongObserver* from)
{
    tell(from, [&track](ISongObserver& observer) { observer.trackChanged(track); });
}

void SongChanges::trackSettingsChanged(const IMidiTrack& track, ISongObserver* from)
{
    tell(from, [&track](ISongObserver& observer) { observer.trackSettingsChanged(track); });
}

void SongChanges::mapsChanged(ISongObserver* from)
{
    tell(from, [](ISongObserver& observer) { observer.mapsChanged(); });
}

void SongChanges::modifiedChanged(int modified)
{
    tell(nullptr, [modified](ISongObserver& observer) { observer.modifiedChanged(modified); });
}

void SongChanges::editDone()
{
    tell(nullptr, [](ISongObserver& observer) { observer.editDone(); });
}
