#include "model/PlayList.h"

#include "model/IMidiTrack.h"

#include <algorithm>

void PlayList::build(std::uint32_t instance)
{
    const IMidiTrack& track = *m_Track;
    m_Messages.removeAll();
    m_Messages.reserve(track.eventCount());
    const std::uint32_t flags = track.echo() == 1 ? 1u : 0u;
    // A track that plays to the default output names no instance in its list: the engine sends
    // such a message to the output selected when it goes out, so a new choice plays at once.
    const std::uint32_t named = track.port() == -1 ? 0 : instance;
    const bool absolute = track.isAbsolute() != 0;
    std::uint32_t sum = 0;
    for (const CEvent& event : track.events()) {
        sum = absolute ? event.utime() : sum + event.utime();
        MidiMessage message = track.messageOf(event);
        message.instance = named;
        message.time = sum;
        message.flags = flags;
        m_Messages.add(message);
    }
}

void PlayList::rewind()
{
    m_PlayIndex = 1;
    m_Cursor = m_Messages.isEmpty() ? 0 : 1;
    m_LoopsDone = 0;
}

void PlayList::startAt(const MeterMap& map)
{
    const std::size_t count = m_Messages.numberOfElements();
    m_Cursor = m_PlayIndex >= 1 && static_cast<std::size_t>(m_PlayIndex) <= count
                   ? static_cast<std::size_t>(m_PlayIndex)
                   : 0;
    m_BarCount = m_Track->barCount(map);
}

int PlayList::seekBar(const MeterMap& map, int bar)
{
    const IMidiTrack& track = *m_Track;
    if (track.events().isEmpty())
        return -1;
    BarWalker walker(map, track.division());
    m_PlayIndex = 1;
    std::uint32_t previous = 0;
    const std::size_t count = m_Messages.numberOfElements();
    const bool absolute = track.isAbsolute() != 0;
    for (const CEvent& event : track.events()) {
        // A track in absolute mode is walked by the distances between its events.
        const std::uint32_t delta = absolute ? event.utime() - previous : event.utime();
        previous = event.utime();
        walker.advance(delta);
        if (walker.bar() >= bar) {
            m_Cursor =
                static_cast<std::size_t>(m_PlayIndex) <= count ? static_cast<std::size_t>(m_PlayIndex) : 0;
            return 0;
        }
        ++m_PlayIndex;
    }
    m_Cursor = 0;
    return -1;
}

void PlayList::placeAt(std::uint64_t tick, int passesDone)
{
    // The messages are in time order.
    const std::size_t count = m_Messages.numberOfElements();
    std::size_t low = 1;
    std::size_t high = count + 1;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (m_Messages.elementAtPosition(middle).time < tick)
            low = middle + 1;
        else
            high = middle;
    }
    m_PlayIndex = static_cast<int>(low);
    m_Cursor = low <= count ? low : 0;
    m_LoopsDone = passesDone;
}

int PlayList::nextMessage(MidiMessage& out)
{
    const std::size_t count = m_Messages.numberOfElements();
    if (m_Cursor < 1 || m_Cursor > count) {
        m_PlayIndex = static_cast<int>(count) + 1;
        return 0;
    }
    if (m_Track->isMuted()) {
        advance();
        return 0;
    }
    out = m_Messages.elementAtPosition(m_Cursor);
    // The echo box of the mixer counts as it is now, not as it was when the list was built.
    out.flags = (out.flags & ~0xFFu) | (m_Track->echo() == 1 ? 1u : 0u);
    if ((out.status & 0xF0) == 0x90 && out.data2 > 0) {
        // A volume above 100 must not push the velocity out of a data byte.
        const long scaled = static_cast<long>(out.data2) * m_Track->volume() / 100;
        out.data2 = static_cast<std::uint8_t>(std::clamp<long>(scaled, 0, 127));
    }
    return 1;
}

void PlayList::advance()
{
    const std::size_t count = m_Messages.numberOfElements();
    if (m_Cursor < 1 || m_Cursor > count)
        return;
    m_Cursor = m_Cursor < count ? m_Cursor + 1 : 0;
    ++m_PlayIndex;
}

int PlayList::isFinished(int currentBar)
{
    const std::size_t count = m_Messages.numberOfElements();
    const bool beyond = m_PlayIndex < 1 || static_cast<std::size_t>(m_PlayIndex) > count;
    if (m_Track->isLooping() == 0)
        return beyond ? 1 : 0;
    const bool passEnded = currentBar >= m_BarCount && beyond;
    if (passEnded)
        ++m_LoopsDone;
    if (m_LoopsDone > m_Track->loopCount())
        return 1;
    if (passEnded) {
        m_PlayIndex = 1;
        m_Cursor = count != 0 ? 1 : 0;
    }
    return 0;
}
