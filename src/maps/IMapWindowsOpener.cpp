/*
 * Opens the map windows for the main window's commands. The tempo and meter maps are locals run
 * modally, and their exec() answer is returned. Event lists are made on the heap, shown without
 * blocking and held through QPointer, so a list that has closed and deleted itself reads as null
 * and is skipped.
 */
#include "maps/IMapWindowsOpener.h"

#include "maps/IEventList.h"
#include "maps/IMeterMap.h"
#include "maps/ITempoMap.h"
#include "model/IMidiTrack.h"
#include "services/ISongEditor.h"

IMapWindowsOpener::IMapWindowsOpener(ISongEditor& song, QWidget* owner, IMidiPorts* midi, int screenWidth,
                                     ITransportState* transport)
    : m_Song(song), m_Owner(owner), m_Midi(midi), m_ScreenWidth(screenWidth), m_Transport(transport)
{
}

IMapWindowsOpener::~IMapWindowsOpener()
{
    closeEventLists();
}

int IMapWindowsOpener::openTempoMap(int division)
{
    // The window is a local, so it is destroyed as soon as exec() returns, whatever it answered.
    ITempoMap window(15000, nullptr, m_Owner, m_Song, division);
    window.initializePart();
    return window.exec();
}

int IMapWindowsOpener::openMeterMap(int division)
{
    IMeterMap window(15000, nullptr, m_Owner, m_Song, division);
    window.initializePart();
    return window.exec();
}

void IMapWindowsOpener::openEventList(const IMidiTrack& track)
{
    if (!m_Song.tracks().contains(track))
        return;
    auto* list = new IEventList(16500, nullptr, m_Owner, m_Midi, m_ScreenWidth, m_Song, m_Transport);
    // A list that the user closes deletes itself; its QPointer in m_EventLists then reads null.
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->initializePart();
    list->setTracks(&track);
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
    // Only the lists still alive are returned; the null entries stay in m_EventLists until
    // closeEventLists clears it.
    std::vector<IEventList*> lists;
    for (const QPointer<IEventList>& list : m_EventLists)
        if (list != nullptr)
            lists.push_back(list.data());
    return lists;
}
