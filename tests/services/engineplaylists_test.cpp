// The song's document and the engine front linked as the application links them, with no window
// open: the engine learns of each change of the song from the document alone, while it stands
// where a playback stopped it. An edit of the conductor's tempo or time signature is played and
// shown from there; a replaced song is played from its start at its own division, tempo and meter.
#include "engine/engine_test_support.h"
#include "services/ArrangedSong.h"
#include "services/EnginePlayLists.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace enginetest;

namespace
{

// A track of `events` (absolute ticks, in order) at the division.
std::unique_ptr<IMidiTrack> trackOf(int number, int channel, const std::vector<At>& events, int division)
{
    auto track = std::make_unique<IMidiTrack>(number, division);
    track->setChannel(channel);
    std::uint32_t previous = 0;
    for (const At& at : events) {
        track->addEvent(
            CEvent(static_cast<int>(at.tick - previous), at.kind, at.bytes.data(), at.bytes.size()));
        previous = at.tick;
    }
    return track;
}

std::vector<At> conductorEvents(int numerator, std::uint32_t tempo)
{
    return {meta(0, {0x58, 0x04, static_cast<unsigned char>(numerator), 2, 24, 8}),
            meta(0, {0x51, 0x03, static_cast<unsigned char>(tempo >> 16),
                     static_cast<unsigned char>(tempo >> 8), static_cast<unsigned char>(tempo)})};
}

// A note on every beat for eight bars of 4/4, from `firstKey` up.
std::vector<At> beats(int firstKey, int division)
{
    std::vector<At> events;
    const auto beat = static_cast<std::uint32_t>(division);
    for (std::uint32_t i = 0; i < 32; ++i) {
        events.push_back(note(i * beat, 0x90, firstKey + static_cast<int>(i), 100));
        events.push_back(note(i * beat + beat / 2, 0x80, firstKey + static_cast<int>(i), 0));
    }
    return events;
}

void arrangeBeats(SongDocument& document, int numerator, std::uint32_t tempo, int firstKey, int division)
{
    std::vector<std::unique_ptr<IMidiTrack>> tracks;
    tracks.push_back(trackOf(1, -1, conductorEvents(numerator, tempo), division));
    tracks.push_back(trackOf(2, 0, beats(firstKey, division), division));
    arrangeSong(document, std::move(tracks), static_cast<unsigned>(division));
}

// What the front shows and stands in.
struct Shown {
    std::string position;
    int bpm = 0;
    int numerator = 0;
    int denominator = 0;
    int division = 0;
    bool operator==(const Shown&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Shown& s)
    {
        return out << s.position << " " << s.bpm << " BPM " << s.numerator << "/" << s.denominator << " at "
                   << s.division;
    }
};

class EnginePlayListsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        rig.front = std::make_unique<IMidiTimerServices>(document.tracks(), *rig.connection, rig.owner,
                                                         rig.window, IMidiTimerEngine::Threads::manual);
        rig.front->setBarsDisplay(&rig.position);
        rig.front->setTimeDisplay(&rig.clock);
        link = std::make_unique<EnginePlayLists>(*rig.front);
        document.setPlayLists(link.get());
    }
    void TearDown() override { document.setPlayLists(nullptr); }

    IMidiTimerServices& front() { return *rig.front; }
    Shown shown()
    {
        Shown s{rig.position.text, front().beatsPerMinute()};
        front().meter(s.numerator, s.denominator);
        s.division = front().division();
        return s;
    }
    void runFor(std::uint32_t ms)
    {
        const std::uint32_t until = rig.service->now() + ms;
        while (rig.service->now() < until &&
               (front().engine().isRunOpen() || front().engine().isFillRequested()))
            rig.cycle();
    }
    // The note-ons of a playback from where the song stands: their times from Play, and keys.
    std::vector<std::pair<std::uint32_t, int>> playNotes(std::uint32_t ms)
    {
        rig.service->advanceClock(100);
        const std::uint32_t start = rig.service->now();
        front().play();
        runFor(ms);
        front().stop();
        std::vector<std::pair<std::uint32_t, int>> notes;
        for (const Out& m : rig.sentWith({0x90}))
            if (m.time >= start && m.bytes[2] > 0)
                notes.emplace_back(m.time - start, m.bytes[1]);
        return notes;
    }

    SongDocument document;
    Rig rig;
    std::unique_ptr<EnginePlayLists> link;
};

} // namespace

TEST_F(EnginePlayListsTest, TheEngineFollowsEachChangeOfTheSongFromTheDocumentAlone)
{
    const auto conductorBecomes = [this](int numerator, std::uint32_t tempo) {
        document.edit([&](SongWriter& writer) {
            IMidiTrack& conductor = writer.events(*document.tracks().elementAtPosition(1));
            const IMidiTrack fresh = *trackOf(1, -1, conductorEvents(numerator, tempo), 480);
            conductor.clear();
            for (const CEvent& event : fresh.events())
                conductor.addEvent(event);
            return true;
        });
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        Shown shown;
        // The first two note-ons of Play: the first's key, and how far apart they go out.
        int firstKey;
        std::uint32_t beatMs;
    };
    // Stopped on the fifth beat's note (bar 2 beat 1), a little after it: the next note is key 45.
    const Case cases[] = {
        {"the tempo becomes 90",
         [&] { conductorBecomes(4, 666666); },
         {"002:01:001", 90, 4, 4, 480},
         45,
         667},
        {"the time signature becomes 3/4",
         [&] { conductorBecomes(3, 500000); },
         {"002:02:001", 120, 3, 4, 480},
         45,
         500},
        {"the song is replaced by one at 96 ticks a quarter, 3/4 at 150",
         [&] { arrangeBeats(document, 3, 400000, 70, 96); },
         {"001:01:000", 150, 3, 4, 96},
         70,
         400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrangeBeats(document, 4, 500000, 40, 480);
        ASSERT_EQ(shown(), (Shown{"001:01:000", 120, 4, 4, 480}));
        front().play();
        runFor(2030);
        front().stop();
        ASSERT_EQ(rig.position.text, "002:01:001");

        c.change();
        EXPECT_EQ(shown(), c.shown);
        const std::vector<std::pair<std::uint32_t, int>> notes = playNotes(1500);
        ASSERT_GE(notes.size(), 2u);
        EXPECT_EQ(notes[0].second, c.firstKey);
        EXPECT_EQ(notes[1].second, c.firstKey + 1);
        EXPECT_NEAR(notes[1].first - notes[0].first, c.beatMs, 1);
    }
}
