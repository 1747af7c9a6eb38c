#include "drums/PatternPlayback.h"

#include "model/DrumPattern.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "services/IEngineControl.h"
#include "services/ISongEditor.h"

#include <algorithm>

namespace
{

bool isNoteOff(const CEvent& e)
{
    if (e.kind() != CEvent::Channel || e.size() < 1)
        return false;
    const int kind = e.byteAt(1) & 0xF0;
    return kind == 0x80 || (kind == 0x90 && e.size() >= 3 && e.byteAt(3) == 0);
}

// The bar line after the last event of an absolute-time track under its song's meters. A note-off
// on a bar line ends the bar before it; anything else on a bar line sounds in the bar after it.
std::uint64_t barLineAfterLastEvent(const IMidiTrack& track)
{
    std::uint64_t lastOff = 0;
    std::uint64_t lastOther = 0;
    bool anyOther = false;
    for (const CEvent& e : track.events()) {
        const auto at = static_cast<std::uint64_t>(e.utime());
        if (isNoteOff(e)) {
            lastOff = std::max(lastOff, at);
        } else {
            lastOther = std::max(lastOther, at);
            anyOther = true;
        }
    }
    const MeterMap& meters = track.songState()->meterMap;
    std::uint64_t end = 0;
    if (lastOff > 0) {
        BarWalker walker(meters, track.division());
        walker.advanceStrict(lastOff);
        end = lastOff - walker.offset() + static_cast<std::uint64_t>(walker.barTicks());
    }
    if (anyOther) {
        BarWalker walker(meters, track.division());
        walker.advance(lastOther);
        end = std::max(end, lastOther - walker.offset() + static_cast<std::uint64_t>(walker.barTicks()));
    }
    return end;
}

} // namespace

PatternPlayback::PatternPlayback(IEngineControl* engine, ISongEditor* song, IMidiTrack& pattern)
    : m_Engine(engine), m_Song(song), m_Pattern(pattern)
{
}

PatternPlayback::~PatternPlayback()
{
    // The copy must not stay lent once it is gone.
    stop();
}

bool PatternPlayback::play()
{
    if (m_Playing || !canPlay())
        return false;
    int division = m_Pattern.division();
    const IMidiTrack* first = m_Song->tracks().isEmpty() ? nullptr : m_Song->tracks().firstElement();
    if (first != nullptr)
        division = first->division();
    m_Lent = std::make_unique<IMidiTrack>(m_Pattern.number(), division);
    // It plays under the song's meter.
    if (first != nullptr)
        m_Lent->setSong(first->songState());
    m_Lent->setChannel(m_Pattern.channel());
    m_Lent->setPort(m_Pattern.port());
    copyPatternScaled(m_Pattern, *m_Lent);
    m_EndTick = barLineAfterLastEvent(*m_Lent);
    m_Engine->lend(*m_Lent);
    m_Engine->play();
    m_Playing = true;
    return true;
}

void PatternPlayback::stop()
{
    if (!m_Playing)
        return;
    // The engine first: it plays the lent track until it has stopped.
    m_Engine->stop();
    m_Engine->takeBack();
    m_Playing = false;
    m_Lent.reset();
}

bool PatternPlayback::followEngine()
{
    if (!m_Playing)
        return false;
    if (m_Engine->isPlaying() && m_Engine->songTick() < m_EndTick)
        return false;
    stop();
    return true;
}
