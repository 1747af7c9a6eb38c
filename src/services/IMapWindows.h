#pragma once
// How the main window's commands open the windows of the maps, comments and event editing: a
// modal window answers 1 after OK or Apply and 0 after Cancel; Apply has made its change of the
// song by then, and the song has told every view. The subsystem's opener gets the song, the
// connection and the owner when it is made.
class IMidiTrack;

class IMapWindows
{
  public:
    virtual ~IMapWindows() = default;
    // Options > Tempo Map and Meter Map (also the time-signature field's double click).
    virtual int openTempoMap(int division) = 0;
    virtual int openMeterMap(int division) = 0;
    // A new event list window on the track, filled by its own loader thread. It follows the song
    // itself and closes when its track goes.
    virtual void openEventList(const IMidiTrack& track) = 0;
};
