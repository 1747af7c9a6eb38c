// Opening a song whose conductor track holds one long text (its comments, one line without a
// break), on the offscreen platform over the built-in virtual MIDI service, with the comments
// window hidden as the start-up leaves it:
//
//   Open/<MiB>            from the open to the window's event loop idle again, the window painted
//                         (the time until the window answers the user)
//   ShowComments/<MiB>    View > Comments after that open: until the window shows the text
//   TypeInComments/<MiB>  one character typed in the middle of the shown text: until the edit area
//                         has painted it
//
// The largest text is as long as the reader takes (a file of 64 MiB in all). Each iteration starts
// a fresh window (not timed).
#include "platform/midiservice/MidiServiceAccess.h"
#include "platform/midiservice/VirtualMidiService.h"

#include "maps/IComments.h"
#include "model/Sequence.h"
#include "model/SequenceFile.h"
#include "platform/ui/ICommandEvent.h"
#include "support/MainWindowDriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace
{

// The text's length for a size argument: MiB, the largest one just inside the reader's cap.
std::size_t textBytes(long mebibytes)
{
    const std::size_t wanted = static_cast<std::size_t>(mebibytes) * 1024 * 1024;
    const std::size_t largest = static_cast<std::size_t>(kMaxSequenceFileBytes) - 1024;
    return wanted < largest ? wanted : largest;
}

// A type 1 file of a conductor track with a tempo and the comments, and one track of one note.
std::string longTextFile(const QTemporaryDir& folder, long mebibytes)
{
    std::string path = folder.filePath(QStringLiteral("text%1.mid").arg(mebibytes)).toStdString();
    Sequence sequence;
    auto conductor = std::make_unique<IMidiTrack>(1, 480);
    conductor->addEvent(CEvent(0, CEvent::Meta, {0x51, 0x03, 0x07, 0xA1, 0x20}));
    sequence.addTrack(std::move(conductor));
    auto notes = std::make_unique<IMidiTrack>(2, 480);
    notes->addEvent(CEvent(0, CEvent::Channel, {0x90, 60, 100}));
    notes->addEvent(CEvent(480, CEvent::Channel, {0x80, 60, 0}));
    sequence.addTrack(std::move(notes));
    SequenceTexts texts;
    const std::string sentence = "A comment that goes on and on without a line break. ";
    texts.comments.reserve(textBytes(mebibytes));
    while (texts.comments.size() < textBytes(mebibytes))
        texts.comments += sentence;
    texts.comments.resize(textBytes(mebibytes));
    std::vector<std::uint8_t> bytes;
    writeSequence(sequence, texts, bytes);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

using Clock = std::chrono::steady_clock;

// Runs `state` over fresh windows that open the file; `timed` is what is measured after the open.
// It may start the clock again after what it does not time, and adds `typed` characters.
template <class Timed>
void overOpenedSongs(benchmark::State& state, bool timeTheOpen, Timed timed, qsizetype typed = 0)
{
    const long mebibytes = state.range(0);
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    midiservice::ScopedMidiService scope(std::make_shared<midiservice::VirtualMidiService>());
    const std::string path = longTextFile(folder, mebibytes);
    for (auto _ : state) {
        auto window = std::make_unique<IArveloSequencer>(CommandIds::windowId, nullptr, nullptr);
        window->initializePart();
        window->show();
        QApplication::processEvents();

        auto start = Clock::now();
        drive(window).openSequencerFile(path);
        QApplication::processEvents();
        window->repaint();
        if (!timeTheOpen)
            start = Clock::now();
        timed(*window, start);
        const std::chrono::duration<double> took = Clock::now() - start;
        state.SetIterationTime(took.count());

        if (drive(window).comments() == nullptr ||
            drive(window).comments()->text().size() != static_cast<qsizetype>(textBytes(mebibytes)) + typed)
            state.SkipWithError("the comments did not come whole");
        window.reset();
        QFile::remove(QStringLiteral("SEQUENCE.INI"));
        QApplication::processEvents();
    }
    QDir::setCurrent(previous);
}

void Open(benchmark::State& state)
{
    overOpenedSongs(state, true, [](IArveloSequencer&, Clock::time_point&) {});
}

void showTheComments(IArveloSequencer& window)
{
    sendCommand(&window, ICommand::plain(CommandIds::commentsItem));
    QApplication::processEvents();
    drive(window).comments()->repaint();
    drive(window).comments()->editArea()->viewport()->repaint();
}

void ShowComments(benchmark::State& state)
{
    overOpenedSongs(state, false,
                    [](IArveloSequencer& window, Clock::time_point&) { showTheComments(window); });
}

void TypeInComments(benchmark::State& state)
{
    overOpenedSongs(
        state, false,
        [](IArveloSequencer& window, Clock::time_point& start) {
            showTheComments(window);
            QPlainTextEdit* edit = drive(window).comments()->editArea();
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(edit->document()->characterCount() / 2);
            edit->setTextCursor(cursor);
            QApplication::processEvents();
            edit->viewport()->repaint();

            start = Clock::now();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(edit, &key);
            QApplication::processEvents();
            edit->viewport()->repaint();
        },
        1);
}

} // namespace

// Each at the three text sizes, once per size (a fresh window each), timed by hand.
void atEachSize(benchmark::internal::Benchmark* run)
{
    run->Arg(1)->Arg(8)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Open)->Apply(atEachSize);
BENCHMARK(ShowComments)->Apply(atEachSize);
BENCHMARK(TypeInComments)->Apply(atEachSize);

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
    return 0;
}
