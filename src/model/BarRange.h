#pragma once
// Bar-range edits of one track and the scrap they fill: cut (or delete) bars From..Thru, copy
// them into the scrap, and paste the scrap at a bar a number of times. Bars follow the meter map:
// bar k covers the absolute ticks S(k) <= t < S(k + 1), S(1) = 0, so an event exactly on a bar
// line belongs to the bar that starts there.
//
// Each operation builds its bar-start table once and reads the track in one pass (plus one for
// the data filter, plus one stable merge for paste). Cut and paste leave the track in delta times
// with its chunk length recounted; copy only reads it. None rebuilds the play list: whoever made
// the edit does. Thread 1 only; cut and paste while the engine is stopped.
#include "model/CEvent.h"
#include "model/FilterSettings.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "platform/ISequence.h"

#include <cstdint>
#include <vector>

// The first tick and the length of every bar under a meter map, built once from the map's runs
// of one meter, so a lookup costs a search over the meter changes, not a walk over bars. Every
// bar is at least 1 tick long, so every tick lies in exactly one bar.
class BarTable
{
  public:
    BarTable(const MeterMap& map, int division);

    // S(bar): ticks before the bar; bars below 1 count as bar 1.
    std::uint64_t start(std::int64_t bar) const;
    // L(bar), 1 .. INT_MAX.
    std::uint64_t length(std::int64_t bar) const;
    // The bar k with S(k) <= tick < S(k + 1).
    std::int64_t barAt(std::uint64_t tick) const;

  private:
    struct Run {
        std::int64_t firstBar;
        std::uint64_t firstTick;
        std::uint64_t length;
    };
    const Run& runOfBar(std::int64_t bar) const;

    std::vector<Run> m_Runs;
};

// The material cut or copied from a track: events in time order, their times counted from the
// first tick of the range they came from, and the division (ticks per quarter note) of the
// sequence they came from, so that a paste into a sequence of another division keeps their
// musical length. The scrap outlives the sequence: opening another one does not empty it.
struct Scrap {
    ILinkedSequence<CEvent> events;
    int division = 0; // 0: not known, times are pasted as they are

    bool isEmpty() const { return events.isEmpty(); }
    std::size_t size() const { return events.numberOfElements(); }
    void clear()
    {
        events.removeAll();
        division = 0;
    }
};

struct CutOptions {
    // Move the events after the range earlier by the length of its bars. The gap closes only
    // when the range is left empty: with "events" off, or with events of the range kept back by
    // the data filter, nothing later moves (it would land on the events that stay).
    bool closeGap = false;
    // Take the events of the range (off: only tempo changes go to the scrap).
    bool events = true;
    // Put the tempo map's changes of the range's bars into the scrap (only with keepInScrap).
    // They are only copied: the tempo map and the conductor track stay as they are.
    bool tempoChanges = false;
    // Take only the events the data filter lets pass, decided before anything is removed; the
    // track's port records (FF 20, FF 21) are never taken then.
    bool useFilter = false;
    // Cut (on: the scrap is emptied and receives the events) or delete (off: the scrap is left
    // alone and may be null).
    bool keepInScrap = true;
    // The filters used with useFilter: a copy of the data filter's, taken when the options are made.
    EditFilters filters;
};

struct CopyOptions {
    // Copy the events of the range.
    bool events = true;
    // Copy the tempo meta events of the range that the track holds, even with "events" off, and
    // the tempo map's changes of the range's bars.
    bool tempoChanges = false;
    // As for cut: only what the data filter lets pass, never the track's port records.
    bool useFilter = false;
    EditFilters filters;
};

// The last bar of the track as the ranges count bars: the bar that holds its last event, so that
// bars 1 to it take every event (a note ending on the bar line after its bar leaves its note-off
// in the bar that starts there). 0 for an empty track. The track's own bar count
// (IMidiTrack::barCount) counts such an event in the bar before it and is one less then.
int lastRangeBar(const IMidiTrack& track);

// Cuts or deletes bars from..thru (both included; from > thru takes nothing). Returns the number
// of track events removed (tempo changes copied from the tempo map are not counted).
int cutBars(IMidiTrack& track, Scrap* scrap, unsigned from, unsigned thru, const CutOptions& options);

// Empties the scrap and copies bars from..thru into it; the track is only read. Returns the
// number of track events copied (tempo changes from the tempo map not counted).
int copyBars(const IMidiTrack& track, Scrap& scrap, unsigned from, unsigned thru, const CopyOptions& options);

// Pastes the scrap into the track at the start of `bar` (below 1 counts as 1), `repetitions`
// times, one copy after the other. Each copy takes the whole bars that reach its last event
// (at least one bar), and the next copy starts right after them. Merge mode lays the copies over
// the track's events; gap mode first moves every track event from the first copy's first event
// on later by the room all copies take, so the copies land in empty bars: the last copy's room
// is the bars that lie beyond its last event, so that a last event on a bar line (a note-off)
// comes before the first moved event and not on its tick. At equal ticks the
// track's events come before the pasted ones and the pasted ones keep the scrap's order. A scrap
// of another division is rescaled to the track's. Returns the number of events inserted: the
// scrap's size times the repetitions.
int pasteBars(IMidiTrack& track, const Scrap& scrap, int bar, unsigned repetitions, bool merge);
