#include "engine/TakeClock.h"

#include "platform/midiservice/MidiServiceRecords.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace
{

// The writer's own reads, and the sequence count's odd store and second reading.
constexpr auto kRelaxed = std::memory_order_relaxed;
// The words of the clock: each store is a release, so the odd count is seen before any word it
// stores; each load an acquire, so the count that a reading ends with is read after every word.
constexpr auto kStore = std::memory_order_release;
constexpr auto kLoad = std::memory_order_acquire;

// How far apart two moments of one segment may be for their distance in tick units (division x 256
// per microsecond) to stay within 64 bits.
std::int64_t longestSpanUs(std::uint32_t division)
{
    return std::numeric_limits<std::int64_t>::max() / 4 / (std::int64_t{division} * 256);
}

// A service time on a clock whose microseconds count from `base`. Service times wrap around: a
// moment is counted from the base as the service compares.
std::int64_t usFrom(std::uint32_t base, std::uint32_t time, std::uint32_t microseconds)
{
    return std::int64_t{static_cast<std::int32_t>(time - base)} * 1000 +
           std::min<std::uint32_t>(microseconds, midiservice::kMaxTimeMicroseconds);
}

} // namespace

TakeClock::Segment TakeClock::Slot::load() const
{
    return Segment{fromUs.load(kLoad), untilUs.load(kLoad), ticks.load(kLoad),
                   units.load(kLoad),  tempo.load(kLoad),   division.load(kLoad)};
}

void TakeClock::Slot::store(const Segment& segment)
{
    fromUs.store(segment.fromUs, kStore);
    untilUs.store(segment.untilUs, kStore);
    ticks.store(segment.ticks, kStore);
    units.store(segment.units, kStore);
    tempo.store(segment.tempo, kStore);
    division.store(segment.division, kStore);
}

// --- The writer's --------------------------------------------------------------------------------

void TakeClock::beginWrite()
{
    // The words stored next are releases: a reader that sees any of them sees this count too.
    m_Sequence.store(m_Sequence.load(kRelaxed) + 1, kRelaxed);
}

void TakeClock::endWrite()
{
    m_Sequence.store(m_Sequence.load(kRelaxed) + 1, std::memory_order_release);
}

void TakeClock::restart(std::uint32_t base)
{
    beginWrite();
    m_Base.store(base, kStore);
    m_Held.store(false, kStore);
    m_Count.store(0, kStore);
    m_Next.store(0, kStore);
    endWrite();
}

void TakeClock::clear()
{
    beginWrite();
    m_Count.store(0, kStore);
    m_Next.store(0, kStore);
    endWrite();
}

void TakeClock::hold()
{
    beginWrite();
    m_Held.store(true, kStore);
    endWrite();
}

std::int64_t TakeClock::usAt(std::uint32_t time, std::uint32_t microseconds) const
{
    return usFrom(m_Base.load(kRelaxed), time, microseconds);
}

void TakeClock::mark(std::int64_t heardUs, std::uint64_t ticks, std::uint64_t units, std::uint32_t tempo,
                     std::uint32_t division)
{
    tempo = std::max<std::uint32_t>(1, tempo);
    division = std::max<std::uint32_t>(1, division);
    const std::int64_t tickUnits = std::int64_t{tempo} * 256;
    const std::int64_t unitsPerUs = std::int64_t{division} * 256;
    // What changes, worked out before the readers are told that the clock changes.
    const std::size_t count = m_Count.load(kRelaxed);
    Segment last;
    bool runsOn = false;
    if (count > 0) {
        last = latest().load();
        const std::int64_t span = heardUs - last.fromUs;
        if (last.tempo == tempo && last.division == division && span >= 0 &&
            span <= longestSpanUs(division) && ticks >= last.ticks &&
            ticks - last.ticks <=
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 4 / tickUnits)) {
            // Where the latest segment puts this moment, against where the cycle stands: a cycle
            // that ran on from it (within a microsecond's rounding) only lengthens it.
            const std::int64_t stands = static_cast<std::int64_t>(ticks - last.ticks) * tickUnits +
                                        static_cast<std::int64_t>(units) -
                                        static_cast<std::int64_t>(last.units);
            const std::int64_t runs = span * unitsPerUs;
            runsOn = stands - runs <= unitsPerUs && runs - stands <= unitsPerUs;
        }
        // A segment begins no earlier than the one before it, which ends where it begins.
        if (!runsOn)
            heardUs = std::max(heardUs, last.fromUs);
    }
    const Segment fresh{heardUs, heardUs, ticks, units, tempo, division};

    beginWrite();
    m_Held.store(false, kStore); // the cycle runs
    if (runsOn) {
        latest().untilUs.store(std::max(last.untilUs, heardUs), kStore);
    } else if (count > 0 && heardUs == last.fromUs) {
        latest().store(fresh); // one that began at the same moment gives way
    } else {
        if (count > 0)
            latest().untilUs.store(std::min(last.untilUs, heardUs), kStore);
        const std::size_t next = m_Next.load(kRelaxed);
        m_Slots[next].store(fresh);
        m_Next.store((next + 1) % kSegments, kStore);
        m_Count.store(std::min(count + 1, kSegments), kStore);
    }
    endWrite();
}

// --- Anyone's ------------------------------------------------------------------------------------

template <class Moment> TakeClock::Reading TakeClock::read(Moment atTime) const
{
    for (unsigned tries = 1;; ++tries) {
        const std::uint32_t before = m_Sequence.load(std::memory_order_acquire);
        if ((before & 1U) == 0) {
            Reading reading;
            const std::size_t count = std::min(m_Count.load(kLoad), kSegments);
            const std::size_t next = m_Next.load(kLoad) % kSegments;
            const Slot& latest = m_Slots[(next + kSegments - 1) % kSegments];
            reading.us = atTime(m_Base.load(kLoad), latest.untilUs.load(kLoad));
            if (count > 0) {
                // The latest segment that began at or before the moment (the oldest kept, for one
                // before them all: its tempo counted back).
                const auto at = [&](std::size_t n) -> const Slot& {
                    return m_Slots[(next + kSegments - 1 - n) % kSegments];
                };
                std::size_t back = 0;
                while (back + 1 < count && at(back).fromUs.load(kLoad) > reading.us)
                    ++back;
                reading.any = true;
                reading.segment = at(back).load();
                // Between two segments the song stood still, and so it does after the latest while
                // the clock holds; while it runs, the latest goes on in its tempo (the cycle may
                // yet be on its way).
                reading.stopsAtEnd = back > 0 || m_Held.load(kLoad);
            }
            // Read after every word above (they were acquires): a word of a later change came with
            // a count that differs from `before`.
            if (m_Sequence.load(kRelaxed) == before)
                return reading;
        }
        // The writer is half-way through a change: it takes a few stores to finish, unless it was
        // interrupted in the middle, and then it needs the processor.
        if (tries % 64 == 0)
            std::this_thread::yield();
    }
}

std::uint64_t TakeClock::tickOf(const Reading& reading)
{
    if (!reading.any)
        return 0;
    const Segment& segment = reading.segment;
    std::int64_t moment = reading.us;
    if (reading.stopsAtEnd)
        moment = std::min(moment, segment.untilUs);
    const std::int64_t longest = longestSpanUs(segment.division);
    const std::int64_t span = std::clamp(moment - segment.fromUs, -longest, longest);
    const std::int64_t tickUnits = std::int64_t{segment.tempo} * 256;
    // To the nearest tick.
    const std::int64_t units = static_cast<std::int64_t>(segment.units) +
                               span * std::int64_t{segment.division} * 256 + tickUnits / 2;
    const std::int64_t whole = units >= 0 ? units / tickUnits : -((-units + tickUnits - 1) / tickUnits);
    if (whole < 0 && static_cast<std::uint64_t>(-whole) >= segment.ticks)
        return 0;
    return whole < 0 ? segment.ticks - static_cast<std::uint64_t>(-whole)
                     : segment.ticks + static_cast<std::uint64_t>(whole);
}

std::uint64_t TakeClock::tickAt(std::uint32_t time, std::uint32_t microseconds) const
{
    return tickOf(read([&](std::uint32_t base, std::int64_t) { return usFrom(base, time, microseconds); }));
}

std::uint64_t TakeClock::tickReachedBy(std::uint32_t time) const
{
    // The output went on to the latest moment the last cycle counted, and no further.
    return tickOf(read([&](std::uint32_t base, std::int64_t latestUntilUs) {
        return std::min(usFrom(base, time, 0), latestUntilUs);
    }));
}
