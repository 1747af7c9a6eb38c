#pragma once
// Opens the windows of the maps and the event editing for the main window's commands: each modal
// map is made for one use, run, and deleted when its loop returns. What they show they read from
// the song, and what they change they change through it: the song tells every other view.
#include "services/IMapWindows.h"

#include <QPointer>

#include <vector>

class IEventList;
class IMidiPorts;
class ISongEditor;
class ITransportState;
class QWidget;

class IMapWindowsOpener : public IMapWindows
{
  public:
    // The song and the window that owns what is opened; all outlive the opener. midi may be null
    // (the event lists then send nothing), and transport too (the lists then always offer their
    // edits; the song still refuses them while the transport runs).
    IMapWindowsOpener(ISongEditor& song, QWidget* owner, IMidiPorts* midi = nullptr, int screenWidth = 1024,
                      ITransportState* transport = nullptr);
    ~IMapWindowsOpener() override;

    int openTempoMap(int division) override;
    int openMeterMap(int division) override;
    // Nothing for a track the song does not hold.
    void openEventList(const IMidiTrack& track) override;
    // Closes every event list (each closes itself when its track goes); the opener's end closes
    // them too.
    void closeEventLists();
    // The event lists still open.
    std::vector<IEventList*> eventLists() const;

  private:
    ISongEditor& m_Song;
    QWidget* m_Owner;
    IMidiPorts* m_Midi;
    int m_ScreenWidth;
    ITransportState* m_Transport;
    std::vector<QPointer<IEventList>> m_EventLists;
};
