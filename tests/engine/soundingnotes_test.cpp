// Every note that goes out is ended: by its own note-off, or by Stop, Pause or the end of the song.
// Tracks on ports with no output behind them, note-offs the service lost, the same key played by
// two tracks, notes sent through MIDI thru and the wave click, on the virtual clock.
#include "engine_test_support.h"
#include "model/ReadBack.h"
#include "model/SequenceFile.h"
#include "model/SmfBuilder.h"
#include "platform/audiolib/AudioLibrary.h"
#include "platform/audiolib/FakeAudioLibrary.h"
#include "platform/audiolib/WaveFixture.h"
#include "platform/midiservice/MidiServiceStatus.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace enginetest;

namespace
{

using Key = std::tuple<std::uint32_t, int, int>; // port, channel, key

// What the ports emitted, note by note: note-ons count up, note-offs down (not below 0), since a
// synthesizer that plays one key twice may need a note-off for each.
struct NoteCount {
    std::map<Key, int> open;
    int ons = 0;
    int offs = 0;

    explicit NoteCount(const std::vector<Out>& sent)
    {
        for (const Out& message : sent) {
            if (message.bytes.size() < 3)
                continue;
            const int kind = message.bytes[0] & 0xF0;
            const Key key{message.port, message.bytes[0] & 0x0F, message.bytes[1]};
            if (kind == 0x90 && message.bytes[2] > 0) {
                ++open[key];
                ++ons;
            } else if (kind == 0x80 || kind == 0x90) {
                ++offs;
                if (open[key] > 0)
                    --open[key];
            }
        }
    }
    // The notes still sounding, as text for the failure message ("" when none).
    std::string sounding() const
    {
        std::string text;
        for (const auto& [key, count] : open)
            if (count > 0)
                text += "key " + std::to_string(std::get<2>(key)) + " channel " +
                        std::to_string(std::get<1>(key) + 1) + " port " + std::to_string(std::get<0>(key)) +
                        " x" + std::to_string(count) + "; ";
        return text;
    }
};

// Everything emitted once the held messages (the click's note-offs) are due.
NoteCount countNotes(Rig& rig)
{
    rig.service->advanceClock(2000);
    return NoteCount(rig.sent());
}

// Plays until the front stops at the song's end (at most `limit` cycles).
void playToTheEnd(Rig& rig, IMidiTimerServices& front, int limit)
{
    front.play();
    for (int i = 0; i < limit && front.status().playing; ++i)
        rig.cycle();
    EXPECT_FALSE(front.status().playing) << "the song did not end";
}

// A song read from `bytes` and played to its end through a front of its own.
struct SongRig {
    Sequence sequence; // outlives the rig's front, which plays its tracks
    Rig rig;
    SequenceTexts texts; // as the windows would show them

    FileStatus open(std::span<const std::uint8_t> bytes)
    {
        ReadBack read = readBack(bytes, true);
        FileStatus status = read.status;
        if (!status.ok())
            return status;
        sequence = std::move(read.sequence);
        texts = std::move(read.texts);
        rig.front = std::make_unique<IMidiTimerServices>(sequence.tracks(), *rig.connection, rig.owner,
                                                         rig.window, IMidiTimerEngine::Threads::manual);
        rig.front->setDivision(static_cast<int>(sequence.division));
        rig.front->reset();
        return status;
    }
};

Bytes noteEvents(int channel, std::initializer_list<int> keys)
{
    // Each key a quarter note long, one after the other; the first at tick 0.
    Bytes out;
    for (int key : keys) {
        const auto on = static_cast<std::uint8_t>(0x90 | channel);
        const auto off = static_cast<std::uint8_t>(0x80 | channel);
        out.insert(out.end(), {0x00, on, static_cast<std::uint8_t>(key), 100});
        out.insert(out.end(), {0x83, 0x60, off, static_cast<std::uint8_t>(key), 0}); // 480 ticks later
    }
    return out;
}

Bytes prefixed(int prefix, int channel, std::initializer_list<int> keys)
{
    Bytes out{0x00, 0xFF, 0x20, 0x01, static_cast<std::uint8_t>(prefix)};
    const Bytes notes = noteEvents(channel, keys);
    out.insert(out.end(), notes.begin(), notes.end());
    out.insert(out.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    return out;
}

bool contains(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& part)
{
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

} // namespace

// A track whose port has no output behind it plays to the default output and keeps its port; the
// other track's notes at the same ticks are not lost with it, and every note ends.
TEST(SoundingNotes, TwoTracksAtTheSameTicksOneOnAPortWithNoOutputBothSoundAndEnd)
{
    Rig rig;
    rig.addTrack(-1, {});
    rig.addTrack(0, {note(0, 0x90, 60, 100), note(480, 0x80, 60, 0), note(960, 0x90, 62, 100),
                     note(1440, 0x80, 62, 0)});
    IMidiTrack& far = rig.addTrack(1, {note(0, 0x91, 64, 100), note(480, 0x81, 64, 0),
                                       note(960, 0x91, 65, 100), note(1440, 0x81, 65, 0)});
    far.setPort(9); // the virtual service has two ports
    IMidiTimerServices& front = rig.makeFront();
    playToTheEnd(rig, front, 2000);

    const NoteCount notes = countNotes(rig);
    EXPECT_EQ(notes.ons, 4);
    EXPECT_EQ(notes.offs, 4);
    EXPECT_EQ(notes.sounding(), "");
    const std::uint32_t sink = rig.portNamed("MPU Virtual Sink");
    for (const Out& message : rig.sent())
        EXPECT_EQ(message.port, sink) << "every note goes to the default output";
    EXPECT_EQ(far.port(), 9);
}

// A song from another program carries channel-prefix events (FF 20 01 cc), which are read as the
// track's port: prefixes 0 (the loopback port), 9 and 15 (no such ports). Every note plays and
// ends, and the ports stay as read for the next save.
TEST(SoundingNotes, ASongWithChannelPrefixesPlaysEveryNoteAndLeavesNoneSounding)
{
    const Bytes file = smf({
        cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
             {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08},
             kEndOfTrack}),
        prefixed(0, 0, {60, 62, 64, 65}),
        prefixed(9, 9, {36, 38, 36, 38}),
        prefixed(15, 15, {48, 50, 52, 53}),
        prefixed(2, 2, {60, 62, 64, 65}),
    });
    SongRig song;
    ASSERT_EQ(song.open(file).message, "");
    ASSERT_EQ(song.sequence.trackCount(), 5u);
    playToTheEnd(song.rig, *song.rig.front, 2000);

    const NoteCount notes = countNotes(song.rig);
    EXPECT_EQ(notes.ons, 16);
    EXPECT_EQ(notes.sounding(), "");
    const int ports[] = {0, 9, 15, 2};
    for (std::size_t i = 0; i < std::size(ports); ++i)
        EXPECT_EQ(song.sequence.track(i + 2).port(), ports[i]) << "track " << i + 2;
    std::vector<std::uint8_t> saved;
    ASSERT_TRUE(writeSequence(song.sequence, song.texts, saved));
    EXPECT_TRUE(contains(saved, {0xFF, 0x20, 0x01, 0x0F}));
    EXPECT_TRUE(contains(saved, {0xFF, 0x20, 0x01, 0x09}));
}

// The note-ons with a velocity above 0 that the song's tracks hold.
int noteOnsIn(const Sequence& sequence)
{
    int count = 0;
    for (std::size_t position = 1; position <= sequence.trackCount(); ++position)
        for (const CEvent& event : sequence.track(position).events())
            if (event.kind() == CEvent::Channel && event.size() >= 3 && (event.firstByte() & 0xF0) == 0x90 &&
                event.data()[2] > 0)
                ++count;
    return count;
}

// Real songs written by other programs (an accompaniment generator's strike a key again before
// its note-off) play every note to their end with no note left sounding: the examples of the
// Debian package mma, and the files of MIDI_CORPUS_DIR when it is set.
TEST(SoundingNotes, RealSongsPlayEveryNoteToTheEndWithNoNoteLeftSounding)
{
    std::vector<std::filesystem::path> songs;
    std::vector<std::string> folders{"/usr/share/doc/mma/examples"};
    if (const char* corpus = std::getenv("MIDI_CORPUS_DIR"))
        folders.emplace_back(corpus);
    for (const std::string& folder : folders) {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file() &&
                (it->path().extension() == ".mid" || it->path().extension() == ".kar"))
                songs.push_back(it->path());
    }
    std::sort(songs.begin(), songs.end());
    if (songs.empty())
        GTEST_SKIP() << "no songs (Debian package mma, or MIDI_CORPUS_DIR)";
    for (const std::filesystem::path& path : songs) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        SongRig song;
        if (!song.open(bytes).ok())
            continue; // a file the reader refuses plays nothing (the corpus test looks at those)
        playToTheEnd(song.rig, *song.rig.front, 1000000);
        const NoteCount notes = countNotes(song.rig);
        EXPECT_EQ(notes.ons, noteOnsIn(song.sequence));
        EXPECT_EQ(notes.sounding(), "");
    }
}

// A note-off that the service did not deliver leaves its note counted as sounding, so that Stop,
// Pause and the end of the song still end it.
TEST(SoundingNotes, ANoteWhoseNoteOffWasLostIsEndedByStopPauseOrTheSongsEnd)
{
    enum class End { stop, pause, songEnd };
    const std::pair<const char*, End> cases[] = {
        {"stop", End::stop}, {"pause", End::pause}, {"end of the song", End::songEnd}};
    for (const auto& [name, end] : cases) {
        SCOPED_TRACE(name);
        Rig rig;
        rig.addTrack(-1, {});
        rig.addTrack(0, {note(0, 0x90, 60, 100), note(480, 0x80, 60, 0)});
        IMidiTimerServices& front = rig.makeFront();
        front.play();
        rig.cycles(2);
        ASSERT_EQ(rig.sentWith({0x90}).size(), 1u);
        // The next send (the note-off's) fails as a port that has gone away.
        rig.service->injectStatus(midiservice::Operation::SendMessages, midiservice::kPortVanished, 1);
        rig.cycles(150);
        ASSERT_TRUE(rig.sentWith({0x80}).empty());
        switch (end) {
        case End::stop:
            front.stop();
            break;
        case End::pause:
            front.pause();
            break;
        case End::songEnd:
            for (int i = 0; i < 2000 && front.status().playing; ++i)
                rig.cycle();
            break;
        }
        // The note-offs are stamped after every message already given to the service.
        rig.service->advanceClock(20);
        EXPECT_FALSE(front.status().playing);
        EXPECT_EQ(rig.sentWith({0x80}).size(), 1u);
        EXPECT_EQ(countNotes(rig).sounding(), "");
    }
}

// Two tracks play the same key on the same channel and port, overlapping: the first note-off does
// not make the other note forgotten, and Stop ends whatever still sounds, once per note-on.
TEST(SoundingNotes, TheSameKeyFromTwoTracksIsCountedPerNote)
{
    struct Case {
        int cycles; // 4.8 ticks each
        int offsBeforeStop;
        int offsFromStop;
    };
    const Case cases[] = {
        {125, 0, 2}, // tick 600: both sound
        {250, 1, 1}, // tick 1200: the first has ended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cycles);
        Rig rig;
        rig.addTrack(-1, {});
        rig.addTrack(0, {note(0, 0x90, 60, 100), note(960, 0x80, 60, 0)});
        rig.addTrack(0, {note(480, 0x90, 60, 90), note(1920, 0x80, 60, 0)});
        IMidiTimerServices& front = rig.makeFront();
        front.play();
        rig.cycles(c.cycles);
        EXPECT_EQ(static_cast<int>(rig.sentWith({0x80}).size()), c.offsBeforeStop);
        EXPECT_EQ(rig.theEngine().soundingNotes().count(rig.connection->outputInstance(), 0, 60),
                  2 - c.offsBeforeStop);
        front.stop();
        rig.service->advanceClock(20); // Stop's note-offs go out after every earlier stamp
        EXPECT_EQ(static_cast<int>(rig.sentWith({0x80}).size()), c.offsBeforeStop + c.offsFromStop);
        EXPECT_EQ(countNotes(rig).sounding(), "");
    }
}

// A track muted while it holds a key struck twice still sends both note-offs of that key.
TEST(SoundingNotes, AMutedTrackEndsEachStrikeOfAKeyItLeftSounding)
{
    Rig rig;
    std::vector<At> events{note(0, 0x90, 60, 100), note(1, 0x90, 60, 90)};
    addMoreThanAFill(events, 2); // the note-offs come from a later fill
    events.push_back(note(700, 0x80, 60, 0));
    events.push_back(note(750, 0x80, 60, 0));
    events.push_back(note(800, 0x90, 62, 100));
    events.push_back(note(900, 0x80, 62, 0));
    IMidiTrack& track = rig.addTrack(0, events);
    IMidiTimerEngine& engine = rig.makeEngine(5);
    engine.setCountoff(0);
    engine.start(0);
    engine.fillStep();
    rig.cycles(2);
    track.setMute(1);
    rig.cycles(300); // up to tick 1440

    EXPECT_EQ(rig.sentWith({0x90}).size(), 2u);
    EXPECT_EQ(rig.sentWith({0x80}).size(), 2u);
    EXPECT_TRUE(engine.soundingNotes().isEmpty());
}

// A note that went out through MIDI thru is ended by its own note-off on the channel and port it
// went out on, whatever the thru settings are when the key comes up, or else by Stop.
TEST(SoundingNotes, EveryThruNoteIsEndedWhereItWentOut)
{
    struct Step {
        enum Kind { in, thruOff, forceChannel, stop } kind;
        int a = 0; // status, or the forced channel
        int key = 60;
        int velocity = 0;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::vector<std::uint8_t>> out;
    };
    using S = Step;
    const Case cases[] = {
        {"thru switched off while the key is down",
         {{S::in, 0x90, 60, 64}, {S::thruOff}, {S::in, 0x80, 60, 0}},
         {{0x90, 60, 64}, {0x80, 60, 0}}},
        {"note-on with velocity 0 after thru went off",
         {{S::in, 0x93, 61, 64}, {S::thruOff}, {S::in, 0x93, 61, 0}},
         {{0x93, 61, 64}, {0x93, 61, 0}}},
        {"forced channel changed while the key is down",
         {{S::forceChannel, 10}, {S::in, 0x90, 60, 64}, {S::forceChannel, 3}, {S::in, 0x80, 60, 0}},
         {{0x99, 60, 64}, {0x89, 60, 0}}},
        {"stop while the key is down", {{S::in, 0x90, 60, 64}, {S::stop}}, {{0x90, 60, 64}, {0x80, 60, 0}}},
        {"stop after thru went off, forced channel",
         {{S::forceChannel, 5}, {S::in, 0x90, 60, 64}, {S::thruOff}, {S::stop}, {S::in, 0x80, 60, 0}},
         {{0x94, 60, 64}, {0x84, 60, 0}}},
        {"the same key twice, one note-off, then stop",
         {{S::in, 0x90, 60, 64}, {S::in, 0x90, 60, 70}, {S::in, 0x80, 60, 0}, {S::stop}},
         {{0x90, 60, 64}, {0x90, 60, 70}, {0x80, 60, 0}, {0x80, 60, 0}}},
        {"thru off: a key thru never started stays unsent",
         {{S::thruOff}, {S::in, 0x90, 60, 64}, {S::in, 0x80, 60, 0}, {S::stop}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        IMidiTimerServices& front = rig.makeFront();
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::in: {
                const MidiMessage message{0,
                                          rig.service->now(),
                                          0,
                                          static_cast<std::uint8_t>(step.a),
                                          static_cast<std::uint8_t>(step.key),
                                          static_cast<std::uint8_t>(step.velocity),
                                          0};
                front.engine().receiveBatch(&message, 1);
                break;
            }
            case Step::thruOff:
                front.setThru(0);
                break;
            case Step::forceChannel:
                front.setThruFilter(step.a, 0);
                break;
            case Step::stop:
                front.stop();
                break;
            }
            rig.service->advanceClock(5);
        }
        std::vector<std::vector<std::uint8_t>> out;
        for (const Out& message : rig.sent())
            out.push_back(message.bytes);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(countNotes(rig).sounding(), "");
    }
}

// The fake sound library, opened with four voices free, installed for the length of a test.
class FakeSoundDevice
{
  public:
    FakeSoundDevice()
    {
        auto fake = std::make_unique<FakeAudioLibrary>(FakeAudioLibrary::Options{AudioOk, 32});
        library = fake.get();
        m_Previous = installAudioLibrary(std::move(fake));
        opened = library->open(AudioOpenParameters{}) == AudioOk;
        int allocated = 0;
        library->allocateVoices(4, &allocated);
        freeVoices = 4;
        totalVoices = 4;
    }
    ~FakeSoundDevice()
    {
        freeVoices = 0;
        totalVoices = 0;
        installAudioLibrary(std::move(m_Previous));
    }
    FakeSoundDevice(const FakeSoundDevice&) = delete;
    FakeSoundDevice& operator=(const FakeSoundDevice&) = delete;

    FakeAudioLibrary* library = nullptr;
    bool opened = false;

  private:
    std::unique_ptr<IAudioLibrary> m_Previous;
};

// A song of the conductor and one note `noteLength` ticks long, and a front whose metronome
// clicks the wave "click.wav" of `frames` frames. Returns the wave's file name.
std::string setUpWaveClick(Rig& rig, WaveFolder& folder, std::uint32_t noteLength, int frames)
{
    rig.addTrack(-1, {});
    rig.addTrack(0, {note(0, 0x90, 60, 100), note(noteLength, 0x80, 60, 0)});
    std::string click = folder.tone("click.wav", frames, 22050);
    rig.makeFront().metronome().setWave(click);
    return click;
}

// Stop silences the wave click at once, as it silences the notes.
TEST(SoundingNotes, StopStopsTheWaveClick)
{
    FakeSoundDevice device;
    FakeAudioLibrary* library = device.library;
    ASSERT_TRUE(device.opened);
    {
        WaveFolder folder;
        Rig rig;
        setUpWaveClick(rig, folder, 3840, 48000);
        IMidiTimerServices& front = *rig.front;
        ASSERT_TRUE(front.status().waveClick);
        front.metronome().setOn(1);
        front.play();
        rig.cycles(101);       // the first click sounds: its wave lasts two seconds
        const int voice = 257; // the fake's first handle after one open
        ASSERT_TRUE(library->voice(voice).has_value());
        ASSERT_TRUE(library->voice(voice)->playing);
        front.stop();
        EXPECT_FALSE(library->voice(voice)->playing);
    }
}

// The sound device sleeps while nothing sounds; the cycle thread must never have to wake it, so
// the front holds it awake whenever the wave click may sound, and only then.
TEST(SoundingNotes, TheDeviceIsHeldAwakeWhileTheWaveClickMaySound)
{
    FakeSoundDevice device;
    FakeAudioLibrary* library = device.library;
    ASSERT_TRUE(device.opened);
    {
        WaveFolder folder;
        Rig rig;
        const std::string click = setUpWaveClick(rig, folder, 38400, 400);
        IMidiTimerServices& front = *rig.front;
        ASSERT_TRUE(front.status().waveClick);
        EXPECT_TRUE(library->deviceSleeping()) << "stopped";

        front.play(); // metronome off: no click can sound
        EXPECT_TRUE(library->deviceSleeping());
        front.metronome().setOn(1);
        EXPECT_FALSE(library->deviceSleeping()) << "metronome turned on while playing";
        front.pause();
        EXPECT_TRUE(library->deviceSleeping()) << "paused";
        front.pause();
        EXPECT_FALSE(library->deviceSleeping()) << "playing on";
        front.metronome().setNote(15, 60, 100);
        EXPECT_TRUE(library->deviceSleeping()) << "the click became a MIDI note";
        front.metronome().setWave(click);
        EXPECT_FALSE(library->deviceSleeping()) << "a wave click again";
        front.stop();
        EXPECT_TRUE(library->deviceSleeping()) << "stopped";

        front.record();
        EXPECT_FALSE(library->deviceSleeping()) << "awake before the first click of a take";
        front.stop();
        front.play();
        EXPECT_FALSE(library->deviceSleeping());
        rig.front.reset(); // a front that goes while playing lets go too
        EXPECT_TRUE(library->deviceSleeping());
    }
}

// Keys held on the input port while a song plays on the engine's own threads: thru goes off
// while they are down and the song is stopped; Stop ends them all (run under ThreadSanitizer:
// the input thread and thread 1 share the record of thru notes).
TEST(SoundingNotes, StopEndsTheThruNotesOfKeysStillDown)
{
    Rig rig(midiservice::ClockMode::Manual);
    std::atomic<bool> done{false};
    // The clock moves, 1 ms at a time, only while a thread waits in pace.
    std::thread clock([&] {
        while (!done.load()) {
            if (rig.service->blockedPacers() > 0)
                rig.service->advanceClock(1);
            std::this_thread::yield();
        }
    });
    rig.addTrack(-1, {});
    rig.addTrack(0, {note(0, 0x90, 60, 100), note(19200, 0x80, 60, 0)});
    IMidiTimerServices& front = rig.makeFront(IMidiTimerEngine::Threads::started);
    front.setThruFilter(4, 0);
    front.play();
    const std::uint32_t loopback = rig.loopbackPort();
    for (int key = 40; key < 50; ++key)
        ASSERT_EQ(rig.service->playInto(loopback, {0x90, static_cast<std::uint8_t>(key), 100}), 0);
    // Wait (on the thru note-ons, not on time) until all ten went out on channel 4.
    for (int i = 0; i < 600000 && rig.sentWith({0x93}).size() < 10; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_EQ(rig.sentWith({0x93}).size(), 10u);
    front.setThru(0);
    front.stop();
    rig.front.reset();
    done = true;
    clock.join();
    EXPECT_EQ(rig.sentWith({0x83}).size(), 10u);
    EXPECT_EQ(countNotes(rig).sounding(), "");
}

// Apply in the settings hands the wave file over again: a file replaced on the disk under the
// same name is the click from then on, not only after a restart.
TEST(SoundingNotes, TheWaveClickIsReloadedWhenHandedOverAgain)
{
    FakeSoundDevice device;
    FakeAudioLibrary* library = device.library;
    ASSERT_TRUE(device.opened);
    {
        WaveFolder folder;
        Rig rig;
        IMidiTimerServices& front = rig.makeFront();
        // The sample rates of the voices the library holds (the click's is the only one).
        const auto heldRates = [library] {
            std::vector<int> rates;
            for (int handle = 1; handle < 4096; ++handle) {
                if (const auto view = library->voice(handle))
                    rates.push_back(view->frequency);
            }
            return rates;
        };
        const std::string click = folder.tone("click.wav", 4800, 22050);
        front.metronome().setWave(click);
        ASSERT_NE(front.metronome().wave(), nullptr);
        ASSERT_TRUE(front.metronome().wave()->canClick());
        EXPECT_EQ(heldRates(), std::vector<int>{22050});

        folder.tone("click.wav", 4800, 11025); // the user replaces the file
        front.metronome().setWave(click);
        ASSERT_TRUE(front.metronome().wave()->canClick());
        EXPECT_EQ(heldRates(), std::vector<int>{11025});
        EXPECT_TRUE(front.status().waveClick);
    }
}
