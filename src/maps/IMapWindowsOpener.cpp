#include "maps/IMapWindowsOpener.h"

#include "maps/IEventList.h"
#include "maps/IMeterMap.h"
#include "maps/ITempoMap.h"
#include "model/IMidiTrack.h"
#include "services/SongChanges.h"

IMapWindowsOpener::IMapWindowsOpener(ISequence<IMidiTrack*>& tracks, QWidget* owner, IMidiPorts* midi,
                                     int screenWidth, IModifiedFlag* modified, ITransportState* transport,
                                     SongChanges* changes)
    : m_Tracks(tracks), m_Owner(owner), m_Midi(midi), m_ScreenWidth(screenWidth), m_Modified(modified),
      m_Transport(transport), m_Changes(changes)
{
}

IMapWindowsOpener::~IMapWindowsOpener()
{
    closeEventLists();
}

int IMapWindowsOpener::openTempoMap(int division)
{
    ITempoMap window(15000, nullptr, m_Owner, &m_Tracks, division);
    window.initializePart();
    const int result = window.exec();
    // Apply rewrites the conductor's tempo events, even those it leaves as they were.
    if (result == 1)
        conductorChanged();
    return result;
}

void IMapWindowsOpener::conductorChanged()
{
    if (m_Changes != nullptr && !m_Tracks.isEmpty())
        m_Changes->trackChanged(*m_Tracks.elementAtPosition(1));
}

int IMapWindowsOpener::openMeterMap(int division)
{
    // The event lists' loaders count bars through the meter map that Apply rebuilds: they stop
    // first and load again with the new bars afterwards.
    const std::vector<IEventList*> lists = eventLists();
    for (IEventList* list : lists)
        list->stopLoading();
    IMeterMap window(15000, nullptr, m_Owner, &m_Tracks, division);
    window.initializePart();
    const int result = window.exec();
    if (result == 1)
        conductorChanged();
    for (IEventList* list : eventLists())
        list->resetList();
    return result;
}

void IMapWindowsOpener::openEventList(const IMidiTrack& shown)
{
    IMidiTrack* own = nullptr;
    for (IMidiTrack* track : m_Tracks)
        if (track == &shown)
            own = track;
    if (own == nullptr)
        return;
    IMidiTrack& track = *own;
    auto* list = new IEventList(16500, nullptr, m_Owner, m_Midi, m_ScreenWidth, m_Modified, m_Transport);
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->initializePart();
    list->followSong(m_Changes);
    list->setTracks(&track, 1);
    list->show();
    m_EventLists.emplace_back(list);
}

void IMapWindowsOpener::closeEventLists()
{
    for (QPointer<IEventList>& list : m_EventLists) {
        if (list == nullptr)
            continue;
        // The loader is stopped and joined and the track let go before the window goes.
        list->detach();
        delete list.data();
    }
    m_EventLists.clear();
}

std::vector<IEventList*> IMapWindowsOpener::eventLists() const
{
    std::vector<IEventList*> lists;
    for (const QPointer<IEventList>& list : m_EventLists)
        if (list != nullptr)
            lists.push_back(list.data());
    return lists;
}
