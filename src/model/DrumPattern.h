#pragma once
// The drum pattern as the rhythm editor edits it: one absolute-time track of channel-10 notes laid
// on a grid of two bars of sixteenth-note steps at a time, and the fill that repeats it bar by bar
// into a sequence track.
//
// Grid geometry: row 1 is the heading, rows 2..48 are the instruments and row r always stands for
// the key r + 33 (35..81); column 1 names the instrument and columns 2..41 hold the 32 steps of the
// two bars shown, with a separator column after each beat and a bar line in column 21. Steps 1..16
// are the sixteenths of the first bar shown and steps 17..32 those of the second, whatever the
// meter: a bar shorter than 4/4 leaves its last steps outside the bar (no note goes there), and the
// sixteenths of a longer bar beyond its 16th have no cell.
//
// A cell does not remember its note by list position (positions move whenever an event is
// inserted or removed before them); every edit names the note by the cell, and the cells are
// computed again from the track after each change.
#include "model/IMidiTrack.h"

#include <array>
#include <cstddef>
#include <vector>

namespace drumgrid
{
constexpr int kRows = 48;
constexpr int kColumns = 41;
constexpr int kSteps = 32;
constexpr int kStepsPerBar = 16;
constexpr int kFirstRow = 2;
constexpr int kBarLineColumn = 21;
// The k-th entry is the column of step k + 1.
extern const std::array<int, kSteps> stepColumns;
// The step (1..32) of a grid column; 0 for a column that holds no step.
int stepOfColumn(int column);
constexpr int keyOfRow(int row)
{
    return row + 33;
}
constexpr int rowOfKey(int key)
{
    return key - 33;
}
constexpr bool isInstrumentRow(int row)
{
    return row >= kFirstRow && row <= kRows;
}
constexpr int kNoteOn = 0x99;
constexpr int kNoteOff = 0x89;
constexpr int kNoteOffVelocity = 64;
} // namespace drumgrid

// One filled cell: a note-on with a velocity above 0 that falls on a step of the bars shown.
struct DrumCell {
    int row = 0;
    int column = 0;
    int velocity = 0;
    std::size_t position = 0; // of the note-on in the track's event list
    bool operator==(const DrumCell&) const = default;
};

// Every operation works on an absolute-time track (the editor keeps its pattern so) and the
// song's meter map that gives the bar lengths; thread 1 only, while the engine does not
// play the track.
namespace drumpattern
{
// Ticks of one step: a sixteenth note.
int stepLength(const IMidiTrack& pattern);
// The tick at which bar `firstBar` starts (the sum of the lengths of the bars before it).
long long barStart(IMidiTrack& pattern, int firstBar);
// The tick of the step that the column shows in bars firstBar and firstBar + 1, or -1 for a column
// that holds no step, a step beyond the end of its bar or a time that does not fit an event.
long long stepTime(IMidiTrack& pattern, int firstBar, int column);
// The cells of bars firstBar and firstBar + 1. Notes of other keys, later steps or other bars
// have no cell.
std::vector<DrumCell> cellsOf(IMidiTrack& pattern, int firstBar);
// The position of the note-on that the cell shows, or 0 when it shows none.
std::size_t noteAt(IMidiTrack& pattern, int firstBar, int row, int column);
// Enters velocity (0..127) at the cell: a new note gets its note-on at the step's tick and its
// note-off one tick before the next step; a cell that shows a note only gets the new velocity, and
// velocity 0 deletes it (as deleteNote). False (nothing changed) for a cell that is no step of an
// instrument row or lies beyond its bar, a velocity out of range, velocity 0 on an empty cell or
// a delta-time track.
bool enterNote(IMidiTrack& pattern, int firstBar, int row, int column, int velocity);
// Removes the note the cell shows and the first note-off of its key after it; false when the cell
// shows no note.
bool deleteNote(IMidiTrack& pattern, int firstBar, int row, int column);
} // namespace drumpattern

// Where the fill puts the pattern: a track, a first and a last bar (bars count from 1).
struct DrumFillRange {
    int track = 1;
    int fromBar = 1;
    int toBar = 999;
};

// A pattern tick at another division: tick x to / from, truncated (exact, whatever the divisions).
long long scaleTicks(long long tick, int from, int to);

// Copies the pattern into the destination from the start of bar fromBar, one pass after another,
// until a note would fall after bar toBar. Each pass covers the whole bars from its first bar to
// the bar of the pattern's last event. Times are scaled by destination division / pattern division.
// The destination's own events stay; it is left in delta times. Its length and play list are left
// to the caller (the song's edit brings them up to date). Returns the number of events inserted.
// The pattern is not changed.
int fillPattern(const IMidiTrack& pattern, IMidiTrack& destination, int fromBar, int toBar);

// Empties the destination and puts the pattern's events into it at the destination's division
// (times scaled as the fill scales them), in absolute times, so that the pattern plays in a song
// of another division. Events whose time no longer fits an event are left out. Returns the number
// copied. The pattern is not changed.
int copyPatternScaled(const IMidiTrack& pattern, IMidiTrack& destination);
