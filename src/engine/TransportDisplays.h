#pragma once
// The two displays the engine front writes: the position ("bar:beat:tick", "%.3d:%.2d:%.3d") and
// the clock ("hours:minutes:seconds:hundredths", "%.3d:%.2d:%.2d:%.2d"), and the clock's own
// count. The front decides what they show; this only keeps the clock and writes the texts.
// Thread 1 only.
#include "engine/EngineNotifier.h"

#include <string>

class TransportDisplays
{
  public:
    void setPositionDisplay(ITextDisplay* display) { m_Position = display; }
    void setTimeDisplay(ITextDisplay* display) { m_Time = display; }

    // Both at the start: "001:01:000" and "000:00:00:00".
    void reset();
    void showPosition(int bar, int beat, int tick);
    // The clock runs on by a tenth of a second (each expiry of the front's 100 ms timer).
    void tick();
    // The clock shows the song's time `milliseconds` from its start.
    void showTime(long long milliseconds);

    std::string timeText() const;
    // The time the clock shows, in milliseconds (to the hundredth of a second).
    long long milliseconds() const;
    static std::string positionText(int bar, int beat, int tick);

  private:
    void writeTime();

    ITextDisplay* m_Position = nullptr;
    ITextDisplay* m_Time = nullptr;
    int m_Hundredths = 0;
    int m_Seconds = 0;
    int m_Minutes = 0;
    int m_Hours = 0;
};
