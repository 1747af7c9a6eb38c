// The System Exclusive Librarian opening a `.syx` file, on the offscreen platform: from File Open
// to the list shown and painted, for a file of n six-byte messages (2.6 M of them make a file of
// 15.6 MB, about the largest the reader takes). Without MIDI: the librarian sends nothing here.
//
//   Open/260000, Open/2600000   the time of one open (the file read included)
#include "livetools/ISysExWindow.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

void Open(benchmark::State& state)
{
    const long messages = state.range(0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("library.syx"));
    {
        const std::vector<char> message = {'\xF0', '\x7E', '\x7F', '\x09', '\x01', '\xF7'};
        std::vector<char> bytes;
        bytes.reserve(message.size() * static_cast<std::size_t>(messages));
        for (long i = 0; i < messages; ++i)
            bytes.insert(bytes.end(), message.begin(), message.end());
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const ISysExWindow::FileChooser previous =
        ISysExWindow::setFileChooser([path](bool, const QString&) { return std::optional<QString>(path); });
    for (auto _ : state) {
        auto window = std::make_unique<ISysExWindow>(15000, nullptr, nullptr, nullptr, 1024);
        window->initializePart();
        window->show();
        QApplication::processEvents();

        const auto start = std::chrono::steady_clock::now();
        window->menuItem(ISysExWindow::openOffset)->trigger();
        QApplication::processEvents();
        window->repaint();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (window->container()->model()->rowCount() != messages)
            state.SkipWithError("the list does not show every message");
        window.reset();
    }
    ISysExWindow::setFileChooser(previous);
}

} // namespace

BENCHMARK(Open)->Arg(260'000)->Arg(2'600'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
