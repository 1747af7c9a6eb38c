// The engine on its own threads (cycle, fill, input) over the virtual service. The service's
// clock is a manual one that a helper thread of normal priority moves on, one cycle's period at a
// time, whenever a thread waits in pace: the cycle thread (real-time priority where the system
// allows it) sleeps in every pace instead of spinning on a free-running clock, so it never starves
// the fill thread, the test thread or other tests on a machine with few cores. Every wait is for
// a state, never for a time, and each test takes as few hand-overs as its point needs, so a
// loaded machine makes the tests slower but never makes them fail. The test thread plays thread
// 1: it delivers the posted ids to the front and drives the transport.
// These tests look for hangs, lost hand-overs and data races (run them under ThreadSanitizer).
#include "engine_test_support.h"
#include "model/Take.h"
#include "support/PollUntil.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace enginetest;

namespace
{

// A rig whose clock moves only while a thread waits in pace, by `step` milliseconds at a time
// (the engine's period: one hand-over per cycle).
class ThreadedRig : public Rig
{
  public:
    explicit ThreadedRig(std::uint32_t step = 5) : Rig(midiservice::ClockMode::Manual)
    {
        m_Driver = std::thread([this, step] {
            while (!m_Stop.load()) {
                if (service->blockedPacers() > 0) {
                    service->advanceClock(step);
                    std::this_thread::yield();
                } else {
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
            }
        });
    }
    ~ThreadedRig()
    {
        // The engine halts and joins while the clock still moves (its cycle may be in pace).
        front.reset();
        engine.reset();
        m_Stop = true;
        m_Driver.join();
    }

  private:
    std::atomic<bool> m_Stop{false};
    std::thread m_Driver;
};

// Polls for `done` while delivering what the threads post to the window, as its event loop would.
template <class Done> bool pumpUntil(Rig& rig, Done done)
{
    const bool reached = pollUntil(
        [&] {
            if (done())
                return true;
            rig.deliver();
            return false;
        },
        std::chrono::seconds(60), std::chrono::microseconds(200));
    rig.deliver();
    return reached;
}

// `bars` bars of 4/4 with held chords on two tracks and a quick line on a third.
void addSong(Rig& rig, int bars)
{
    rig.addTrack(-1, {meta(0, {0x51, 0x03, 0x07, 0xA1, 0x20}), meta(0, {0x58, 0x04, 0x04, 0x02, 24, 8})});
    std::vector<At> chords;
    std::vector<At> bass;
    std::vector<At> line;
    for (int b = 0; b < bars; ++b) {
        const auto start = static_cast<std::uint32_t>(1920 * b);
        chords.push_back(note(start, 0x90, 60, 90));
        chords.push_back(note(start, 0x90, 64, 90));
        chords.push_back(note(start + 1900, 0x80, 60, 0));
        chords.push_back(note(start + 1900, 0x80, 64, 0));
        bass.push_back(note(start, 0x91, 36, 100));
        bass.push_back(note(start + 960, 0x81, 36, 0));
        for (int s = 0; s < 16; ++s) {
            const auto at = start + static_cast<std::uint32_t>(120 * s);
            line.push_back(note(at, 0x92, 70 + s % 5, 80));
            line.push_back(note(at + 60, 0x82, 70 + s % 5, 0));
        }
    }
    rig.addTrack(0, chords);
    rig.addTrack(1, bass);
    rig.addTrack(2, line);
}

std::size_t takeSize(IMidiTimerEngine& engine)
{
    return engine.recordedTake().size();
}

// Plays a note on and off into the port and waits for thru (filter 4: to channel 4) to pass both
// on: each goes out exactly once.
void expectNotePassedThrough(Rig& rig, std::uint32_t port)
{
    ASSERT_EQ(rig.service->playInto(port, {0x90, 40, 100}), 0);
    ASSERT_EQ(rig.service->playInto(port, {0x80, 40, 0}), 0);
    for (int i = 0; i < 600000 && rig.sentWith({0x83}).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_EQ(rig.sentWith({0x93}).size(), 1u);
    EXPECT_EQ(rig.sentWith({0x83}).size(), 1u);
}

} // namespace

TEST(EngineThreads, PlaysToTheEndAndStopsThere)
{
    ThreadedRig rig;
    addSong(rig, 2);
    IMidiTimerServices& front = rig.makeFront(IMidiTimerEngine::Threads::started);
    front.setRewindAfterStop(1);
    front.play();
    ASSERT_TRUE(pumpUntil(rig, [&] { return !front.status().playing; }));
    EXPECT_EQ(rig.owner.posted.back(), EngineCommand::endOfData);
    // What the engine handed to the service goes out at its stamp, after its time; this clock
    // moves only while the engine paces, so messages still held for their stamps when playback
    // stopped would never go out here. Time passes on its own in use: the clock is moved on.
    rig.service->advanceClock(2000);
    EXPECT_EQ(rig.sentWith({0x92}).size(), 32u);
    EXPECT_EQ(rig.position.text, "001:01:000");
    EXPECT_TRUE(rig.noNoteSounds());
}

TEST(EngineThreads, StopInTheMiddleLeavesNoNoteSounding)
{
    // Stops at twenty places spread over the first two bars (the song repeats itself bar by bar),
    // with cycles of 20 ms: a few hundred hand-overs in all.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ThreadedRig rig(20);
        addSong(rig, 50);
        IMidiTimerServices& front = rig.makeFront(IMidiTimerEngine::Threads::started);
        front.setTimerSensitivity(20);
        if (round % 2 == 1)
            rig.tracks.elementAtPosition(2)->setMute(1);
        front.play();
        const std::uint64_t until = 100u + 197u * static_cast<std::uint64_t>(round);
        ASSERT_TRUE(pumpUntil(rig, [&] { return front.engine().songTick() >= until; }));
        if (round % 3 == 0)
            rig.tracks.elementAtPosition(3)->setMute(1); // muted while its notes sound
        front.stop();
        EXPECT_FALSE(front.engine().isRunOpen());
        EXPECT_TRUE(rig.noNoteSounds());
    }
}

TEST(EngineThreads, PauseAndContinueManyTimes)
{
    ThreadedRig rig;
    addSong(rig, 4);
    IMidiTimerServices& front = rig.makeFront(IMidiTimerEngine::Threads::started);
    front.setEndlessLoop(1); // the clock runs far ahead of real time: it would reach any end in a moment
    front.play();
    for (int i = 0; i < 30; ++i) {
        const std::uint64_t from = front.engine().songTick();
        ASSERT_TRUE(pumpUntil(rig, [&] { return front.engine().songTick() != from; }));
        front.pause();
        const std::uint64_t held = front.engine().songTick();
        rig.deliver();
        EXPECT_EQ(front.engine().songTick(), held);
        front.pause();
    }
    front.stop();
    EXPECT_TRUE(rig.noNoteSounds());
}

TEST(EngineThreads, EndlessLoopRunsUntilStopped)
{
    ThreadedRig rig;
    addSong(rig, 1);
    IMidiTimerServices& front = rig.makeFront(IMidiTimerEngine::Threads::started);
    front.setEndlessLoop(1);
    front.play();
    ASSERT_TRUE(pumpUntil(rig, [&] { return rig.sentWith({0x91}).size() >= 5; }));
    EXPECT_TRUE(front.status().playing);
    front.stop();
    EXPECT_TRUE(rig.noNoteSounds());
}

// Input played into the loopback port reaches the input thread: it is recorded on the armed
// track's channel and passed thru to the output.
TEST(EngineThreads, RecordsWhatArrivesOnTheInputPort)
{
    ThreadedRig rig;
    addSong(rig, 20);
    IMidiTrack& armed = *rig.tracks.elementAtPosition(2);
    IMidiTimerServices& front = rig.makeFront(IMidiTimerEngine::Threads::started);
    front.setRecordTrack(2);
    front.record();
    ASSERT_TRUE(pumpUntil(rig, [&] { return !front.engine().status().countingOff; }));
    const std::uint32_t loopback = rig.loopbackPort();
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(rig.service->playInto(loopback, {0x90, static_cast<std::uint8_t>(40 + i), 100}), 0);
        ASSERT_EQ(rig.service->playInto(loopback, {0x80, static_cast<std::uint8_t>(40 + i), 0}), 0);
        ASSERT_EQ(rig.service->playInto(loopback, {0x95, 30, 100}), 0); // another channel
        ASSERT_EQ(rig.service->playInto(loopback, {0x85, 30, 0}), 0);
    }
    ASSERT_TRUE(pumpUntil(rig, [&] { return takeSize(front.engine()) >= 20; }));
    rig.owner.keepTake = true;
    front.stopRecording();
    const std::optional<Take> take = front.keptTake();
    ASSERT_TRUE(take.has_value());
    keepTake(armed, *rig.tracks.elementAtPosition(1), *take);
    EXPECT_EQ(armed.eventCount(), 20u);
    EXPECT_TRUE(rig.noNoteSounds());
}

TEST(EngineThreads, ShutdownAtRestAndWhilePlaying)
{
    for (int round = 0; round < 10; ++round) {
        ThreadedRig rig;
        addSong(rig, 4);
        IMidiTimerServices& front = rig.makeFront(IMidiTimerEngine::Threads::started);
        if (round % 2 == 1) {
            front.play();
            ASSERT_TRUE(pumpUntil(rig, [&] { return front.engine().songTick() >= 200; }));
        }
        rig.front.reset(); // stops, wakes the input thread through the Stop Instance, joins
        EXPECT_TRUE(rig.noNoteSounds());
    }
}

// Without an input port the input thread has nothing to receive from: it sleeps until a port is
// chosen (then receives from it at once) or until the engine goes (which must not hang on it).
TEST(EngineThreads, TheInputThreadWaitsForAnInputPort)
{
    for (const bool chooseLater : {true, false}) {
        Rig rig(midiservice::ClockMode::Virtual, kStartTime, /*chooseInput=*/false);
        IMidiTimerServices& front = rig.makeFront(IMidiTimerEngine::Threads::started);
        front.setThruFilter(4, 0);
        if (chooseLater) {
            ASSERT_EQ(rig.connection->selectInputPort("MPU Virtual Loopback"), 0);
            expectNotePassedThrough(rig, rig.loopbackPort());
        }
        rig.front.reset();
        rig.engine.reset();
    }
}

// The input thread waits in receive on the input port it began with; choosing another port must
// reach it at once: what the new port brings is played through, with no restart.
TEST(EngineThreads, AnotherInputPortTakesEffectAtOnce)
{
    auto ports = midiservice::VirtualMidiService::defaultPorts();
    ports.push_back({"MPU Keyboard", midiservice::kAttributeInput, false});
    Rig rig(midiservice::ClockMode::Virtual, kStartTime, /*chooseInput=*/true, ports);
    IMidiTimerServices& front = rig.makeFront(IMidiTimerEngine::Threads::started);
    front.setThruFilter(4, 0);
    const std::uint32_t old = rig.connection->inputInstance();
    for (int i = 0; i < 600000 && rig.service->blockedReceivers(old) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_EQ(rig.service->blockedReceivers(old), 1u);
    ASSERT_EQ(rig.connection->selectInputPort("MPU Keyboard - my keys"), 0);
    ASSERT_NE(rig.connection->inputInstance(), old);
    expectNotePassedThrough(rig, rig.portNamed("MPU Keyboard"));
    rig.front.reset();
    rig.engine.reset();
}

// The same loopback as input and output on the engine's own threads: a note played in goes out
// nowhere, once, and the input thread comes back to wait (before, it fed the note back to itself
// for ever at a full core).
TEST(EngineThreads, ThruDoesNotFeedBackThroughALoopback)
{
    Rig rig(midiservice::ClockMode::Virtual, kStartTime);
    ASSERT_EQ(rig.connection->selectOutputPort("MPU Virtual Loopback"), 0);
    IMidiTimerServices& front = rig.makeFront(IMidiTimerEngine::Threads::started);
    const std::uint32_t input = rig.connection->inputInstance();
    ASSERT_EQ(rig.service->playInto(rig.loopbackPort(), {0x90, 40, 100}), 0);
    ASSERT_EQ(rig.service->playInto(rig.loopbackPort(), {0x80, 40, 0}), 0);
    pollUntil(
        [&] {
            return rig.sent().size() >= 100 ||
                   (rig.service->keptMessages(input) == 0 && rig.service->blockedReceivers(input) == 1);
        },
        std::chrono::seconds(60), std::chrono::milliseconds(1));
    EXPECT_EQ(rig.service->keptMessages(input), 0u);
    EXPECT_TRUE(rig.sent().empty()) << rig.sent().size() << " messages went out";
    rig.front.reset();
    rig.engine.reset();
    (void)front;
}

// On the machine's clock the cycle paces for real: a short play ends by itself on the bar line.
TEST(EngineThreads, PlaysOnTheRealClock)
{
    Rig rig(midiservice::ClockMode::Real);
    rig.addTrack(-1, {});
    rig.addTrack(0, {note(0, 0x90, 60, 100), note(200, 0x80, 60, 0)});
    IMidiTimerServices& front = rig.makeFront(IMidiTimerEngine::Threads::started);
    front.setTempo(480); // a bar of 4/4 lasts 500 ms
    front.play();
    ASSERT_TRUE(pumpUntil(rig, [&] { return !front.status().playing; }));
    const std::vector<Out> sent = rig.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{0x90, 60, 100}));
    EXPECT_EQ(sent[1].bytes, (std::vector<std::uint8_t>{0x80, 60, 0}));
    EXPECT_EQ(rig.owner.posted, (std::vector<int>{EngineCommand::endOfData}));
}
