// A track lent to the engine front in place of the song (the rhythm editor's pattern), on the
// virtual clock: it plays alone from its start, each message at its time, wherever the song stood;
// taken back, the song stands where it stood (position, clock, tempo and meter), and Play goes on
// from there exactly as it would had nothing played in between.
#include "engine_test_support.h"

#include <functional>
#include <set>
#include <string>

using namespace enginetest;

namespace
{

constexpr std::uint32_t kNinetyBpm = 666667;

// Bars 1 and 2 in 4/4 at 120 BPM, then 3/4 at 90 BPM from bar 3 (tick 3840); a short note on
// every beat, each a key of its own, to bar 12. The front takes the song as after an open.
IMidiTimerServices& songOnFront(Rig& rig)
{
    IMidiTrack& conductor = rig.addTrack(-1, {timeSignature(0, 4, 2), tempoEvent(0, 500000),
                                              tempoEvent(3840, kNinetyBpm), timeSignature(3840, 3, 2)});
    conductor.buildMeterMap();
    conductor.buildTempoMap();
    std::vector<At> beats;
    for (std::uint32_t beat = 0; beat < 38; ++beat) {
        const int key = 40 + static_cast<int>(beat);
        beats.push_back(note(480 * beat, 0x90, key, 100));
        beats.push_back(note(480 * beat + 240, 0x80, key, 0));
    }
    rig.addTrack(0, beats);
    IMidiTimerServices& front = rig.makeFront();
    front.reset();
    front.followSong();
    return front;
}

// Two bars of kicks on every beat on channel 10, at the song's division, optionally beginning
// with a tempo of 200 BPM.
std::unique_ptr<IMidiTrack> pattern(const Rig& rig, bool withTempo)
{
    auto track = std::make_unique<IMidiTrack>(3, 480);
    track->setSong(rig.song);
    track->setChannel(9);
    std::uint32_t previous = 0;
    auto add = [&](const At& at) {
        track->addEvent(
            CEvent(static_cast<int>(at.tick - previous), at.kind, at.bytes.data(), at.bytes.size()));
        previous = at.tick;
    };
    if (withTempo)
        add(tempoEvent(0, 300000));
    for (std::uint32_t beat = 0; beat < 8; ++beat) {
        add(note(480 * beat, 0x99, 36, 110));
        add(note(480 * beat + 120, 0x89, 36, 0));
    }
    return track;
}

std::uint32_t now(const Rig& rig)
{
    return rig.service->now();
}

void runFor(Rig& rig, std::uint32_t ms)
{
    const std::uint32_t until = now(rig) + ms;
    IMidiTimerEngine& engine = rig.theEngine();
    while (now(rig) < until && (engine.isRunOpen() || engine.isFillRequested()))
        rig.cycle();
}

// The song's messages (the pattern's channel left out) stamped from `from` on, with their times
// counted from it.
std::vector<Out> songSentFrom(const Rig& rig, std::uint32_t from)
{
    std::vector<Out> out;
    for (Out m : rig.sent()) {
        if (m.time < from || m.bytes.empty() || (m.bytes[0] & 0x0F) == 9)
            continue;
        m.time -= from;
        out.push_back(m);
    }
    return out;
}

// What the front shows and stands in.
struct Shown {
    std::string position;
    std::string clock;
    int bar = 0;
    int beat = 0;
    int tick = 0;
    int bpm = 0;
    int numerator = 0;
    int denominator = 0;
    bool operator==(const Shown&) const = default;
};

Shown shown(const Rig& rig, const IMidiTimerServices& front)
{
    Shown s{rig.position.text,   rig.clock.text,      front.status().bar,
            front.status().beat, front.status().tick, front.beatsPerMinute()};
    front.meter(s.numerator, s.denominator);
    return s;
}

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << s.position << " " << s.clock << " (" << s.bar << ":" << s.beat << ":" << s.tick << ") "
               << s.bpm << " BPM " << s.numerator << "/" << s.denominator;
}

std::string textOf(const Out& m)
{
    std::string text = std::to_string(m.time) + " ms:";
    for (std::uint8_t b : m.bytes)
        text += " " + std::to_string(b);
    return text;
}

// Where the song stands before the loan.
using Placing = std::function<void(Rig&, IMidiTimerServices&)>;

void playAndStop(Rig& rig, IMidiTimerServices& front, std::uint32_t ms)
{
    front.play();
    runFor(rig, ms);
    front.stop();
}

} // namespace

TEST(EngineFrontLend, TheSongGoesOnWhereItStoodAfterALentTrackPlayed)
{
    enum class Lent { toItsEnd, stoppedMidway, takenBackPlaying };
    struct Case {
        const char* name;
        Placing place;
        Lent lent;
        bool tempoInPattern;
    };
    const Placing atTheStart = [](Rig&, IMidiTimerServices&) {};
    const Placing forwardToBar4 = [](Rig&, IMidiTimerServices& front) {
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(front.moveBars(1), 0);
    };
    // Into bar 3 (the 3/4 at 90 BPM), half a beat after its second beat.
    const Placing stoppedInBar3 = [](Rig& rig, IMidiTimerServices& front) { playAndStop(rig, front, 5000); };
    const Placing autoRewound = [](Rig& rig, IMidiTimerServices& front) {
        front.setRewindAfterStop(1);
        playAndStop(rig, front, 5000);
    };
    const Case cases[] = {
        {"at the start, the pattern to its end", atTheStart, Lent::toItsEnd, false},
        {"at the start, the pattern stopped midway", atTheStart, Lent::stoppedMidway, false},
        {"at the start, a pattern with a tempo to its end", atTheStart, Lent::toItsEnd, true},
        {"at bar 4, the pattern to its end", forwardToBar4, Lent::toItsEnd, false},
        {"at bar 4, a pattern with a tempo taken back while it plays", forwardToBar4, Lent::takenBackPlaying,
         true},
        {"stopped in bar 3, the pattern to its end", stoppedInBar3, Lent::toItsEnd, false},
        {"stopped in bar 3, a pattern with a tempo stopped midway", stoppedInBar3, Lent::stoppedMidway, true},
        {"auto rewound, the pattern to its end", autoRewound, Lent::toItsEnd, false},
    };
    constexpr std::uint32_t kListenMs = 6000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The song played from where it stands, with nothing lent in between.
        std::vector<Out> expected;
        Shown before;
        {
            Rig rig;
            IMidiTimerServices& front = songOnFront(rig);
            c.place(rig, front);
            rig.service->advanceClock(100);
            before = shown(rig, front);
            const std::uint32_t start = now(rig);
            front.play();
            runFor(rig, kListenMs);
            expected = songSentFrom(rig, start);
            front.stop();
        }
        ASSERT_GT(expected.size(), 10u);

        Rig rig;
        IMidiTimerServices& front = songOnFront(rig);
        c.place(rig, front);
        rig.service->advanceClock(100);
        ASSERT_EQ(shown(rig, front), before);
        const std::unique_ptr<IMidiTrack> lent = pattern(rig, c.tempoInPattern);
        const std::size_t sentBefore = rig.sent().size();
        front.lend(*lent);
        EXPECT_EQ(rig.position.text, "001:01:000");
        const std::uint32_t patternStart = now(rig);
        front.play();
        switch (c.lent) {
        case Lent::toItsEnd:
            runFor(rig, 10000);
            EXPECT_FALSE(front.status().playing);
            break;
        case Lent::stoppedMidway:
            runFor(rig, 1100);
            front.stop();
            break;
        case Lent::takenBackPlaying:
            runFor(rig, 1100);
            break;
        }
        front.takeBack();
        EXPECT_FALSE(front.status().playing);

        // The pattern played alone, from its start, a kick on each beat of its tempo.
        const std::vector<Out> kicks = rig.sentWith({0x99});
        ASSERT_FALSE(kicks.empty());
        EXPECT_EQ(kicks.size(), c.lent == Lent::toItsEnd ? 8u : c.tempoInPattern ? 4u : 3u);
        const std::uint32_t beatMs = c.tempoInPattern ? 300 : 500;
        for (std::size_t k = 0; k < kicks.size(); ++k)
            EXPECT_EQ(kicks[k].time - patternStart, kLatencyMs + k * beatMs) << "kick " << k + 1;
        const std::vector<Out> whileLent = rig.sent();
        for (std::size_t i = sentBefore; i < whileLent.size(); ++i)
            EXPECT_EQ(whileLent[i].bytes[0] & 0x0F, 9) << "the song sounded while the pattern played";
        EXPECT_TRUE(rig.noNoteSounds());

        // The song stands where it stood.
        EXPECT_EQ(shown(rig, front), before);

        // Play goes on from there, each message at its own time: one note-on per instant, and
        // every message as it would have gone out had nothing been lent.
        const std::uint32_t start = now(rig);
        front.play();
        runFor(rig, kListenMs);
        const std::vector<Out> heard = songSentFrom(rig, start);
        std::set<std::uint32_t> instants;
        for (const Out& m : heard) {
            if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes.size() >= 3 && m.bytes[2] > 0) {
                EXPECT_TRUE(instants.insert(m.time).second) << "two note-ons at " << m.time << " ms";
            }
        }
        EXPECT_EQ(heard.size(), expected.size());
        for (std::size_t i = 0; i < std::min(heard.size(), expected.size()); ++i) {
            EXPECT_EQ(heard[i].time, expected[i].time) << "message " << i + 1 << ": " << textOf(heard[i]);
            EXPECT_EQ(heard[i].bytes, expected[i].bytes) << "message " << i + 1 << ": " << textOf(heard[i]);
        }
        front.stop();
        EXPECT_TRUE(rig.noNoteSounds());
    }
}

// A song opened while a track is lent (the front reset) is played from its start: nothing of the
// place the old song stood at comes back.
TEST(EngineFrontLend, ASongOpenedWhileATrackIsLentPlaysFromItsStart)
{
    Rig rig;
    IMidiTimerServices& front = songOnFront(rig);
    playAndStop(rig, front, 5000);
    const std::unique_ptr<IMidiTrack> lent = pattern(rig, false);
    front.lend(*lent);
    front.reset();
    front.followSong();
    EXPECT_EQ(rig.position.text, "001:01:000");
    rig.service->advanceClock(100);
    const std::uint32_t start = now(rig);
    front.play();
    runFor(rig, 1200);
    const std::vector<Out> heard = songSentFrom(rig, start);
    std::vector<std::pair<std::uint32_t, int>> ons;
    for (const Out& m : heard)
        if (m.bytes[0] == 0x90)
            ons.emplace_back(m.time, m.bytes[1]);
    // The beats of bar 1, half a second apart, from the first.
    EXPECT_EQ(ons, (std::vector<std::pair<std::uint32_t, int>>{
                       {kLatencyMs, 40}, {kLatencyMs + 500, 41}, {kLatencyMs + 1000, 42}}));
    EXPECT_TRUE(rig.sentWith({0x99}).empty());
    front.stop();
}
