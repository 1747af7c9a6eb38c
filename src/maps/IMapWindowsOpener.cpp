#include "maps/IMapWindowsOpener.h"

#include "maps/IMeterMap.h"
#include "maps/ITempoMap.h"

IMapWindowsOpener::IMapWindowsOpener(ISequence<IMidiTrack*>& tracks, QWidget* owner)
    : m_Tracks(tracks), m_Owner(owner)
{
}

IMapWindowsOpener::~IMapWindowsOpener() = default;

int IMapWindowsOpener::openTempoMap(int division)
{
    ITempoMap window(15000, nullptr, m_Owner, &m_Tracks, division);
    window.initializePart();
    return window.exec();
}

int IMapWindowsOpener::openMeterMap(int division)
{
    IMeterMap window(15000, nullptr, m_Owner, &m_Tracks, division);
    window.initializePart();
    return window.exec();
}

void IMapWindowsOpener::openEventList(IMidiTrack& track)
{
    (void)track;
}
