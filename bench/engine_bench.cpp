// How well the engine keeps time, in real time on the virtual MIDI service's real clock: a song is
// played by the engine's own threads, and every message the output port emitted is compared with
// its ideal time from the song's tempo map.
//
//   drift_ms      lateness of the last message
//   p50/p99/max   lateness of all messages (emission time - ideal time), milliseconds
//   cpu_ms        process CPU time used while playing (all threads)
//
// Each song plays at "Timer Sensitivity" 5 ms and 1 ms. Songs: a MIDI file (--song=PATH; by
// default the first of the system's openMSX songs when they are installed) and a generated dense
// song (16 tracks of 32nd notes under changing tempi). By default each plays for --seconds=8;
// --minutes=10 plays the generated song for ten minutes and the file whole.
#include "engine/EngineNotifier.h"
#include "engine/IMidiTimerEngine.h"
#include "midi/IRealTimeMidi.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "model/PlayList.h"
#include "model/Sequence.h"
#include "model/SequenceFile.h"
#include "platform/midiservice/MidiServiceAccess.h"
#include "platform/midiservice/VirtualMidiService.h"

#include "../tests/model/ReadBack.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Set by --song=PATH or, failing that, by defaultSong(); when it stays empty PlayFile skips with
// an error.
std::string g_SongPath;
// How long each song plays when g_Minutes is 0.
double g_Seconds = 8.0;
// When above 0, the dense song is generated to last about this many minutes, and every song plays
// for its whole expected length plus one second instead of g_Seconds.
int g_Minutes = 0;

// A listener that drops every command the engine posts, so nothing but the output port is
// observed.
class Quiet : public IEngineListener
{
  public:
    void postCommand(int) noexcept override {}
};

// User plus system CPU time of the whole process, so it covers every engine thread; 1 s user and
// 250000 µs system gives 1250 ms.
double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Only channel messages count as sent: a status from 0x80 to 0xEF with 7-bit data bytes. A tempo
// item, whose status is 0x51, and any 0xF0 system status fail.
bool sendable(const MidiMessage& message)
{
    const int kind = message.status & 0xF0;
    return message.status >= 0x80 && kind != 0xF0 && message.data1 < 0x80 && message.data2 < 0x80;
}

// The messages of the tracks in the order the engine sends them (merged by tick, the earlier
// track first on equal ticks), each with its ideal time in milliseconds from the tempo events.
struct Expected {
    std::vector<MidiMessage> messages;
    std::vector<double> idealMs;
    // The ideal time of the last item merged, tempo and unsendable items included; it sets the
    // play time in minutes mode.
    double lengthMs = 0;
};

// Tracks are numbered from 1 and elements read from position 1. The stable sort orders by tick,
// then by track, and keeps each track's own order on equal ticks.
Expected expectedOf(const std::vector<PlayList>& lists, int division)
{
    struct Item {
        std::uint32_t tick;
        std::size_t track;
        std::size_t index;
        MidiMessage message;
    };
    std::vector<Item> items;
    for (std::size_t t = 1; t <= lists.size(); ++t) {
        const auto& list = lists[t - 1].messages();
        for (std::size_t i = 1; i <= list.numberOfElements(); ++i)
            items.push_back(Item{list.elementAtPosition(i).time, t, i, list.elementAtPosition(i)});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
    });
    Expected expected;
    // Microseconds per quarter note; 500000 gives 120 BPM until the first tempo item.
    double tempo = 500000;
    std::uint32_t tempoTick = 0;
    double tempoMs = 0;
    for (const Item& item : items) {
        // Time is counted from the last tempo change. With division 480 and tempo 500000, a tick
        // 960 after it lies 960 × 500000 / 480 / 1000 = 1000 ms later.
        const double ms = tempoMs + (item.tick - tempoTick) * tempo / division / 1000.0;
        expected.lengthMs = ms;
        // A tempo item carries its three tempo bytes in data1 to data3; a zero tempo is ignored so
        // time keeps moving.
        if (item.message.status == 0x51) {
            const double next = (item.message.data1 << 16) | (item.message.data2 << 8) | item.message.data3;
            if (next > 0) {
                tempoMs = ms;
                tempoTick = item.tick;
                tempo = next;
            }
            continue;
        }
        if (!sendable(item.message))
            continue;
        expected.messages.push_back(item.message);
        expected.idealMs.push_back(ms);
    }
    return expected;
}

// Owns a virtual MIDI service on the real clock, installed through the scoped object so that the
// connection made next uses it; output goes to the virtual sink.
struct Song {
    std::string name;
    std::shared_ptr<midiservice::VirtualMidiService> service;
    std::unique_ptr<midiservice::ScopedMidiService> scoped;
    std::unique_ptr<IRealTimeMidi> connection;
    Sequence sequence;
    ISequence<IMidiTrack*> generated;
    int division = 480;

    Song()
    {
        midiservice::VirtualMidiService::Options options;
        options.clock = midiservice::ClockMode::Real;
        service = std::make_shared<midiservice::VirtualMidiService>(options);
        scoped = std::make_unique<midiservice::ScopedMidiService>(service);
        connection = std::make_unique<IRealTimeMidi>();
        connection->enableHardware();
        connection->createInstances();
        connection->startTimer();
        connection->addLinks();
        connection->selectInputPort("MPU Virtual Loopback");
        connection->selectOutputPort("MPU Virtual Sink");
    }
    // Teardown runs against the constructor's order: the tracks go first, then the links,
    // instances and timer, and the connection is dropped before the scoped service.
    ~Song()
    {
        for (IMidiTrack* track : generated)
            delete track;
        sequence.removeAllTracks();
        connection->removeLinks();
        connection->disableInstances();
        connection->stopTimer();
        connection.reset();
        scoped.reset();
    }
    // A generated song takes precedence over the loaded sequence.
    ISequence<IMidiTrack*>& tracks() { return generated.isEmpty() ? sequence.tracks() : generated; }

    // The label is the file name alone; a read status other than 0 rejects the file, and the
    // division comes from it.
    bool loadFile(const std::string& path)
    {
        name = std::filesystem::path(path).filename().string();
        ReadBack read = takeRead(readSequenceFile(path), true);
        if (read.status.code != 0)
            return false;
        sequence = std::move(read.sequence);
        division = static_cast<int>(sequence.division);
        return true;
    }

    // 16 tracks of 32nd notes (a chord tone per track), 120 bars, the tempo moving between 100
    // and 160 BPM every bar; `minutes` > 0 repeats bars until the song lasts that long.
    void generate(int minutes)
    {
        name = "dense";
        division = 480;
        // At about 130 BPM and 4 beats a bar, 10 minutes gives 10 × 60 × 130 / 60 / 4 + 1 = 326
        // bars; without minutes it is 24 bars.
        const int bars = minutes > 0 ? minutes * 60 * 130 / 60 / 4 + 1 : 24;
        auto* conductor = new IMidiTrack(1, division);
        conductor->setChannel(-1);
        std::uint32_t previous = 0;
        for (int bar = 0; bar < bars; ++bar) {
            // Steps through 100 to 160 BPM: bar 1 gives 107, bar 9 gives 100 + 63 % 61 = 102.
            const int bpm = 100 + (bar * 7) % 61;
            // Microseconds per quarter; 100 BPM gives 600000, which still fits the three bytes
            // written below.
            const std::uint32_t tempo = 60000000u / static_cast<std::uint32_t>(bpm);
            // 1920 ticks make a 4/4 bar at 480 per quarter; the event's delta is counted from the
            // previous tempo event.
            const std::uint32_t tick = static_cast<std::uint32_t>(bar) * 1920u;
            conductor->addEvent(
                CEvent(static_cast<int>(tick - previous), CEvent::Meta,
                       {0x51, 0x03, static_cast<unsigned char>(tempo >> 16),
                        static_cast<unsigned char>(tempo >> 8), static_cast<unsigned char>(tempo)}));
            previous = tick;
        }
        generated.add(conductor);
        for (int t = 0; t < 16; ++t) {
            auto* track = new IMidiTrack(t + 2, division);
            track->setChannel(t % 16);
            const auto status = static_cast<unsigned char>(t % 16);
            int last = 0;
            // 32 steps a bar, 60 ticks apart (a 32nd note at 480 per quarter); each note sounds
            // for 30 ticks.
            for (int step = 0; step < bars * 32; ++step) {
                const int tick = step * 60;
                // Keys stay within 36 to 95, offset per track so that the tracks form a chord.
                const auto key = static_cast<unsigned char>(36 + (t * 5 + step) % 60);
                track->addEvent(CEvent(tick - last, CEvent::Channel,
                                       {static_cast<unsigned char>(0x90 | status), key, 90}));
                track->addEvent(
                    CEvent(30, CEvent::Channel, {static_cast<unsigned char>(0x80 | status), key, 0}));
                // Deltas are relative to the last event written, the note off, so the next note on
                // comes 30 ticks after it.
                last = tick + 30;
            }
            generated.add(track);
        }
    }
};

// range(0) is the timer period in ms (5 or 1). Each iteration builds a fresh song, play lists and
// engine, so no state carries over.
void play(benchmark::State& state, bool fromFile)
{
    const int period = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Song song;
        if (fromFile) {
            if (g_SongPath.empty() || !song.loadFile(g_SongPath)) {
                state.SkipWithError("no MIDI file to play (give --song=PATH)");
                return;
            }
        } else {
            song.generate(g_Minutes);
        }
        std::vector<PlayList> lists;
        // Each list is built from tick 0 and rewound before it is started, and expectedOf reads
        // the same lists, so the expected and played messages match.
        for (const IMidiTrack* track : song.tracks()) {
            PlayList& list = lists.emplace_back(*track);
            list.build(0);
            list.rewind();
            list.startAt(track->song().meterMap);
        }
        const Expected expected = expectedOf(lists, song.division);
        const double seconds = g_Minutes > 0 ? expected.lengthMs / 1000.0 + 1.0 : g_Seconds;

        Quiet quiet;
        IMidiTimerEngine engine(*song.connection, period);
        engine.setPeriod(period);
        engine.setDivision(song.division);
        engine.setPlayLists(&lists);
        engine.addListener(&quiet);
        // CPU is sampled just before the engine starts and just after it halts.
        const double cpuBefore = cpuMilliseconds();
        engine.setCountoff(0);
        engine.start(0);
        // Stops early once every track is exhausted and nothing remains queued; it polls every 20
        // ms, so up to 20 ms of idle time may be added.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end &&
               !(engine.allTracksExhausted() && engine.queuedCount() == 0))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        engine.halt();
        const double cpu = cpuMilliseconds() - cpuBefore;

        // Found by its name in the instance list; without a match the id stays 0 and only output
        // on instance 0 is counted.
        std::uint32_t sink = 0;
        for (const auto& entry : song.connection->instanceList())
            if (std::strncmp(entry.name, "MPU Virtual Sink", sizeof entry.name) == 0)
                sink = entry.id;
        // Emission times are ms on the service clock; subtracting the run start as int32 keeps the
        // difference right across a wrap of the unsigned clock.
        const std::uint32_t start = engine.runStartTime();
        std::vector<double> lateness;
        std::size_t next = 0;
        std::size_t mismatches = 0;
        // Sink output is paired with expected messages strictly in order. A differing status is
        // counted as a mismatch, yet its lateness is still kept; output beyond the expected list
        // is ignored.
        for (const auto& emitted : song.service->emitted()) {
            if (emitted.instance != sink || next >= expected.messages.size())
                continue;
            const MidiMessage& want = expected.messages[next];
            if (emitted.bytes.empty() || emitted.bytes[0] != want.status)
                ++mismatches;
            lateness.push_back(static_cast<double>(static_cast<std::int32_t>(emitted.time - start)) -
                               expected.idealMs[next]);
            ++next;
        }
        if (lateness.empty()) {
            state.SkipWithError("nothing was played");
            return;
        }
        // Drift is the lateness of the last message paired, so a song cut short by the time limit
        // measures drift at that point.
        const double drift = lateness.back();
        std::vector<double> sorted = lateness;
        std::sort(sorted.begin(), sorted.end());
        // The index is q × size, clamped to the last; with 200 messages, q 0.99 picks index 198.
        auto quantile = [&](double q) {
            return sorted[std::min(sorted.size() - 1,
                                   static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
        };
        // Reports the planned play time, not the measured wall time.
        state.SetIterationTime(seconds);
        state.counters["messages"] = static_cast<double>(lateness.size());
        state.counters["drift_ms"] = drift;
        state.counters["p50_ms"] = quantile(0.50);
        state.counters["p99_ms"] = quantile(0.99);
        state.counters["max_ms"] = sorted.back();
        state.counters["min_ms"] = sorted.front();
        state.counters["cpu_ms"] = cpu;
        state.counters["mismatch"] = static_cast<double>(mismatches);
        state.SetLabel(song.name);
    }
}

void playFile(benchmark::State& state)
{
    play(state, true);
}
void playDense(benchmark::State& state)
{
    play(state, false);
}

// The first .mid file by sorted path; the error_code overload turns a missing folder into an empty
// list and an empty result.
std::string defaultSong()
{
    const std::filesystem::path folder = "/usr/share/games/openttd/baseset/openmsx";
    std::error_code error;
    std::vector<std::string> songs;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".mid")
            songs.push_back(entry.path().string());
    std::sort(songs.begin(), songs.end());
    return songs.empty() ? std::string() : songs.front();
}

} // namespace

// Strips this program's own flags and passes the rest, argv[0] included, on to the benchmark
// library.
int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--song=", 7) == 0)
            g_SongPath = argv[i] + 7;
        else if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            g_Seconds = std::atof(argv[i] + 10);
        else if (std::strncmp(argv[i], "--minutes=", 10) == 0)
            g_Minutes = std::atoi(argv[i] + 10);
        else
            rest.push_back(argv[i]);
    }
    if (g_SongPath.empty())
        g_SongPath = defaultSong();
    // Both benchmarks run once per period, 5 ms then 1 ms, and are timed manually in ms.
    for (const auto& [name, function] :
         {std::pair<const char*, void (*)(benchmark::State&)>{"PlayFile", playFile},
          {"PlayDense", playDense}})
        benchmark::RegisterBenchmark(name, function)
            ->Arg(5)
            ->Arg(1)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    // Initialize may remove flags it recognises, so it takes the count by pointer.
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
