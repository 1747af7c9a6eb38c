// Start-up of the main window to a shown window, on the offscreen platform over the built-in
// virtual MIDI service (as the application starts on a machine without MIDI hardware):
//
//   FirstRun   no SEQUENCE.INI: the profile is seeded on the way
//   Regular    the profile of an earlier run is read
//
// Each iteration builds the window, runs initializePart, shows it and lets the event loop lay it
// out and paint it once; tearing it down is not timed.
#include "platform/midiservice/MidiServiceAccess.h"
#include "platform/midiservice/VirtualMidiService.h"

#include "support/MainWindowDriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

void startUpAndShow(benchmark::State& state, bool firstRun)
{
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    midiservice::ScopedMidiService scope(std::make_shared<midiservice::VirtualMidiService>());
    if (!firstRun) {
        // An earlier run leaves its profile.
        std::make_unique<IArveloSequencer>(CommandIds::windowId, nullptr, nullptr).reset();
    }
    for (auto _ : state) {
        auto window = std::make_unique<IArveloSequencer>(CommandIds::windowId, nullptr, nullptr);
        window->initializePart();
        window->show();
        QApplication::processEvents();
        window->repaint();
        state.PauseTiming();
        window.reset();
        if (firstRun)
            QFile::remove(QStringLiteral("SEQUENCE.INI"));
        QApplication::processEvents();
        state.ResumeTiming();
    }
    QDir::setCurrent(previous);
}

void FirstRun(benchmark::State& state)
{
    startUpAndShow(state, true);
}
void Regular(benchmark::State& state)
{
    startUpAndShow(state, false);
}

BENCHMARK(FirstRun)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Regular)->Unit(benchmark::kMillisecond)->Iterations(20);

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
