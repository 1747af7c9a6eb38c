#pragma once
// The rows of the tempo and meter map windows and how they go back into the conductor track.
//
// A row keeps the absolute tick it came from and, for a tempo, the exact microseconds per quarter
// note, so reading a track and writing the same rows back changes nothing: a tick is recomputed
// only when the row's bar was changed, and the microseconds only when its tempo was. Bars and
// ticks are converted through a meter map, so bars after a change of meter are counted with the
// meter in force there.
#include "model/CEvent.h"
#include "model/MusicalTime.h"

#include <cstdint>
#include <vector>

class IMidiTrack;

struct TempoRow {
    int bar = 1;
    int bpm = 120;
    std::uint32_t micros = 500000;
    std::uint32_t tick = 0;
    bool operator==(const TempoRow&) const = default;
};

struct MeterRow {
    int bar = 1;
    int numerator = 4;
    int denominator = 4;
    std::uint32_t tick = 0;
    bool operator==(const MeterRow&) const = default;
};

// The 1-based bar that holds the tick, and the tick at which a bar starts, under the map.
int barOfTick(const MeterMap& map, std::uint32_t tick, int division);
std::uint32_t tickOfBar(const MeterMap& map, int bar, int division);

// Whole beats per minute of a tempo (60000000 / micros, fraction dropped; 0 for 0 micros), and
// the microseconds of a whole tempo (clamped to the three bytes a tempo event holds).
int bpmOfMicros(std::uint32_t micros);
std::uint32_t microsOfBpm(int bpm);

// The tempo events of a track (delta or absolute) in track order; one row of 120 at tick 0 when it
// has none. Events too short to hold a tempo, or of tempo 0, are passed over.
std::vector<TempoRow> readTempoRows(const IMidiTrack& conductor, const MeterMap& map, int division);
// The time signatures of a track in track order; one row of 4/4 at tick 0 when it has none.
std::vector<MeterRow> readMeterRows(const IMidiTrack& conductor, const MeterMap& map, int division);

// What the tempo change dialog returned, put into a row: a changed bar moves the tick to that
// bar's start under the map, an unchanged bar keeps it; a changed tempo takes the microseconds of
// the whole tempo, an unchanged one keeps the exact value.
void editTempoRow(TempoRow& row, int bar, int bpm, const MeterMap& map, int division);

// The meter map the rows describe: sorted by bar, later rows at one bar winning.
MeterMap meterMapOfRows(const std::vector<MeterRow>& rows);
// What the meter change dialog returned: the new meter, and the new bar. Ticks of rows move with
// the meters before them: when anything changed, every row at or after the first bar whose meter
// changed gets the tick of its bar's start under the new rows' map; rows before it keep theirs.
void editMeterRow(std::vector<MeterRow>& rows, std::size_t index, int bar, int numerator, int denominator,
                  int division);
// After rows were added or deleted: recomputes the ticks from `fromBar` on.
void retimeMeterRows(std::vector<MeterRow>& rows, int fromBar, int division);

// Replaces every tempo event of the conductor track by one per row (at the row's tick, rows at one
// tick in list order); the track keeps its time mode. Its length, the maps built from it and its
// play list are brought up to date by the song's edit that makes the change.
void applyTempoRows(IMidiTrack& conductor, const std::vector<TempoRow>& rows);
// The same for the time signatures.
void applyMeterRows(IMidiTrack& conductor, const std::vector<MeterRow>& rows);

// The exponent byte of a time signature for a denominator: log2, rounded down; 0 for 1 or less.
int denominatorExponent(int denominator);
// The events the rows go back as (a kept take writes its own the same way): a Set Tempo of the
// low 24 bits of the microseconds per quarter note, and a time signature of the numerator's low
// byte and the denominator's exponent, with 24 clocks per click and 8 32nd notes per quarter.
CEvent tempoEvent(std::uint32_t tick, std::uint32_t micros);
CEvent meterEvent(std::uint32_t tick, int numerator, int denominator);
