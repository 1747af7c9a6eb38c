// Step recording arithmetic: note values as fractions of the bar, whole steps over bars of every
// length, the shown bar and beat of the position, Go To, the notes a block of received messages
// adds, and their insertion.
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "model/StepRecord.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

// A time signature placed at the start of a bar. The exponent is the power of two of the lower
// number, so {2, 7, 4} puts 7/16 at bar 2.
struct MeterAt {
    int bar;
    unsigned char numerator;
    unsigned char exponent;
};

// A song whose meter map comes from time signatures at the starts of bars; the tracks of a test
// use the same division.
std::shared_ptr<SongState> songOf(const std::vector<MeterAt>& meters, int division)
{
    // Track 1, with channel -1, serves as the conductor: the time signatures go in as its events,
    // and its song state is what the tests' tracks share.
    IMidiTrack conductor(1, division);
    conductor.setChannel(-1);
    int bar = 1;
    // Bars before the first entry are measured as 4/4, so a first entry at bar 3 lands 2 * 1920
    // ticks in at division 480.
    int ticksPerBarNow = ticksPerBar(4, 4, division);
    long long pending = 0;
    for (const MeterAt& meter : meters) {
        // Each time signature's time is the distance from the previous one, not from the song
        // start. For {{1, 4, 2}, {3, 3, 2}} at 480 the first goes in at 0 and the second at (3 -
        // 1) * 1920 = 3840.
        pending += static_cast<long long>(meter.bar - bar) * ticksPerBarNow;
        conductor.addEvent(timeSignature(static_cast<int>(pending), meter.numerator, meter.exponent));
        pending = 0;
        bar = meter.bar;
        // The bar length for the following entries comes from the meter just placed. For example,
        // 7/16 at 480 gives 7 * 120 = 840 ticks.
        ticksPerBarNow = ticksPerBar(meter.numerator, 1 << meter.exponent, division);
    }
    // The meter map is built once, after every time signature is in, so the song state handed back
    // already reflects them all.
    conductor.buildMeterMap();
    return conductor.songState();
}

// Kinds 0 to 9 give the bar divided by 1, 2, 4, 6, 8, 12, 16, 24, 32 and 48. With a 1440-tick bar,
// kind 8 is 1440 / 32 = 45. A kind past the table yields 0.
TEST(StepRecordTest, NoteValuesAreFractionsOfTheBar)
{
    const std::vector<int> kinds{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<int> at1920;
    std::vector<int> at1440;
    for (int kind : kinds) {
        at1920.push_back(noteValueTicks(kind, 1920));
        at1440.push_back(noteValueTicks(kind, 1440));
    }
    EXPECT_EQ(at1920, (std::vector<int>{1920, 960, 480, 320, 240, 160, 120, 80, 60, 40}));
    EXPECT_EQ(at1440, (std::vector<int>{1440, 720, 360, 240, 180, 120, 90, 60, 45, 30}));
    EXPECT_EQ(noteValueTicks(10, 1920), 0);
}

// One walk of the position: the meters, the division, then operations and the text after each.
struct Walk {
    const char* name;
    std::vector<MeterAt> meters;
    int division;
    // Each entry pairs an operation on the position with the text expected right after it runs.
    std::vector<std::pair<std::function<void(StepPosition&)>, std::string>> steps;
};

// Wraps chooseStep so that a step choice can sit in a walk's list like any other operation.
std::function<void(StepPosition&)> step(int kind)
{
    return [kind](StepPosition& p) { p.chooseStep(kind); };
}
const std::function<void(StepPosition&)> advance = [](StepPosition& p) { p.advance(); };
const std::function<void(StepPosition&)> backUp = [](StepPosition& p) { p.backUp(); };
// Bar and beat are one-based, as the text shows them.
std::function<void(StepPosition&)> goTo(int bar, int beat)
{
    return [bar, beat](StepPosition& p) { p.goTo(bar, beat); };
}

TEST(StepRecordTest, PositionWalksShowBarBeatAndTicks)
{
    // The text reads bar:beat:tick, with the tick absolute from the song start. The beat counts
    // units of the meter's lower number: in 6/8 the beat is 240 ticks, so tick 720 shows beat 04.
    // A walk that chooses no step moves by whole bars.
    const std::vector<Walk> walks{
        {"quarters in 4/4",
         {},
         480,
         {{step(quarterStep), "001:01:0000"},
          {advance, "001:02:0480"},
          {advance, "001:03:0960"},
          {advance, "001:04:1440"},
          {advance, "002:01:1920"},
          {backUp, "001:04:1440"}}},
        {"backing up from the start stays at the start",
         {},
         480,
         {{step(quarterStep), "001:01:0000"}, {backUp, "001:01:0000"}, {advance, "001:02:0480"}}},
        {"whole steps at the start",
         {},
         480,
         {{backUp, "001:01:0000"}, {advance, "002:01:1920"}, {backUp, "001:01:0000"}}},
        {"eighths change the beat every second step",
         {},
         480,
         {{step(eighthStep), "001:01:0000"},
          {advance, "001:01:0240"},
          {advance, "001:02:0480"},
          {advance, "001:02:0720"},
          {backUp, "001:02:0480"},
          {backUp, "001:01:0240"}}},
        {"quarter triplets show the beat they land in",
         {},
         480,
         {{step(quarterTripletStep), "001:01:0000"},
          {advance, "001:01:0320"},
          {advance, "001:02:0640"},
          {advance, "001:03:0960"}}},
        {"sixteenths and thirty-seconds carry into the beat",
         {},
         480,
         {{step(sixteenthStep), "001:01:0000"},
          {advance, "001:01:0120"},
          {advance, "001:01:0240"},
          {advance, "001:01:0360"},
          {advance, "001:02:0480"},
          {step(thirtySecondStep), "001:02:0480"},
          {advance, "001:02:0540"},
          {advance, "001:02:0600"}}},
        {"halves in 4/4",
         {},
         480,
         {{step(halfStep), "001:01:0000"},
          {advance, "001:03:0960"},
          {advance, "002:01:1920"},
          {advance, "002:03:2880"}}},
        {"3/4: the quarter step is a quarter of the bar, the beats those of 3/4",
         {{1, 3, 2}},
         480,
         {{step(quarterStep), "001:01:0000"},
          {advance, "001:01:0360"},
          {advance, "001:02:0720"},
          {advance, "001:03:1080"},
          {advance, "002:01:1440"}}},
        {"whole steps cross into a 3/4 bar",
         {{1, 4, 2}, {2, 3, 2}},
         480,
         {{advance, "002:01:1920"}, {step(quarterStep), "002:01:1920"}, {advance, "002:01:2280"}}},
        {"division 96",
         {},
         96,
         {{step(quarterStep), "001:01:0000"}, {advance, "001:02:0096"}, {advance, "001:03:0192"}}},
        {"6/8 counts eighths of 240 ticks, the eighth step an eighth of the bar",
         {{1, 6, 3}},
         480,
         {{step(eighthStep), "001:01:0000"},
          {advance, "001:01:0180"},
          {advance, "001:02:0360"},
          {step(quarterStep), "001:02:0360"},
          {advance, "001:04:0720"}}},
        {"Go To counts beats of the bar, whatever the step",
         {},
         480,
         {{step(quarterStep), "001:01:0000"},
          {goTo(3, 2), "003:02:4320"},
          {advance, "003:03:4800"},
          {step(wholeStep), "003:03:4800"},
          {goTo(3, 2), "003:02:4320"},
          {goTo(1, 1), "001:01:0000"}}},
        {"Go To across a meter change",
         {{1, 4, 2}, {3, 3, 2}},
         480,
         {{goTo(4, 2), "004:02:5760"}, {goTo(2, 4), "002:04:3360"}}},
        {"6/8: a quarter back-up moves the beat back",
         {{1, 6, 3}},
         480,
         {{step(quarterStep), "001:01:0000"},
          {advance, "001:02:0360"},
          {advance, "001:04:0720"},
          {backUp, "001:02:0360"}}},
        {"2/2 counts halves, quarters carry into them",
         {{1, 2, 1}},
         480,
         {{step(quarterStep), "001:01:0000"},
          {advance, "001:01:0480"},
          {advance, "001:02:0960"},
          {advance, "001:02:1440"},
          {advance, "002:01:1920"},
          {backUp, "001:02:1440"}}},
        {"Go To in 6/8", {{1, 6, 3}}, 480, {{goTo(2, 4), "002:04:2160"}}},
        // After a meter change every bar has its own length: a whole step goes from bar line to bar
        // line, and the field shows the bar the position is in, whatever the step.
        {"1/16 then 7/16: whole steps reach every bar line",
         {{1, 1, 4}, {2, 7, 4}},
         480,
         {{advance, "002:01:0120"},
          {advance, "003:01:0960"},
          {advance, "004:01:1800"},
          {backUp, "003:01:0960"},
          {backUp, "002:01:0120"},
          {backUp, "001:01:0000"},
          {goTo(5, 1), "005:01:2640"},
          {advance, "006:01:3480"},
          {backUp, "005:01:2640"}}},
        {"a whole step from inside a bar keeps its place in the next bar",
         {{1, 4, 2}, {2, 3, 2}},
         480,
         {{goTo(1, 2), "001:02:0480"},
          {advance, "002:02:2400"},
          {advance, "003:02:3840"},
          {backUp, "002:02:2400"},
          {backUp, "001:02:0480"}}},
        {"4/4 then 3/4: quarter steps count the beats of 3/4",
         {{1, 4, 2}, {3, 3, 2}},
         480,
         {{step(quarterStep), "001:01:0000"},
          {goTo(2, 4), "002:04:3360"},
          {advance, "003:01:3840"},
          {advance, "003:02:4320"},
          {advance, "003:03:4800"},
          {advance, "004:01:5280"},
          {backUp, "003:03:4800"}}},
        {"4/4 then 2/4: half steps land on the 2/4 bar lines",
         {{1, 4, 2}, {2, 2, 2}},
         480,
         {{step(halfStep), "001:01:0000"},
          {advance, "001:03:0960"},
          {advance, "002:01:1920"},
          {advance, "003:01:2880"},
          {advance, "004:01:3840"}}},
    };
    // Each walk gets a fresh track, song and position, so no state carries from one walk to the
    // next.
    for (const Walk& walk : walks) {
        // Track 2 takes the walk's division, and the song is attached before the position is made
        // from the track.
        IMidiTrack track(2, walk.division);
        track.setSong(songOf(walk.meters, walk.division));
        StepPosition position(track);
        // Whatever the meter, a new position starts at the song start.
        EXPECT_EQ(position.text(), "001:01:0000") << walk.name;
        int index = 0;
        // The step index goes into the failure message, so a mismatch points at the operation that
        // caused it.
        for (const auto& [operation, text] : walk.steps) {
            operation(position);
            EXPECT_EQ(position.text(), text) << walk.name << ", step " << index;
            ++index;
        }
    }
}

// At first the step is the whole bar (1920) and the duration one tick less. The duration follows
// the step as step - 1 until chooseDuration sets a note value. That value stays when the step
// changes: 240 holds under half steps. stepLessOne makes it follow again, giving 960 - 1 = 959.
// reset keeps the chosen step and only returns to the start.
TEST(StepRecordTest, DurationFollowsTheStepUntilChosenApart)
{
    IMidiTrack track(2, 480);
    StepPosition position(track);
    EXPECT_EQ(position.step(), 1920);
    EXPECT_EQ(position.duration(), 1919);
    position.chooseStep(quarterStep);
    EXPECT_EQ(position.duration(), 479);
    position.chooseDuration(eighthStep);
    EXPECT_EQ(position.duration(), 240);
    position.chooseStep(halfStep);
    EXPECT_EQ(position.duration(), 240);
    position.chooseDuration(stepLessOne);
    EXPECT_EQ(position.duration(), 959);
    position.reset();
    EXPECT_EQ(position.step(), 960);
    EXPECT_EQ(position.text(), "001:01:0000");
}

// A whole step lasts the bar it starts in, and so does a note of "Step Size - 1"; a duration
// chosen as a note value keeps its length.
TEST(StepRecordTest, AWholeStepAndItsDurationFollowTheBar)
{
    // Bar 1 is 1/16, or 120 ticks, and every later bar is 7/16, or 840 ticks.
    IMidiTrack track(2, 480);
    track.setSong(songOf({{1, 1, 4}, {2, 7, 4}}, 480));
    StepPosition position(track);
    // In the 120-tick bar a whole step is 120 ticks and its note 119.
    EXPECT_EQ(std::make_pair(position.step(), position.duration()), std::make_pair(120, 119));
    position.advance();
    EXPECT_EQ(std::make_pair(position.step(), position.duration()), std::make_pair(840, 839));
    position.backUp();
    EXPECT_EQ(std::make_pair(position.step(), position.duration()), std::make_pair(120, 119));
    position.advance();
    // The quarter is taken of the current 840-tick bar: 840 / 4 = 210.
    position.chooseDuration(quarterStep); // a quarter of the 7/16 bar
    position.advance();
    EXPECT_EQ(std::make_pair(position.step(), position.duration()), std::make_pair(840, 210));
    position.goTo(1, 1);
    // Back in bar 1 the step shrinks to 120, but the chosen duration keeps its 210 ticks.
    EXPECT_EQ(std::make_pair(position.step(), position.duration()), std::make_pair(120, 210));
}

using Note = std::tuple<int, int, int, int>; // time, status, key, velocity

// Reads bytes 1 to 3 of each event as status, key and velocity, in sequence order.
std::vector<Note> notesOf(const ILinkedSequence<CEvent>& events)
{
    std::vector<Note> notes;
    for (const CEvent& event : events)
        notes.emplace_back(event.time(), event.byteAt(1), event.byteAt(2), event.byteAt(3));
    return notes;
}

// Track 2 at division 480 with quarter steps. The position is built on the track, so the track is
// made first.
class StepTakeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        track = std::make_unique<IMidiTrack>(2, 480);
        position = std::make_unique<StepPosition>(*track);
        position->chooseStep(quarterStep);
    }
    std::unique_ptr<IMidiTrack> track;
    std::unique_ptr<StepPosition> position;
};

// Only note-ons with nonzero velocity on channel 2 (status 0x92) count. The note taken at 1001
// lands at the position's tick 0, and its end is written as a velocity-0 note-on at 0 + 479, one
// tick short of the quarter step.
TEST_F(StepTakeTest, OnlyNoteOnsOfTheChannelAreRecorded)
{
    StepTake take(*position, 2);
    const MidiMessage block[] = {
        midiMessage(1000, 0x92, 60, 0),   // velocity 0
        midiMessage(1000, 0x93, 61, 90),  // other channel
        midiMessage(1000, 0x82, 62, 64),  // note-off
        midiMessage(1000, 0xB2, 7, 100),  // controller
        midiMessage(1001, 0x92, 64, 100), // taken: the first note, at the start
    };
    // The return value is the number of notes taken; the four messages skipped add nothing.
    EXPECT_EQ(take.take(block, std::size(block), true), 1);
    EXPECT_EQ(notesOf(take.events()), (std::vector<Note>{{0, 0x92, 64, 100}, {479, 0x92, 64, 0}}));

    // A take made with channel -1 records none of the block.
    StepTake conductor(*position, -1);
    EXPECT_EQ(conductor.take(block, std::size(block), true), 0);
}

// A note within 45 ms of a chord's first note joins that chord. 5045 - 5000 = 45 joins; 5046 is 46
// after and starts a chord one step on, at 480. The position stays on the tick of the last chord
// started.
TEST_F(StepTakeTest, AutoAdvanceStartsANewChordAfter45Milliseconds)
{
    StepTake take(*position, 0);
    const MidiMessage first[] = {midiMessage(5000, 0x90, 60, 100), midiMessage(5045, 0x90, 64, 100)};
    const MidiMessage second[] = {midiMessage(5046, 0x90, 67, 100), midiMessage(6000, 0x90, 72, 100)};
    take.take(first, 2, true);
    take.take(second, 2, true);
    std::vector<int> onTimes;
    for (const auto& [time, status, key, velocity] : notesOf(take.events()))
        if (velocity != 0)
            onTimes.push_back(time);
    // 5045 is within the chord of 5000; 5046 starts a chord at 480; 6000 one at 960.
    EXPECT_EQ(onTimes, (std::vector<int>{0, 0, 480, 960}));
    EXPECT_EQ(position->text(), "001:03:0960");

    // Without auto-advance, even a two-second gap adds no step: both notes go in at 960. Each note
    // adds its on and then its off, so element 2 is the second note's on.
    StepTake still(*position, 0);
    const MidiMessage apart[] = {midiMessage(7000, 0x90, 60, 100), midiMessage(9000, 0x90, 62, 100)};
    still.take(apart, 2, false);
    EXPECT_EQ(notesOf(still.events())[2], (Note{960, 0x90, 62, 100}));
}

// The controller at 100 does not count as the first note. The note at 9000 still goes to tick 0,
// and the position does not move for it.
TEST_F(StepTakeTest, TheFirstNoteGoesToTheStartEvenAfterOtherMessages)
{
    StepTake take(*position, 0);
    const MidiMessage block[] = {midiMessage(100, 0xB0, 1, 3), midiMessage(9000, 0x90, 60, 100)};
    take.take(block, 2, true);
    EXPECT_EQ(take.events().firstElement().time(), 0);
    EXPECT_EQ(position->position(), 0);
}

// With a duration equal to the step, each note-off shares a tick with the next note-on, which is
// where the ordering matters.
TEST_F(StepTakeTest, NoteOffsGoBeforeNoteOnsAtTheSameTick)
{
    // Duration equal to the step: each note ends where the next begins.
    position->chooseDuration(quarterStep);
    StepTake take(*position, 0);
    const MidiMessage block[] = {midiMessage(1000, 0x90, 60, 100), midiMessage(2000, 0x90, 60, 101),
                                 midiMessage(3000, 0x90, 62, 102)};
    take.take(block, 3, true);
    // Then back to the start and a note that ends where the first two begin.
    position->reset();
    const MidiMessage late[] = {midiMessage(4000, 0x90, 60, 103)};
    StepTake second(*position, 0);
    second.take(late, 1, true);
    position->reset();

    // The track is made absolute before insertInto, so the event at 480 and the takes' ticks are
    // compared as absolute times.
    track->addEvent(CEvent(480, CEvent::Channel, {0x90, 50, 80})); // at 480, already there
    track->makeAbsolute();
    // Insertion order counts at a shared tick. At 0 the note-on inserted later (100) follows the
    // one already there (103). At 480 both note-offs go ahead of every note-on.
    StepTake::insertInto(*track, second.events());
    StepTake::insertInto(*track, take.events());
    EXPECT_EQ(notesOf(track->events()), (std::vector<Note>{{0, 0x90, 60, 103},
                                                           {0, 0x90, 60, 100},
                                                           {480, 0x90, 60, 0},
                                                           {480, 0x90, 60, 0},
                                                           {480, 0x90, 50, 80},
                                                           {480, 0x90, 60, 101},
                                                           {960, 0x90, 60, 0},
                                                           {960, 0x90, 62, 102},
                                                           {1440, 0x90, 62, 0}}));
}

// Insertion of a whole take into a track that already holds events: the take may be out of time
// order (a back-up), a tick may already hold note-offs between other events, and a note-off may be
// a 0x80 message.
TEST_F(StepTakeTest, ATakeGoesInAtItsTicksWithItsNoteOffsAfterTheOnesThere)
{
    // Each case gives the track's events in absolute time, the take in the order it was taken, and
    // the resulting sequence.
    struct Case {
        const char* what;
        std::vector<Note> track; // absolute times
        std::vector<Note> take;  // in the order taken
        std::vector<Note> expected;
    };
    // A note-off is either a 0x80 message or a 0x90 with velocity 0. In the second case both
    // note-offs go right after the tick's last existing note-off (51) and ahead of the controller,
    // while the note-on goes after all of the tick's events. In the third case, with no note-off
    // at 480, the note-off goes first at that tick.
    const Case cases[] = {
        {"a take out of time order into an empty track",
         {},
         {{960, 0x90, 64, 100}, {1439, 0x90, 64, 0}, {0, 0x90, 60, 100}, {479, 0x90, 60, 0}},
         {{0, 0x90, 60, 100}, {479, 0x90, 60, 0}, {960, 0x90, 64, 100}, {1439, 0x90, 64, 0}}},
        {"note-offs after the last note-off of the tick, everything else after the tick's events",
         {{480, 0x90, 50, 80}, {480, 0x80, 51, 0}, {480, 0xB0, 7, 90}},
         {{480, 0x90, 60, 100}, {480, 0x90, 61, 0}, {480, 0x80, 62, 64}},
         {{480, 0x90, 50, 80},
          {480, 0x80, 51, 0},
          {480, 0x90, 61, 0},
          {480, 0x80, 62, 64},
          {480, 0xB0, 7, 90},
          {480, 0x90, 60, 100}}},
        {"a tick without note-offs takes the note-off first",
         {{0, 0xC0, 5, 0}, {480, 0x90, 50, 80}, {960, 0x90, 50, 0}},
         {{480, 0x90, 48, 0}},
         {{0, 0xC0, 5, 0}, {480, 0x90, 48, 0}, {480, 0x90, 50, 80}, {960, 0x90, 50, 0}}},
        {"ticks before, between and after the track's events",
         {{100, 0x90, 50, 80}, {300, 0x90, 50, 0}},
         {{0, 0x90, 60, 100}, {200, 0x90, 60, 0}, {400, 0x90, 62, 100}, {599, 0x90, 62, 0}},
         {{0, 0x90, 60, 100},
          {100, 0x90, 50, 80},
          {200, 0x90, 60, 0},
          {300, 0x90, 50, 0},
          {400, 0x90, 62, 100},
          {599, 0x90, 62, 0}}},
        {"an empty take leaves the track as it was", {{0, 0x90, 60, 100}}, {}, {{0, 0x90, 60, 100}}},
    };
    // Builds a sequence in the given order without sorting, so a take can stay out of time order.
    auto eventsOf = [](const std::vector<Note>& notes) {
        ILinkedSequence<CEvent> events;
        for (const auto& [time, status, key, velocity] : notes)
            events.add(CEvent(time, CEvent::Channel,
                              {static_cast<unsigned char>(status), static_cast<unsigned char>(key),
                               static_cast<unsigned char>(velocity)}));
        return events;
    };
    for (const Case& c : cases) {
        IMidiTrack target(2, 480);
        // The target is made absolute before its events are replaced, so the cases' times are read
        // as absolute ticks.
        target.makeAbsolute();
        target.events() = eventsOf(c.track);
        StepTake::insertInto(target, eventsOf(c.take));
        EXPECT_EQ(notesOf(target.events()), c.expected) << c.what;
    }
}

} // namespace
