#pragma once
// Opens the windows of the maps and the event editing for the main window's commands: each modal
// map is made for one use, run, and deleted when its loop returns.
#include "platform/ISequence.h"
#include "services/IMapWindows.h"

class QWidget;

class IMapWindowsOpener : public IMapWindows
{
  public:
    // The track list and the window that owns what is opened; both outlive the opener.
    IMapWindowsOpener(ISequence<IMidiTrack*>& tracks, QWidget* owner);
    ~IMapWindowsOpener() override;

    int openTempoMap(int division) override;
    int openMeterMap(int division) override;
    void openEventList(IMidiTrack& track) override;

  private:
    ISequence<IMidiTrack*>& m_Tracks;
    QWidget* m_Owner;
};
