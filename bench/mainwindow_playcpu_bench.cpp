// The CPU the whole application process uses while it plays a real song and while it stands
// stopped with the song loaded: the main window on the offscreen platform over the built-in
// virtual MIDI service on the machine's clock (as the application runs without MIDI hardware),
// the song opened from its file and played with the Play button while the event loop runs.
//
//   cpu_playing_pct       process CPU time / wall time while playing, in % of one core
//   cpu_stopped_pct       the same while stopped with the song loaded
//   cycle_playing_pct     the engine's cycle thread alone while playing
//   cycle_wakeups_per_s   how often the cycle thread went to sleep and woke (its voluntary
//                         context switches) while playing
//   fill_playing_pct      the engine's fill thread alone while playing
//   input_playing_pct     the engine's input thread alone while playing
//   main_playing_pct      the window's thread (the event loop) alone while playing
//   others_playing_pct    every other thread while playing: the MIDI service's emitting thread
//                         and the audio library's mixer (which runs while the device is open)
//   bar                   the bar the song had reached when the playing time ended
//   stop_latency_us_p50/p99/max
//                         how long Stop takes to get the engine's cycle thread parked, measured
//                         at random points of the playback (mostly while the thread sleeps)
//
// --song=PATH picks the song (by default the first openMSX song of the system, else the first
// example of the mma package); --seconds=N the playing time (default 20). Run it on a quiet
// machine and note the load average: a loaded machine inflates the wake-up costs.
#include "platform/midiservice/MidiServiceAccess.h"
#include "platform/midiservice/VirtualMidiService.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/IArveloSequencer.h"
#include "midi/IRealTimeMidi.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

std::string g_SongPath;
double g_Seconds = 20.0;

std::string defaultSong()
{
    for (const char* folder : {"/usr/share/games/openttd/baseset/openmsx", "/usr/share/doc/mma/examples"}) {
        std::error_code error;
        std::vector<std::string> songs;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
            if (entry.path().extension() == ".mid")
                songs.push_back(entry.path().string());
        std::sort(songs.begin(), songs.end());
        if (!songs.empty())
            return songs.front();
    }
    return {};
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The thread of this process whose name is `name` (0 when none).
int threadNamed(const std::string& name)
{
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr)
        return 0;
    int found = 0;
    while (const dirent* entry = readdir(dir)) {
        const int tid = std::atoi(entry->d_name);
        if (tid <= 0)
            continue;
        std::ifstream in(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string comm;
        std::getline(in, comm);
        if (comm == name)
            found = tid;
    }
    closedir(dir);
    return found;
}

// CPU seconds of one thread of this process, by its id (the kernel's per-thread CPU clock).
double threadCpuSeconds(int tid)
{
    if (tid <= 0)
        return 0.0;
    // The kernel's clock id of a thread's CPU time: (~tid << 3) | per-thread (4) | scheduler (2).
    const auto clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6u);
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return 0.0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long voluntarySwitches(int tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::atol(line.c_str() + std::strlen("voluntary_ctxt_switches:"));
    return 0;
}

void runEventLoop(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

void PlayRealSong(benchmark::State& state)
{
    if (g_SongPath.empty())
        g_SongPath = defaultSong();
    if (g_SongPath.empty()) {
        state.SkipWithError("no song: pass --song=PATH");
        return;
    }
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    auto service = std::make_shared<midiservice::VirtualMidiService>(); // the real clock
    midiservice::ScopedMidiService scope(service);
    {
        auto window = std::make_unique<IArveloSequencer>(IArveloSequencer::windowId, nullptr, nullptr);
        window->initializePart();
        window->show();
        window->openSequencerFile(g_SongPath);
        QApplication::processEvents();
        IMidiTimerServices& front = *window->services();
        // Out to the sink, in from the loopback (a keyboard's port): a fresh profile names the
        // loopback for both, and MIDI thru would then send every message round and round.
        IRealTimeMidi& midi = front.engine().connection;
        midi.selectOutputPort("MPU Virtual Sink");
        midi.selectInputPort("MPU Virtual Loopback");
        const int cycle = threadNamed("arvelo cycle");
        const int fill = threadNamed("arvelo fill");
        const int input = threadNamed("arvelo input");
        const int main = static_cast<int>(getpid());
        for (auto _ : state) {
            // Stopped with the song loaded.
            runEventLoop(1.0);
            const double stoppedStart = processCpuSeconds();
            const auto stoppedWall = std::chrono::steady_clock::now();
            runEventLoop(std::min(5.0, g_Seconds / 2));
            state.counters["cpu_stopped_pct"] =
                (processCpuSeconds() - stoppedStart) /
                std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedWall).count() * 100.0;

            // Playing.
            window->button(IArveloSequencer::Id::playButton)->click();
            runEventLoop(1.0); // past the start
            const double cpuStart = processCpuSeconds();
            const double cycleStart = threadCpuSeconds(cycle);
            const double fillStart = threadCpuSeconds(fill);
            const double inputStart = threadCpuSeconds(input);
            const double mainStart = threadCpuSeconds(main);
            const long switchesStart = voluntarySwitches(cycle);
            const auto wallStart = std::chrono::steady_clock::now();
            runEventLoop(g_Seconds);
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            const double process = processCpuSeconds() - cpuStart;
            const double cycleCpu = threadCpuSeconds(cycle) - cycleStart;
            const double fillCpu = threadCpuSeconds(fill) - fillStart;
            const double inputCpu = threadCpuSeconds(input) - inputStart;
            const double mainCpu = threadCpuSeconds(main) - mainStart;
            state.counters["cpu_playing_pct"] = process / wall * 100.0;
            state.counters["cycle_playing_pct"] = cycleCpu / wall * 100.0;
            state.counters["fill_playing_pct"] = fillCpu / wall * 100.0;
            state.counters["input_playing_pct"] = inputCpu / wall * 100.0;
            state.counters["main_playing_pct"] = mainCpu / wall * 100.0;
            state.counters["others_playing_pct"] =
                (process - cycleCpu - fillCpu - inputCpu - mainCpu) / wall * 100.0;
            state.counters["cycle_wakeups_per_s"] =
                static_cast<double>(voluntarySwitches(cycle) - switchesStart) / wall;
            state.counters["playing"] = front.isPlaying.load();
            state.counters["bar"] = front.bar;
            window->button(IArveloSequencer::Id::stopButton)->click();
            QApplication::processEvents();

            // Stop, at random points of the playback.
            std::mt19937 random(7);
            std::vector<double> latencies;
            for (int round = 0; round < 30; ++round) {
                window->button(IArveloSequencer::Id::playButton)->click();
                runEventLoop(0.2 + std::uniform_real_distribution<double>(0.0, 0.3)(random));
                const auto before = std::chrono::steady_clock::now();
                front.engine().halt();
                latencies.push_back(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before)
                        .count());
                window->button(IArveloSequencer::Id::stopButton)->click();
                QApplication::processEvents();
            }
            std::sort(latencies.begin(), latencies.end());
            state.counters["stop_latency_us_p50"] = latencies[latencies.size() / 2];
            state.counters["stop_latency_us_p99"] = latencies[latencies.size() * 99 / 100];
            state.counters["stop_latency_us_max"] = latencies.back();
            state.SetIterationTime(wall);
        }
        window.reset();
    }
    QDir::setCurrent(previous);
}

} // namespace

BENCHMARK(PlayRealSong)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("ALSOFT_DRIVERS"))
        qputenv("ALSOFT_DRIVERS", "null");
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--song=", 7) == 0)
            g_SongPath = argv[i] + 7;
        else if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            g_Seconds = std::max(1.0, std::atof(argv[i] + 10));
        else
            rest.push_back(argv[i]);
    }
    int count = static_cast<int>(rest.size());
    QApplication application(count, rest.data());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
