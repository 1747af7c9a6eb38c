// Opening a song of many empty tracks with the mixer shown, on the offscreen platform over the
// built-in virtual MIDI service: from the open to the window's event loop idle again (the track
// grid filled, the mixer's strips made and laid out, both painted once). Each iteration starts a
// fresh window (not timed), so every open replaces the 17-track song of a first start.
//
//   Open/2000, Open/20000   the time of one open
//
// The ratio t(20000) / t(2000) is printed at the end: near 10 means the open is linear in the
// number of tracks; a step quadratic in it shows as a ratio near 100.
#include "platform/midiservice/MidiServiceAccess.h"
#include "platform/midiservice/VirtualMidiService.h"

#include "mainwindow/IArveloSequencer.h"
#include "model/Sequence.h"
#include "model/SequenceFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace
{

std::map<long, double> secondsPerOpen;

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
        window->showMixer();
        QApplication::processEvents();

        const auto start = std::chrono::steady_clock::now();
        window->openSequencerFile(path);
        QApplication::processEvents();
        window->repaint();
        window->mixerWindow()->repaint();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        total += took.count();

        if (window->tracks().numberOfElements() != static_cast<std::size_t>(tracks))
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (secondsPerOpen.count(2000) != 0 && secondsPerOpen.count(20000) != 0 && secondsPerOpen[2000] > 0)
        std::printf("t(20000 tracks) / t(2000 tracks) = %.1f (goal: at most 12)\n",
                    secondsPerOpen[20000] / secondsPerOpen[2000]);
    return 0;
}
