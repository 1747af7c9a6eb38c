#include "model/StepRecord.h"

#include "model/IMidiTrack.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

namespace
{

// Indexes of the counters, the same as the step kinds that move them.
constexpr std::size_t whole = wholeStep;
constexpr std::size_t half = halfStep;
constexpr std::size_t quarter = quarterStep;
constexpr std::size_t quarterTriplet = quarterTripletStep;
constexpr std::size_t eighth = eighthStep;
constexpr std::size_t eighthTriplet = eighthTripletStep;
constexpr std::size_t sixteenth = sixteenthStep;
constexpr std::size_t sixteenthTriplet = sixteenthTripletStep;
constexpr std::size_t thirtySecond = thirtySecondStep;
constexpr std::size_t thirtySecondTriplet = thirtySecondTripletStep;

int clampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool isNoteOff(const CEvent& event)
{
    if (event.kind() != CEvent::Channel || event.size() < 3)
        return false;
    const unsigned char type = event.firstByte() & 0xF0;
    return type == 0x80 || (type == 0x90 && event.byteAt(3) == 0);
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

StepPosition::StepPosition(IMidiTrack& track) : m_Track(track)
{
    m_TicksPerBar = barTicks(1);
    m_Step = m_TicksPerBar;
    m_Duration = m_TicksPerBar - 1;
    m_Track.meterAtBar(1, m_BeatsPerBar, m_BeatUnit);
    // A meter from a file is at least 1 beat (the map leaves out numerator 0); guard the fold anyway.
    m_BeatsPerBar = std::max(m_BeatsPerBar, 1);
    startCounters();
}

int StepPosition::barTicks(int bar)
{
    return m_Track.ticksInBar(std::max(bar, 1));
}

int StepPosition::beatCounterIndex() const
{
    switch (m_BeatUnit) {
    case 1:
        return static_cast<int>(whole);
    case 2:
        return static_cast<int>(half);
    case 4:
        return static_cast<int>(quarter);
    case 8:
        return static_cast<int>(eighth);
    case 16:
        return static_cast<int>(sixteenth);
    default:
        return -1;
    }
}

void StepPosition::startCounters()
{
    m_Counters.fill(0);
    if (const int index = beatCounterIndex(); index >= 0)
        m_Counters[static_cast<std::size_t>(index)] = 1;
    m_Beat = 1;
}

void StepPosition::reset()
{
    m_Bar = 1;
    m_Position = 0;
    startCounters();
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
    m_Position = clampToInt(static_cast<long long>(m_Position) + static_cast<long long>(sign) * m_Step);
    if (m_StepKind == wholeStep) {
        m_Bar = clampToInt(static_cast<long long>(m_Bar) + sign);
        m_TicksPerBar = barTicks(m_Bar);
    } else {
        m_Counters[m_StepKind] += sign;
    }
    updateTime();
}

void StepPosition::goTo(int bar, int beat)
{
    reset();
    bar = std::max(bar, 1);
    long long start = 0;
    for (int before = 1; before < bar; ++before)
        start += barTicks(before);
    m_Bar = bar;
    m_TicksPerBar = barTicks(bar);
    // A beat is a beat of that bar's meter, whatever note value the step is.
    int numerator = 4;
    int denominator = 4;
    m_Track.meterAtBar(bar, numerator, denominator);
    numerator = std::max(numerator, 1);
    beat = std::clamp(beat, 1, numerator);
    m_Position = clampToInt(start + static_cast<long long>(beat - 1) * (m_TicksPerBar / numerator));
    if (const int index = beatCounterIndex(); index >= 0)
        m_Counters[static_cast<std::size_t>(index)] = beat;
    m_Beat = beat;
    updateTime();
}

void StepPosition::updateTime()
{
    if (m_Position < 0)
        m_Position = 0;
    if (m_Bar < 1)
        m_Bar = 1;

    const int index = beatCounterIndex();
    if (index < 0)
        return; // a beat unit with no counter: the position moves, the shown beat stays
    if (m_Position == 0) {
        startCounters();
        return;
    }
    auto& c = m_Counters;
    // Counters finer than the beat (and every triplet counter) carry into the next coarser value
    // when they reach their limit, and borrow from it below 0, so that a back-up by a short value
    // shows the beat it lands in.
    struct Carry {
        std::size_t from;
        int limit;
        std::size_t to;
        int by;
    };
    static constexpr Carry carries[] = {
        {thirtySecondTriplet, 3, thirtySecond, 2},
        {thirtySecond, 2, sixteenth, 1},
        {sixteenthTriplet, 3, sixteenth, 2},
        {sixteenth, 2, eighth, 1},
        {eighthTriplet, 3, eighth, 2},
        {eighth, 2, quarter, 1},
        {quarterTriplet, 3, quarter, 2},
        {quarter, 2, half, 1},
        {half, 2, whole, 1},
    };
    const auto beatIndex = static_cast<std::size_t>(index);
    for (const Carry& carry : carries) {
        const bool triplet = carry.from == quarterTriplet || carry.from == eighthTriplet ||
                             carry.from == sixteenthTriplet || carry.from == thirtySecondTriplet;
        if (carry.from <= beatIndex && !triplet)
            continue;
        int& counter = c[carry.from];
        // Floor division: -1 of 3 is one borrow and 2 left.
        int moved = counter / carry.limit;
        if (counter % carry.limit < 0)
            --moved;
        counter -= moved * carry.limit;
        c[carry.to] += moved * carry.by;
    }
    // Every whole, half, quarter and eighth counter coarser than the beat folds into it.
    static constexpr std::pair<std::size_t, int> coarserValues[] = {
        {whole, 0}, {half, 1}, {quarter, 2}, {eighth, 3}};
    for (const auto& [coarser, shift] : coarserValues) {
        if (coarser >= beatIndex)
            break;
        const int perValue = m_BeatUnit >> shift;
        c[beatIndex] += c[coarser] * perValue;
        c[coarser] = 0;
    }
    int& beat = c[static_cast<std::size_t>(index)];
    while (beat > m_BeatsPerBar) {
        ++m_Bar;
        m_TicksPerBar = barTicks(m_Bar);
        beat -= m_BeatsPerBar;
    }
    while (beat <= 0) {
        if (m_Bar <= 1) {
            // Nothing lies before bar 1: the count stops at its first beat.
            beat = 1;
            break;
        }
        --m_Bar;
        m_TicksPerBar = barTicks(m_Bar);
        beat += m_BeatsPerBar;
    }
    m_Beat = beat;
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
    track.computeLength();
}
