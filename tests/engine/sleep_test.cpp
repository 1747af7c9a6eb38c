// The cycle thread sleeps through the cycles that have nothing to do and runs them afterwards,
// back to back, before the next one that has work; whatever the user changes meanwhile wakes it.
// On the virtual clock the tests drive the cycles as the thread does (the same plan, the same
// catching up after a wake) and compare everything that went out with a run that wakes on every
// period; on the manual clock the real thread is woken while the clock stands still.
#include "engine_test_support.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace enginetest;

namespace
{

struct Action {
    std::uint32_t atMs; // after the start of the run; never on a period's boundary
    std::function<void(Rig&)> act;
};

struct RunFigures {
    int cycles = 0;   // cycles run
    int slept = 0;    // cycles that ran after their time, in a batch
    int playing = 0;  // actions that came while the cycle ran (not stopped or paused)
    int cutShort = 0; // sleeps an action woke before their end
};

// Plays for `totalMs` of the clock as the cycle thread does. Sleeping, each turn asks the engine
// how many cycles on the next one with work falls, moves the clock there and runs them all; an
// action that falls within the sleep wakes it: the cycles whose time has come run first, holding
// their tempo, then the action, then a new plan. Without sleeping, every cycle runs at its time.
// While the cycle is stopped or paused the clock moves on to the next action.
RunFigures runAsTheThread(Rig& rig, std::uint32_t totalMs, const std::vector<Action>& actions, bool sleeping)
{
    IMidiTimerEngine& engine = rig.theEngine();
    const auto period = static_cast<std::uint32_t>(engine.status().period);
    RunFigures figures;
    std::uint32_t now = 0;  // the clock, from the start of the run
    std::uint32_t base = 0; // the time of the last cycle run
    std::size_t next = 0;
    auto moveClockTo = [&](std::uint32_t time) {
        if (time > now)
            rig.service->advanceClock(time - now);
        now = std::max(now, time);
    };
    auto runCycles = [&](std::uint32_t count, bool holdTempo) {
        figures.cycles += static_cast<int>(count);
        for (std::uint32_t done = 0; done < count; ++done) {
            engine.cycleStep(!holdTempo && done + 1 == count);
            if (engine.isFillRequested())
                engine.fillStep();
        }
        base += count * period;
        rig.deliver();
    };
    bool runBegins = true; // the first cycle of a run is paced alone
    while (base + period <= totalMs) {
        if (engine.isFillRequested())
            engine.fillStep();
        if (!engine.isRunOpen()) {
            if (next == actions.size())
                break;
            moveClockTo(actions[next].atMs);
            actions[next++].act(rig);
            rig.deliver();
            base = now;
            runBegins = true;
            continue;
        }
        const std::uint32_t cycles = sleeping && !runBegins ? engine.cyclesToWork() : 1;
        runBegins = false;
        const std::uint32_t end = base + cycles * period;
        // An action, or the end of the run, within the sleep.
        const bool acts = next < actions.size() && actions[next].atMs < end;
        if (acts || end > totalMs) {
            const std::uint32_t at = std::max(acts ? actions[next].atMs : totalMs, base);
            moveClockTo(at);
            const std::uint32_t come = (at - base) / period;
            figures.slept += static_cast<int>(come);
            runCycles(come, true);
            if (!acts)
                break;
            ++figures.playing;
            figures.cutShort += cycles > 1 ? 1 : 0;
            actions[next++].act(rig);
            rig.deliver();
            continue;
        }
        moveClockTo(end);
        figures.slept += static_cast<int>(cycles) - 1;
        runCycles(cycles, false);
    }
    moveClockTo(totalMs);
    return figures;
}

// A sparse song with tempo and meter changes, a gap of several bars and a click on every beat.
void addSong(Rig& rig)
{
    rig.addTrack(-1, {
                         meta(900, {0x51, 0x03, 0x0F, 0x42, 0x40}), // 60 BPM
                         meta(1500, {0x58, 0x04, 0x06, 0x03, 24, 8}),
                         meta(2100, {0x51, 0x03, 0x03, 0xD0, 0x90}), // 240 BPM
                     });
    rig.addTrack(0, {note(0, 0x90, 60, 100), note(7, 0x80, 60, 0), note(1000, 0x90, 62, 90),
                     note(1013, 0x80, 62, 0), note(2999, 0x90, 64, 80), note(3000, 0x80, 64, 0),
                     note(6000, 0x90, 65, 70), note(6001, 0x80, 65, 0), note(9000, 0x90, 67, 70),
                     note(9600, 0x80, 67, 0)});
    rig.addTrack(1, {note(480, 0x91, 48, 100), note(2880, 0x81, 48, 0), note(5000, 0x91, 50, 100),
                     note(8000, 0x81, 50, 0)});
}

struct Outcome {
    std::vector<Out> sent;
    std::vector<int> posted;
    std::string position;
    std::uint64_t songTick = 0;
    RunFigures figures;
};

Outcome play(int period, const std::vector<Action>& actions, int mutedTrack, bool sleeping)
{
    Rig rig;
    addSong(rig);
    if (mutedTrack != 0)
        rig.tracks.elementAtPosition(static_cast<std::size_t>(mutedTrack))->setMute(1);
    IMidiTimerServices& front = rig.makeFront();
    front.setTimerSensitivity(period);
    front.metronome().setNote(9, 76, 100);
    front.metronome().setOn(1);
    front.setMetronomeModes(1, 1);
    front.play();
    Outcome outcome;
    outcome.figures = runAsTheThread(rig, 9000, actions, sleeping);
    front.stop();
    rig.service->advanceClock(5000);
    outcome.sent = rig.sent();
    outcome.posted = rig.owner.posted;
    outcome.position = front.positionText();
    outcome.songTick = front.engine().songTick();
    return outcome;
}

std::string describe(const std::vector<Out>& messages)
{
    std::string text;
    for (const Out& message : messages) {
        text += std::to_string(message.time - kStartTime) + ":";
        for (std::uint8_t byte : message.bytes)
            text += " " + std::to_string(byte);
        text += "\n";
    }
    return text;
}

} // namespace

// Whatever the period and whatever the user does while the thread sleeps (a tempo, a stop, a
// mute and an unmute, a pause and a resume), every message, click and notice goes out exactly as
// from a thread that wakes on every period, and the song stands at the same tick; and the
// thread does sleep, through most cycles, with every action falling inside a sleep.
TEST(EngineSleep, SleepingThroughIdleCyclesChangesNothingThatGoesOut)
{
    auto tempo = [](int bpm) { return [bpm](Rig& rig) { rig.front->setTempo(bpm); }; };
    auto mute = [](int track, int on) {
        return [track, on](Rig& rig) {
            rig.tracks.elementAtPosition(static_cast<std::size_t>(track))->setMute(on);
        };
    };
    auto stop = [](Rig& rig) { rig.front->stop(); };
    auto pause = [](Rig& rig) { rig.front->pause(); };
    struct Case {
        const char* name;
        std::vector<Action> actions;
        int mutedTrack = 0; // muted before the start
    };
    const std::vector<Case> cases{
        {"alone", {}},
        {"faster", {{1203, tempo(200)}}},
        {"slower, then faster", {{602, tempo(40)}, {4801, tempo(150)}}},
        {"stop", {{2203, stop}}},
        // Muted from the start, the fill takes the track only a little ahead of the song, so
        // that unmuting it acts on the next fill.
        {"unmute and mute", {{1503, mute(3, 0)}, {5001, mute(3, 1)}}, 3},
        {"pause and resume", {{1403, pause}, {2001, pause}}},
    };
    for (int period : {1, 5, 7, 20}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << period << " ms, " << c.name);
            const Outcome awake = play(period, c.actions, c.mutedTrack, false);
            const Outcome sleeping = play(period, c.actions, c.mutedTrack, true);
            EXPECT_EQ(describe(sleeping.sent), describe(awake.sent));
            EXPECT_EQ(sleeping.posted, awake.posted);
            EXPECT_EQ(sleeping.position, awake.position);
            EXPECT_EQ(sleeping.songTick, awake.songTick);
            EXPECT_GT(awake.sent.size(), 10u);
            EXPECT_GT(sleeping.figures.slept, sleeping.figures.cycles / 2);
            EXPECT_EQ(sleeping.figures.cutShort, sleeping.figures.playing);
            EXPECT_EQ(sleeping.figures.cycles, awake.figures.cycles);
        }
    }
}

// On the machine's threads, over a manual clock that the test alone moves: the cycle thread
// asleep is woken by a tempo change and catches up on the cycles whose time has come, and by a
// stop, which returns, both while the clock stands still. A watchdog moves the clock far on if
// the thread never wakes, so that a lost wake-up fails the test rather than hanging it.
TEST(EngineSleep, ATempoChangeAndAStopWakeTheSleepingThreadAtOnce)
{
    Rig rig(midiservice::ClockMode::Manual);
    rig.addTrack(-1, {});
    rig.addTrack(0, {note(0, 0x90, 60, 100), note(1920, 0x80, 60, 0)});
    IMidiTimerServices& front = rig.makeFront(IMidiTimerEngine::Threads::started);
    IMidiTimerEngine& engine = front.engine();
    std::atomic<bool> done{false};
    std::atomic<bool> fired{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 6000 && !done.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!done.load()) {
            fired = true;
            rig.service->advanceClock(1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Waits for the cycle thread to have run `cycles` cycles and to sleep again.
    auto settle = [&](std::uint64_t cycles) {
        while ((engine.cyclesRun() < cycles || rig.service->blockedPacers() == 0) && !fired.load())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        return engine.cyclesRun();
    };

    front.play();
    settle(0); // the first pace of the run
    rig.service->advanceClock(5);
    ASSERT_EQ(settle(1), 1u); // tick 0's note went out; the next work is 20 cycles away
    rig.service->advanceClock(12);
    front.setTempo(240);
    // The two cycles whose time had come ran without the clock moving; the next follows the tempo.
    EXPECT_EQ(settle(3), 3u);
    const std::uint32_t clock = rig.service->now();
    EXPECT_EQ(clock, kStartTime + 17);
    rig.service->advanceClock(3);
    EXPECT_EQ(settle(4), 4u);
    front.stop(); // returns though the clock stands still
    EXPECT_EQ(rig.service->now(), kStartTime + 20);
    done = true;
    watchdog.join();
    EXPECT_FALSE(fired.load());
    rig.front.reset();
}
