// The step recorder's Ok: a take of n events (n / 2 notes, a chord of two every quarter, each
// ending where the next chord begins) put into a track that already holds n events over the same
// bars. Figure: s_per_event (time per event of the take); t(300k) / t(30k) near 10 means linear.
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "model/StepRecord.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

// Notes every 60 ticks, each ended 30 ticks later, in absolute times.
std::unique_ptr<IMidiTrack> songTrack(long events)
{
    auto track = std::make_unique<IMidiTrack>(2, 480);
    track->makeAbsolute();
    track->events().reserve(static_cast<std::size_t>(events));
    for (long i = 0; i < events; ++i) {
        const auto key = static_cast<unsigned char>(36 + (i / 2) % 48);
        const auto time = static_cast<int>(i * 30);
        track->events().add(
            CEvent(time, CEvent::Channel, {0x90, key, static_cast<unsigned char>(i % 2 == 0 ? 100 : 0)}));
    }
    return track;
}

void insertTake(benchmark::State& state)
{
    const long events = state.range(0);
    const auto song = songTrack(events);
    StepPosition position(*song);
    position.chooseStep(quarterStep);
    position.chooseDuration(quarterStep);
    StepTake take(position, 0);
    std::vector<MidiMessage> messages;
    for (long note = 0; note < events / 2; ++note) {
        MidiMessage message{};
        message.time = static_cast<std::uint32_t>(note / 2 * 100); // two notes 0 ms apart: a chord
        message.status = 0x90;
        message.data1 = static_cast<std::uint8_t>(48 + note % 24);
        message.data2 = 100;
        messages.push_back(message);
    }
    take.take(messages.data(), messages.size(), true);

    for (auto _ : state) {
        state.PauseTiming();
        IMidiTrack target(*song);
        state.ResumeTiming();
        StepTake::insertInto(target, take.events());
        benchmark::DoNotOptimize(target.eventCount());
    }
    state.counters["s_per_event"] =
        benchmark::Counter(static_cast<double>(take.events().numberOfElements()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(insertTake)->Arg(30'000)->Arg(300'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
