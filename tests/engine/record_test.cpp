// Recording, MIDI thru and echo, driven by hand on the virtual clock.
#include "engine_test_support.h"
#include "model/Take.h"
#include "model/TrackEvents.h"
#include "support/EventBuilders.h"

using namespace enginetest;

namespace
{

std::vector<std::uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> result;
    for (int value : values)
        result.push_back(static_cast<std::uint8_t>(value));
    return result;
}

// The events of a track as (time, bytes) pairs, for comparisons.
struct RecordRig {
    explicit RecordRig(std::uint32_t startTime = kStartTime, bool chooseInput = true)
        : rig(midiservice::ClockMode::Virtual, startTime, chooseInput)
    {
        conductor = &rig.addTrack(-1, {});
        armed = &rig.addTrack(0, {note(0, 0x90, 72, 80), note(480, 0x80, 72, 0)});
        rig.addTrack(1, {note(0, 0x91, 40, 100), note(3000, 0x81, 40, 0)});
        front = &rig.makeFront();
        front->metronome().setNote(9, 60, 100);
        front->metronome().setOn(1);
        front->setMetronomeModes(0, 1);
        front->setCountoff(4);
        front->setRecordTrack(2);
        previous = eventsOf(*armed);
    }
    void play(std::uint32_t time, int status, int key, int velocity)
    {
        play(midiMessage(time, status, key, velocity));
    }
    void play(const MidiMessage& message) { rig.theEngine().receiveBatch(&message, 1); }
    std::uint32_t now() const { return rig.service->now(); }
    // When the song's tick 0 sounded: the other track's note at tick 0 went out then.
    std::uint32_t tickZero() const
    {
        const std::vector<Out> other = rig.sentWith({0x91});
        EXPECT_FALSE(other.empty()) << "the song has not begun";
        return other.empty() ? 0 : other.front().time;
    }
    // A message played `us` microseconds after the song's tick 0 sounded (its time to the
    // microsecond, as a port that stamps its input gives it).
    MidiMessage heard(std::uint64_t us, int status, int key, int velocity) const
    {
        MidiMessage message =
            midiMessage(tickZero() + static_cast<std::uint32_t>(us / 1000), status, key, velocity);
        message.flags = static_cast<std::uint32_t>(us % 1000);
        return message;
    }
    // What the song's owner does with a kept take; false when none was kept.
    bool keep()
    {
        const std::optional<Take> take = front->keptTake();
        if (take)
            keepTake(*armed, *conductor, *take);
        return take.has_value();
    }

    Rig rig;
    IMidiTrack* conductor = nullptr;
    IMidiTrack* armed = nullptr;
    IMidiTimerServices* front = nullptr;
    std::vector<std::pair<int, std::vector<std::uint8_t>>> previous;
};

// Starts playing one track of `events` with its echo on and the engine's echo on, without a
// count-in.
IMidiTimerEngine& playWithEcho(Rig& rig, const std::vector<At>& events)
{
    IMidiTrack& track = rig.addTrack(0, events);
    track.setEcho(1);
    IMidiTimerEngine& engine = rig.makeEngine();
    engine.setEcho(true);
    engine.setCountoff(0);
    engine.start(0);
    return engine;
}

// Microseconds from tick 0 to `tick` at 120 beats per minute and 480 ticks per quarter (to the
// nearest).
std::uint64_t usAt120(std::uint64_t tick)
{
    return (tick * 500000 + 240) / 480;
}

// The absolute ticks of a take's messages (their times are deltas).
std::vector<std::uint64_t> ticksOf(const std::vector<MidiMessage>& take)
{
    std::vector<std::uint64_t> ticks;
    ticks.reserve(take.size());
    std::uint64_t tick = 0;
    for (const MidiMessage& message : take)
        ticks.push_back(tick += message.time);
    return ticks;
}

} // namespace

// Record with a count-in of 4: the song stays as it is while the engine records, the count-in's
// notes are not recorded, a note after it lands on the tick that sounded when it was played;
// answering No hands over no take, and every track stays as it was.
TEST(EngineRecord, CountInThenRecordAndAnswerNo)
{
    RecordRig r;
    r.front->record();
    EXPECT_TRUE(r.conductor->events().isEmpty());
    r.rig.cycles(300);
    r.play(r.now(), 0x90, 64, 90); // during the count-in
    r.rig.cycles(10);
    r.play(r.now(), 0x80, 64, 0);
    r.rig.cycles(300); // the count-in ended with the fifth click at 2500 ms
    r.play(r.heard(usAt120(480), 0x90, 65, 91));
    r.play(r.heard(usAt120(480), 0x91, 66, 92)); // another channel
    r.rig.cycles(10);
    r.play(r.heard(usAt120(528), 0x80, 65, 0));
    r.play(r.heard(usAt120(528), 0x81, 66, 0));
    r.rig.cycles(10);

    EXPECT_EQ(r.rig.sentWith({0x99}).size(), 6u);
    const std::vector<MidiMessage> take = r.rig.theEngine().recordedTake();
    ASSERT_EQ(take.size(), 2u);
    EXPECT_EQ(take[0].status, 0x90);
    EXPECT_EQ(take[0].data1, 65);
    EXPECT_EQ(take[0].time, 480u);
    EXPECT_EQ(take[1].time, 48u);
    // The armed track (key 72) is left out of the playback while it records; what goes out on
    // channel 1 is the thru of the input.
    for (const Out& on : r.rig.sentWith({0x90}))
        EXPECT_NE(on.bytes[1], 72);
    EXPECT_EQ(r.rig.sentWith({0x91}).size(), 2u); // the other track's note and the thru of the input

    r.rig.owner.keepTake = false;
    r.front->stop();
    r.front->stopRecording();
    EXPECT_EQ(r.rig.owner.questions, (std::vector<std::string>{"Do you want to keep the take?"}));
    EXPECT_FALSE(r.keep());
    EXPECT_TRUE(r.conductor->events().isEmpty());
    EXPECT_EQ(eventsOf(*r.armed), r.previous);
    EXPECT_TRUE(r.rig.theEngine().recordedTake().empty());
    EXPECT_FALSE(r.front->status().recording);
    EXPECT_TRUE(r.rig.noNoteSounds());
}

// Whether a message counts as played after the count-in is judged by its own time stamp, not by
// when the input thread gets it: a port that stamps each message with the moment it arrived hands
// some over after the count-in's end that were played before it.
TEST(EngineRecord, TheCountInsEndIsJudgedByTheMessagesOwnTime)
{
    RecordRig r;
    r.front->record();
    r.rig.cycles(610); // the count-in ended at 2500 ms
    const std::uint32_t end = r.rig.theEngine().status().countoffEndTime;
    ASSERT_NE(end, IMidiTimerEngine::kUnsetTime);
    ASSERT_TRUE(midiservice::timeBefore(end, r.now()));
    r.play(end - 1, 0x90, 64, 90); // played just before the end, handed over now
    r.play(end, 0x90, 65, 91);
    r.rig.cycles(1);
    const std::vector<MidiMessage> take = r.rig.theEngine().recordedTake();
    ASSERT_EQ(take.size(), 1u);
    EXPECT_EQ(take[0].data1, 65);
}

// A recording that took nothing is told, not asked about: the armed track and track 1 stay as
// they were (the tempo and meter put in for the take go again).
TEST(EngineRecord, NothingRecordedIsToldAndChangesNothing)
{
    RecordRig r;
    r.front->setCountoff(0);
    r.front->record();
    r.rig.cycles(100);
    r.play(r.now(), 0x91, 66, 92); // another channel than the armed track's
    r.rig.cycles(10);
    r.front->stopRecording();
    EXPECT_TRUE(r.rig.owner.questions.empty());
    EXPECT_EQ(r.rig.owner.notices,
              (std::vector<std::string>{"Nothing was recorded. The track is as it was."}));
    EXPECT_EQ(eventsOf(*r.armed), r.previous);
    EXPECT_TRUE(r.conductor->events().isEmpty());
    EXPECT_FALSE(r.front->status().recording);
}

// A type 0 song keeps every channel in its one track: while that track records its channel, the
// song's other channels play on (and the recorded channel's old notes do not sound).
TEST(EngineRecord, ATypeZeroSongPlaysItsOtherChannelsWhileOneIsRecorded)
{
    Rig rig(midiservice::ClockMode::Virtual, kStartTime, true);
    IMidiTrack& song =
        rig.addTrack(0, {meta(0, {0x51, 3, 0x07, 0xA1, 0x20}), meta(0, {0x58, 4, 4, 2, 24, 8}),
                         note(0, 0x90, 72, 80), note(0, 0x91, 40, 100), note(240, 0x81, 40, 0),
                         note(480, 0x80, 72, 0), note(480, 0x92, 50, 90), note(720, 0x82, 50, 0)});
    IMidiTimerServices& front = rig.makeFront();
    front.setCountoff(0);
    front.setRecordTrack(1);
    front.record();
    rig.cycles(300);
    front.stop();
    front.stopRecording();

    EXPECT_TRUE(rig.sentWith({0x90}).empty()) << "the recorded channel's old note sounded";
    ASSERT_EQ(rig.sentWith({0x91}).size(), 1u);
    EXPECT_EQ(rig.sentWith({0x91})[0].bytes[1], 40);
    EXPECT_EQ(rig.sentWith({0x92}).size(), 1u);
    // Every note that sounded ended.
    EXPECT_FALSE(rig.sentWith({0x81}).empty());
    EXPECT_FALSE(rig.sentWith({0x82}).empty());
    EXPECT_EQ(song.channel(), 0);
}

// With no input port chosen nothing could come in: the notice says so rather than only that
// nothing came.
TEST(EngineRecord, NothingRecordedWithoutAnInputPortSaysWhy)
{
    RecordRig r(kStartTime, /*chooseInput=*/false);
    ASSERT_EQ(r.rig.connection->inputInstance(), 0u);
    r.front->setCountoff(0);
    r.front->record();
    r.rig.cycles(100);
    r.front->stopRecording();
    ASSERT_EQ(r.rig.owner.notices.size(), 1u);
    EXPECT_EQ(r.rig.owner.notices[0], IMidiTimerServices::kNoInputPortText);
    EXPECT_NE(r.rig.owner.notices[0].find("no input port is selected"), std::string::npos);
    EXPECT_EQ(eventsOf(*r.armed), r.previous);
}

// Also when the service clock wraps during the take, and when the count-in ends on the clock's
// last millisecond before the wrap.
TEST(EngineRecord, AnswerYesReplacesTheArmedTrackWithTheTake)
{
    for (const std::uint32_t start : {kStartTime, 0xFFFFFF00u, 0xFFFFFFFAu}) {
        SCOPED_TRACE(start);
        RecordRig r(start);
        r.front->setCountoff(0);
        r.front->record();
        r.rig.cycles(105);
        r.play(r.heard(usAt120(480), 0x90, 65, 91));
        r.rig.cycles(50);
        r.play(r.heard(usAt120(720), 0x80, 65, 0));
        r.rig.cycles(5);
        r.front->stopRecording();
        ASSERT_TRUE(r.keep());
        EXPECT_EQ(eventsOf(*r.armed), (std::vector<std::pair<int, std::vector<std::uint8_t>>>{
                                          {480, bytes({0x90, 65, 91})}, {240, bytes({0x80, 65, 0})}}));
        EXPECT_FALSE(r.front->status().freshSequence);
        // The tempo and meter the take was recorded in go to track 1, which had none.
        EXPECT_EQ(eventsOf(*r.conductor),
                  (std::vector<std::pair<int, std::vector<std::uint8_t>>>{
                      {0, bytes({0x58, 4, 4, 2, 24, 8})}, {0, bytes({0x51, 3, 0x07, 0xA1, 0x20})}}));
    }
}

// The thru passes every received message to the output instance, keeping the burst's spacing,
// optionally forcing a channel (channel messages only) and a note-on velocity (not a note-off).
TEST(EngineRecord, ThruForcesChannelAndVelocity)
{
    struct Case {
        int channel;
        int velocity;
        std::vector<MidiMessage> in;
        std::vector<std::vector<std::uint8_t>> out;
    };
    const Case cases[] = {
        {0,
         0,
         {midiMessage(0, 0x90, 60, 64), midiMessage(0, 0xF8, 0, 0)},
         {bytes({0x90, 60, 64}), bytes({0xF8})}},
        {10,
         0,
         {midiMessage(0, 0x90, 60, 64), midiMessage(0, 0xF8, 0, 0)},
         {bytes({0x99, 60, 64}), bytes({0xF8})}},
        {0,
         100,
         {midiMessage(0, 0x90, 60, 64), midiMessage(0, 0x90, 61, 0), midiMessage(0, 0x80, 62, 64)},
         {bytes({0x90, 60, 100}), bytes({0x90, 61, 0}), bytes({0x80, 62, 64})}},
        {3, 127, {midiMessage(0, 0xC5, 7, 0)}, {bytes({0xC2, 7})}},
    };
    for (const Case& c : cases) {
        Rig rig;
        IMidiTimerEngine& engine = rig.makeEngine();
        engine.setThruFilter(c.channel, c.velocity);
        std::vector<MidiMessage> in = c.in;
        for (MidiMessage& message : in)
            message.time = rig.service->now();
        engine.receiveBatch(in.data(), in.size());
        std::vector<std::vector<std::uint8_t>> out;
        for (const Out& message : rig.sent())
            out.push_back(message.bytes);
        EXPECT_EQ(out, c.out) << "thru channel " << c.channel << ", velocity " << c.velocity;
    }
}

TEST(EngineRecord, ThruKeepsTheSpacingOfABurstAndCanBeOff)
{
    Rig rig;
    IMidiTimerEngine& engine = rig.makeEngine();
    const std::uint32_t t0 = rig.service->now() - 20; // the burst arrived a little earlier
    const MidiMessage burst[] = {midiMessage(t0, 0x90, 60, 64), midiMessage(t0 + 3, 0x80, 60, 0)};
    engine.receiveBatch(burst, 2);
    rig.service->advanceClock(10);
    const std::vector<Out> sent = rig.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].time - sent[0].time, 3u);

    engine.setThru(false);
    engine.receiveBatch(burst, 2);
    rig.service->advanceClock(10);
    EXPECT_EQ(rig.sent().size(), 2u);
}

// Thru sends nothing back to the port a message came in on (the same loopback as input and
// output would feed it back for ever); from another port it passes as before.
TEST(EngineRecord, ThruSendsNothingBackToThePortItCameFrom)
{
    struct Case {
        const char* output;
        std::size_t passed;
    } cases[] = {{"MPU Virtual Loopback", 0}, {"MPU Virtual Sink", 2}};
    for (const Case& c : cases) {
        Rig rig;
        ASSERT_EQ(rig.connection->selectOutputPort(c.output), 0);
        IMidiTimerEngine& engine = rig.makeEngine();
        MidiMessage in[] = {midiMessage(rig.service->now(), 0x90, 60, 64),
                            midiMessage(rig.service->now(), 0x80, 60, 0)};
        for (MidiMessage& message : in)
            message.instance = rig.loopbackPort();
        engine.receiveBatch(in, 2);
        EXPECT_EQ(rig.sent().size(), c.passed) << c.output;
    }
}

// A runaway input (a loop through other gear) passes thru only up to the budget per window; the
// note-offs of the notes thru started still go, and the next window passes again.
TEST(EngineRecord, ThruPassesARunawayInputOnlyUpToItsBudget)
{
    Rig rig;
    IMidiTimerEngine& engine = rig.makeEngine();
    const std::uint32_t t = rig.service->now();
    auto batch = [&](int status, std::uint32_t time) {
        std::vector<MidiMessage> in;
        in.reserve(128);
        for (int key = 0; key < 128; ++key)
            in.push_back(midiMessage(time, status, key, status == 0x80 ? 0 : 64));
        engine.receiveBatch(in.data(), in.size());
    };
    batch(0x90, t);
    for (int i = 0; i < 8; ++i)
        batch(0xB0, t + 50);
    batch(0x80, t + 60);
    rig.service->advanceClock(200);
    EXPECT_EQ(rig.sentWith({0x90}).size(), 128u);
    EXPECT_EQ(rig.sentWith({0xB0}).size(), static_cast<std::size_t>(IMidiTimerEngine::kThruBudget) - 128);
    EXPECT_EQ(rig.sentWith({0x80}).size(), 128u);
    EXPECT_TRUE(rig.noNoteSounds());

    batch(0xB0, t + IMidiTimerEngine::kThruWindowMs);
    rig.service->advanceClock(200);
    EXPECT_EQ(rig.sentWith({0xB0}).size(), static_cast<std::size_t>(IMidiTimerEngine::kThruBudget));
}

// Echo with the defaults: repeats every 300 ms after the note ends, each as long as the note, a
// low note losing 20 percent of its velocity per repeat and a note at key 72 or above 70 percent.
TEST(EngineRecord, EchoRepeatsAndDecays)
{
    struct Case {
        int key;
        std::vector<int> velocities;
    };
    const Case cases[] = {
        {60, {100, 100, 80, 64, 52, 42, 34, 28, 23, 19, 16, 13, 11, 9, 8, 7, 6, 5, 4}},
        {72, {100, 100, 30, 9, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Rig rig;
        IMidiTimerEngine& engine = playWithEcho(rig, {note(0, 0x90, c.key, 100), note(48, 0x80, c.key, 0)});
        rig.cycles(1300);

        const std::vector<Out> ons = rig.sentWith({0x90});
        std::vector<int> velocities;
        std::vector<std::uint32_t> times;
        for (const Out& on : ons) {
            velocities.push_back(on.bytes[2]);
            times.push_back(on.time - kStartTime);
        }
        EXPECT_EQ(velocities, c.velocities);
        ASSERT_GE(times.size(), 3u);
        EXPECT_EQ(times[1], 350u); // 300 ms after the note-off at 50 ms
        EXPECT_EQ(times[2], 650u);
        // Each echo is as long as the note was (45 ms).
        const std::vector<Out> offs = rig.sentWith({0x80});
        ASSERT_EQ(offs.size(), ons.size());
        EXPECT_EQ(offs[1].time - ons[1].time, 45u);
        // Every slot has died away and is free again.
        for (const EchoSlot& slot : engine.echoSlots())
            EXPECT_EQ(slot.active, 0);
        EXPECT_TRUE(rig.noNoteSounds());
    }
}

TEST(EngineRecord, MoreNotesThanEchoSlotsPlayWithoutEcho)
{
    Rig rig;
    std::vector<At> events;
    events.reserve(80);
    for (int key = 0; key < 40; ++key)
        events.push_back(note(0, 0x90, 20 + key, 100));
    for (int key = 0; key < 40; ++key)
        events.push_back(note(48, 0x80, 20 + key, 0));
    playWithEcho(rig, events);
    rig.cycles(71);
    // 40 notes, then one echo of each of the 32 that found a slot.
    EXPECT_EQ(rig.sentWith({0x90}).size(), 40u + 32u);
}

// A tempo set by the user while recording goes into track 1 with a kept take; one set at rest, or
// with a take that is dropped, does not.
TEST(EngineRecord, TempoChangedWhileRecordingGoesIntoTrackOneWithTheTake)
{
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept);
        RecordRig r;
        r.front->setTempo(90);
        EXPECT_TRUE(r.conductor->events().isEmpty());
        r.front->setCountoff(0);
        r.front->record();
        r.rig.cycles(10);
        r.front->setTempo(100);
        EXPECT_EQ(r.front->beatsPerMinute(), 100);
        EXPECT_TRUE(r.conductor->events().isEmpty());
        r.play(r.now(), 0x90, 65, 91);
        r.rig.cycles(5);
        r.rig.owner.keepTake = kept;
        r.front->stopRecording();
        EXPECT_EQ(r.keep(), kept);
        if (!kept) {
            EXPECT_TRUE(r.conductor->events().isEmpty());
            continue;
        }
        // The tempo the take began in (90), its meter, and the change to 100 at its end.
        ASSERT_EQ(r.conductor->eventCount(), 3u);
        const CEvent& started = r.conductor->events().elementAtPosition(2);
        EXPECT_EQ(std::vector<std::uint8_t>(started.begin(), started.end()),
                  bytes({0x51, 3, 0x0A, 0x2C, 0x2A}));
        const CEvent& inserted = r.conductor->events().elementAtPosition(3);
        EXPECT_EQ(std::vector<std::uint8_t>(inserted.begin(), inserted.end()),
                  bytes({0x51, 3, 0x09, 0x27, 0xC0}));
    }
}

// A burst that arrived late keeps its spacing, so its last note-on is held back a little; the
// note-off that follows in the next burst must not overtake it.
TEST(EngineRecord, ThruNeverLetsANoteOffOvertakeItsNoteOn)
{
    Rig rig;
    IMidiTimerEngine& engine = rig.makeEngine();
    const std::uint32_t now = rig.service->now();
    const MidiMessage first[] = {midiMessage(now - 10, 0x90, 60, 64), midiMessage(now, 0x90, 62, 64)};
    engine.receiveBatch(first, 2);
    const MidiMessage second[] = {midiMessage(now, 0x80, 62, 0), midiMessage(now, 0x80, 60, 0)};
    engine.receiveBatch(second, 2);
    rig.service->advanceClock(50);
    std::vector<std::vector<std::uint8_t>> out;
    for (const Out& message : rig.sent())
        out.push_back(message.bytes);
    EXPECT_EQ(out, (std::vector<std::vector<std::uint8_t>>{bytes({0x90, 60, 64}), bytes({0x90, 62, 64}),
                                                           bytes({0x80, 62, 0}), bytes({0x80, 60, 0})}));
    EXPECT_TRUE(rig.noNoteSounds());
}

// The meter and tempo a kept take adds to a conductor track that has later events go to tick 0,
// not behind its last event; a dropped take leaves the track as it was.
TEST(EngineRecord, AddedMeterAndTempoGoToTheStartOfTrackOne)
{
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept);
        RecordRig r;
        r.conductor->addEvent(CEvent(960, CEvent::Meta, {0x06, 0x01, 'A'}));
        r.front->setCountoff(0);
        r.front->record();
        r.rig.cycles(10);
        r.play(r.now(), 0x90, 65, 91);
        r.rig.cycles(5);
        r.rig.owner.keepTake = kept;
        r.front->stopRecording();
        EXPECT_EQ(r.keep(), kept);
        const std::vector<std::pair<int, std::vector<std::uint8_t>>> marker{{960, bytes({0x06, 0x01, 'A'})}};
        if (kept)
            EXPECT_EQ(eventsOf(*r.conductor), (std::vector<std::pair<int, std::vector<std::uint8_t>>>{
                                                  {0, bytes({0x58, 4, 4, 2, 24, 8})},
                                                  {0, bytes({0x51, 3, 0x07, 0xA1, 0x20})},
                                                  {960, bytes({0x06, 0x01, 'A'})}}));
        else
            EXPECT_EQ(eventsOf(*r.conductor), marker);
    }
}

// A note goes into the take at the tick that sounded when it reached the port, by the time it
// carries, however late the engine gets it and whatever else comes with it: one handed over late,
// several handed over together, and notes handed over after a tempo change that came between them
// (120 beats per minute to 80 at tick 960). Each lands on its own tick.
TEST(EngineRecord, EachNoteLandsOnTheTickThatSoundedWhenItReachedThePort)
{
    RecordRig r;
    r.conductor->addEvent(CEvent(960, CEvent::Meta, {0x51, 0x03, 0x0B, 0x71, 0xB0}));
    r.rig.rebuild(*r.conductor);
    r.front->setCountoff(0);
    r.front->record();
    r.rig.cycles(2);
    // Microseconds from tick 0 to a tick, through the tempo change.
    const auto usOf = [](std::uint64_t tick) {
        return tick <= 960 ? usAt120(tick) : 1000000 + ((tick - 960) * 750000 + 240) / 480;
    };
    const std::uint32_t loopback = r.rig.loopbackPort();
    // Played at `tick` (in time: never before it sounded), handed over when the rig passes it on.
    const auto playAt = [&](std::uint64_t tick, int status, int key) {
        const MidiMessage message = r.heard(usOf(tick), status, key, status == 0x90 ? 100 : 0);
        while (midiservice::timeBefore(r.now(), message.time + 1))
            r.rig.cycle();
        ASSERT_EQ(r.rig.service->playIntoAt(loopback, {message.status, message.data1, message.data2},
                                            message.time, message.flags),
                  0);
    };
    struct Handover {
        const char* what;
        std::vector<std::pair<std::uint64_t, int>> played; // tick, note-on (0x90) or off (0x80)
        int cyclesLater;                                   // before the engine gets them
    };
    const Handover handovers[] = {
        {"late", {{241, 0x90}}, 8},
        {"together", {{480, 0x80}, {481, 0x90}, {487, 0x80}, {500, 0x90}}, 2},
        {"across the tempo change", {{950, 0x80}, {961, 0x90}, {1103, 0x80}}, 3},
    };
    std::vector<std::uint64_t> expected;
    for (const Handover& h : handovers) {
        SCOPED_TRACE(h.what);
        for (const auto& [tick, status] : h.played) {
            playAt(tick, status, 60);
            expected.push_back(tick);
        }
        r.rig.cycles(h.cyclesLater);
        EXPECT_EQ(r.rig.receiveInput(), h.played.size());
    }
    EXPECT_EQ(ticksOf(r.rig.theEngine().recordedTake()), expected);
}

// A key still held when the recording stops ends with the kept take, where the recording stopped;
// the notes that ended before stay as they were.
TEST(EngineRecord, AKeyHeldAtStopEndsWhereTheKeptTakeEnds)
{
    RecordRig r;
    r.front->setCountoff(0);
    r.front->record();
    r.rig.cycles(80);
    r.play(r.heard(usAt120(240), 0x90, 65, 91)); // held
    r.play(r.heard(usAt120(300), 0x90, 67, 92));
    r.play(r.heard(usAt120(360), 0x80, 67, 0));
    r.rig.cycles(80);
    // The tick the song sounded as the recording stopped.
    const std::uint64_t stoppedAt = ((std::uint64_t{r.now() - r.tickZero()} * 1000) * 480 + 250000) / 500000;
    r.front->stopRecording();
    ASSERT_TRUE(r.keep());
    EXPECT_EQ(eventsOf(*r.armed), (std::vector<std::pair<int, std::vector<std::uint8_t>>>{
                                      {240, bytes({0x90, 65, 91})},
                                      {60, bytes({0x90, 67, 92})},
                                      {60, bytes({0x80, 67, 0})},
                                      {static_cast<int>(stoppedAt - 360), bytes({0x80, 65, 0})}}));
}

// With Endless Loop the song starts again at the end of its bar, in the tempo it begins in, while
// the take runs on: a note played after the restart lands after the notes of the first pass, at
// the tick the take had reached (here a bar of 120 then 80 beats per minute, so the second pass
// runs at 120 again).
TEST(EngineRecord, ATakeRunsOnAcrossALoopRestart)
{
    Rig rig;
    rig.addTrack(-1, {meta(0, {0x51, 3, 0x07, 0xA1, 0x20}), meta(960, {0x51, 3, 0x0B, 0x71, 0xB0})});
    rig.addTrack(1, {note(0, 0x91, 40, 100), note(1900, 0x81, 40, 0)});
    rig.addTrack(0, {});
    IMidiTimerServices& front = rig.makeFront();
    front.setEndlessLoop(1);
    front.setCountoff(0);
    front.setRecordTrack(3);
    front.record();
    rig.cycles(2);
    const std::uint32_t tickZero = rig.sentWith({0x91}).front().time;
    // Microseconds from the take's tick 0: 1000 ms to tick 960, 1500 ms more to the bar's end at
    // tick 1920, then 120 beats per minute again.
    const auto usOf = [](std::uint64_t tick) {
        if (tick <= 960)
            return usAt120(tick);
        if (tick <= 1920)
            return 1000000 + ((tick - 960) * 750000 + 240) / 480;
        return 2500000 + usAt120(tick - 1920);
    };
    std::vector<std::uint64_t> recorded;
    for (const std::uint64_t tick : {1800u, 2160u}) {
        MidiMessage message =
            midiMessage(tickZero + static_cast<std::uint32_t>(usOf(tick) / 1000), 0x90, 60, 100);
        message.flags = static_cast<std::uint32_t>(usOf(tick) % 1000);
        while (midiservice::timeBefore(rig.service->now(), message.time + 1))
            rig.cycle();
        rig.theEngine().receiveBatch(&message, 1);
        recorded.push_back(tick);
    }
    EXPECT_EQ(rig.sentWith({0x91}).size(), 2u) << "the song's note of tick 0 in each pass";
    EXPECT_EQ(ticksOf(rig.theEngine().recordedTake()), recorded);
}

// A take longer than the room reserved for it at the start (a controller swept for half a minute
// sends more messages than that) is kept whole: every message, in order, at the tick that sounded
// when it reached the port, handed over a few dozen at a time as the input thread gets them.
TEST(EngineRecord, ATakeLongerThanItsReserveIsKeptWhole)
{
    RecordRig r;
    r.front->setCountoff(0);
    r.front->record();
    r.rig.cycles(2);
    const std::uint32_t tickZero = r.tickZero();
    const std::uint32_t loopback = r.rig.loopbackPort();
    constexpr std::size_t kMessages = 10000;
    static_assert(kMessages > IMidiTimerEngine::kTakeReserve);
    std::vector<std::uint64_t> expected;
    std::vector<std::vector<std::uint8_t>> played;
    int cycles = 0;
    for (std::size_t i = 0; i < kMessages; ++i) {
        // A pitch-bend sweep, a message every two ticks or so (about two milliseconds).
        const std::uint64_t tick = 240 + 2 * i + (i % 3 == 0 ? 1 : 0);
        const std::uint64_t us = usAt120(tick);
        const std::uint32_t time = tickZero + static_cast<std::uint32_t>(us / 1000);
        const std::vector<std::uint8_t> message =
            bytes({0xE0, static_cast<int>(i & 0x7F), static_cast<int>((i >> 7) & 0x7F)});
        while (midiservice::timeBefore(r.now(), time + 1)) {
            r.rig.cycle();
            if (++cycles % 10 == 0)
                r.rig.receiveInput();
        }
        ASSERT_EQ(r.rig.service->playIntoAt(loopback, message, time, static_cast<std::uint32_t>(us % 1000)),
                  0);
        expected.push_back(tick);
        played.push_back(message);
    }
    r.rig.cycles(2);
    r.rig.receiveInput();
    const std::vector<MidiMessage> take = r.rig.theEngine().recordedTake();
    ASSERT_EQ(take.size(), kMessages);
    EXPECT_EQ(ticksOf(take), expected);

    r.front->stopRecording();
    ASSERT_TRUE(r.keep());
    std::vector<std::uint64_t> ticks;
    std::vector<std::vector<std::uint8_t>> kept;
    std::uint64_t tick = 0;
    for (const auto& [delta, message] : eventsOf(*r.armed)) {
        ticks.push_back(tick += static_cast<std::uint64_t>(delta));
        kept.push_back(message);
    }
    EXPECT_EQ(ticks, expected);
    EXPECT_EQ(kept, played);
}
