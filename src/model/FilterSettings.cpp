#include "model/FilterSettings.h"

#include <array>
#include <optional>

namespace
{

bool within(std::int32_t value, std::int32_t low, std::int32_t high)
{
    return value >= low && value <= high;
}

unsigned char dataByte(const CEvent& event, std::size_t index)
{
    return event.size() > index ? event.data()[index] : 0;
}

bool isChannelEvent(const CEvent& event)
{
    return event.kind() == CEvent::Channel && event.size() >= 1;
}

// A note-on that starts a sound: velocity above 0.
bool isSoundingNoteOn(const CEvent& event)
{
    return isChannelEvent(event) && (event.firstByte() & 0xF0) == 0x90 && dataByte(event, 2) != 0;
}

// A note-off, or a note-on of velocity 0: it ends the sounding note of its key.
bool isNoteEnd(const CEvent& event)
{
    if (!isChannelEvent(event))
        return false;
    const unsigned status = event.firstByte() & 0xF0;
    return status == 0x80 || (status == 0x90 && dataByte(event, 2) == 0);
}

// Whether one filter selects a channel event of a kind of the table (not a note-off). The
// duration is only read for a sounding note-on; none (a note that never ends) meets the condition.
bool selects(const FilterSettings& f, const CEvent& event, std::optional<std::uint32_t> duration)
{
    const unsigned status = event.firstByte() & 0xF0;
    const std::int32_t d1 = dataByte(event, 1);
    const std::int32_t d2 = dataByte(event, 2);
    switch (status) {
    case 0x90:
        if (f.noteEnabled != 1 || !within(d1, f.noteLow, f.noteHigh))
            return false;
        return d2 == 0 || !duration ||
               (*duration >= static_cast<std::uint32_t>(f.durationLow) &&
                *duration <= static_cast<std::uint32_t>(f.durationHigh));
    case 0xA0:
        return f.keyPressureEnabled == 1 && within(d1, f.keyNoteLow, f.keyNoteHigh) &&
               within(d2, f.keyPressureLow, f.keyPressureHigh);
    case 0xB0:
        return f.controllerEnabled == 1 && within(d1, f.controllerLow, f.controllerHigh) &&
               within(d2, f.controllerValueLow, f.controllerValueHigh);
    case 0xC0:
        return f.programEnabled == 1 && within(d1, f.programLow, f.programHigh);
    case 0xD0:
        return f.channelPressureEnabled == 1 && within(d1, f.channelPressureLow, f.channelPressureHigh);
    case 0xE0:
        return f.bendEnabled == 1 && within(d2 * 128 + d1 - 8192, f.bendLow, f.bendHigh);
    default:
        return true;
    }
}

// The test of one event on its own: kinds other than channel events pass; a channel outside the
// primary range fails; note-offs and system statuses pass; the rest pass when either filter
// selects them. A note-on that never ends has its duration condition met.
bool ownDecision(const FilterSettings& primary, const FilterSettings& secondary, const CEvent& event,
                 std::optional<std::uint32_t> duration = std::nullopt)
{
    if (event.kind() != CEvent::Channel)
        return true;
    if (event.size() == 0)
        return true;
    const std::int32_t channel = event.firstByte() & 0x0F;
    if (!within(channel, primary.channelLow, primary.channelHigh))
        return false;
    const unsigned status = event.firstByte() & 0xF0;
    if (status == 0x80 || status == 0xF0)
        return true;
    return selects(primary, event, duration) || selects(secondary, event, duration);
}

} // namespace

FilterSettings FilterSettings::selectingNothing()
{
    FilterSettings f;
    f.noteEnabled = 0;
    f.controllerEnabled = 0;
    f.keyPressureEnabled = 0;
    f.programEnabled = 0;
    f.bendEnabled = 0;
    f.channelPressureEnabled = 0;
    return f;
}

std::vector<std::uint32_t> noteEndIndex(const CEvent* events, std::size_t count)
{
    std::vector<std::uint32_t> end(count, 0);
    // Backwards: the nearest later end of each key is known when a note-on is reached.
    std::array<std::uint32_t, 128> nextEnd{};
    for (std::size_t i = count; i-- > 0;) {
        const CEvent& event = events[i];
        if (isNoteEnd(event))
            nextEnd[dataByte(event, 1) & 0x7F] = static_cast<std::uint32_t>(i + 1);
        else if (isSoundingNoteOn(event))
            end[i] = nextEnd[dataByte(event, 1) & 0x7F];
    }
    return end;
}

FilterTest::FilterTest(const FilterSettings& primary, const FilterSettings& secondary,
                       const ILinkedSequence<CEvent>& events)
{
    build(primary, secondary, events.elements().data(), events.numberOfElements());
}

FilterTest::FilterTest(const FilterSettings& primary, const FilterSettings& secondary,
                       const std::vector<CEvent>& events)
{
    build(primary, secondary, events.data(), events.size());
}

std::size_t FilterTest::endOf(std::size_t position) const
{
    return position >= 1 && position <= m_End.size() ? m_End[position - 1] : 0;
}

void FilterTest::build(const FilterSettings& primary, const FilterSettings& secondary, const CEvent* events,
                       std::size_t count)
{
    m_Passes.assign(count, 0);
    m_End = noteEndIndex(events, count);

    // Forwards: every sounding note-on of a key since the last end of that key is ended by the
    // next end of that key. That end passes when those note-ons pass (all of them, when notes of
    // one key overlap, so that the track never keeps a note whose end was taken).
    std::array<std::uint32_t, 128> open{};
    std::array<bool, 128> allOpenPass{};
    allOpenPass.fill(true);
    for (std::size_t i = 0; i < count; ++i) {
        const CEvent& event = events[i];
        bool pass;
        if (isSoundingNoteOn(event)) {
            const std::uint32_t end = m_End[i];
            // Unsigned: an end that lies earlier (a list out of order) gives a huge duration.
            std::optional<std::uint32_t> duration;
            if (end != 0)
                duration = events[end - 1].utime() - event.utime();
            pass = ownDecision(primary, secondary, event, duration);
            const unsigned key = dataByte(event, 1) & 0x7F;
            ++open[key];
            allOpenPass[key] = allOpenPass[key] && pass;
        } else if (isNoteEnd(event)) {
            const unsigned key = dataByte(event, 1) & 0x7F;
            if (open[key] != 0)
                pass = allOpenPass[key];
            else
                pass = ownDecision(primary, secondary, event);
            open[key] = 0;
            allOpenPass[key] = true;
        } else {
            pass = ownDecision(primary, secondary, event);
        }
        m_Passes[i] = pass ? 1 : 0;
    }
}
