// Opening a song of many empty tracks with the mixer shown, on the offscreen platform over the
// built-in virtual MIDI service: from the open to the window's event loop idle again (the track
// grid filled, the mixer's strips made and laid out, both painted once). Each iteration starts a
// fresh window (not timed), so every open replaces the 17-track song of a first start.
//
//   Open/2000, Open/20000   the time of one open, and as counters:
//     responsive_ms         from the open to the first moment the window's event loop answers a
//                           posted event within 50 ms again (a user's click would be taken)
//     longest_stall_ms      the longest time the event loop answered nothing after the open
//
// The ratio t(20000) / t(2000) is printed at the end: near 10 means the open is linear in the
// number of tracks; a step quadratic in it shows as a ratio near 100. The machine's load average
// is printed before and after: on a loaded machine every figure is longer.
#include "platform/midiservice/MidiServiceAccess.h"
#include "platform/midiservice/VirtualMidiService.h"

#include "model/Sequence.h"
#include "model/SequenceFile.h"
#include "platform/ui/ICommandEvent.h"
#include "support/MainWindowDriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace
{

std::map<long, double> secondsPerOpen;

// The load average over the last minute, as the system reports it.
std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string oneMinute;
    in >> oneMinute;
    return oneMinute.empty() ? std::string("unknown") : oneMinute;
}

// How soon the window answers again: each round posts an event and runs the event loop until it
// arrives; the window counts as responsive from the end of the first round shorter than `answer`.
struct Responsiveness {
    double responsive = 0;
    double longestStall = 0;
};

Responsiveness waitUntilResponsive(std::chrono::steady_clock::time_point start)
{
    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds answer(50);
    Responsiveness result;
    for (int quickRounds = 0; quickRounds < 3;) {
        const auto posted = Clock::now();
        bool arrived = false;
        QTimer::singleShot(0, [&arrived] { arrived = true; });
        while (!arrived)
            QApplication::processEvents(QEventLoop::AllEvents);
        const auto took = Clock::now() - posted;
        result.longestStall = std::max(result.longestStall, std::chrono::duration<double>(took).count());
        if (took < answer) {
            if (quickRounds++ == 0)
                result.responsive = std::chrono::duration<double>(Clock::now() - start).count();
        } else {
            quickRounds = 0;
        }
    }
    return result;
}

// A type 1 file of a conductor track with a tempo and `tracks` - 1 tracks that hold nothing.
std::string manyTrackFile(const QTemporaryDir& folder, long tracks)
{
    std::string path = folder.filePath(QStringLiteral("tracks%1.mid").arg(tracks)).toStdString();
    Sequence sequence;
    auto conductor = std::make_unique<IMidiTrack>(1, 480);
    conductor->addEvent(CEvent(0, CEvent::Meta, {0x51, 0x03, 0x07, 0xA1, 0x20}));
    sequence.addTrack(std::move(conductor));
    for (long n = 2; n <= tracks; ++n)
        sequence.addTrack(std::make_unique<IMidiTrack>(static_cast<int>(n), 480));
    std::vector<std::uint8_t> bytes;
    writeSequence(sequence, SequenceTexts{}, bytes);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void Open(benchmark::State& state)
{
    const long tracks = state.range(0);
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    midiservice::ScopedMidiService scope(std::make_shared<midiservice::VirtualMidiService>());
    const std::string path = manyTrackFile(folder, tracks);
    double total = 0;
    for (auto _ : state) {
        auto window = std::make_unique<IArveloSequencer>(CommandIds::windowId, nullptr, nullptr);
        window->initializePart();
        window->show();
        sendCommand(window.get(), ICommand::plain(CommandIds::mixerItem));
        QApplication::processEvents();

        const auto start = std::chrono::steady_clock::now();
        drive(window).openSequencerFile(path);
        QApplication::processEvents();
        window->repaint();
        drive(window).mixerWindow()->repaint();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        total += took.count();
        const Responsiveness answered = waitUntilResponsive(start);
        state.counters["responsive_ms"] = answered.responsive * 1000;
        state.counters["longest_stall_ms"] = answered.longestStall * 1000;

        if (drive(window).tracks().numberOfElements() != static_cast<std::size_t>(tracks))
            state.SkipWithError("the song did not open whole");
        window.reset();
        QFile::remove(QStringLiteral("SEQUENCE.INI"));
        QApplication::processEvents();
    }
    secondsPerOpen[tracks] = total / static_cast<double>(state.iterations());
    QDir::setCurrent(previous);
}

} // namespace

BENCHMARK(Open)->Arg(2000)->Arg(20000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("ALSOFT_DRIVERS"))
        qputenv("ALSOFT_DRIVERS", "null"); // no sound device: the window would say so in a box
    QApplication application(argc, argv);
    std::printf("load average (1 min) before: %s\n", loadAverage().c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (secondsPerOpen.count(2000) != 0 && secondsPerOpen.count(20000) != 0 && secondsPerOpen[2000] > 0)
        std::printf("t(20000 tracks) / t(2000 tracks) = %.1f (goal: at most 12)\n",
                    secondsPerOpen[20000] / secondsPerOpen[2000]);
    std::printf("load average (1 min) after: %s\n", loadAverage().c_str());
    return 0;
}
