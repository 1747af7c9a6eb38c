// Timing through a real port: the engine plays a song through the JACK backend (a private jackd on
// the dummy driver, 48 kHz, 1024 frames) into a recording client that stamps each message with its
// frame; in the same run a reference player writes the same song at its exact frames into a
// second recorder. The figures are the process's: subtract cpu_bench_clients_pct (the recorders'
// and the reference player's share, measured before the engine opens) for the engine's own. For each: missing
// messages, drift (the last tenth against the first) and the p50 / p99 / max deviation from the song's times
// once the constant latency is taken out; for the engine also the process's CPU time while playing and while
// stopped with the song loaded, and the engine's cycle thread alone while playing (its CPU and how often it
// slept and woke). ARVELO_BENCH_SECONDS sets the song's length (default 60).
#include "JackBenchParts.h"
#include "ThreadCpu.h"
#include "TimingFigures.h"
#include "engine/EngineNotifier.h"
#include "engine/IMidiTimerEngine.h"
#include "engine/IMidiTimerServices.h"
#include "midi/IRealTimeMidi.h"
#include "model/CEvent.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "platform/midiservice/MidiServiceAccess.h"
#include "platform/midiservice/MidiServiceStatus.h"
#include "platform/midiservice/ServiceCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sys/resource.h>
#include <time.h>

using namespace midiservice;

using namespace threadcpu;

namespace
{

constexpr int kDivision = 480;
constexpr double kMsPerTick = 500.0 / kDivision; // 120 BPM

struct SongMessage {
    std::uint32_t tick;
    std::uint8_t bytes[3];
};

// Four tracks of sixteenths with changing lengths and velocities.
std::vector<std::vector<SongMessage>> makeSong(int seconds)
{
    std::vector<std::vector<SongMessage>> tracks(4);
    const std::uint32_t end = static_cast<std::uint32_t>(seconds * 1000 / kMsPerTick);
    for (int channel = 0; channel < 4; ++channel)
        for (std::uint32_t tick = static_cast<std::uint32_t>(channel * 7); tick + 120 < end; tick += 120) {
            const auto key = static_cast<std::uint8_t>(40u + static_cast<std::uint32_t>(channel) * 12u +
                                                       tick / 120u % 11u);
            const std::uint32_t length = 30 + (tick / 120 % 5) * 17;
            tracks[static_cast<std::size_t>(channel)].push_back(
                {tick,
                 {static_cast<std::uint8_t>(0x90 + channel), key,
                  static_cast<std::uint8_t>(60 + tick % 60)}});
            tracks[static_cast<std::size_t>(channel)].push_back(
                {tick + length, {static_cast<std::uint8_t>(0x80 + channel), key, 0}});
        }
    return tracks;
}

// Writes each message of the song at its exact frame from a start frame set by the bench.
using ReferencePlayer = jackbench::FramePlayer<SongMessage>;

struct Figures {
    double missing = 0, drift = 0, p50 = 0, p99 = 0, max = 0;
    double late = 0; // messages more than 0.1 ms after their time
};

// Pairs recorded messages with the song's by (status, key) in order and measures the deviation
// from the song's times after the median offset (the constant latency) is taken out.
Figures measure(const std::vector<SongMessage>& song, const std::vector<jacktest::Event>& got, double rate,
                std::uint32_t period, const char* who)
{
    // Paired by (status, key).
    const auto kind = [](const std::uint8_t* bytes) { return bytes[0] << 8 | bytes[1]; };
    std::vector<timingfigures::Timed> songTimed;
    songTimed.reserve(song.size());
    for (const SongMessage& message : song)
        songTimed.push_back({kind(message.bytes), message.tick * kMsPerTick});
    std::vector<timingfigures::Timed> gotTimed;
    gotTimed.reserve(got.size());
    for (const jacktest::Event& event : got)
        gotTimed.push_back(
            {kind(event.bytes.data()), static_cast<double>(event.frame - got.front().frame) * 1000.0 / rate});
    const timingfigures::Pairing pairing = timingfigures::pairByTime(songTimed, gotTimed);
    const std::vector<std::pair<double, double>>& pairs = pairing.pairs;
    Figures figures;
    figures.missing = static_cast<double>(song.size() - pairs.size());
    if (pairs.size() < 10)
        return figures;
    const timingfigures::Deviation deviation = timingfigures::deviationOf(pairs);
    const std::vector<std::size_t> worst = timingfigures::worstAsked(deviation);
    for (std::size_t k = 0; k < worst.size(); ++k) {
        const std::size_t i = worst[k];
        std::fprintf(stderr,
                     "%s worst %zu: message %zu of %zu, song %.3f ms, off by %+.3f ms, frame %u (%u into "
                     "its period), status %02x key %d\n",
                     who, k + 1, i, pairs.size(), pairs[i].first, deviation.offsets[i] - deviation.median,
                     got[pairing.received[i]].frame, got[pairing.received[i]].frame % period,
                     got[pairing.received[i]].bytes[0], got[pairing.received[i]].bytes[1]);
    }
    figures.p50 = deviation.p50;
    figures.p99 = deviation.p99;
    figures.max = deviation.max;
    figures.late = static_cast<double>(deviation.late);
    figures.drift = deviation.drift;
    return figures;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void report(benchmark::State& state, const std::string& who, const Figures& figures)
{
    state.counters[who + "_missing"] = figures.missing;
    state.counters[who + "_drift_ms"] = figures.drift;
    state.counters[who + "_p50_ms"] = figures.p50;
    state.counters[who + "_p99_ms"] = figures.p99;
    state.counters[who + "_max_ms"] = figures.max;
    state.counters[who + "_late"] = figures.late;
}

void jackTiming(benchmark::State& state)
{
    const char* secondsText = std::getenv("ARVELO_BENCH_SECONDS");
    const int seconds = secondsText != nullptr ? std::max(5, std::atoi(secondsText)) : 60;
    jacktest::JackServer server(static_cast<int>(state.range(0)));
    std::string why;
    if (!server.start(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const auto song = makeSong(seconds);
    std::vector<SongMessage> all;
    for (const auto& track : song)
        all.insert(all.end(), track.begin(), track.end());
    std::stable_sort(all.begin(), all.end(),
                     [](const SongMessage& a, const SongMessage& b) { return a.tick < b.tick; });

    // Room for the whole song, and for whatever more arrives (a message twice is a fault to see).
    const std::size_t room = all.size() * 2 + 1024;
    jacktest::TestClient appRecorder(server.name(), "arvelo-recorder", room);
    jacktest::TestClient refRecorder(server.name(), "arvelo-ref-recorder", room);
    const double rate = appRecorder.sampleRate();
    std::vector<std::pair<jack_nframes_t, SongMessage>> frames;
    frames.reserve(all.size());
    for (const SongMessage& message : all)
        frames.emplace_back(
            static_cast<jack_nframes_t>(std::llround(message.tick * kMsPerTick * rate / 1000.0)), message);
    ReferencePlayer reference(server.name(), "arvelo-reference", frames);
    if (!appRecorder.ok() || !refRecorder.ok() || reference.client() == nullptr) {
        state.SkipWithError("the JACK clients could not be opened");
        return;
    }
    jack_connect(reference.client(), reference.outName().c_str(), refRecorder.inName().c_str());
    // What the bench's own clients (two recorders, the reference player) cost, to tell apart.
    const double clientsCpu = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    state.counters["cpu_bench_clients_pct"] = (cpuSeconds() - clientsCpu) / 3.0 * 100.0;

    auto service = std::make_shared<ServiceCore>(
        std::make_unique<JackPortDriver>("Arvelo Sequencer", server.name()), ClockMode::Real, 0);
    if (service->start() != kOk) {
        state.SkipWithError("the JACK backend did not start");
        return;
    }
    ScopedMidiService scoped(service);
    IRealTimeMidi connection;
    connection.enableHardware();
    connection.createInstances();
    connection.startTimer();
    connection.addLinks();
    connection.selectOutputPort("MPU " + appRecorder.inName());

    ISequence<IMidiTrack*> tracks;
    auto* conductor = new IMidiTrack(1, kDivision);
    conductor->setChannel(-1);
    tracks.add(conductor);
    for (std::size_t t = 0; t < song.size(); ++t) {
        auto* track = new IMidiTrack(static_cast<int>(t) + 2, kDivision);
        track->setChannel(static_cast<int>(t));
        std::vector<SongMessage> events = song[t];
        std::stable_sort(events.begin(), events.end(),
                         [](const SongMessage& a, const SongMessage& b) { return a.tick < b.tick; });
        std::uint32_t previous = 0;
        for (const SongMessage& message : events) {
            track->addEvent(
                CEvent(static_cast<int>(message.tick - previous), CEvent::Channel, message.bytes, 3));
            previous = message.tick;
        }
        tracks.add(track);
    }

    jackbench::FrontOwner owner(false);
    jackbench::FrontWindow window;
    {
        IMidiTimerServices front(tracks, connection, owner, window, IMidiTimerEngine::Threads::started);
        for (auto _ : state) {
            // Stopped with the song loaded.
            const double idleCpu = cpuSeconds();
            std::this_thread::sleep_for(std::chrono::seconds(3));
            state.counters["cpu_stopped_pct"] = (cpuSeconds() - idleCpu) / 3.0 * 100.0;

            const int cycle = threadNamed("arvelo cycle");
            const double cycleStart = threadCpuSeconds(cycle);
            const long switchesStart = voluntarySwitches(cycle);
            const auto wallStart = std::chrono::steady_clock::now();
            const double cpuStart = cpuSeconds();
            reference.startAt(jack_frame_time(reference.client()) +
                              2 * static_cast<jack_nframes_t>(state.range(0)));
            front.play();
            while (front.status().playing) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20)); // thread 1's pace
                window.deliverTo(front);
            }
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            const double cpu = cpuSeconds() - cpuStart;
            state.counters["cycle_playing_pct"] = (threadCpuSeconds(cycle) - cycleStart) / wall * 100.0;
            state.counters["cycle_wakeups_per_s"] =
                static_cast<double>(voluntarySwitches(cycle) - switchesStart) / wall;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            state.SetIterationTime(wall);
            state.counters["cpu_playing_s"] = cpu;
            state.counters["cpu_playing_pct"] = cpu / wall * 100.0;
            state.counters["xruns"] = appRecorder.xruns();
            const Figures app =
                measure(all, appRecorder.received(), rate, static_cast<std::uint32_t>(state.range(0)), "app");
            const Figures ref = measure(all, refRecorder.received(), rate,
                                        static_cast<std::uint32_t>(state.range(0)), "reference");
            report(state, "app", app);
            report(state, "ref", ref);
            // The reference is frame-exact (its deviation rounds to 0), so a ratio says nothing:
            // the engine's excess over it is given instead.
            state.counters["p99_over_reference_ms"] = app.p99 - ref.p99;
            state.counters["messages"] = static_cast<double>(all.size());
        }
    }
    for (IMidiTrack* track : tracks)
        delete track;
    connection.removeLinks();
    connection.disableInstances();
    connection.stopTimer();
}

BENCHMARK(jackTiming)->Arg(1024)->Arg(256)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
