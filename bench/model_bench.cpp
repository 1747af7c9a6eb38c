// The sequence model at 100k, 300k and 1M events: load of a type 1 and a type 0 file, save,
// conversion 0 -> 1 and 1 -> 0, building every track's play list, and the event list text of every
// track to a sink that drops the lines. Figures: s_per_event (time per event) and, for the loads,
// bytes_per_event (heap held by the loaded sequence per event).
#include "../tests/model/ReadBack.h"
#include "model/Conversion.h"
#include "model/EventText.h"
#include "model/MusicalTime.h"
#include "model/PlayList.h"
#include "model/SequenceFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <map>

// Heap bytes in use by the process (malloc's own count, which also sees the bytes that events
// keep in blocks of their own).
static long long heapInUse()
{
    // The sum counts both the bytes in chunks handed out from malloc's arenas and the bytes in
    // blocks it maps on their own, so large event buffers show up in the figure as well.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
}

namespace
{

// The events are split evenly over this many tracks by integer division, so any remainder is
// dropped: 100 events would give 6 per track, 96 in all, while 100k, 300k and 1M divide exactly.
constexpr int kChannelTracks = 16;

// A type 1 file of about `events` channel events: a conductor track with tempo and meter, then 16
// tracks of notes in running status, a note every 60 ticks.
const std::vector<std::uint8_t>& type1File(long events)
{
    // One file is built per size and kept for the whole run, so every benchmark reads the same
    // bytes and pays the build only once; an empty vector means that size is not built yet.
    // References stay valid because map nodes never move.
    static std::map<long, std::vector<std::uint8_t>> files;
    auto& bytes = files[events];
    if (!bytes.empty())
        return bytes;
    Sequence s;
    auto conductor = std::make_unique<IMidiTrack>(1, 480);
    conductor->addEvent(CEvent(0, CEvent::Meta, {0x51, 0x03, 0x07, 0xA1, 0x20}));
    conductor->addEvent(CEvent(0, CEvent::Meta, {0x58, 0x04, 0x04, 0x02, 0x18, 0x08}));
    s.addTrack(std::move(conductor));
    // Each event lands 60 ticks after the previous one: i=0 sounds at tick 0, i=1 silences it at
    // 60, and i=2 starts the next key at 120.
    const long perTrack = events / kChannelTracks;
    for (int c = 0; c < kChannelTracks; ++c) {
        auto t = std::make_unique<IMidiTrack>(c + 2, 480);
        t->setChannel(c);
        t->events().reserve(static_cast<std::size_t>(perTrack));
        const auto status = static_cast<unsigned char>(0x90 | c);
        for (long i = 0; i < perTrack; ++i) {
            // Halving i gives the on and off events of a pair the same key, and the odd event's
            // velocity 0 is the note-on form of a note-off.
            const auto key = static_cast<unsigned char>(36 + (i / 2) % 48);
            const unsigned char velocity = (i % 2 == 0) ? 100 : 0;
            t->events().add(CEvent(i == 0 ? 0 : 60, CEvent::Channel, {status, key, velocity}));
        }
        s.addTrack(std::move(t));
    }
    // No texts are passed, so the file carries only the events built above.
    writeSequence(s, SequenceTexts{}, bytes);
    return bytes;
}

const std::vector<std::uint8_t>& type0File(long events)
{
    static std::map<long, std::vector<std::uint8_t>> files;
    auto& bytes = files[events];
    if (!bytes.empty())
        return bytes;
    // The type 0 file comes from reading the type 1 file back, converting it, and writing it with
    // the texts that were read, so both files hold the same song.
    ReadBack read = readBack(type1File(events), true);
    convertToType0(read.sequence);
    writeSequence(read.sequence, read.texts, bytes);
    return bytes;
}

std::size_t eventCount(const Sequence& s)
{
    // The conductor's events are counted too, so per-event figures cover every track.
    std::size_t n = 0;
    for (const IMidiTrack* t : s.tracks())
        n += t->eventCount();
    return n;
}

void perEvent(benchmark::State& state, std::size_t events)
{
    // An invariant rate divides events times iterations by the elapsed time; inverting it gives
    // seconds per event.
    state.counters["s_per_event"] =
        benchmark::Counter(static_cast<double>(events),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(events));
}

void load(benchmark::State& state, const std::vector<std::uint8_t>& file)
{
    std::size_t events = 0;
    double bytesPerEvent = 0;
    for (auto _ : state) {
        // The heap growth is taken around the read alone, and only the last iteration's value is
        // reported.
        const long long before = heapInUse();
        Sequence s = readBack(file, true).sequence;
        events = eventCount(s);
        bytesPerEvent = static_cast<double>(heapInUse() - before) / static_cast<double>(events);
        // The tracks are removed while timing is paused, so freeing the events never counts as
        // load time.
        state.PauseTiming();
        s.removeAllTracks();
        state.ResumeTiming();
    }
    perEvent(state, events);
    state.counters["bytes_per_event"] = bytesPerEvent;
    state.counters["file_bytes_per_event"] = static_cast<double>(file.size()) / static_cast<double>(events);
}

void loadType1(benchmark::State& state)
{
    load(state, type1File(state.range(0)));
}
void loadType0(benchmark::State& state)
{
    load(state, type0File(state.range(0)));
}

void save(benchmark::State& state)
{
    // The sequence is read once; only writing it is timed, into the same output vector each round.
    ReadBack read = readBack(type1File(state.range(0)), true);
    const Sequence& s = read.sequence;
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        writeSequence(s, read.texts, out);
        benchmark::DoNotOptimize(out.data());
    }
    perEvent(state, eventCount(s));
}

void convert0to1(benchmark::State& state)
{
    std::size_t events = 0;
    for (auto _ : state) {
        // Reading the file and copying the sequence are untimed, so each round times only the
        // conversion.
        state.PauseTiming();
        auto s = std::make_unique<Sequence>(readBack(type0File(state.range(0)), true).sequence);
        events = eventCount(*s);
        state.ResumeTiming();
        convertToType1(*s);
        // Destroying the converted sequence is also left out of the timing.
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    perEvent(state, events);
}

void convert1to0(benchmark::State& state)
{
    std::size_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Sequence>(readBack(type1File(state.range(0)), true).sequence);
        events = eventCount(*s);
        state.ResumeTiming();
        convertToType0(*s);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    perEvent(state, events);
}

void buildPlayLists(benchmark::State& state)
{
    Sequence s = readBack(type1File(state.range(0)), true).sequence;
    // The play lists are made once outside the loop; each round only calls build(0) on every list.
    std::vector<PlayList> lists;
    for (const IMidiTrack* t : s.tracks())
        lists.emplace_back(*t);
    for (auto _ : state)
        for (PlayList& list : lists)
            list.build(0);
    perEvent(state, eventCount(s));
}

class NullSink : public IEventTextSink
{
  public:
    // The line is dropped, and DoNotOptimize only keeps the text building from being optimised
    // away.
    void addLine(const std::string& line) override { benchmark::DoNotOptimize(line.data()); }
    // The position is kept as given, so whatever progress the text writer sets comes back
    // unchanged.
    int progress() const override { return m_Position; }
    void setProgress(int position) override { m_Position = position; }

  private:
    int m_Position = 0;
};

void eventListText(benchmark::State& state)
{
    Sequence s = readBack(type1File(state.range(0)), true).sequence;
    NullSink sink;
    for (auto _ : state)
        for (const IMidiTrack* t : s.tracks())
            t->eventText(sink);
    perEvent(state, eventCount(s));
}

void sizes(benchmark::internal::Benchmark* b)
{
    // Every benchmark registered with this helper runs at the three sizes and reports in
    // milliseconds.
    b->Arg(100'000)->Arg(300'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(loadType1)->Apply(sizes);
BENCHMARK(loadType0)->Apply(sizes);
BENCHMARK(save)->Apply(sizes);
BENCHMARK(convert0to1)->Apply(sizes);
BENCHMARK(convert1to0)->Apply(sizes);
BENCHMARK(buildPlayLists)->Apply(sizes);
BENCHMARK(eventListText)->Apply(sizes);

BENCHMARK_MAIN();
