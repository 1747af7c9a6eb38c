#pragma once
// The data filter: which channel events an editing command (cut or copy of bars, quantize) acts
// on. Two filters, the primary and the secondary, live for the whole run with the defaults below
// and are never stored (EditFilters); an event passes when either of them selects it.
//
// The test of one event depends on the note it belongs to (a note-on's duration, a note-off's
// note-on), so it is made over a whole event list at once: FilterTest reads the list in two
// passes, builds the index of note ends and decides every event, and then answers each position
// in constant time. A note's end (a note-off, or a note-on of velocity 0, of the same key) passes
// exactly when the note-on it ends passes, so a filtered cut never takes a note's start without
// its end or leaves a kept note without its end.
#include "model/CEvent.h"
#include "platform/ISequence.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct FilterSettings {
    // Note-ons (0x90-0x9F): key range and duration range in ticks. The velocity range is edited
    // and kept with the filter but does not take part in the test.
    std::int32_t noteEnabled = 1;
    std::int32_t noteLow = 0;
    std::int32_t noteHigh = 127;
    std::int32_t velocityLow = 0;
    std::int32_t velocityHigh = 127;
    std::int32_t durationLow = 0;
    std::int32_t durationHigh = 65535;
    // Control changes (0xB0-0xBF): controller number and value.
    std::int32_t controllerEnabled = 1;
    std::int32_t controllerLow = 0;
    std::int32_t controllerHigh = 127;
    std::int32_t controllerValueLow = 0;
    std::int32_t controllerValueHigh = 127;
    // Polyphonic key pressure (0xA0-0xAF): key and pressure.
    std::int32_t keyPressureEnabled = 1;
    std::int32_t keyNoteLow = 0;
    std::int32_t keyNoteHigh = 127;
    std::int32_t keyPressureLow = 0;
    std::int32_t keyPressureHigh = 127;
    // Program changes (0xC0-0xCF): the stored program number (first program 0).
    std::int32_t programEnabled = 1;
    std::int32_t programLow = 0;
    std::int32_t programHigh = 127;
    // Pitch bend (0xE0-0xEF): the signed value, data2 * 128 + data1 - 8192.
    std::int32_t bendEnabled = 1;
    std::int32_t bendLow = -8192;
    std::int32_t bendHigh = 8191;
    // Channel pressure (0xD0-0xDF).
    std::int32_t channelPressureEnabled = 1;
    std::int32_t channelPressureLow = 0;
    std::int32_t channelPressureHigh = 127;
    // MIDI channels 0..15. Only the primary filter's range is consulted, for every event.
    std::int32_t channelLow = 0;
    std::int32_t channelHigh = 15;

    bool operator==(const FilterSettings&) const = default;

    // Every flag 0: the filter selects nothing (the secondary filter after a dialog closed with
    // one pass only).
    static FilterSettings selectingNothing();
};

// The two filters the editing commands use. The main window keeps one pair for the whole run; the
// data filter dialog edits it, and an editing dialog takes a copy of it as its edit starts (a
// worker thread reads only its copy).
struct EditFilters {
    FilterSettings primary;
    FilterSettings secondary;
};

// For every event of a list, the 1-based position of the event that ends it when it is a
// sounding note-on (velocity above 0): the first later note-off of the same key, or note-on of
// the same key with velocity 0, whatever its channel; 0 for no end and for every other event.
// One pass from the back of the list.
std::vector<std::uint32_t> noteEndIndex(const CEvent* events, std::size_t count);

// The decision of the filters for every event of one list (absolute times), taken when it is
// built: later changes to the list or the filters do not reach it.
class FilterTest
{
  public:
    FilterTest(const FilterSettings& primary, const FilterSettings& secondary,
               const ILinkedSequence<CEvent>& events);
    FilterTest(const FilterSettings& primary, const FilterSettings& secondary,
               const std::vector<CEvent>& events);

    // Position 1..count; positions outside the list fail.
    bool passes(std::size_t position) const
    {
        return position >= 1 && position <= m_Passes.size() && m_Passes[position - 1] != 0;
    }
    std::size_t count() const { return m_Passes.size(); }

    // The position of the event that ends the note-on at `position` (a note-off of the same key,
    // or a note-on of the same key and velocity 0, whatever its channel), 0 when none does or the
    // event is no sounding note-on.
    std::size_t endOf(std::size_t position) const;

  private:
    void build(const FilterSettings& primary, const FilterSettings& secondary, const CEvent* events,
               std::size_t count);

    std::vector<std::uint8_t> m_Passes;
    std::vector<std::uint32_t> m_End; // 0-based index + 1 of each note-on's end, 0 for none
};
