// The position display, the end-of-song stop and the moves in meters other than 4/4 and through
// tempo changes, on the virtual clock: the position follows the music in the order of the song,
// whether a meter or tempo comes from the song's events, its maps or the front's settings, and
// in whatever order the settings arrive.
#include "engine_test_support.h"

#include <utility>

using namespace enginetest;

namespace
{

// One short note every eighth from tick 0 to `last` (inclusive) on channel 1.
std::vector<At> eighths(std::uint32_t last)
{
    std::vector<At> events;
    for (std::uint32_t tick = 0; tick <= last; tick += 240) {
        events.push_back(note(tick, 0x90, 60, 100));
        events.push_back(note(tick + 120, 0x80, 60, 0));
    }
    return events;
}

// The conductor with its events, its maps built as the file reader builds them, and the notes.
void addSong(Rig& rig, std::vector<At> conductor, std::uint32_t lastNote)
{
    IMidiTrack& first = rig.addTrack(-1, std::move(conductor));
    first.buildMeterMap();
    first.buildTempoMap();
    rig.addTrack(0, eighths(lastNote));
}

std::uint32_t now(const Rig& rig)
{
    return rig.service->now() - kStartTime;
}

void runTo(Rig& rig, std::uint32_t ms)
{
    IMidiTimerEngine& engine = rig.theEngine();
    while (now(rig) < ms && (engine.isRunOpen() || engine.isFillRequested()))
        rig.cycle();
}

} // namespace

TEST(EngineMeter, PositionAndEndFollowEveryMeterAndTempo)
{
    enum class Fields { meterThenTempo, tempoThenMeter };
    struct Case {
        const char* name;
        std::vector<At> conductor;
        Fields order;
        int numerator; // the meter set through the front (as read from the file)
        int denominator;
        std::vector<std::pair<std::uint32_t, const char*>> shown; // ms -> position display
        std::uint32_t lastNote;
        std::uint32_t endMs; // the end of the bar of the last note
    };
    const std::uint32_t sixty = 1000000;       // 60 BPM
    const std::uint32_t hundredFifty = 400000; // 150 BPM
    const Case cases[] = {
        // 6/8 at 120: a bar is 1.5 s.
        {"6/8 set before the tempo",
         {},
         Fields::meterThenTempo,
         6,
         8,
         {{3000, "003:01:001"}, {3250, "003:02:001"}},
         3080,
         4500},
        {"6/8 set after the tempo", {}, Fields::tempoThenMeter, 6, 8, {{3000, "003:01:001"}}, 3080, 4500},
        {"6/8 from the song, tempo set last",
         {timeSignature(0, 6, 3)},
         Fields::meterThenTempo,
         6,
         8,
         {{3000, "003:01:001"}, {4375, "003:06:121"}},
         3080,
         4500},
        // 2/2: a beat is a half note, a bar 2 s.
        {"2/2", {timeSignature(0, 2, 1)}, Fields::meterThenTempo, 2, 2, {{3000, "002:02:001"}}, 2000, 4000},
        // 3/8: a bar is 0.75 s.
        {"3/8",
         {timeSignature(0, 3, 3)},
         Fields::tempoThenMeter,
         3,
         8,
         {{3000, "005:01:001"}, {3250, "005:02:001"}},
         3000,
         3750},
        // 4/4 for one bar (2 s), then 7/8 (1.75 s a bar).
        {"7/8 after 4/4",
         {timeSignature(0, 4, 2), timeSignature(1920, 7, 3)},
         Fields::meterThenTempo,
         4,
         4,
         {{2000, "002:01:001"}, {3000, "002:05:001"}, {3750, "003:01:001"}},
         3700,
         5500},
        // 6/8 with 60 BPM from bar 2: bar 1 lasts 1.5 s, bars 2 and 3 3 s each.
        {"6/8 with a tempo change at bar 2",
         {timeSignature(0, 6, 3), tempoEvent(1440, sixty)},
         Fields::meterThenTempo,
         6,
         8,
         {{1500, "002:01:001"}, {3000, "002:04:001"}, {4500, "003:01:001"}},
         3000,
         7500},
        // 7/8 and 150 BPM from bar 2: bar 1 lasts 2 s, the 7/8 bars 1.4 s each.
        {"7/8 and a faster tempo at bar 2",
         {timeSignature(0, 4, 2), timeSignature(1920, 7, 3), tempoEvent(1920, hundredFifty)},
         Fields::tempoThenMeter,
         4,
         4,
         {{3000, "002:06:001"}, {3400, "003:01:001"}},
         3700,
         4800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        addSong(rig, c.conductor, c.lastNote);
        IMidiTimerServices& front = rig.makeFront();
        if (c.order == Fields::meterThenTempo) {
            front.setMeter(c.numerator, c.denominator);
            front.setTempo(120);
        } else {
            front.setTempo(120);
            front.setMeter(c.numerator, c.denominator);
        }
        front.play();
        for (const auto& [ms, text] : c.shown) {
            runTo(rig, ms);
            EXPECT_EQ(rig.position.text, text) << "at " << ms << " ms";
        }
        runTo(rig, c.endMs + 2000);
        EXPECT_FALSE(front.status().playing);
        // Stopped on the bar line that ends the song (within the cycle that reaches it).
        const std::vector<Out> sent = rig.sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(rig.owner.posted.back(), EngineCommand::endOfData);
        EXPECT_FALSE(rig.theEngine().isRunOpen());
        EXPECT_TRUE(rig.noNoteSounds());
    }
}

// Where playback stops, measured cycle by cycle: on the bar line after the last note.
TEST(EngineMeter, PlaybackStopsOnTheBarLineThatEndsTheSong)
{
    struct Case {
        const char* name;
        std::vector<At> conductor;
        std::uint32_t lastNote;
        std::uint32_t endMs;
    };
    const Case cases[] = {
        {"4/4", {}, 2000, 4000},
        {"6/8", {timeSignature(0, 6, 3)}, 3080, 4500},
        {"6/8, 60 BPM from bar 2", {timeSignature(0, 6, 3), tempoEvent(1440, 1000000)}, 3000, 7500},
        {"3/8, 150 BPM from bar 3", {timeSignature(0, 3, 3), tempoEvent(1440, 400000)}, 2000, 2100},
        {"7/8 after 4/4", {timeSignature(0, 4, 2), timeSignature(1920, 7, 3)}, 3700, 5500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        addSong(rig, c.conductor, c.lastNote);
        IMidiTimerServices& front = rig.makeFront();
        front.play();
        std::uint32_t stoppedAt = 0;
        while (now(rig) < c.endMs + 3000 && stoppedAt == 0) {
            rig.cycle();
            if (!front.status().playing)
                stoppedAt = now(rig);
        }
        EXPECT_GE(stoppedAt, c.endMs);
        EXPECT_LE(stoppedAt, c.endMs + 5);
    }
}

// Moves and rewinds start the playback in the tempo and meter the song has there, not in those
// the last playback ended in; the clock shows the song's time at the bar.
TEST(EngineMeter, MovesAndRewindTakeTheTempoOfTheSongThere)
{
    const std::vector<At> conductor = {timeSignature(0, 6, 3),
                                       tempoEvent(1440, 1000000)}; // 60 BPM from bar 2
    // The service times of the note-ons of the first second after a start.
    // The note-ons sent in the next second, by their stamps: each note's exact time plus the
    // engine's constant latency (one 5 ms period and its 2 ms lead), counted from the start.
    constexpr std::uint32_t kLatency = 7;
    auto onsAfterStart = [](Rig& rig) {
        const std::uint32_t from = now(rig);
        const std::size_t already = rig.sentWith({0x90}).size();
        rig.cycles(200);
        const std::vector<Out> sent = rig.sentWith({0x90});
        std::vector<std::uint32_t> ons;
        // A note due just before the start goes out with its own (earlier) stamp: not counted.
        for (std::size_t i = already; i < sent.size(); ++i)
            if (sent[i].time - kStartTime >= from + kLatency)
                ons.push_back(sent[i].time - kStartTime - from);
        return ons;
    };
    // The song of `ms` milliseconds with its front set to 6/8 at 120 BPM, as the user left them.
    auto frontOf = [&conductor](Rig& rig, std::uint32_t ms) -> IMidiTimerServices& {
        addSong(rig, conductor, ms);
        IMidiTimerServices& front = rig.makeFront();
        front.setMeter(6, 8);
        front.setTempo(120);
        return front;
    };

    {
        SCOPED_TRACE("rewind after playing into bar 2");
        Rig rig;
        IMidiTimerServices& front = frontOf(rig, 4000);
        front.play();
        runTo(rig, 2500);
        EXPECT_EQ(front.beatsPerMinute(), 60);
        front.stop();
        // The service delivers the notes it still holds, at their stamps.
        rig.service->advanceClock(20);
        rig.owner.posted.clear();
        front.rewind();
        EXPECT_EQ(front.beatsPerMinute(), 120);
        EXPECT_EQ(rig.owner.posted, (std::vector<int>{EngineCommand::tempoPlayed}));
        front.play();
        // Eighths at 120 BPM: 250 ms apart.
        EXPECT_EQ(onsAfterStart(rig), (std::vector<std::uint32_t>{7, 257, 507, 757}));
        runTo(rig, 2520 + 1500);
        EXPECT_EQ(rig.position.text, "002:01:001");
        front.stop();
    }
    {
        SCOPED_TRACE("forward to bar 3");
        Rig rig;
        IMidiTimerServices& front = frontOf(rig, 4000);
        ASSERT_EQ(front.moveBars(1), 0);
        EXPECT_EQ(rig.clock.text, "000:00:01:50");
        ASSERT_EQ(front.moveBars(1), 0);
        EXPECT_EQ(rig.clock.text, "000:00:04:50");
        EXPECT_EQ(rig.position.text, "003:01:000");
        EXPECT_EQ(front.beatsPerMinute(), 60);
        front.play();
        // Eighths at 60 BPM: 500 ms apart.
        EXPECT_EQ(onsAfterStart(rig), (std::vector<std::uint32_t>{7, 507}));
        runTo(rig, now(rig) + 500);
        EXPECT_EQ(rig.position.text, "003:04:001");
        front.stop();
        ASSERT_EQ(front.moveBars(-1), 0);
        ASSERT_EQ(front.moveBars(-1), 0);
        EXPECT_EQ(front.beatsPerMinute(), 120);
        EXPECT_EQ(rig.clock.text, "000:00:00:00");
    }
    {
        SCOPED_TRACE("endless loop");
        Rig rig;
        IMidiTimerServices& front = frontOf(rig, 2000); // two bars: 1.5 s, then 3 s at 60 BPM
        front.setEndlessLoop(1);
        front.play();
        runTo(rig, 4500);
        EXPECT_EQ(front.beatsPerMinute(), 120); // the second pass begins as the first did
        rig.cycles(1);
        EXPECT_EQ(onsAfterStart(rig), (std::vector<std::uint32_t>{252, 502, 752}));
        runTo(rig, 4500 + 1500);
        EXPECT_EQ(rig.position.text, "002:01:001");
        front.stop();
    }
    {
        SCOPED_TRACE("to the end");
        Rig rig;
        IMidiTimerServices& front = frontOf(rig, 4000);
        rig.owner.posted.clear();
        front.goToEnd();
        EXPECT_EQ(rig.clock.text, "000:00:07:50");
        EXPECT_EQ(rig.position.text, "003:06:121");
        // A take recorded from here clicks in the song's tempo there, and the fields show it.
        EXPECT_EQ(front.beatsPerMinute(), 60);
        EXPECT_EQ(rig.owner.posted, (std::vector<int>{EngineCommand::tempoPlayed}));
    }
    {
        SCOPED_TRACE("to the end of a song whose meter changes");
        Rig rig;
        addSong(rig, {timeSignature(0, 4, 2), timeSignature(1920, 3, 2)}, 4000);
        IMidiTimerServices& front = rig.makeFront();
        front.goToEnd();
        int numerator = 0;
        int denominator = 0;
        front.meter(numerator, denominator);
        EXPECT_EQ(rig.position.text.substr(4, 2), "03"); // the last beat of a 3/4 bar
        EXPECT_EQ((std::pair{numerator, denominator}), (std::pair{3, 4}));
        front.rewind();
        front.meter(numerator, denominator);
        EXPECT_EQ((std::pair{numerator, denominator}), (std::pair{4, 4}));
    }
}
