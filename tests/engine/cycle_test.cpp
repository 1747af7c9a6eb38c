// The cycle's arithmetic and the play step, run by hand on the virtual clock: ticks per cycle,
// when queued messages go out, the fill's merge order, meta events and the end of the data.
#include "engine_test_support.h"

using namespace enginetest;

namespace
{

// Starts playback without a front: count-in 0, the first fill done.
void startPlaying(Rig& rig)
{
    rig.engine->setCountoff(0);
    rig.engine->start(0);
    rig.engine->fillStep();
}

} // namespace

TEST(EngineCycle, FirstCyclesAtTheDefaultsAdvanceFourThenFiveTicks)
{
    Rig rig;
    IMidiTimerEngine& engine = rig.makeEngine(5);
    startPlaying(rig);
    std::vector<std::uint32_t> ticks;
    for (int i = 0; i < 10; ++i) {
        rig.cycle();
        ticks.push_back(engine.status().ticksLastCycle);
    }
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{4, 5, 5, 5, 5, 4, 5, 5, 5, 5}));
}

// Over many cycles the ticks counted equal the ticks of the time passed, to the tick, whatever the
// period, division and tempo (the fraction is carried, tickIncrement does not overflow).
TEST(EngineCycle, TicksNeverDriftFromTheTimePassed)
{
    struct Case {
        int period;
        int division;
        std::uint32_t tempo;
    };
    const Case cases[] = {
        {5, 480, 500000},    {1, 480, 500000}, {5, 960, 500000},
        {3, 96, 500000},     {5, 480, 615384}, // 97.5 BPM from a tempo event
        {34, 960, 500000},                     // period x division beyond the old 32-bit limit
        {20, 15360, 250000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.period << " ms, " << c.division << " ticks, " << c.tempo << " us");
        Rig rig;
        IMidiTimerEngine& engine = rig.makeEngine(c.period);
        engine.setDivision(c.division);
        engine.setTempoMicroseconds(c.tempo);
        startPlaying(rig);
        std::uint64_t total = 0;
        const int cycles = 5000;
        for (int i = 0; i < cycles; ++i) {
            rig.cycle();
            total += engine.status().ticksLastCycle;
        }
        const std::uint64_t expected = static_cast<std::uint64_t>(cycles) *
                                       static_cast<std::uint64_t>(c.period) *
                                       static_cast<std::uint64_t>(c.division) * 1000ull / c.tempo;
        EXPECT_EQ(total, expected);
    }
}

TEST(EngineCycle, DegenerateSettingsAreClampedAndNothingDividesByZero)
{
    Rig rig;
    IMidiTimerEngine& engine = rig.makeEngine(0);
    EXPECT_EQ(engine.status().period, 1);
    engine.setDivision(0);
    EXPECT_EQ(engine.status().ticksPerQuarter, 1);
    engine.setTempo(0);
    engine.setTempoMicroseconds(0);
    EXPECT_EQ(engine.status().tempoMicroseconds, 500000u);
    engine.setMeter(0, 4);
    engine.setMeter(4, 3);
    engine.setMeter(4, 1 << 20);
    EXPECT_EQ(engine.status().meterNumerator, 4);
    EXPECT_EQ(engine.status().meterDenominator, 4);
    startPlaying(rig);
    rig.cycles(10);
}

// Every message goes out at its exact time from its tick, a constant latency later, not at the
// time of the cycle that found it due: five messages a tick apart, all due in the first cycle, go
// out a millisecond apart, and a run of messages every 10 ticks (4.8 ticks per cycle) keeps its
// spacing to the millisecond. The ticks beyond a delta count towards the next message.
TEST(EngineCycle, EveryMessageGoesOutAtItsExactTimeALatencyLater)
{
    Rig rig;
    std::vector<std::uint32_t> ticks = {0, 1, 2, 3, 4};
    for (std::uint32_t i = 1; i <= 200; ++i)
        ticks.push_back(10 * i);
    std::vector<At> events;
    for (std::size_t i = 0; i < ticks.size(); ++i)
        events.push_back(note(ticks[i], 0x90, 60 + static_cast<int>(i % 12), 100));
    rig.addTrack(0, events);
    rig.makeEngine(5);
    startPlaying(rig);
    rig.cycles(1);
    EXPECT_EQ(rig.service->heldMessages(), 5u); // all five found due in the first cycle
    rig.cycles(500);

    const std::vector<Out> sent = rig.sent();
    ASSERT_EQ(sent.size(), ticks.size());
    EXPECT_EQ(times(std::vector<Out>(sent.begin(), sent.begin() + 5)),
              (std::vector<std::uint32_t>{7, 8, 9, 10, 11}));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const double exact = ticks[i] * 500.0 / 480.0 + kLatencyMs; // 120 BPM, 480 per quarter
        EXPECT_NEAR(static_cast<double>(sent[i].time - kStartTime), exact, 0.5 + 1e-9) << "message " << i;
    }
}

// A cycle that runs before the clock has reached its time (a pace that gave up on a clock that
// stood still) keeps its time: the messages after it are still stamped at their exact times, not
// shifted by the period it ran early, and a stop's note-offs still come after every stamp given.
TEST(EngineCycle, ACycleRunBeforeItsTimeShiftsNoLaterMessage)
{
    Rig rig;
    std::vector<std::uint32_t> ticks;
    for (std::uint32_t i = 0; i < 60; ++i)
        ticks.push_back(48 * i);
    std::vector<At> events;
    for (std::size_t i = 0; i < ticks.size(); ++i)
        events.push_back(note(ticks[i], 0x90, 60 + static_cast<int>(i % 12), 100));
    rig.addTrack(0, events);
    IMidiTimerEngine& engine = rig.makeEngine(5);
    startPlaying(rig);
    rig.cycles(100);
    for (int early = 0; early < 2; ++early)
        engine.cycleStep(); // the clock stands still for two cycles
    rig.cycles(400);
    // Everything stamped so far has gone out by the time a stop's note-offs would.
    const std::uint32_t after = engine.afterStamps();
    rig.service->advanceClock(after - 1 - rig.service->now());
    EXPECT_EQ(rig.service->heldMessages(), 0u) << "a message stamped after the stop's note-offs";

    const std::vector<Out> sent = rig.sent();
    ASSERT_GE(sent.size(), 40u);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const double exact = ticks[i] * 500.0 / 480.0 + kLatencyMs;
        EXPECT_NEAR(static_cast<double>(sent[i].time - kStartTime), exact, 0.5 + 1e-9) << "message " << i;
    }
}

TEST(EngineCycle, EqualTicksOfTwoTracksGoOutInTrackOrderInOneCycle)
{
    Rig rig;
    rig.addTrack(-1, {});
    rig.addTrack(1, {note(0, 0x91, 40, 90), note(480, 0x81, 40, 0)});
    rig.addTrack(2, {note(0, 0x92, 50, 90), note(480, 0x82, 50, 0)});
    IMidiTimerEngine& engine = rig.makeEngine(5);
    engine.setCountoff(0);
    engine.start(0);
    engine.fillStep();
    const std::vector<MidiMessage> queued = engine.queuedMessages();
    ASSERT_EQ(queued.size(), 4u);
    EXPECT_EQ(queued[0].status, 0x91);
    EXPECT_EQ(queued[1].status, 0x92);
    EXPECT_EQ(queued[1].time, 0u);
    EXPECT_EQ(queued[2].status, 0x81);
    EXPECT_EQ(queued[2].time, 480u);
    EXPECT_EQ(queued[3].status, 0x82);
    EXPECT_EQ(queued[3].time, 0u);

    rig.cycles(200);
    const std::vector<Out> sent = rig.sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(times(sent), (std::vector<std::uint32_t>{7, 7, 507, 507}));
    EXPECT_EQ(sent[0].bytes[0], 0x91);
    EXPECT_EQ(sent[1].bytes[0], 0x92);
}

// More messages are due in one cycle than one send holds: all go out, in order.
TEST(EngineCycle, MoreThanOneSendfulOfDueMessagesAllGoOut)
{
    Rig rig;
    std::vector<At> events;
    events.reserve(300);
    for (int i = 0; i < 300; ++i)
        events.push_back(note(0, 0xB0, i % 120, i % 128));
    rig.addTrack(0, events);
    rig.makeEngine(5);
    startPlaying(rig);
    rig.cycles(3);
    const std::vector<Out> sent = rig.sent();
    ASSERT_EQ(sent.size(), 300u);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(sent[static_cast<std::size_t>(i)].bytes[2], i % 128);
}

TEST(EngineCycle, MetaEventsActOnTheEngineAndNeverReachTheOutput)
{
    Rig rig;
    rig.addTrack(-1, {
                         meta(0, {0x51, 0x03, 0x07, 0xA1, 0x20}),   // the tempo in force: nothing
                         meta(0, {0x59, 0x02, 0x02, 0x00}),         // D major
                         meta(0, {0x01, 0x03, 'a', 'b', 'c'}),      // text
                         meta(0, {0x06, 0x01, 'm'}),                // marker
                         meta(10, {0x51, 0x03, 0x09, 0x63, 0xE0}),  // 615392 us: 97.5 BPM, kept exact
                         meta(20, {0x58, 0x04, 0x03, 0x03, 24, 8}), // 3/8
                         meta(30, {0x51, 0x03, 0x00, 0x00, 0x00}),  // tempo 0: ignored
                         meta(30, {0x58, 0x04, 0x04, 0x09, 24, 8}), // 4/512: ignored
                         At{40, {0xF0, 0x43, 0x10, 0x4C, 0xF7}, CEvent::SysEx},
                     });
    rig.addTrack(0, {note(50, 0x90, 60, 100), note(60, 0x80, 60, 0)});
    IMidiTimerEngine& engine = rig.makeEngine(5);
    startPlaying(rig);
    rig.cycles(30);

    EXPECT_EQ(engine.status().tempoMicroseconds, 615392u);
    EXPECT_EQ(engine.status().meterNumerator, 3);
    EXPECT_EQ(engine.status().meterDenominator, 8);
    const std::vector<int> ids = rig.window.ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), EngineCommand::tempoPlayed), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), EngineCommand::meterPlayed), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), EngineCommand::keyPlayed), 1);
    const std::vector<Out> sent = rig.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{0x90, 60, 100}));
    EXPECT_EQ(sent[1].bytes, (std::vector<std::uint8_t>{0x80, 60, 0}));
}

TEST(EngineCycle, EndOfDataIsPostedEveryCycleUntilStopped)
{
    Rig rig;
    rig.addTrack(0, {note(0, 0x90, 60, 100), note(10, 0x80, 60, 0)});
    rig.makeEngine(5);
    startPlaying(rig);
    rig.cycles(3); // tick 14: both sent, the queue is empty from the third cycle on
    EXPECT_EQ(rig.window.count(EngineCommand::endOfData), 1);
    rig.cycles(7);
    EXPECT_EQ(rig.window.count(EngineCommand::endOfData), 8);
    rig.engine->halt();
    rig.cycles(5);
    EXPECT_EQ(rig.window.count(EngineCommand::endOfData), 8);
}

// With Endless Loop the data restarts on the next bar line: the note at tick 0 sounds again at
// tick 1920 (2000 ms at 120 BPM), then at 3840, and 4308 announces each restart.
TEST(EngineCycle, EndlessLoopRestartsOnTheBarLineAfterTheData)
{
    Rig rig;
    rig.addTrack(0, {note(0, 0x90, 60, 100), note(240, 0x80, 60, 0)});
    IMidiTimerEngine& engine = rig.makeEngine(5);
    engine.setEndlessLoop(true);
    startPlaying(rig);
    rig.cycles(852);
    EXPECT_EQ(times(rig.sentWith({0x90})), (std::vector<std::uint32_t>{7, 2007, 4007}));
    EXPECT_EQ(times(rig.sentWith({0x80})), (std::vector<std::uint32_t>{257, 2257, 4257}));
    EXPECT_EQ(rig.window.count(EngineCommand::loopRestart), 2);
    EXPECT_EQ(rig.window.count(EngineCommand::endOfData), 0);
}

// A track that loops once plays two passes, the second one bar length (its bars) later.
TEST(EngineCycle, ALoopingTrackPlaysEachPassAtItsOwnOffset)
{
    Rig rig;
    IMidiTrack& looped =
        rig.addTrack(0, {note(0, 0x90, 60, 100), note(480, 0x80, 60, 0), note(2000, 0xB0, 7, 100)});
    looped.setLoopCount(1); // two bars
    rig.addTrack(1, {note(4000, 0x91, 70, 100), note(4100, 0x81, 70, 0)});
    rig.makeEngine(5);
    startPlaying(rig);
    rig.cycles(1000);
    // Pass 1 at ticks 0 and 480, pass 2 at 3840 and 4320; the other track in between.
    EXPECT_EQ(times(rig.sentWith({0x90})), (std::vector<std::uint32_t>{7, 4007}));
    EXPECT_EQ(times(rig.sentWith({0x80})), (std::vector<std::uint32_t>{507, 4507}));
    EXPECT_EQ(times(rig.sentWith({0x91})), (std::vector<std::uint32_t>{4174})); // 4166.7 + 7
    EXPECT_TRUE(rig.engine->allTracksExhausted());
}

// Muting a track while its note sounds: the rest of the track is silent but the note-off of the
// sounding note still goes out; unmuted again, the track plays on from where the time is.
TEST(EngineCycle, MutingMidNoteStillSendsTheNoteOffAndUnmutingResumesInTime)
{
    Rig rig;
    std::vector<At> events{note(0, 0x90, 60, 100)};
    addMoreThanAFill(events, 1); // the note-off comes from a later fill
    events.push_back(note(700, 0x80, 60, 0));
    events.push_back(note(800, 0x90, 62, 100));
    events.push_back(note(900, 0x80, 62, 0));
    events.push_back(note(2000, 0x90, 64, 100));
    events.push_back(note(2100, 0x80, 64, 0));
    IMidiTrack& track = rig.addTrack(0, events);
    rig.makeEngine(5);
    startPlaying(rig);
    rig.cycles(2);
    track.setMute(1);
    rig.cycles(300); // up to tick 1440
    track.setMute(0);
    rig.cycles(300);

    const std::vector<Out> notes = rig.sentWith({0x90, 0x80});
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0].bytes, (std::vector<std::uint8_t>{0x90, 60, 100}));
    EXPECT_EQ(notes[1].bytes, (std::vector<std::uint8_t>{0x80, 60, 0}));
    EXPECT_EQ(notes[2].bytes, (std::vector<std::uint8_t>{0x90, 64, 100}));
    EXPECT_EQ(notes[2].time - kStartTime, 2090u); // tick 2000 at 2083.3 ms, 7 ms later
    EXPECT_EQ(rig.sentWith({0xB0}).size(), 511u); // those of the first fill
    EXPECT_TRUE(rig.noNoteSounds());
}

// A period that does not divide a sixteenth (3 ms against 125 ms): the excess of each interval is
// carried, so after 30 seconds exactly 240 sixteenth ticks have been posted.
TEST(EngineCycle, SixteenthTicksKeepTimeWhenThePeriodDoesNotDivideThem)
{
    Rig rig;
    rig.addTrack(0, {note(0, 0x90, 60, 100), note(480000, 0x80, 60, 0)});
    rig.makeEngine(3);
    startPlaying(rig);
    rig.cycles(10000);
    EXPECT_EQ(rig.window.count(EngineCommand::sixteenthTick), 240);
}

// Tempo changes on every bar: each note still goes out at its exact time from the tempo map (to the
// millisecond, a constant latency later), to the last one (the ticks after a tempo event in a
// cycle count at the new tempo), and the sixteenth ticks follow the tempo without losing their phase.
TEST(EngineCycle, TempoChangesKeepEveryMessageAtItsExactTime)
{
    Rig rig;
    const int bars = 40;
    std::vector<At> tempos;
    std::vector<At> notes;
    std::vector<double> ideal; // ms of each note-on
    double barStartMs = 0;
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t tempo = bar % 2 == 0 ? 600000 : 375007; // 100 BPM and about 160 BPM
        const auto start = static_cast<std::uint32_t>(bar * 1920);
        tempos.push_back(
            meta(start, {0x51, 0x03, static_cast<unsigned char>(tempo >> 16),
                         static_cast<unsigned char>(tempo >> 8), static_cast<unsigned char>(tempo)}));
        for (int step = 0; step < 16; ++step) {
            const std::uint32_t tick = start + static_cast<std::uint32_t>(step * 120 + 7);
            notes.push_back(note(tick, 0x90, 60, 100));
            notes.push_back(note(tick + 60, 0x80, 60, 0));
            ideal.push_back(barStartMs + (step * 120 + 7) * static_cast<double>(tempo) / 480.0 / 1000.0);
        }
        barStartMs += 1920.0 * tempo / 480.0 / 1000.0;
    }
    rig.addTrack(-1, tempos);
    rig.addTrack(0, notes);
    rig.makeEngine(5);
    startPlaying(rig);
    rig.cycles(static_cast<int>(barStartMs / 5) + 10);

    const std::vector<Out> ons = rig.sentWith({0x90});
    ASSERT_EQ(ons.size(), ideal.size());
    for (std::size_t i = 0; i < ons.size(); ++i) {
        const double sent = ons[i].time - kStartTime;
        EXPECT_NEAR(sent, ideal[i] + kLatencyMs, 0.5 + 1e-6) << "note " << i;
    }
    // One sixteenth tick per 120 ticks of music, give or take the one in progress.
    EXPECT_NEAR(rig.window.count(EngineCommand::sixteenthTick), bars * 16, 1);
}
