#include "drums/PatternPlayback.h"

#include "model/DrumPattern.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "services/IEngineControl.h"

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

PatternPlayback::PatternPlayback(IEngineControl* engine, ISequence<IMidiTrack*>* tracks, IMidiTrack& pattern)
    : m_Engine(engine), m_Tracks(tracks), m_Pattern(pattern)
{
}

PatternPlayback::~PatternPlayback()
{
    // The copy must not stay in the track list once it is gone.
    stop();
}

bool PatternPlayback::play()
{
    if (m_Playing || !canPlay())
        return false;
    int division = m_Pattern.division();
    const IMidiTrack* first = nullptr;
    for (const IMidiTrack* track : *m_Tracks) {
        if (track != nullptr) {
            first = track;
            division = track->division();
            break;
        }
    }
    m_Lent = std::make_unique<IMidiTrack>(m_Pattern.number(), division);
    // It plays among the song's tracks, under the song's meter.
    if (first != nullptr)
        m_Lent->setSong(first->songState());
    m_Lent->setChannel(m_Pattern.channel());
    m_Lent->setPort(m_Pattern.port(), m_Pattern.portInstance());
    copyPatternScaled(m_Pattern, *m_Lent);
    for (IMidiTrack* track : *m_Tracks) {
        if (track == nullptr)
            continue;
        track->saveMute();
        track->setMute(1);
    }
    m_Lent->setMute(0);
    m_Lent->saveMute();
    m_EndTick = barLineAfterLastEvent(*m_Lent);
    m_Tracks->add(m_Lent.get());
    m_Engine->reset();
    m_Engine->play();
    m_Playing = true;
    return true;
}

void PatternPlayback::stop()
{
    if (!m_Playing)
        return;
    // The engine first: it plays the track list until it has stopped.
    m_Engine->stop();
    for (std::size_t position = m_Tracks->numberOfElements(); position >= 1; --position) {
        if (m_Tracks->elementAtPosition(position) == m_Lent.get()) {
            m_Tracks->removeAtPosition(position);
            break;
        }
    }
    for (IMidiTrack* track : *m_Tracks)
        if (track != nullptr)
            track->restoreMute();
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
