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
//   others_playing_pct    every other thread while playing: the MIDI service's emitting thread,
//                         the audio library's pausing thread and OpenAL Soft's mixer (which
//                         sleeps while no voice sounds and the wave click is not in use)
//   bar                   the bar the song had reached when the playing time ended
//   mixer_playing_pct     OpenAL Soft's mixer threads while playing (the threads of the process
//                         that carry no name of their own)
//   main_wakeups_per_s    how often the window's thread slept and woke while playing
//   process_wakeups_stopped_per_s
//                         the sleeps and wake-ups of every thread together while stopped
//   load_1min             the machine's load average (/proc/loadavg) when the playing time ended
//   stop_latency_us_p50/p99/max
//                         how long Stop takes to get the engine's cycle thread parked, measured
//                         at random points of the playback (mostly while the thread sleeps)
//
// Every thread's CPU and wake-ups, playing and stopped, are also printed as a table.
//
// --song=PATH picks the song (by default the first openMSX song of the system, else the first
// example of the mma package); --seconds=N the playing time (default 20). Run it on a quiet
// machine and note the load average: a loaded machine inflates the wake-up costs.
#include "ThreadCpu.h"
#include "platform/midiservice/MidiServiceAccess.h"
#include "platform/midiservice/VirtualMidiService.h"

#include "engine/IMidiTimerServices.h"
#include "midi/IRealTimeMidi.h"
#include "support/MainWindowDriver.h"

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
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace threadcpu;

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

std::string programName()
{
    std::ifstream in("/proc/self/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// The CPU time and sleeps of every thread of this process at one moment, by thread id.
struct ThreadSample {
    std::string name;
    double cpu = 0.0;
    long wakeups = 0;
};
using ProcessSample = std::map<int, ThreadSample>;

ProcessSample sampleThreads()
{
    ProcessSample sample;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr)
        return sample;
    while (const dirent* entry = readdir(dir)) {
        const int tid = std::atoi(entry->d_name);
        if (tid <= 0)
            continue;
        ThreadSample& thread = sample[tid];
        std::ifstream in(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::getline(in, thread.name);
        thread.cpu = threadCpuSeconds(tid);
        thread.wakeups = voluntarySwitches(tid);
    }
    closedir(dir);
    return sample;
}

struct ThreadFigures {
    double cpuPct = 0.0;
    double wakeupsPerSecond = 0.0;
};

// Per thread name (threads of one name summed): CPU in % of a core and sleeps per second
// between two samples `wall` seconds apart. Threads that ended in between are left out.
std::map<std::string, ThreadFigures> threadFigures(const ProcessSample& before, const ProcessSample& after,
                                                   double wall)
{
    std::map<std::string, ThreadFigures> figures;
    for (const auto& [tid, thread] : after) {
        const auto earlier = before.find(tid);
        const double cpu = thread.cpu - (earlier != before.end() ? earlier->second.cpu : 0.0);
        const long wakeups = thread.wakeups - (earlier != before.end() ? earlier->second.wakeups : 0);
        // Threads without a name of their own (the audio library's mixer) carry the program's.
        const std::string name = tid == static_cast<int>(getpid()) ? "main"
                                 : thread.name == programName()    ? "unnamed " + std::to_string(tid)
                                                                   : thread.name;
        ThreadFigures& f = figures[name];
        f.cpuPct += cpu / wall * 100.0;
        f.wakeupsPerSecond += static_cast<double>(wakeups) / wall;
    }
    return figures;
}

void printThreads(const char* phase, const std::map<std::string, ThreadFigures>& figures)
{
    std::printf("%-10s %-24s %8s %10s\n", phase, "thread", "cpu %", "wakeups/s");
    for (const auto& [name, f] : figures)
        std::printf("%-10s %-24s %8.3f %10.1f\n", phase, name.c_str(), f.cpuPct, f.wakeupsPerSecond);
    std::fflush(stdout);
}

double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double load = 0.0;
    in >> load;
    return load;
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
        auto window = std::make_unique<IArveloSequencer>(CommandIds::windowId, nullptr, nullptr);
        window->initializePart();
        window->show();
        drive(window).openSequencerFile(g_SongPath);
        QApplication::processEvents();
        IMidiTimerServices& front = *drive(window).engineFront();
        // Out to the sink, in from the loopback (a keyboard's port): a fresh profile names the
        // loopback for both, and MIDI thru would then send every message round and round.
        IRealTimeMidi& midi = front.engine().connection();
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
            const ProcessSample stoppedThreads = sampleThreads();
            const auto stoppedWall = std::chrono::steady_clock::now();
            runEventLoop(std::min(5.0, g_Seconds / 2));
            const double stoppedSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedWall).count();
            state.counters["cpu_stopped_pct"] = (processCpuSeconds() - stoppedStart) / stoppedSeconds * 100.0;
            const auto stoppedFigures = threadFigures(stoppedThreads, sampleThreads(), stoppedSeconds);
            double stoppedWakeups = 0.0;
            for (const auto& [name, f] : stoppedFigures)
                stoppedWakeups += f.wakeupsPerSecond;
            state.counters["process_wakeups_stopped_per_s"] = stoppedWakeups;
            printThreads("stopped", stoppedFigures);

            // Playing.
            drive(window).button(CommandIds::Id::playButton)->click();
            runEventLoop(1.0); // past the start
            const double cpuStart = processCpuSeconds();
            const double cycleStart = threadCpuSeconds(cycle);
            const double fillStart = threadCpuSeconds(fill);
            const double inputStart = threadCpuSeconds(input);
            const double mainStart = threadCpuSeconds(main);
            const long switchesStart = voluntarySwitches(cycle);
            const ProcessSample playingThreads = sampleThreads();
            const auto wallStart = std::chrono::steady_clock::now();
            runEventLoop(g_Seconds);
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            const double process = processCpuSeconds() - cpuStart;
            const double cycleCpu = threadCpuSeconds(cycle) - cycleStart;
            const double fillCpu = threadCpuSeconds(fill) - fillStart;
            const double inputCpu = threadCpuSeconds(input) - inputStart;
            const double mainCpu = threadCpuSeconds(main) - mainStart;
            const auto playingFigures = threadFigures(playingThreads, sampleThreads(), wall);
            printThreads("playing", playingFigures);
            double mixer = 0.0;
            for (const auto& [name, f] : playingFigures)
                if (name.rfind("unnamed", 0) == 0 || name.rfind("alsoft", 0) == 0)
                    mixer += f.cpuPct;
            state.counters["mixer_playing_pct"] = mixer;
            state.counters["main_wakeups_per_s"] =
                static_cast<double>(voluntarySwitches(main) - playingThreads.at(main).wakeups) / wall;
            state.counters["load_1min"] = loadAverage();
            state.counters["cpu_playing_pct"] = process / wall * 100.0;
            state.counters["cycle_playing_pct"] = cycleCpu / wall * 100.0;
            state.counters["fill_playing_pct"] = fillCpu / wall * 100.0;
            state.counters["input_playing_pct"] = inputCpu / wall * 100.0;
            state.counters["main_playing_pct"] = mainCpu / wall * 100.0;
            state.counters["others_playing_pct"] =
                (process - cycleCpu - fillCpu - inputCpu - mainCpu) / wall * 100.0;
            state.counters["cycle_wakeups_per_s"] =
                static_cast<double>(voluntarySwitches(cycle) - switchesStart) / wall;
            state.counters["playing"] = front.status().playing;
            state.counters["bar"] = front.status().bar;
            drive(window).button(CommandIds::Id::stopButton)->click();
            QApplication::processEvents();

            // Stop, at random points of the playback.
            std::mt19937 random(7);
            std::vector<double> latencies;
            for (int round = 0; round < 30; ++round) {
                drive(window).button(CommandIds::Id::playButton)->click();
                runEventLoop(0.2 + std::uniform_real_distribution<double>(0.0, 0.3)(random));
                const auto before = std::chrono::steady_clock::now();
                front.engine().halt();
                latencies.push_back(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before)
                        .count());
                drive(window).button(CommandIds::Id::stopButton)->click();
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
