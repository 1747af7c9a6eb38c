// The event list on a track of 100000 events: how long until the first rows show, and how long the
// whole list takes, with the window's thread handling events all the while.
#include "maps/IColumnListBox.h"
#include "maps/IEventList.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "model/Sequence.h"
#include "services/SongDocument.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// A song whose track at position 2 holds the long track.
void arrangeLongTrack(SongDocument& song)
{
    Sequence sequence;
    sequence.addTrack(std::make_unique<IMidiTrack>(1, 480));
    auto track = std::make_unique<IMidiTrack>(2, 480);
    // Each round adds a note-on and a controller 60 ticks apart, so the track holds 100000 events,
    // one every 60 ticks after the first at tick 0.
    for (int i = 0; i < 50000; ++i) {
        track->events().add(CEvent(i == 0 ? 0 : 60, CEvent::Channel, {0x90, 60, 100}));
        track->events().add(CEvent(60, CEvent::Channel, {0xB0, 7, 100}));
    }
    sequence.addTrack(std::move(track));
    song.edit([&sequence](SongWriter& writer) {
        writer.replaceSong(std::move(sequence));
        return true;
    });
}

void FirstRows(benchmark::State& state)
{
    SongDocument song;
    arrangeLongTrack(song);
    // The track is looked up once; every iteration shows the same track in a fresh list.
    const IMidiTrack* track = song.tracks().elementAtPosition(2);
    for (auto _ : state) {
        IEventList list(16500, nullptr, nullptr, nullptr, 1024, song);
        list.initializePart();
        list.setTracks(track);
        // The 5 ms cap hands control back often, so the clock stops soon after the first row lands
        // in the list box, while the rest may still be loading.
        while (list.listBox()->count() == 0)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        // Closing the list is left out of the time.
        state.PauseTiming();
        list.close();
        state.ResumeTiming();
    }
}

void WholeList(benchmark::State& state)
{
    SongDocument song;
    arrangeLongTrack(song);
    const IMidiTrack* track = song.tracks().elementAtPosition(2);
    for (auto _ : state) {
        IEventList list(16500, nullptr, nullptr, nullptr, 1024, song);
        list.initializePart();
        bool loaded = false;
        // The flag is set only by the loaded signal, so the wait below times the whole list.
        QObject::connect(&list, &IEventList::loaded, [&loaded] { loaded = true; });
        list.setTracks(track);
        while (!loaded)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

BENCHMARK(FirstRows)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(WholeList)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used unless the environment already names one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
