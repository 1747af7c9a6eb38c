// The song changed while the engine front stands in it, on the virtual clock: a track added, a
// track's events edited, a track deleted, a tempo put into the conductor track, the meter of the
// song's opening changed. Play then goes on from where the song stands exactly as a song that
// held the change all along goes on from there: each message at its own time, none of the
// earlier ones, none of what the change took away, and the position shown in the song's bars.
#include "engine_test_support.h"
#include "model/Take.h"
#include "support/EventBuilders.h"

#include <functional>
#include <set>
#include <string>

using namespace enginetest;

namespace
{

// A short note on `channel` at each of the ticks, its key one higher each time from `firstKey`.
std::vector<At> notesAt(int channel, int firstKey, const std::vector<std::uint32_t>& ticks)
{
    std::vector<At> events;
    int key = firstKey;
    for (std::uint32_t tick : ticks) {
        events.push_back(note(tick, 0x90 | channel, key, 100));
        events.push_back(note(tick + 60, 0x80 | channel, key, 0));
        key = 24 + (key - 24 + 1) % 96;
    }
    return events;
}

// Every `step` ticks from `from` up to (not including) `to`.
std::vector<std::uint32_t> every(std::uint32_t step, std::uint32_t from, std::uint32_t to)
{
    std::vector<std::uint32_t> ticks;
    for (std::uint32_t tick = from; tick < to; tick += step)
        ticks.push_back(tick);
    return ticks;
}

constexpr std::uint32_t kSongEnd = 16 * 1920;

// One track of the song after the conductor: its channel, its events and how often it repeats.
struct Part {
    int channel = 0;
    std::vector<At> events;
    int loops = 0;
};

// The song as a test builds it: the conductor's events and the tracks after it.
struct SongParts {
    std::vector<At> conductor{enginetest::timeSignature(0, 4, 2), tempoEvent(0, 500000)};
    std::vector<Part> tracks{
        {0, notesAt(0, 40, every(480, 0, kSongEnd))},       // on every beat
        {1, notesAt(1, 60, every(480, 240, kSongEnd))},     // between the beats
        {2, notesAt(2, 30, {0, 720, 1440, 1920, 3000}), 5}, // a two-bar figure, six times
    };
};

void addSong(Rig& rig, const SongParts& parts)
{
    IMidiTrack& conductor = rig.addTrack(-1, parts.conductor);
    conductor.buildMeterMap();
    conductor.buildTempoMap();
    for (const Part& part : parts.tracks)
        rig.addTrack(part.channel, part.events).setLoopCount(part.loops);
}

// The track's events become `events`, as an edit leaves them (its settings stay).
void setEvents(IMidiTrack& track, std::vector<At> events)
{
    const int loops = track.loopCount();
    track.clear();
    track.setLoopCount(loops);
    std::stable_sort(events.begin(), events.end(), [](const At& a, const At& b) { return a.tick < b.tick; });
    std::uint32_t previous = 0;
    for (const At& at : events) {
        track.addEvent(
            CEvent(static_cast<int>(at.tick - previous), at.kind, at.bytes.data(), at.bytes.size()));
        previous = at.tick;
    }
    track.computeLength();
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

std::vector<Out> sentFrom(const Rig& rig, std::uint32_t from)
{
    std::vector<Out> out;
    for (Out m : rig.sent()) {
        if (m.time < from)
            continue;
        m.time -= from;
        out.push_back(m);
    }
    return out;
}

std::string textOf(const Out& m)
{
    std::string text = std::to_string(m.time) + " ms:";
    for (std::uint8_t b : m.bytes)
        text += " " + std::to_string(b);
    return text;
}

// What the front shows and stands in (the clock apart: the rig's clock timer never runs).
struct Shown {
    std::string position;
    int bpm = 0;
    int numerator = 0;
    int denominator = 0;
    bool operator==(const Shown&) const = default;
};

Shown shown(const Rig& rig, const IMidiTimerServices& front)
{
    Shown s{rig.position.text, front.beatsPerMinute()};
    front.meter(s.numerator, s.denominator);
    return s;
}

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << s.position << " " << s.bpm << " BPM " << s.numerator << "/" << s.denominator;
}

// The song in a new rig, on a front that took it as after an open.
IMidiTimerServices& songOnFront(Rig& rig, const SongParts& parts)
{
    addSong(rig, parts);
    IMidiTimerServices& front = rig.makeFront();
    front.reset();
    front.followSong();
    return front;
}

// A change of the song and the song as it is after it.
struct Change {
    const char* name;
    // Makes the change in the rig's song as the song's document has the front follow it.
    std::function<void(Rig&, IMidiTimerServices&)> make;
    // The song that held it all along.
    std::function<void(SongParts&)> held;
};

// Where the song stands when it changes.
struct Place {
    const char* name;
    std::function<void(Rig&, IMidiTimerServices&)> go;
    // After the change, before Play (nothing for most places).
    std::function<void(IMidiTimerServices&)> back;
};

} // namespace

TEST(EngineFrontSongChange, PlayGoesOnFromWhereTheSongStandsAfterItChanged)
{
    const std::vector<At> added = notesAt(3, 70, every(480, 120, kSongEnd));
    // An extra note at the start and every note of the off-beats an octave up: the positions of
    // the track's messages move.
    std::vector<At> edited = notesAt(1, 72, every(480, 240, kSongEnd));
    edited.push_back(note(0, 0x91, 100, 90));
    edited.push_back(note(30, 0x81, 100, 0));
    const auto withConductor = [](const std::vector<At>& events) {
        return [events](Rig& rig, IMidiTimerServices& front) {
            IMidiTrack& conductor = *rig.tracks.elementAtPosition(1);
            setEvents(conductor, events);
            conductor.buildMeterMap();
            conductor.buildTempoMap();
            rig.rebuild(conductor);
            front.followSong();
        };
    };
    const std::vector<At> laterTempo{enginetest::timeSignature(0, 4, 2), tempoEvent(0, 500000),
                                     tempoEvent(5 * 1920 + 480, 750000)};
    const std::vector<At> threeFour{enginetest::timeSignature(0, 3, 2), tempoEvent(0, 500000)};
    const Change changes[] = {
        {"a track added", [&](Rig& rig, IMidiTimerServices&) { rig.addTrack(3, added); },
         [&](SongParts& parts) {
             parts.tracks.push_back({3, added});
         }},
        {"a track's events edited",
         [&](Rig& rig, IMidiTimerServices&) {
             IMidiTrack& track = *rig.tracks.elementAtPosition(3);
             setEvents(track, edited);
             rig.rebuild(track);
         },
         [&](SongParts& parts) { parts.tracks[1].events = edited; }},
        {"a track deleted",
         [](Rig& rig, IMidiTimerServices& front) {
             IMidiTrack* track = rig.tracks.elementAtPosition(3);
             rig.tracks.removeAtPosition(3);
             delete track;
             rig.tracks.elementAtPosition(3)->setNumber(3);
             front.followTracks();
         },
         [](SongParts& parts) { parts.tracks.erase(parts.tracks.begin() + 1); }},
        {"a tempo put into the conductor track after the place", withConductor(laterTempo),
         [&](SongParts& parts) { parts.conductor = laterTempo; }},
        {"the opening meter changed to 3/4", withConductor(threeFour),
         [&](SongParts& parts) { parts.conductor = threeFour; }},
    };
    const auto stopInBar3 = [](Rig& rig, IMidiTimerServices& front) {
        front.play();
        runFor(rig, 5030);
        front.stop();
    };
    // A track lent in place of the song (the rhythm editor's pattern): two kicks on channel 10.
    IMidiTrack lent(9, 480);
    lent.setChannel(9);
    lent.addEvent(CEvent(0, CEvent::Channel, {0x99, 36, 100}));
    lent.addEvent(CEvent(480, CEvent::Channel, {0x99, 36, 100}));
    const Place places[] = {
        // Into bar 3, a little after its third beat; the looping track is in its second pass.
        {"stopped in bar 3", stopInBar3, nullptr},
        // The song told of the change while the track is lent; it is taken back before Play.
        {"stopped in bar 3, a track lent meanwhile",
         [&](Rig& rig, IMidiTimerServices& front) {
             stopInBar3(rig, front);
             lent.setSong(rig.song);
             front.lend(lent);
         },
         [](IMidiTimerServices& front) { front.takeBack(); }},
        // Forward to the bar line at tick 5760 (bar 4 in 4/4, bar 5 in 3/4).
        {"moved to a bar line",
         [](Rig&, IMidiTimerServices& front) {
             while (front.engine().songTick() < std::uint64_t{3} * 1920)
                 ASSERT_EQ(front.moveBars(1), 0);
         },
         nullptr},
    };
    constexpr std::uint32_t kListenMs = 8000;
    for (const Place& place : places) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(place.name) + ", " + change.name);
            // The song that held the change all along, played from the same place.
            SongParts changed;
            change.held(changed);
            std::vector<Out> expected;
            Shown before;
            {
                Rig rig;
                IMidiTimerServices& front = songOnFront(rig, changed);
                place.go(rig, front);
                if (place.back)
                    place.back(front);
                rig.service->advanceClock(100);
                before = shown(rig, front);
                const std::uint32_t start = now(rig);
                front.play();
                runFor(rig, kListenMs);
                expected = sentFrom(rig, start);
                front.stop();
            }
            ASSERT_GT(expected.size(), 40u);

            Rig rig;
            IMidiTimerServices& front = songOnFront(rig, SongParts{});
            place.go(rig, front);
            change.make(rig, front);
            if (place.back)
                place.back(front);
            rig.service->advanceClock(100);
            EXPECT_EQ(shown(rig, front), before);

            const std::uint32_t start = now(rig);
            front.play();
            runFor(rig, kListenMs);
            const std::vector<Out> heard = sentFrom(rig, start);
            // One note-on of a channel at a time: none of the earlier ones bunched up.
            std::set<std::pair<std::uint32_t, int>> instants;
            for (const Out& m : heard) {
                const bool noteOn = (m.bytes[0] & 0xF0) == 0x90 && m.bytes.size() >= 3 && m.bytes[2] > 0;
                if (noteOn && !instants.insert({m.time, m.bytes[0] & 0x0F}).second) {
                    ADD_FAILURE() << "two note-ons of channel " << (m.bytes[0] & 0x0F) + 1 << " at " << m.time
                                  << " ms";
                    break;
                }
            }
            EXPECT_EQ(heard.size(), expected.size());
            for (std::size_t i = 0; i < std::min(heard.size(), expected.size()); ++i) {
                if (heard[i].time != expected[i].time || heard[i].bytes != expected[i].bytes) {
                    ADD_FAILURE() << "message " << i + 1 << ": " << textOf(heard[i]) << ", expected "
                                  << textOf(expected[i]);
                    break;
                }
            }
            front.stop();
            EXPECT_TRUE(rig.noNoteSounds());
        }
    }
}

// A recording leaves the song where it stopped, and the armed track was left out of the playback:
// Play goes on from there whether the take was kept or dropped, each note at its own time. The
// armed track's notes before that place are not played (a dropped take leaves its old notes, a
// kept one its take), and those after it are, on their beats.
TEST(EngineFrontSongChange, PlayAfterARecordingGoesOnFromWhereItStopped)
{
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "the take kept" : "the take dropped");
        Rig rig;
        IMidiTrack& conductor = rig.addTrack(-1, {enginetest::timeSignature(0, 4, 2), tempoEvent(0, 500000)});
        conductor.buildMeterMap();
        conductor.buildTempoMap();
        IMidiTrack& armed = rig.addTrack(0, notesAt(0, 40, every(480, 0, kSongEnd)));
        rig.addTrack(1, notesAt(1, 60, every(480, 240, kSongEnd)));
        IMidiTimerServices& front = rig.makeFront();
        front.setCountoff(0);
        front.setRecordTrack(2);
        rig.owner.keepTake = kept;
        front.record();
        rig.cycles(600);
        const MidiMessage played = midiMessage(rig.service->now(), 0x90, 90, 80);
        rig.theEngine().receiveBatch(&played, 1);
        rig.cycles(400);
        front.stopRecording();
        if (const std::optional<Take> take = front.keptTake()) {
            keepTake(armed, conductor, *take);
            armed.computeLength();
            conductor.buildMeterMap();
            conductor.buildTempoMap();
            rig.rebuild(armed);
            rig.rebuild(conductor);
            front.followSong();
        }
        // A kept take holds the note played and the note-off that ends it at the take's end.
        ASSERT_EQ(armed.eventCount(), kept ? 2u : 2 * kSongEnd / 480);
        // The first beat the recording did not reach.
        const std::uint64_t nextBeat = (front.engine().songTick() + 1 + 479) / 480;

        rig.service->advanceClock(100);
        const std::uint32_t start = now(rig);
        front.play();
        runFor(rig, 3000);
        front.stop();
        std::vector<std::pair<std::uint32_t, int>> beats;
        std::vector<std::pair<std::uint32_t, int>> offBeats;
        for (const Out& m : sentFrom(rig, start)) {
            if (m.bytes[0] == 0x90 && m.bytes[2] > 0)
                beats.emplace_back(m.time, m.bytes[1]);
            else if (m.bytes[0] == 0x91 && m.bytes[2] > 0)
                offBeats.emplace_back(m.time, m.bytes[1]);
        }
        ASSERT_GE(offBeats.size(), 4u);
        for (std::size_t i = 1; i < offBeats.size(); ++i)
            EXPECT_EQ(offBeats[i].first - offBeats[i - 1].first, 500u) << "off-beat " << i + 1;
        if (kept) {
            EXPECT_TRUE(beats.empty()) << beats.size() << " notes of the armed track went out";
            continue;
        }
        ASSERT_GE(beats.size(), 4u);
        EXPECT_EQ(beats.front().second, 40 + static_cast<int>(nextBeat));
        for (std::size_t i = 1; i < beats.size(); ++i) {
            EXPECT_EQ(beats[i].first - beats[i - 1].first, 500u) << "beat " << i + 1;
            EXPECT_EQ(beats[i].second, beats[i - 1].second + 1) << "beat " << i + 1;
        }
    }
}
