// Recording through a real port: while the engine records (after a count-in of four beats, in a
// song whose tempo changes from 120 to 150 beats per minute at bar 3), a keyboard client plays a
// known pattern of notes into the sequencer's input at exact frames of a private jackd (dummy
// driver, 48 kHz). The kept take is compared note by note with the frames played: each recorded
// note's tick, taken through the song's tempo map, against the moment it was played, counted from
// the frame at which the song's tick 0 reached a listening client (the song's guide note there).
// No constant offset is taken out: a take that lands late shows as late. Recorded notes pair with
// the nearest played note of their kind (within 100 ms): a note lost on the way counts as missing
// (and the note-off that the kept take then gives its note-on at the take's end as extra).
//
// The listener hears the keyboard directly too (thru goes out on channel 16, apart): a played
// message that it never got either was lost by the server itself (the dummy driver drops a period
// now and then on a loaded machine), and such a run is run again, up to three runs. For each period
// size it prints a line with the run, the machine's load, the server's xruns and its losses, and
// then one line:
//   take timing at the port: played N, recorded N, missing 0, extra 0; deviation p50 A / p99 B / max C ms
// ARVELO_BENCH_WORST=N lists the N notes furthest from where they were played, and every note
// missing or extra.
#include "JackBenchParts.h"
#include "TimingFigures.h"
#include "engine/EngineNotifier.h"
#include "engine/IMidiTimerEngine.h"
#include "engine/IMidiTimerServices.h"
#include "midi/IRealTimeMidi.h"
#include "model/CEvent.h"
#include "model/IMidiTrack.h"
#include "model/SongTracks.h"
#include "model/Take.h"
#include "platform/midiservice/MidiServiceAccess.h"
#include "platform/midiservice/MidiServiceStatus.h"
#include "platform/midiservice/ServiceCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

using namespace midiservice;

namespace
{

constexpr int kDivision = 480;
constexpr std::uint32_t kTempoChangeTick = 3840; // bar 3 in 4/4
constexpr std::uint32_t kFirstTempo = 500000;    // 120 beats per minute
constexpr std::uint32_t kSecondTempo = 400000;   // 150 beats per minute
constexpr std::uint8_t kGuideKey = 100;

// The song's time of a tick through its tempo map, in milliseconds.
double songMs(double tick)
{
    if (tick <= kTempoChangeTick)
        return tick * kFirstTempo / kDivision / 1000.0;
    return (kTempoChangeTick * static_cast<double>(kFirstTempo) +
            (tick - kTempoChangeTick) * static_cast<double>(kSecondTempo)) /
           kDivision / 1000.0;
}

// One note message the keyboard plays: its time after the song's tick 0 and its bytes.
struct Played {
    double ms;
    std::uint8_t bytes[3];
};

// Notes on channel 1 from 250 ms to about 8.5 s, across the tempo change at 4 s, off the tick
// grid: a run with steps of 61.3 ms, chords of notes 2.1 ms apart (one period at any size holds
// them both), and notes 40 ms long.
std::vector<Played> makePattern()
{
    std::vector<Played> pattern;
    int n = 0;
    for (double at = 250.0; at < 8500.0; at += 61.3, ++n) {
        const auto key = static_cast<std::uint8_t>(48 + n % 24);
        const auto velocity = static_cast<std::uint8_t>(60 + n % 50);
        pattern.push_back({at, {0x90, key, velocity}});
        if (n % 5 == 0)
            pattern.push_back({at + 2.1, {0x90, static_cast<std::uint8_t>(key + 24), velocity}});
        pattern.push_back({at + 40.0, {0x80, key, 0}});
        if (n % 5 == 0)
            pattern.push_back({at + 42.1, {0x80, static_cast<std::uint8_t>(key + 24), 0}});
    }
    std::stable_sort(pattern.begin(), pattern.end(),
                     [](const Played& a, const Played& b) { return a.ms < b.ms; });
    return pattern;
}

// The keyboard: writes each message of the pattern at its frame, counted from a start frame the
// bench sets, and keeps the frame each went out at.
using Keyboard = jackbench::FramePlayer<Played>;

IMidiTrack* trackOf(int number, int channel, const std::vector<std::pair<std::uint32_t, CEvent>>& events)
{
    auto* track = new IMidiTrack(number, kDivision);
    track->setChannel(channel);
    std::uint32_t previous = 0;
    for (const auto& [tick, event] : events) {
        CEvent delta = event;
        delta.setTime(static_cast<int>(tick - previous));
        track->addEvent(delta);
        previous = tick;
    }
    return track;
}

std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

constexpr int kRuns = 3;

struct Figures {
    bool ok = false; // the song reached the listener
    std::string loadBefore;
    int xruns = 0;
    std::size_t lostByServer = 0; // played messages that no client got (the listener neither)
    std::size_t played = 0, recorded = 0, missing = 0, extra = 0;
    double p50 = 0, p99 = 0, max = 0, mean = 0;
};

// One take: record, play the pattern from the song's tick 0, stop and keep the take, and compare.
Figures recordOnce(IMidiTimerServices& front, jackbench::FrontWindow& window, Keyboard& keyboard,
                   jacktest::TestClient& listener, const std::vector<Played>& pattern, double rate)
{
    Figures figures;
    figures.loadBefore = loadAverage();
    const int xrunsBefore = listener.xruns();
    const std::size_t heardBefore = listener.received().size();
    front.record();
    // The song's tick 0 is where its first guide note reaches the listener.
    std::optional<jack_nframes_t> tickZero;
    for (int i = 0; i < 2000 && !tickZero; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        window.deliverTo(front);
        const std::vector<jacktest::Event> heard = listener.received();
        for (std::size_t e = heardBefore; e < heard.size() && !tickZero; ++e)
            if (heard[e].bytes[0] == 0x91 && heard[e].bytes[1] == kGuideKey && heard[e].bytes[2] > 0)
                tickZero = heard[e].frame;
    }
    if (!tickZero) {
        front.stop();
        front.stopRecording();
        return figures;
    }
    keyboard.startAt(*tickZero);
    while (!keyboard.done()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // thread 1's pace
        window.deliverTo(front);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    window.deliverTo(front);
    front.stop();
    front.stopRecording();
    keyboard.stop();
    const std::optional<Take> take = front.keptTake();
    figures.ok = true;
    figures.xruns = listener.xruns() - xrunsBefore;

    // The played notes with their times after tick 0, and the recorded ones with their ticks' times.
    const auto kind = [](const std::uint8_t* bytes) { return (bytes[0] & 0xF0) << 8 | bytes[1]; };
    std::vector<timingfigures::Timed> played;
    const std::vector<jacktest::Event> heard = listener.received();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const jack_nframes_t frame = keyboard.written()[i];
        played.push_back({kind(pattern[i].bytes),
                          static_cast<double>(static_cast<std::int32_t>(frame - *tickZero)) * 1000.0 / rate});
        // The listener hears the keyboard too (thru goes out on channel 16, apart).
        const bool got = std::any_of(heard.begin() + static_cast<std::ptrdiff_t>(heardBefore), heard.end(),
                                     [&](const jacktest::Event& event) {
                                         return event.frame == frame &&
                                                event.bytes[0] == pattern[i].bytes[0] &&
                                                event.bytes[1] == pattern[i].bytes[1];
                                     });
        figures.lostByServer += got ? 0 : 1;
    }
    std::vector<timingfigures::Timed> recorded;
    std::uint64_t tick = 0;
    if (take)
        for (const MidiMessage& message : take->messages) {
            tick += message.time;
            const std::uint8_t bytes[3] = {message.status, message.data1, message.data2};
            if ((message.status & 0xE0) == 0x80)
                recorded.push_back({kind(bytes), songMs(static_cast<double>(tick))});
        }
    // Each recorded note pairs with the nearest played one of its kind not yet passed (within
    // 100 ms), so that a note lost on the way does not shift every later pair.
    const timingfigures::Pairing pairing = timingfigures::pairInOrder(played, recorded, 0.0);
    std::vector<double> deviations;
    std::vector<double> signedDeviations;
    for (const auto& [playedMs, recordedMs] : pairing.pairs) {
        deviations.push_back(std::abs(recordedMs - playedMs));
        signedDeviations.push_back(recordedMs - playedMs);
    }
    std::vector<double> sorted = deviations;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double f) {
        return sorted.empty() ? 0.0
                              : sorted[static_cast<std::size_t>(f * static_cast<double>(sorted.size() - 1))];
    };
    for (double d : signedDeviations)
        figures.mean += d / static_cast<double>(signedDeviations.size());
    figures.played = played.size();
    figures.recorded = recorded.size();
    figures.missing = played.size() - pairing.pairs.size();
    figures.extra = pairing.extra;
    figures.p50 = at(0.5);
    figures.p99 = at(0.99);
    figures.max = sorted.empty() ? 0.0 : sorted.back();
    if (const char* worst = std::getenv("ARVELO_BENCH_WORST")) {
        std::vector<std::size_t> order(deviations.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        const std::size_t n = std::min(order.size(), static_cast<std::size_t>(std::max(0, std::atoi(worst))));
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), order.end(),
                          [&](std::size_t a, std::size_t b) { return deviations[a] > deviations[b]; });
        for (std::size_t k = 0; k < n; ++k)
            std::fprintf(stderr, "worst %zu: played at %.3f ms, recorded at %.3f ms (%+.3f)\n", k + 1,
                         pairing.pairs[order[k]].first, pairing.pairs[order[k]].second,
                         signedDeviations[order[k]]);
        for (std::size_t i = 0; i < played.size(); ++i)
            if (!pairing.songPaired[i])
                std::fprintf(stderr, "missing: %04x played at %.3f ms\n", played[i].kind, played[i].ms);
        std::vector<bool> paired(recorded.size(), false);
        for (const std::size_t r : pairing.received)
            paired[r] = true;
        for (std::size_t r = 0; r < recorded.size(); ++r)
            if (!paired[r])
                std::fprintf(stderr, "extra: %04x recorded at %.3f ms\n", recorded[r].kind, recorded[r].ms);
    }
    return figures;
}

void recordTiming(benchmark::State& state)
{
    const auto period = static_cast<int>(state.range(0));
    jacktest::JackServer server(period);
    std::string why;
    if (!server.start(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    jacktest::TestClient listener(server.name(), "arvelo-listener", 1 << 15, /*inputOnly=*/true);
    const double rate = 48000.0;
    const std::vector<Played> pattern = makePattern();
    std::vector<std::pair<jack_nframes_t, Played>> frames;
    frames.reserve(pattern.size());
    for (const Played& message : pattern)
        frames.emplace_back(static_cast<jack_nframes_t>(std::llround(message.ms * rate / 1000.0)), message);
    Keyboard keyboard(server.name(), "arvelo-keyboard", frames);
    if (!listener.ok() || !keyboard.ok()) {
        state.SkipWithError("the JACK clients could not be opened");
        return;
    }
    // The listener hears the keyboard too: a message it never got was lost by the server.
    keyboard.connectTo(listener.inName());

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
    if (connection.selectOutputPort("MPU " + listener.inName()) != 0 ||
        connection.selectInputPort("MPU " + keyboard.outName()) != 0) {
        state.SkipWithError("the sequencer's ports could not be chosen");
        return;
    }

    // Track 1: the tempo map; track 2: the guide, a note on every beat; track 3: armed, empty.
    ISequence<IMidiTrack*> tracks;
    tracks.add(trackOf(1, -1,
                       {{0, CEvent(0, CEvent::Meta, {0x58, 4, 4, 2, 24, 8})},
                        {0, CEvent(0, CEvent::Meta, {0x51, 3, 0x07, 0xA1, 0x20})},
                        {kTempoChangeTick, CEvent(0, CEvent::Meta, {0x51, 3, 0x06, 0x1A, 0x80})}}));
    std::vector<std::pair<std::uint32_t, CEvent>> guide;
    for (std::uint32_t tick = 0; tick <= 9600; tick += kDivision) {
        guide.emplace_back(tick, CEvent(0, CEvent::Channel, {0x91, kGuideKey, 64}));
        guide.emplace_back(tick + 60, CEvent(0, CEvent::Channel, {0x81, kGuideKey, 0}));
    }
    tracks.add(trackOf(2, 1, guide));
    tracks.add(trackOf(3, 0, {}));

    jackbench::FrontOwner owner(true);
    jackbench::FrontWindow window;
    {
        IMidiTimerServices front(SongTracks(tracks), connection, owner, window,
                                 IMidiTimerEngine::Threads::started);
        front.metronome().setNote(9, 60, 100);
        front.metronome().setOn(1);
        front.setMetronomeModes(0, 1);
        front.setCountoff(4);
        front.setRecordTrack(3);
        // Thru goes out on channel 16, so that the listener tells it from the keyboard's own notes.
        front.setThruFilter(16, 0);
        for (auto _ : state) {
            // A run in which the server itself lost some of the keyboard's messages (its dummy
            // driver drops a period now and then on a loaded machine) is run again, up to three.
            for (int run = 1; run <= kRuns; ++run) {
                const Figures figures = recordOnce(front, window, keyboard, listener, pattern, rate);
                if (!figures.ok) {
                    state.SkipWithError("the song did not reach the listener");
                    break;
                }
                if (figures.lostByServer > 0 && run < kRuns) {
                    std::printf(
                        "JACK %d frames, run %d: the server lost %zu of the keyboard's messages in %d "
                        "xruns before any client got them; run again\n",
                        period, run, figures.lostByServer, figures.xruns);
                    continue;
                }
                std::printf(
                    "JACK %d frames, run %d: load %s before, %s after; %d xruns, %zu of the keyboard's "
                    "messages lost by the server; mean offset %+.3f ms\n",
                    period, run, figures.loadBefore.c_str(), loadAverage().c_str(), figures.xruns,
                    figures.lostByServer, figures.mean);
                std::printf(
                    "take timing at the port: played %zu, recorded %zu, missing %zu, extra %zu; deviation "
                    "p50 %.3f / p99 %.3f / max %.3f ms\n",
                    figures.played, figures.recorded, figures.missing, figures.extra, figures.p50,
                    figures.p99, figures.max);
                std::fflush(stdout);
                state.counters["played"] = static_cast<double>(figures.played);
                state.counters["recorded"] = static_cast<double>(figures.recorded);
                state.counters["missing"] = static_cast<double>(figures.missing);
                state.counters["extra"] = static_cast<double>(figures.extra);
                state.counters["p50_ms"] = figures.p50;
                state.counters["p99_ms"] = figures.p99;
                state.counters["max_ms"] = figures.max;
                state.counters["mean_offset_ms"] = figures.mean;
                state.counters["xruns"] = figures.xruns;
                state.counters["lost_by_server"] = static_cast<double>(figures.lostByServer);
                state.counters["runs"] = run;
                break;
            }
        }
    }
    for (IMidiTrack* track : tracks)
        delete track;
    connection.removeLinks();
    connection.disableInstances();
    connection.stopTimer();
}

BENCHMARK(recordTiming)->Arg(1024)->Arg(256)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
