#pragma once
// The arithmetic of step recording: where the next note goes, how long it lasts, and what a block
// of received messages adds to the recorded notes.
//
// Note values are fractions of the bar's ticks (T) when chosen, not of a whole note: in 3/4 at 480
// the quarter step is T >> 2 = 360 ticks. A whole step moves by whole bars of the meter map, each
// as long as it really is, so that after a meter change it still reaches the next bar line; the
// shorter steps keep their length in ticks. The shown bar and beat are those of the position (the
// bar that holds it, and the beat of that bar's meter that holds it), so the field always shows
// where the next note lands.
//
// Not thread-safe: the step recorder serialises every call with one lock.
#include "midi/MidiMessage.h"
#include "model/CEvent.h"
#include "platform/ISequence.h"

#include <cstddef>
#include <cstdint>
#include <string>

class IMidiTrack;

// The note values of the step and the duration, in the order of their radio buttons.
enum StepKind : unsigned char {
    wholeStep = 0,
    halfStep = 1,
    quarterStep = 2,
    quarterTripletStep = 3,
    eighthStep = 4,
    eighthTripletStep = 5,
    sixteenthStep = 6,
    sixteenthTripletStep = 7,
    thirtySecondStep = 8,
    thirtySecondTripletStep = 9,
    // Duration only: the step less one tick.
    stepLessOne = 10,
};

// The ticks of note value `kind` (0..9) in a bar of `ticksPerBar` ticks, unsigned and truncating,
// the shift first: a triplet is (T >> n) * 2 / 3. 0 for any other kind.
int noteValueTicks(int kind, int ticksPerBar);

class StepPosition
{
  public:
    // Bar 1, position 0; the step a whole bar, the duration the step less one; the meter of bar 1
    // gives the beats per bar (the Go To dialog's bound on the beat) for the life of the object.
    explicit StepPosition(const IMidiTrack& track);

    // Back to bar 1, beat 1, position 0; the step and duration chosen stay.
    void reset();
    // A Step Size (0..9) or Duration (0..10) choice, from the ticks of the bar the position is in;
    // a duration of "step less one" follows every later change of the step.
    void chooseStep(int kind);
    void chooseDuration(int kind);
    // The position moves by one step forward or back (never below 0), and the shown bar and beat
    // with it. A whole step moves by the length of the bar the position is in (forward) or of the
    // bar before it (back): from a bar line to the next or the previous one; its length, and a
    // duration of "step less one", follow the bar reached.
    void advance();
    void backUp();
    // Bar and beat of the Go To dialog: the position is the start of that bar plus beat - 1 beats
    // of the bar's meter, whatever the step size.
    void goTo(int bar, int beat);
    // The shown bar, beat and ticks per bar from the position.
    void updateTime();

    // "bar:beat:position" as "%.3d:%.2d:%.4d".
    std::string text() const;

    int bar() const { return m_Bar; }
    int beat() const { return m_Beat; }
    int position() const { return m_Position; }
    int step() const { return m_Step; }
    int stepKind() const { return m_StepKind; }
    int duration() const { return m_Duration; }
    int durationKind() const { return m_DurationKind; }
    int ticksPerBar() const { return m_TicksPerBar; }
    int beatsPerBar() const { return m_BeatsPerBar; }

  private:
    void move(int sign);
    int barTicks(int bar);

    const IMidiTrack& m_Track;
    int m_Bar = 1;
    int m_Beat = 1;
    int m_BeatsPerBar = 4;
    int m_Step = 0;
    unsigned char m_StepKind = wholeStep;
    int m_Duration = 0;
    unsigned char m_DurationKind = stepLessOne;
    int m_Position = 0;
    int m_TicksPerBar = 0;
};

// The notes recorded so far: each accepted note-on at the position, and a copy of it with velocity
// 0 at position + duration (at least one tick later) as its note-off, in arrival order with
// absolute times.
class StepTake
{
  public:
    // Notes within this many milliseconds of a chord's first note belong to the chord.
    static constexpr std::uint32_t kChordMs = 45;

    // Only note-ons on `channel` are taken; a channel of -1 (the conductor track) takes nothing.
    StepTake(StepPosition& position, int channel);

    // One block of received messages, in order. With autoAdvance a note more than kChordMs after
    // the chord's first note starts a new chord one step further on. Returns the number of notes
    // recorded.
    int take(const MidiMessage* messages, std::size_t count, bool autoAdvance);

    const ILinkedSequence<CEvent>& events() const { return m_Events; }

    // Inserts recorded events into an absolute-time track: each note-on after the events already at
    // its tick, each note-off after the note-offs there but before everything else, so that at one
    // tick a note ends before the next begins. One merge, linear in the track and the take; a track
    // in delta times is left alone. The track's length is the caller's to recount.
    static void insertInto(IMidiTrack& track, const ILinkedSequence<CEvent>& events);

  private:
    StepPosition& m_Position;
    int m_Channel;
    bool m_ChordStarted = false;
    std::uint32_t m_ChordStart = 0;
    ILinkedSequence<CEvent> m_Events;
};
