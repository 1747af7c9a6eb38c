/*
 * Tests the drum grid: mapping grid columns to sixteenth steps, and writing and deleting notes as
 * a note-on and note-off pair in a pattern track kept in absolute time. It also covers reading
 * notes back as cells for the two bars on display, placing steps under the song's meter, copying a
 * pattern to another division, and filling a bar range by repeating the pattern. Patterns use
 * division 480, so a sixteenth is 120 ticks and a 4/4 bar is 1920. The helpers read events back as
 * plain tuples or note-on times.
 */
#include "model/DrumPattern.h"
#include "model/MusicalTime.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

namespace
{

constexpr int kBar = 1920; // 4/4 at 480

using Event = std::tuple<int, int, int, int>; // time, status, key, velocity

// Reads each event's stored time with its first three bytes, so for an absolute-time pattern the
// times are absolute.
std::vector<Event> eventsOf(const IMidiTrack& track)
{
    std::vector<Event> out;
    for (const CEvent& e : track.events())
        out.emplace_back(e.time(), e.byteAt(1), e.byteAt(2), e.byteAt(3));
    return out;
}

// Switched to absolute time because enterNote refuses a track in delta time.
IMidiTrack newPattern()
{
    IMidiTrack pattern(2, 480);
    pattern.makeAbsolute();
    return pattern;
}

// These values fit step = column - 1 - (column - 1) / 5: column 37 gives 36 - 7 = 29. Every fifth
// column from 1 is a separator or the bar line and maps to 0.
TEST(DrumPattern, StepColumnsSkipTheSeparatorsAndTheBarLine)
{
    EXPECT_EQ(drumgrid::stepOfColumn(2), 1);
    EXPECT_EQ(drumgrid::stepOfColumn(37), 29);
    EXPECT_EQ(drumgrid::stepOfColumn(40), 32);
    for (int separator : {1, 6, 11, 16, 21, 26, 31, 36, 41})
        EXPECT_EQ(drumgrid::stepOfColumn(separator), 0) << separator;
}

TEST(DrumPattern, EnteringANoteWritesItsNoteOnAndNoteOffAtTheStep)
{
    struct Case {
        int firstBar;
        int row;
        int column;
        int onTick;
    };
    // The key is row + 33 (row 2 is key 35, row 48 is key 81), and the tick is (step - 1) * 120
    // from the page's first bar. Column 40 is step 32, so 31 * 120 = 3720, plus two bars when the
    // page starts at bar 3.
    const Case cases[] = {
        {1, 2, 2, 0},                // first step of bar 1, key 35
        {1, 48, 40, 31 * 120},       // last step, key 81
        {1, 10, 37, 3360},           // step 29
        {3, 2, 40, 3720 + 2 * kBar}, // bars 3-4
    };
    for (const Case& c : cases) {
        IMidiTrack pattern = newPattern();
        ASSERT_TRUE(drumpattern::enterNote(pattern, c.firstBar, c.row, c.column, 100));
        const int key = c.row + 33;
        // The note-on carries the typed velocity; its note-off follows 119 ticks later, at the end
        // of the step, with velocity 64.
        EXPECT_EQ(eventsOf(pattern),
                  (std::vector<Event>{{c.onTick, 0x99, key, 100}, {c.onTick + 119, 0x89, key, 64}}))
            << c.column;
        const std::vector<DrumCell> cells = drumpattern::cellsOf(pattern, c.firstBar);
        ASSERT_EQ(cells.size(), 1u);
        // The cell's last field matches the note-on's 1-based position in the track, here the
        // first event.
        EXPECT_EQ(cells[0], (DrumCell{c.row, c.column, 100, 1}));
    }
}

TEST(DrumPattern, RefusedEntriesChangeNothing)
{
    IMidiTrack pattern = newPattern();
    // Velocities outside 0 to 127, column 21 (the bar line) and row 1 are all refused with nothing
    // written.
    EXPECT_FALSE(drumpattern::enterNote(pattern, 1, 2, 2, 128));
    EXPECT_FALSE(drumpattern::enterNote(pattern, 1, 2, 2, -1));
    EXPECT_FALSE(drumpattern::enterNote(pattern, 1, 2, 21, 100)); // the bar line
    EXPECT_FALSE(drumpattern::enterNote(pattern, 1, 1, 2, 100));  // the heading
    EXPECT_EQ(pattern.eventCount(), 0u);
    IMidiTrack delta(2, 480);
    // A track still in delta time is refused too.
    EXPECT_FALSE(drumpattern::enterNote(delta, 1, 2, 2, 100));
}

TEST(DrumPattern, ANewVelocityKeepsOneNoteOff)
{
    IMidiTrack pattern = newPattern();
    drumpattern::enterNote(pattern, 1, 5, 7, 100);
    drumpattern::enterNote(pattern, 1, 5, 7, 40);
    // Row 5 is key 38 and column 7 is step 5, tick 480. The second entry changes the velocity in
    // place, leaving one note-off.
    EXPECT_EQ(eventsOf(pattern), (std::vector<Event>{{480, 0x99, 38, 40}, {599, 0x89, 38, 64}}));
}

TEST(DrumPattern, CellsFollowTheirNotesWhenEarlierNotesComeAndGo)
{
    // Positions move with every insertion before them: a later cell still edits its own note.
    IMidiTrack pattern = newPattern();
    drumpattern::enterNote(pattern, 1, 5, 12, 90); // tick 960
    drumpattern::enterNote(pattern, 1, 9, 2, 80);  // tick 0, before it in the list
    drumpattern::enterNote(pattern, 1, 5, 12, 30);
    ASSERT_TRUE(drumpattern::deleteNote(pattern, 1, 9, 2));
    // Re-entering at velocity 30 and then deleting the tick-0 note both hit the right events,
    // although the tick-960 note moved from first to second place and back.
    EXPECT_EQ(eventsOf(pattern), (std::vector<Event>{{960, 0x99, 38, 30}, {1079, 0x89, 38, 64}}));
}

TEST(DrumPattern, DeleteRemovesTheNoteAndItsNoteOff)
{
    IMidiTrack pattern = newPattern();
    drumpattern::enterNote(pattern, 1, 2, 2, 100);
    drumpattern::enterNote(pattern, 1, 2, 3, 100);
    EXPECT_FALSE(drumpattern::deleteNote(pattern, 1, 3, 2)); // an empty cell
    ASSERT_TRUE(drumpattern::deleteNote(pattern, 1, 2, 2));
    EXPECT_EQ(eventsOf(pattern), (std::vector<Event>{{120, 0x99, 35, 100}, {239, 0x89, 35, 64}}));
    // A note-on without a note-off goes alone.
    pattern.deleteEvent(2, 0);
    ASSERT_TRUE(drumpattern::deleteNote(pattern, 1, 2, 3));
    EXPECT_EQ(pattern.eventCount(), 0u);
}

// cellsOf shows bars firstBar and firstBar + 1; a note in bar 4's last step shows as column 40 on
// the page starting at bar 3.
TEST(DrumPattern, PagingShowsOnlyTheTwoBarsOnDisplay)
{
    IMidiTrack pattern = newPattern();
    drumpattern::enterNote(pattern, 1, 2, 2, 100); // bar 1
    drumpattern::enterNote(pattern, 3, 3, 2, 90);  // bar 3
    drumpattern::enterNote(pattern, 3, 4, 40, 80); // bar 4, last step
    drumpattern::enterNote(pattern, 5, 5, 2, 70);  // bar 5
    EXPECT_EQ(drumpattern::cellsOf(pattern, 1), (std::vector<DrumCell>{{2, 2, 100, 1}}));
    const std::vector<DrumCell> bars34 = drumpattern::cellsOf(pattern, 3);
    ASSERT_EQ(bars34.size(), 2u);
    EXPECT_EQ(bars34[0].row, 3);
    EXPECT_EQ(bars34[1].column, 40);
    EXPECT_EQ(drumpattern::cellsOf(pattern, 5).size(), 1u);
}

TEST(DrumPattern, NotesTheGridCannotShowHaveNoCell)
{
    IMidiTrack pattern = newPattern();
    pattern.insertEvent(CEvent(0, CEvent::Channel, {0x99, 36, 0}), 0);   // velocity 0
    pattern.insertEvent(CEvent(0, CEvent::Channel, {0x99, 30, 100}), 0); // key below 35
    pattern.insertEvent(CEvent(0, CEvent::Channel, {0x99, 90, 100}), 0); // key above 81
    pattern.insertEvent(CEvent(0, CEvent::Meta, {0x01, 0x01, 'x'}), 0);
    EXPECT_TRUE(drumpattern::cellsOf(pattern, 1).empty());
    // The cell of the velocity-0 note takes a new note of its own.
    EXPECT_TRUE(drumpattern::enterNote(pattern, 1, 3, 2, 50));
    EXPECT_EQ(drumpattern::cellsOf(pattern, 1).size(), 1u);
}

// A song of these meters, one per bar from bar 1 (the last goes on).
std::shared_ptr<SongState> songOf(std::initializer_list<std::pair<int, int>> meters)
{
    auto song = std::make_shared<SongState>();
    // Each meter starts at the next bar, so {{4, 4}, {3, 4}} puts 3/4 from bar 2 on.
    int bar = 1;
    for (const auto& [numerator, denominator] : meters)
        song->meterMap.add(MeterMapEntry{numerator, denominator, bar++});
    return song;
}

TEST(DrumPattern, TheGridsBarsAreThePatternsBarsUnderTheSongsMeter)
{
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> meters;
        int firstBar;
        int column;
        int onTick; // -1: the step lies beyond the end of its bar
    };
    // Under 3/4 a bar is 1440 ticks and only steps 1 to 12 of it exist. Column 15 is step 12, so
    // 11 * 120 = 1320, while column 17 is step 13 and gets -1. On the page from bar 3, column 27
    // is the fifth step of bar 4: 2 * 1440 + 1440 + 480 = 4800. 6/8 also gives 1440-tick bars, and
    // 5/4 gives 2400.
    const Case cases[] = {
        {"3/4: bar 2, beat 1", {{3, 4}}, 1, 22, 1440},
        {"3/4: bar 1, last sixteenth", {{3, 4}}, 1, 15, 1320},
        {"3/4: bar 1 has no fourth beat", {{3, 4}}, 1, 17, -1},
        {"3/4: bar 2 has no fourth beat", {{3, 4}}, 1, 40, -1},
        {"3/4: bars 3-4, bar 4 beat 2", {{3, 4}}, 3, 27, 2 * 1440 + 1440 + 480},
        {"6/8: bar 2, beat 1", {{6, 8}}, 1, 22, 1440},
        {"5/4: bar 2 starts after five beats", {{5, 4}}, 1, 22, 2400},
        {"4/4 then 3/4: bar 2's fourth beat", {{4, 4}, {3, 4}}, 1, 37, -1},
        {"4/4 then 3/4: bar 3 after both", {{4, 4}, {3, 4}}, 3, 2, 1920 + 1440},
    };
    for (const Case& c : cases) {
        IMidiTrack pattern = newPattern();
        pattern.setSong(songOf(c.meters));
        EXPECT_EQ(drumpattern::stepTime(pattern, c.firstBar, c.column), c.onTick) << c.what;
        // enterNote succeeds exactly when stepTime finds the step, and writes nothing otherwise.
        EXPECT_EQ(drumpattern::enterNote(pattern, c.firstBar, 3, c.column, 100), c.onTick >= 0) << c.what;
        if (c.onTick < 0) {
            EXPECT_EQ(pattern.eventCount(), 0u) << c.what;
            continue;
        }
        EXPECT_EQ(eventsOf(pattern),
                  (std::vector<Event>{{c.onTick, 0x99, 36, 100}, {c.onTick + 119, 0x89, 36, 64}}))
            << c.what;
        // The note shows where it was typed.
        EXPECT_EQ(drumpattern::cellsOf(pattern, c.firstBar), (std::vector<DrumCell>{{3, c.column, 100, 1}}))
            << c.what;
    }
}

TEST(DrumPattern, SixteenthsBeyondTheGridsBeatsHaveNoCell)
{
    // In 5/4 the fifth beat of bar 1 is neither bar 1's last column nor bar 2's first.
    IMidiTrack pattern = newPattern();
    // Tick 1920 is bar 1's fifth beat, past the grid's 16 steps for that bar and before bar 2
    // starts at 2400. So only the later note gets a cell, at position 2.
    pattern.setSong(songOf({{5, 4}}));
    pattern.insertEvent(CEvent(1920, CEvent::Channel, {0x99, 36, 100}), 1920);
    pattern.insertEvent(CEvent(2400, CEvent::Channel, {0x99, 36, 90}), 2400);
    EXPECT_EQ(drumpattern::cellsOf(pattern, 1), (std::vector<DrumCell>{{3, 22, 90, 2}}));
}

TEST(DrumPattern, VelocityZeroDeletesTheNote)
{
    IMidiTrack pattern = newPattern();
    drumpattern::enterNote(pattern, 1, 2, 2, 100);
    drumpattern::enterNote(pattern, 1, 3, 2, 90);
    // On an empty cell it writes nothing.
    EXPECT_FALSE(drumpattern::enterNote(pattern, 1, 4, 2, 0));
    EXPECT_EQ(pattern.eventCount(), 4u);
    // On a filled one the note goes, note-off and all, and the other stays.
    EXPECT_TRUE(drumpattern::enterNote(pattern, 1, 2, 2, 0));
    EXPECT_EQ(eventsOf(pattern), (std::vector<Event>{{0, 0x99, 36, 90}, {119, 0x89, 36, 64}}));
    EXPECT_TRUE(drumpattern::enterNote(pattern, 1, 3, 2, 0));
    EXPECT_EQ(pattern.eventCount(), 0u);
    // The cell takes a note again.
    EXPECT_TRUE(drumpattern::enterNote(pattern, 1, 3, 2, 70));
    EXPECT_EQ(eventsOf(pattern), (std::vector<Event>{{0, 0x99, 36, 70}, {119, 0x89, 36, 64}}));
}

// Columns 2, 3 and 22 give ticks 0, 120 and 1920 with note-offs at 119, 239 and 2039. Copying
// scales by division / 480 and rounds down, so at 96 they become 0, 23, 24, 47, 384 and 407, each
// note-off still before the next step.
TEST(DrumPattern, ACopyAtTheSongsDivisionKeepsEachNoteWithinItsStep)
{
    IMidiTrack pattern = newPattern();
    for (int column : {2, 3, 22})
        drumpattern::enterNote(pattern, 1, 2, column, 100);
    struct Case {
        int division;
        std::vector<int> times;
    };
    const Case cases[] = {
        {96, {0, 23, 24, 47, 384, 407}},
        {192, {0, 47, 48, 95, 768, 815}},
        {480, {0, 119, 120, 239, 1920, 2039}},
        {960, {0, 238, 240, 478, 3840, 4078}},
    };
    for (const Case& c : cases) {
        IMidiTrack song(4, c.division);
        // Returns the count of events copied, leaves the copy in absolute time and leaves the
        // pattern unchanged.
        EXPECT_EQ(copyPatternScaled(pattern, song), 6) << c.division;
        EXPECT_TRUE(song.isAbsolute());
        std::vector<int> times;
        for (const CEvent& e : song.events())
            times.push_back(e.time());
        EXPECT_EQ(times, c.times) << c.division;
    }
    EXPECT_EQ(pattern.eventCount(), 6u);
}

// --- Fill --------------------------------------------------------------------------------------

std::vector<int> noteOnTimes(IMidiTrack& track)
{
    // A status with high nibble 0x90 counts as a note-on on any channel; the track goes back to
    // delta time afterwards.
    track.makeAbsolute();
    std::vector<int> out;
    for (const CEvent& e : track.events())
        if ((e.firstByte() & 0xF0) == 0x90)
            out.push_back(e.time());
    track.makeDelta();
    return out;
}

// Each note is a channel-10 note-on with key 36 and velocity 100 and no note-off, inserted at its
// own tick.
IMidiTrack patternWithNotesAt(std::initializer_list<int> ticks, int division = 480)
{
    IMidiTrack pattern(2, division);
    pattern.makeAbsolute();
    for (int t : ticks)
        pattern.insertEvent(CEvent(t, CEvent::Channel, {0x99, 36, 100}), t);
    return pattern;
}

TEST(DrumFill, RepeatsThePatternOverTheBarRange)
{
    struct Case {
        const char* what;
        std::vector<int> pattern;
        int fromBar;
        int toBar;
        int destinationDivision;
        std::vector<int> expected;
        int numerator = 4; // of the song's meter, in quarters
    };
    // Passes repeat every pattern length, which the cases fit as running to the last bar holding a
    // note. Notes at 0 and 2 * kBar make three-bar passes, so bars 1 to 6 get 0, 2 * kBar, 3 *
    // kBar and 5 * kBar. Times are scaled to the destination's division, so 120 becomes 48 at 192
    // and a 3/4 bar at 96 is 288 ticks. A fromBar above toBar fills nothing.
    const Case cases[] = {
        {"two bars over bars 1-4",
         {0, 120, kBar},
         1,
         4,
         480,
         {0, 120, kBar, 2 * kBar, 2 * kBar + 120, 3 * kBar}},
        {"one bar over bars 3-5", {0}, 3, 5, 480, {2 * kBar, 3 * kBar, 4 * kBar}},
        {"from bar 2", {0}, 2, 2, 480, {kBar}},
        {"from bar 5", {0}, 5, 5, 480, {4 * kBar}},
        {"a silent middle bar makes passes of three",
         {0, 2 * kBar},
         1,
         6,
         480,
         {0, 2 * kBar, 3 * kBar, 5 * kBar}},
        {"one bar of a two-bar pattern", {0, kBar}, 1, 1, 480, {0}},
        {"division 96", {0, 480}, 1, 2, 96, {0, 96, 384, 480}},
        {"division 192", {0, 120, 480}, 1, 2, 192, {0, 48, 192, 768, 816, 960}},
        {"division 960", {0, 120, 480}, 2, 3, 960, {3840, 4080, 4800, 7680, 7920, 8640}},
        {"from above to", {0}, 5, 3, 480, {}},
        {"3/4 at 96", {0, 1440}, 1, 4, 96, {0, 288, 576, 864}, 3},
        {"3/4 at 480 from bar 3", {0, 120}, 3, 4, 480, {2880, 3000, 4320, 4440}, 3},
        {"3/4 at 960", {0, 1440 + 480}, 1, 2, 960, {0, 2880 + 960}, 3},
    };
    for (const Case& c : cases) {
        // Pattern and destination share one song, so both measure bars by its meter.
        const std::shared_ptr<SongState> song = songOf({{c.numerator, 4}});
        IMidiTrack pattern(2, 480);
        pattern.setSong(song);
        pattern.makeAbsolute();
        for (int t : c.pattern)
            pattern.insertEvent(CEvent(t, CEvent::Channel, {0x99, 36, 100}), t);
        IMidiTrack destination(3, c.destinationDivision);
        destination.setSong(song);
        fillPattern(pattern, destination, c.fromBar, c.toBar);
        // fillPattern leaves the destination in delta time and the pattern's events as they were.
        EXPECT_FALSE(destination.isAbsolute()) << c.what;
        EXPECT_EQ(noteOnTimes(destination), c.expected) << c.what;
        EXPECT_EQ(pattern.eventCount(), c.pattern.size()) << c.what;
    }
}

// What the engine plays of the filled track is the song edit's to rebuild (the rhythm editor's
// tests play it).
TEST(DrumFill, KeepsTheDestinationsEvents)
{
    IMidiTrack pattern = patternWithNotesAt({0});
    IMidiTrack destination(3, 480);
    destination.addEvent(CEvent(100, CEvent::Channel, {0x90, 60, 100}));
    // Returns 2 for the notes added in bars 1 and 2; the destination's own note at 100 stays
    // between them.
    EXPECT_EQ(fillPattern(pattern, destination, 1, 2), 2);
    EXPECT_EQ(noteOnTimes(destination), (std::vector<int>{0, 100, kBar}));
}

TEST(DrumFill, AnEmptyPatternInsertsNothing)
{
    IMidiTrack pattern(2, 480);
    IMidiTrack destination(3, 480);
    // An empty pattern adds nothing even over 999 bars.
    EXPECT_EQ(fillPattern(pattern, destination, 1, 999), 0);
    EXPECT_EQ(destination.eventCount(), 0u);
}

} // namespace
