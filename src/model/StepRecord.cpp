#include "model/StepRecord.h"

#include "model/EventEdit.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

namespace
{

int clampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

int noteValueTicks(int kind, int ticksPerBar)
{
    const auto bar = static_cast<unsigned>(std::max(ticksPerBar, 0));
    if (kind == wholeStep)
        return static_cast<int>(bar);
    if (kind < halfStep || kind > thirtySecondTripletStep)
        return 0;
    // Kinds 1, 2, 4, 6, 8 halve the bar once more each; 3, 5, 7, 9 are triplets of the value before.
    static constexpr unsigned shifts[] = {0, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    const unsigned value = bar >> shifts[kind];
    const bool triplet = kind == quarterTripletStep || kind == eighthTripletStep ||
                         kind == sixteenthTripletStep || kind == thirtySecondTripletStep;
    return static_cast<int>(triplet ? value * 2 / 3 : value);
}

StepPosition::StepPosition(const IMidiTrack& track) : m_Track(track)
{
    m_TicksPerBar = barTicks(1);
    m_Step = m_TicksPerBar;
    m_Duration = m_TicksPerBar - 1;
    int beatUnit = 4;
    m_Track.meterAtBar(1, m_BeatsPerBar, beatUnit);
    // A meter from a file is at least 1 beat (the map leaves out numerator 0); guard anyway.
    m_BeatsPerBar = std::max(m_BeatsPerBar, 1);
}

int StepPosition::barTicks(int bar)
{
    return m_Track.ticksInBar(std::max(bar, 1));
}

void StepPosition::reset()
{
    m_Position = 0;
    updateTime();
}

void StepPosition::chooseStep(int kind)
{
    if (kind < wholeStep || kind > thirtySecondTripletStep)
        return;
    m_StepKind = static_cast<unsigned char>(kind);
    m_Step = noteValueTicks(kind, m_TicksPerBar);
    if (m_DurationKind == stepLessOne)
        m_Duration = m_Step - 1;
}

void StepPosition::chooseDuration(int kind)
{
    if (kind < wholeStep || kind > stepLessOne)
        return;
    m_DurationKind = static_cast<unsigned char>(kind);
    m_Duration = kind == stepLessOne ? m_Step - 1 : noteValueTicks(kind, m_TicksPerBar);
}

void StepPosition::advance()
{
    move(+1);
}

void StepPosition::backUp()
{
    move(-1);
}

void StepPosition::move(int sign)
{
    // Bars differ in length once the meter changes: a whole step forward is the bar the position is
    // in, back the bar before it, so that a step from a bar line lands on a bar line.
    int step = m_Step;
    if (m_StepKind == wholeStep)
        step = sign > 0 ? m_TicksPerBar : barTicks(m_Bar - 1);
    m_Position = clampToInt(static_cast<long long>(m_Position) + static_cast<long long>(sign) * step);
    updateTime();
}

void StepPosition::goTo(int bar, int beat)
{
    bar = std::max(bar, 1);
    const std::uint64_t start = ticksBeforeBar(m_Track.song().meterMap, bar, m_Track.division());
    // A beat is a beat of that bar's meter, whatever note value the step is.
    int numerator = 4;
    int denominator = 4;
    m_Track.meterAtBar(bar, numerator, denominator);
    numerator = std::max(numerator, 1);
    beat = std::clamp(beat, 1, numerator);
    m_Position = clampToInt(static_cast<long long>(std::min<std::uint64_t>(start, INT_MAX)) +
                            static_cast<long long>(beat - 1) *
                                beatTicks(Meter{numerator, denominator}, m_Track.division()));
    updateTime();
}

void StepPosition::updateTime()
{
    if (m_Position < 0)
        m_Position = 0;
    // The bar that holds the position (a position on a bar line starts the bar), and the beat of
    // its meter that holds it: where a note recorded now lands.
    BarWalker walker(m_Track.song().meterMap, m_Track.division());
    walker.advance(static_cast<std::uint64_t>(m_Position));
    m_Bar = walker.bar();
    m_TicksPerBar = barTicks(m_Bar);
    int numerator = 4;
    int denominator = 4;
    m_Track.meterAtBar(m_Bar, numerator, denominator);
    numerator = std::max(numerator, 1);
    const auto beatLength =
        static_cast<std::uint64_t>(beatTicks(Meter{numerator, denominator}, m_Track.division()));
    m_Beat = static_cast<int>(
        std::min<std::uint64_t>(walker.offset() / beatLength + 1, static_cast<std::uint64_t>(numerator)));
    // A whole step is the bar the position is in, and a duration of "step less one" lasts it.
    if (m_StepKind == wholeStep) {
        m_Step = m_TicksPerBar;
        if (m_DurationKind == stepLessOne)
            m_Duration = m_Step - 1;
    }
}

std::string StepPosition::text() const
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.3d:%.2d:%.4d", m_Bar, m_Beat, m_Position);
    return buffer;
}

StepTake::StepTake(StepPosition& position, int channel) : m_Position(position), m_Channel(channel) {}

int StepTake::take(const MidiMessage* messages, std::size_t count, bool autoAdvance)
{
    int recorded = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const MidiMessage& message = messages[i];
        if ((message.status & 0xF0) != 0x90 || message.data2 == 0 || (message.status & 0x0F) != m_Channel)
            continue;
        if (!m_ChordStarted) {
            // The first note after the dialog opened goes to the starting position.
            m_ChordStarted = true;
            m_ChordStart = message.time;
        } else if (message.time - m_ChordStart > kChordMs && autoAdvance) {
            m_Position.advance();
            m_ChordStart = message.time;
        }
        const int at = m_Position.position();
        CEvent on(at, CEvent::Channel, {message.status, message.data1, message.data2});
        m_Events.add(on);
        CEvent off(on);
        off.setByteAt(3, 0);
        off.setTime(clampToInt(static_cast<long long>(at) + std::max(m_Position.duration(), 1)));
        m_Events.add(std::move(off));
        ++recorded;
    }
    return recorded;
}

void StepTake::insertInto(IMidiTrack& track, const ILinkedSequence<CEvent>& events)
{
    if (events.isEmpty() || !track.isAbsolute())
        return;
    // The take in time order; at one tick its note-offs first, each group in the order taken.
    std::vector<CEvent> added(events.begin(), events.end());
    std::stable_sort(added.begin(), added.end(), [](const CEvent& a, const CEvent& b) {
        if (a.utime() != b.utime())
            return a.utime() < b.utime();
        return isNoteOff(a) && !isNoteOff(b);
    });

    // One merge with the track. At a tick that holds events already, the take's note-offs go
    // after the last note-off there (before the events that follow it), so that a note starting
    // where this one ends is not cut off at once; everything else goes after the events there.
    std::vector<CEvent>& list = track.events().elements();
    std::vector<CEvent> merged;
    merged.reserve(list.size() + added.size());
    auto old = list.begin();
    auto take = added.begin();
    while (take != added.end()) {
        const std::uint32_t tick = take->utime();
        while (old != list.end() && old->utime() < tick)
            merged.push_back(std::move(*old++));
        auto oldEnd = old;
        auto afterOffs = old;
        for (; oldEnd != list.end() && oldEnd->utime() == tick; ++oldEnd)
            if (isNoteOff(*oldEnd))
                afterOffs = oldEnd + 1;
        auto takeOffsEnd = take;
        while (takeOffsEnd != added.end() && takeOffsEnd->utime() == tick && isNoteOff(*takeOffsEnd))
            ++takeOffsEnd;
        auto takeEnd = takeOffsEnd;
        while (takeEnd != added.end() && takeEnd->utime() == tick)
            ++takeEnd;
        std::move(old, afterOffs, std::back_inserter(merged));
        std::move(take, takeOffsEnd, std::back_inserter(merged));
        std::move(afterOffs, oldEnd, std::back_inserter(merged));
        std::move(takeOffsEnd, takeEnd, std::back_inserter(merged));
        old = oldEnd;
        take = takeEnd;
    }
    std::move(old, list.end(), std::back_inserter(merged));
    list = std::move(merged);
}
