// The engine front driven by hand on the virtual clock: count-in and the metronome click, the
// position display, the end of the data, position moves, and that no note sounds after Stop.
#include "engine_test_support.h"

#include <functional>

using namespace enginetest;

namespace
{

// A sequence of `bars` bars of 4/4: a conductor track and one note per beat on channel 1.
void addBars(Rig& rig, int bars)
{
    rig.addTrack(-1, {});
    std::vector<At> events;
    for (int beat = 0; beat < 4 * bars; ++beat) {
        const auto tick = static_cast<std::uint32_t>(480 * beat);
        events.push_back(note(tick, 0x90, 60 + beat % 12, 100));
        events.push_back(note(tick + 240, 0x80, 60 + beat % 12, 0));
    }
    rig.addTrack(0, events);
}

// One note on the first beat, and a front whose metronome clicks note 60 on channel 10.
IMidiTimerServices& frontWithOneNote(Rig& rig)
{
    rig.addTrack(-1, {});
    rig.addTrack(0, {note(0, 0x90, 64, 90), note(240, 0x80, 64, 0)});
    IMidiTimerServices& front = rig.makeFront();
    front.metronome().setNote(9, 60, 100);
    return front;
}

// The playback stopped by itself at the end of the data, and that is all the owner heard.
void expectEndedByItself(const Rig& rig, const IMidiTimerServices& front)
{
    EXPECT_FALSE(front.status().playing);
    EXPECT_EQ(rig.owner.posted, (std::vector<int>{EngineCommand::endOfData}));
}

} // namespace

TEST(EngineFront, CountInOfFourClicksThenPlaysOnTheFifth)
{
    Rig rig;
    IMidiTimerServices& front = frontWithOneNote(rig);
    front.metronome().setOn(1);
    front.setMetronomeModes(1, 1);
    front.setCountoff(4);
    front.play();
    EXPECT_TRUE(rig.window.timerStarted);
    EXPECT_EQ(rig.window.timerInterval, 100);
    rig.cycles(602);

    // Each click and note a constant latency after its beat.
    EXPECT_EQ(times(rig.sentWith({0x99})), (std::vector<std::uint32_t>{507, 1007, 1507, 2007, 2507, 3007}));
    EXPECT_EQ(times(rig.sentWith({0x89})), (std::vector<std::uint32_t>{1407, 1907, 2407, 2907}));
    EXPECT_EQ(rig.sentWith({0x99})[0].bytes, (std::vector<std::uint8_t>{0x99, 60, 100}));
    EXPECT_EQ(rig.sentWith({0x89})[0].bytes, (std::vector<std::uint8_t>{0x89, 60, 100}));
    // The fifth click falls on the first beat: the note at tick 0 goes out with it.
    EXPECT_EQ(times(rig.sentWith({0x90})), (std::vector<std::uint32_t>{2500 + kLatencyMs}));
}

TEST(EngineFront, MetronomeOffStillCountsIn)
{
    Rig rig;
    IMidiTimerServices& front = frontWithOneNote(rig);
    front.setMetronomeModes(1, 0);
    front.setCountoff(2);
    front.play();
    rig.cycles(400);
    EXPECT_TRUE(rig.sentWith({0x99}).empty());
    EXPECT_EQ(times(rig.sentWith({0x90})), (std::vector<std::uint32_t>{1500 + kLatencyMs}));
}

// Without a sound device the wave click cannot sound: the metronome clicks as a MIDI note.
TEST(EngineFront, WaveClickWithoutASoundDeviceFallsBackToTheMidiClick)
{
    Rig rig;
    IMidiTimerServices& front = rig.makeFront();
    front.metronome().setWave("no-such-click.wav");
    EXPECT_FALSE(front.status().waveClick);
    EXPECT_TRUE(front.status().midiClick);
    EXPECT_EQ(front.metronome().wave(), nullptr);
    front.metronome().setOn(1);
    front.play();
    rig.cycles(103);
    ASSERT_EQ(rig.sentWith({0x9F}).size(), 1u);
    EXPECT_EQ(rig.sentWith({0x9F})[0].bytes, (std::vector<std::uint8_t>{0x9F, 60, 100}));
    front.stop();
}

// The fallback says why the wave cannot click; choosing the MIDI click leaves nothing to say.
TEST(EngineFront, AWaveClickThatFellBackSaysWhyUntilTheMidiClickIsChosen)
{
    Rig rig;
    IMidiTimerServices& front = rig.makeFront();
    EXPECT_EQ(front.metronome().waveProblem(), "");
    front.metronome().setWave("no-such-click.wav");
    const std::string problem = front.metronome().waveProblem();
    EXPECT_NE(problem.find("no-such-click.wav"), std::string::npos) << problem;
    EXPECT_NE(problem.find("No sound device is open."), std::string::npos) << problem;
    front.metronome().setNote(9, 60, 100);
    EXPECT_EQ(front.metronome().waveProblem(), "");
}

TEST(EngineFront, PositionDisplayStepsBySixteenths)
{
    Rig rig;
    addBars(rig, 2);
    IMidiTimerServices& front = rig.makeFront();
    front.play();
    std::vector<std::string> shown;
    for (int i = 0; i < 5 * 25; ++i) {
        rig.cycle();
        if (!rig.position.text.empty() && (shown.empty() || shown.back() != rig.position.text))
            shown.push_back(rig.position.text);
    }
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(
        std::vector<std::string>(shown.begin(), shown.begin() + 5),
        (std::vector<std::string>{"001:01:121", "001:01:241", "001:01:361", "001:02:001", "001:02:121"}));
    front.stop();
}

// An output port chosen in the settings plays at once: tracks on the default output whose play
// lists were built before the choice go to the new output; a track on a port of its own stays.
TEST(EngineFront, ANewDefaultOutputPlaysAtOnce)
{
    Rig rig;
    rig.addTrack(-1, {});
    rig.addTrack(0, {note(0, 0x90, 60, 100), note(100, 0x80, 60, 0)});
    IMidiTrack& own = rig.addTrack(1, {note(0, 0x91, 62, 100), note(100, 0x81, 62, 0)});
    own.setPort(1);
    ASSERT_EQ(rig.connection->selectOutputPort("MPU Virtual Loopback"), 0);
    IMidiTimerServices& front = rig.makeFront();
    front.play();
    rig.cycles(200);
    const std::vector<Out> defaults = rig.sentWith({0x90, 0x80});
    ASSERT_EQ(defaults.size(), 2u);
    for (const Out& out : defaults)
        EXPECT_EQ(out.port, rig.loopbackPort());
    const std::vector<Out> owns = rig.sentWith({0x91, 0x81});
    ASSERT_EQ(owns.size(), 2u);
    for (const Out& out : owns)
        EXPECT_EQ(out.port, rig.portNamed("MPU Virtual Sink"));
    front.stop();
}

TEST(EngineFront, PlayToTheEndStopsAtTheBarEndAndAutoRewinds)
{
    Rig rig;
    addBars(rig, 1);
    IMidiTimerServices& front = rig.makeFront();
    front.setRewindAfterStop(1);
    front.play();
    rig.cycles(800);
    expectEndedByItself(rig, front);
    EXPECT_EQ(rig.position.text, "001:01:000");
    EXPECT_EQ(rig.clock.text, "000:00:00:00");
    EXPECT_FALSE(rig.window.timerStarted);
    EXPECT_TRUE(rig.noNoteSounds());
}

// A muted track holds the fill back to a little ahead of the song, so the queue runs dry in a
// gap of the other tracks (the engine reports the end of its data) and fills again once the
// muted track's next message has been passed over: the song plays on to its real end.
TEST(EngineFront, AQueueThatRanDryBeforeAMutedTrackDoesNotEndTheSong)
{
    Rig rig;
    rig.addTrack(-1, {});
    rig.addTrack(0, {note(0, 0x90, 60, 100), note(7, 0x80, 60, 0), note(4000, 0x90, 62, 100),
                     note(4100, 0x80, 62, 0)});
    rig.addTrack(1, {note(3000, 0x91, 48, 100), note(3100, 0x81, 48, 0)}).setMute(1);
    IMidiTimerServices& front = rig.makeFront();
    front.play();
    rig.cycles(1200); // 6 s: bar 4 ends at 4 s
    EXPECT_EQ(rig.sentWith({0x90}).size(), 2u);
    EXPECT_EQ(rig.sentWith({0x80}).size(), 2u);
    EXPECT_TRUE(rig.sentWith({0x91}).empty());
    expectEndedByItself(rig, front);
}

TEST(EngineFront, ForwardAndBack)
{
    Rig rig;
    addBars(rig, 3);
    IMidiTimerServices& front = rig.makeFront();
    EXPECT_EQ(front.moveBars(-1), -1); // back from bar 1 rewinds
    EXPECT_EQ(front.status().bar, 1);

    EXPECT_EQ(front.moveBars(1), 0);
    EXPECT_EQ(front.status().bar, 2);
    EXPECT_EQ(rig.position.text, "002:01:000");
    EXPECT_EQ(rig.clock.text, "000:00:02:00");
    EXPECT_EQ(front.moveBars(5), -1); // no track has bar 7
    EXPECT_EQ(front.status().bar, 2);

    // Play from bar 2: its first note goes out in the first cycle, none of bar 1 at all.
    rig.service->clearEmitted();
    front.play();
    rig.cycles(10);
    const std::vector<Out> sent = rig.sentWith({0x90});
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].time - kStartTime, kLatencyMs); // bar 2's first tick is the play's start
    EXPECT_EQ(sent[0].bytes[1], 60 + 4 % 12);
    front.stop();
}

TEST(EngineFront, KeySignatureCommandChangesNothing)
{
    Rig rig;
    IMidiTimerServices& front = rig.makeFront();
    const std::string before = front.positionText();
    EXPECT_TRUE(front.command(EngineCommand::keyPlayed));
    EXPECT_EQ(front.positionText(), before);
    EXPECT_TRUE(rig.owner.posted.empty());
}

TEST(EngineFront, TempoAndMeterEventsAreForwardedToTheOwner)
{
    Rig rig;
    rig.addTrack(-1, {meta(0, {0x51, 0x03, 0x06, 0x1A, 0x80}), meta(0, {0x58, 0x04, 0x03, 0x02, 24, 8})});
    rig.addTrack(0, {note(0, 0x90, 60, 100), note(10, 0x80, 60, 0)});
    IMidiTimerServices& front = rig.makeFront();
    front.play();
    rig.cycles(3);
    EXPECT_EQ(rig.owner.posted, (std::vector<int>{EngineCommand::tempoPlayed, EngineCommand::meterPlayed}));
    EXPECT_EQ(front.beatsPerMinute(), 150);
    int numerator = 0;
    int denominator = 0;
    front.meter(numerator, denominator);
    EXPECT_EQ(numerator, 3);
    EXPECT_EQ(denominator, 4);
    front.stop();
}

// Stop in the middle of held notes, with a muted track, a looping track and Endless Loop:
// afterwards every note that went out has its note-off.
TEST(EngineFront, NoNoteSoundsAfterStop)
{
    struct Case {
        const char* name;
        bool mute;
        int loops;
        bool endless;
        int cycles;
    };
    const Case cases[] = {
        {"held notes", false, 0, false, 150},    {"muted mid-note", true, 0, false, 300},
        {"looping track", false, 2, false, 900}, {"endless loop", false, 0, true, 1300},
        {"paused", false, 0, false, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.addTrack(-1, {});
        IMidiTrack& chords = rig.addTrack(0, {note(0, 0x90, 60, 100), note(0, 0x90, 64, 100),
                                              note(1800, 0x80, 60, 0), note(1800, 0x80, 64, 0)});
        rig.addTrack(1, {note(100, 0x91, 40, 100), note(3000, 0x81, 40, 0)});
        IMidiTrack& other = rig.addTrack(2, {note(200, 0x92, 50, 100), note(900, 0x82, 50, 0)});
        // The loopback port's application instance, not the output instance.
        other.setPort(0);
        if (c.loops > 0) {
            chords.setLoopCount(c.loops);
        }
        IMidiTimerServices& front = rig.makeFront();
        front.setEndlessLoop(c.endless ? 1 : 0);
        front.play();
        rig.cycles(c.cycles / 2);
        if (c.mute)
            chords.setMute(1);
        rig.cycles(c.cycles - c.cycles / 2);
        if (std::string(c.name) == "paused") {
            front.pause();
            rig.cycles(20);
        }
        ASSERT_FALSE(rig.sentWith({0x90}).empty());
        front.stop();
        EXPECT_FALSE(front.status().playing);
        rig.cycles(50); // nothing runs any more
        EXPECT_TRUE(rig.noNoteSounds());
    }
}

TEST(EngineFront, PauseHoldsThePlaybackAndContinues)
{
    Rig rig;
    addBars(rig, 2);
    IMidiTimerServices& front = rig.makeFront();
    front.pause(); // at rest: nothing to continue
    EXPECT_FALSE(front.status().playing);
    EXPECT_FALSE(rig.theEngine().isRunOpen());
    front.play();
    rig.cycles(100); // tick 480: the second note has just gone out
    front.pause();
    EXPECT_FALSE(rig.window.timerStarted);
    const std::size_t before = rig.sent().size();
    rig.cycles(100);
    EXPECT_EQ(rig.sent().size(), before);
    front.pause();
    EXPECT_TRUE(rig.window.timerStarted);
    rig.cycles(100);
    EXPECT_GT(rig.sent().size(), before);
    front.stop();
    EXPECT_TRUE(rig.noNoteSounds());
}

// Fast forward shows the end; a play from there has nothing left and stops on its bar line.
TEST(EngineFront, PlayAfterFastForwardPlaysNothing)
{
    Rig rig;
    addBars(rig, 2);
    IMidiTimerServices& front = rig.makeFront();
    front.goToEnd();
    EXPECT_EQ(rig.clock.text, "000:00:04:00");
    // The last sixteenth of the last bar, beats counted from 1 as a playback to the end shows it.
    EXPECT_EQ(rig.position.text, "002:04:" + std::to_string(front.division() * 3 / 4 + 1));
    front.play();
    rig.cycles(500);
    EXPECT_TRUE(rig.sent().empty());
    expectEndedByItself(rig, front);
}

// The clicks keep time with the music whatever the period: 60 clicks in 30 seconds at 120 BPM,
// also when 3 ms cycles do not divide the quarter note.
TEST(EngineFront, ClicksKeepTimeWhenThePeriodDoesNotDivideAQuarter)
{
    Rig rig;
    addBars(rig, 20);
    IMidiTimerServices& front = rig.makeFront();
    front.setTimerSensitivity(3);
    front.metronome().setNote(9, 60, 100);
    front.metronome().setOn(1);
    front.play();
    rig.cycles(10002);
    const std::vector<Out> clicks = rig.sentWith({0x99});
    ASSERT_EQ(clicks.size(), 60u);
    EXPECT_EQ(clicks.back().time - kStartTime, 30000u + 3 + IMidiTimerEngine::kStampLeadMs);
    front.stop();
}

// A position move while paused ends the paused playback: its sounding notes get their note-offs
// at once, and a later pause has nothing to continue.
TEST(EngineFront, AMoveWhilePausedSilencesThePausedNotes)
{
    struct Case {
        const char* name;
        void (*move)(IMidiTimerServices&);
    };
    const Case cases[] = {
        {"rewind", [](IMidiTimerServices& front) { front.rewind(); }},
        {"forward", [](IMidiTimerServices& front) { EXPECT_EQ(front.moveBars(1), 0); }},
        {"back", [](IMidiTimerServices& front) { front.moveBars(-1); }},
        {"to the end", [](IMidiTimerServices& front) { front.goToEnd(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        addBars(rig, 4);
        rig.addTrack(1, {note(0, 0x91, 40, 100), note(7000, 0x81, 40, 0)}); // held for bars
        IMidiTimerServices& front = rig.makeFront();
        front.play();
        rig.cycles(150);
        front.pause();
        ASSERT_FALSE(rig.sentWith({0x91}).empty());
        c.move(front);
        EXPECT_TRUE(rig.noNoteSounds());
        front.pause(); // nothing paused any more: nothing continues
        EXPECT_FALSE(front.status().playing);
        EXPECT_FALSE(rig.theEngine().isRunOpen());
    }
}

// Play after Forward goes on from where the position stands, each message at its own time, as a
// playback that reached the same place without the move goes on there: into a looping track's
// later pass, and after a Forward refused in the last bar, where a playback had stopped.
TEST(EngineFront, PlayAfterForwardGoesOnFromWhereThePositionStands)
{
    // A note on every beat for eight bars, and a one-bar figure played eight times.
    const auto addSong = [](Rig& rig) {
        addBars(rig, 8);
        rig.addTrack(1, {note(0, 0x91, 50, 100), note(100, 0x81, 50, 0), note(960, 0x91, 52, 100),
                         note(1060, 0x81, 52, 0)})
            .setLoopCount(7);
    };
    using Placing = std::function<void(Rig&, IMidiTimerServices&)>;
    const Placing intoTheLastBar = [](Rig& rig, IMidiTimerServices& front) {
        front.play();
        rig.cycles(2810); // just into the last bar
        front.stop();
        EXPECT_EQ(front.status().bar, 8);
    };
    struct Case {
        const char* name;
        // Where Play starts, in ms of the song's time after the place the song was played from.
        std::uint32_t into;
        Placing move;
        Placing withoutMove;
    };
    const Case cases[] = {
        {"forward into the figure's fifth pass", 8000,
         [](Rig&, IMidiTimerServices& front) {
             for (int i = 0; i < 4; ++i)
                 EXPECT_EQ(front.moveBars(1), 0);
         },
         [](Rig&, IMidiTimerServices&) {}},
        {"forward refused in the last bar, stopped in it", 0,
         [&](Rig& rig, IMidiTimerServices& front) {
             intoTheLastBar(rig, front);
             EXPECT_EQ(front.moveBars(1), -1);
         },
         intoTheLastBar},
    };
    constexpr std::uint32_t kListenMs = 1900;
    // What the song sent after Play, for `ms`, its times counted from Play.
    const auto playFrom = [&](const Placing& place, std::uint32_t ms) {
        Rig rig;
        addSong(rig);
        IMidiTimerServices& front = rig.makeFront();
        place(rig, front);
        rig.service->advanceClock(100);
        const std::uint32_t start = rig.service->now();
        front.play();
        while (rig.service->now() - start < ms &&
               (rig.theEngine().isRunOpen() || rig.theEngine().isFillRequested()))
            rig.cycle();
        front.stop();
        std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> sent;
        for (const Out& m : rig.sent())
            if (m.time >= start)
                sent.emplace_back(m.time - start, m.bytes);
        return sent;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto heard = playFrom(c.move, kListenMs + 100);
        auto expected = playFrom(c.withoutMove, c.into + kListenMs + 100);
        std::erase_if(heard, [&](const auto& m) { return m.first > kListenMs; });
        std::erase_if(expected, [&](const auto& m) {
            return m.first < c.into + kLatencyMs || m.first > c.into + kListenMs;
        });
        for (auto& m : expected)
            m.first -= c.into;
        ASSERT_GT(expected.size(), 4u);
        EXPECT_EQ(heard, expected);
    }
}
