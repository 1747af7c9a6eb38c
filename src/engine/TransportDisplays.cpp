/*
 * Keeps a clock of hours, minutes, seconds and hundredths and writes it, with a bar:beat:tick
 * position, as zero-padded text to two optional displays. With a null display only the count
 * changes; tick advances the clock, showTime replaces it, and both end by writing it.
 */
#include "engine/TransportDisplays.h"

#include <cstdio>

void TransportDisplays::reset()
{
    m_Hundredths = m_Seconds = m_Minutes = m_Hours = 0;
    if (m_Time != nullptr)
        m_Time->setText("000:00:00:00");
    if (m_Position != nullptr)
        m_Position->setText("001:01:000");
}

// "%.3d" pads with zeros to three digits: bar 5, beat 2, tick 48 gives "005:02:048".
std::string TransportDisplays::positionText(int bar, int beat, int tick)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.3d:%.2d:%.3d", bar, beat, tick);
    return text;
}

void TransportDisplays::showPosition(int bar, int beat, int tick)
{
    if (m_Position != nullptr)
        m_Position->setText(positionText(bar, beat, tick));
}

std::string TransportDisplays::timeText() const
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3d:%.2d:%.2d:%.2d", m_Hours, m_Minutes, m_Seconds, m_Hundredths);
    return text;
}

long long TransportDisplays::milliseconds() const
{
    return ((static_cast<long long>(m_Hours) * 60 + m_Minutes) * 60 + m_Seconds) * 1000 +
           static_cast<long long>(m_Hundredths) * 10;
}

void TransportDisplays::writeTime()
{
    if (m_Time != nullptr)
        m_Time->setText(timeText());
}

void TransportDisplays::tick()
{
    m_Hundredths += 10;
    if (m_Hundredths >= 100) {
        ++m_Seconds;
        m_Hundredths -= 100;
    }
    // Each field carries at most once per call: 0:00:59:90 becomes 0:01:00:00.
    if (m_Seconds >= 60) {
        ++m_Minutes;
        m_Seconds -= 60;
    }
    if (m_Minutes >= 60) {
        ++m_Hours;
        m_Minutes -= 60;
    }
    writeTime();
}

void TransportDisplays::showTime(long long milliseconds)
{
    // Example: 3,723,450 ms gives 45 hundredths, 3 seconds, 2 minutes and 1 hour. Hours are not
    // wrapped, and milliseconds() returns the same 3,723,450.
    m_Hundredths = static_cast<int>((milliseconds / 10) % 100);
    m_Seconds = static_cast<int>((milliseconds / 1000) % 60);
    m_Minutes = static_cast<int>((milliseconds / 60000) % 60);
    m_Hours = static_cast<int>(milliseconds / 3600000);
    writeTime();
}
