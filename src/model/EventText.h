#pragma once
// The event list text: five columns per event (CEvent::describe) and one line per listed event of
// a track (IMidiTrack::eventText), for the event list window and the scrap viewer.
#include "model/MusicalTime.h"

#include <string>

class IMidiTrack;

// What IMidiTrack::eventText needs of the event list window: a list that takes text lines and a
// progress indicator with positions 0..49. eventText runs on the window's loader thread; the
// window's implementation decides how the lines reach its controls.
class IEventTextSink
{
  public:
    virtual ~IEventTextSink() = default;
    virtual void addLine(const std::string& line) = 0;
    virtual int progress() const = 0;
    virtual void setProgress(int position) = 0;
};

// The type name of a channel event by its status byte and velocity ("Note On", "Controller", ...).
std::string channelTypeName(unsigned char status, unsigned char velocity);
// The type name of a meta event by its type byte ("Tempo change", "Unknown meta event", ...).
std::string metaTypeName(unsigned char type);
// "%.2d:%.2d:%.3d   " of bar, beat and tick.
std::string positionText(int bar, int beat, int tick);

// The lines of IMidiTrack::eventText under the given meter map: a loader on another thread passes
// its own copy of the map, which thread 1 rebuilds whenever the conductor track changes.
void eventText(const IMidiTrack& track, IEventTextSink& sink, const MeterMap& map);
