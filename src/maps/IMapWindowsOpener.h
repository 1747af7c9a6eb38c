#pragma once
// Opens the windows of the maps and the event editing for the main window's commands: each modal
// map is made for one use, run, and deleted when its loop returns.
#include "platform/ISequence.h"
#include "services/IMapWindows.h"

#include <QPointer>

#include <vector>

class IEventList;
class IMidiPorts;
class IModifiedFlag;
class ITransportState;
class QWidget;
class SongChanges;

class IMapWindowsOpener : public IMapWindows
{
  public:
    // The track list and the window that owns what is opened; all outlive the opener. midi may be
    // null (the event lists then send nothing). changes, when given, hears of every edit made in
    // the windows opened here, and the event lists follow it.
    IMapWindowsOpener(ISequence<IMidiTrack*>& tracks, QWidget* owner, IMidiPorts* midi = nullptr,
                      int screenWidth = 1024, IModifiedFlag* modified = nullptr,
                      ITransportState* transport = nullptr, SongChanges* changes = nullptr);
    ~IMapWindowsOpener() override;

    int openTempoMap(int division) override;
    int openMeterMap(int division) override;
    void openEventList(const IMidiTrack& track) override;
    void closeEventLists() override;
    // The event lists still open.
    std::vector<IEventList*> eventLists() const;

  private:
    // Tells the song that a map rewrote the conductor track.
    void conductorChanged();

    ISequence<IMidiTrack*>& m_Tracks;
    QWidget* m_Owner;
    IMidiPorts* m_Midi;
    int m_ScreenWidth;
    IModifiedFlag* m_Modified;
    ITransportState* m_Transport;
    SongChanges* m_Changes;
    std::vector<QPointer<IEventList>> m_EventLists;
};
