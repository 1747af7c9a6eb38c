// The Quantize dialog over large tracks, on the offscreen platform: does the window stay
// responsive while its worker runs, and how fast does Cancel answer?
//
//   Run/n      Ok to "Quantization complete" for a track of n events (copy, worker, commit).
//              Counters: progress_steps (the progress bar's moves the window's thread saw) and
//              stall_ms (the longest time the window's event loop went without a turn while the
//              worker ran; the copy at Ok and the commit at the end run on the window's thread).
//   Cancel/n   Cancel pressed while the worker walks (once the progress bar has moved): the time
//              until the dialog is closed and its worker joined. Goal: under 100 ms.
#include "editing/IQuantize.h"
#include "model/IMidiTrack.h"
#include "model/Sequence.h"
#include "platform/ui/IMessageBox.h"
#include "services/SongDocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace
{

// The song's second track, after an empty conductor, holds `count` events.
const IMidiTrack& trackOf(SongDocument& song, long count)
{
    auto track = std::make_unique<IMidiTrack>(2, 480);
    for (long i = 0; i < count; ++i) {
        const auto key = static_cast<unsigned char>(36 + i % 48);
        const auto velocity = static_cast<unsigned char>(i % 2 == 0 ? 100 : 0);
        track->addEvent(CEvent(static_cast<int>(i == 0 ? 5 : 7 + i % 5), 0, {0x90, key, velocity}));
    }
    Sequence sequence;
    sequence.addTrack(std::make_unique<IMidiTrack>(1, 480));
    sequence.addTrack(std::move(track));
    song.edit([&sequence](SongWriter& writer) {
        writer.replaceSong(std::move(sequence));
        return true;
    });
    return *song.tracks().elementAtPosition(2);
}

// The commit at the end is one edit of the song, which rebuilds the track's play list.
std::unique_ptr<IQuantize> openOn(SongDocument& song, const IMidiTrack& track)
{
    EditServices services;
    services.song = &song;
    auto dialog = std::make_unique<IQuantize>(&track, nullptr, 480, services, 1024, 15000, nullptr, nullptr);
    dialog->initializePart();
    dialog->show();
    QApplication::processEvents();
    return dialog;
}

void Run(benchmark::State& state)
{
    IMessageBoxScript boxes;
    SongDocument song;
    const IMidiTrack& track = trackOf(song, state.range(0));
    double steps = 0;
    double stall = 0;
    for (auto _ : state) {
        auto dialog = openOn(song, track);
        int moves = 0;
        QObject::connect(dialog->progressBar(), &QProgressBar::valueChanged, [&] { ++moves; });
        QElapsedTimer turn;
        qint64 longest = 0;
        dialog->okButton()->click();
        turn.start();
        while (dialog->isWorking()) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            // The turn that takes the result back commits it to the track: not part of the wait.
            if (dialog->isWorking())
                longest = std::max(longest, turn.restart());
        }
        steps += moves;
        stall = std::max(stall, static_cast<double>(longest));
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["progress_steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
    state.counters["stall_ms"] = stall;
}

void Cancel(benchmark::State& state)
{
    IMessageBoxScript boxes;
    SongDocument song;
    const IMidiTrack& track = trackOf(song, state.range(0));
    for (auto _ : state) {
        auto dialog = openOn(song, track);
        dialog->okButton()->click();
        while (dialog->isWorking() && dialog->progressBar()->value() == 0)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        const auto start = std::chrono::steady_clock::now();
        dialog->cancelButton()->click();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        dialog.reset();
    }
}

BENCHMARK(Run)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cancel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("ALSOFT_DRIVERS"))
        qputenv("ALSOFT_DRIVERS", "null");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
