// Loading a type 1 file of 16 tracks of notes from disk, at 100k, 300k, 1M and 2M events: our
// reader (readSequenceFile) beside libsmf's smf_load, a reader in C, in the same run on the same
// files, so that the ratio holds whatever the machine's load. Each load starts from memory the
// previous one gave back, as a user opening one song after another does. Figures: s_per_event, and
// at the end one line per size with our time per event over libsmf's (the goal is 0.25 or less).
// Without libsmf (pkg-config "smf") only our reader runs.
#include "model/SequenceFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef ARVELO_HAVE_LIBSMF
#include <smf.h>
#endif

namespace
{

constexpr int kNoteTracks = 16;

void be(std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A conductor track (tempo, meter) and 16 tracks of note-ons and note-offs (velocity 0), one every
// 60 ticks, in running status: three bytes an event, as files of played music mostly are.
std::vector<unsigned char> noteFile(long events)
{
    std::vector<unsigned char> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    be(file, kNoteTracks + 1, 2);
    be(file, 480, 2);
    const std::vector<unsigned char> conductor = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58,
                                                  0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x2F, 0x00};
    auto chunk = [&file](const std::vector<unsigned char>& body) {
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        be(file, static_cast<std::uint32_t>(body.size()), 4);
        file.insert(file.end(), body.begin(), body.end());
    };
    chunk(conductor);
    const long perTrack = events / kNoteTracks;
    for (int c = 0; c < kNoteTracks; ++c) {
        std::vector<unsigned char> body;
        body.reserve(static_cast<std::size_t>(perTrack) * 3 + 8);
        for (long i = 0; i < perTrack; ++i) {
            const auto key = static_cast<unsigned char>(36 + (i / 2) % 48);
            const unsigned char velocity = i % 2 == 0 ? 100 : 0;
            body.push_back(i == 0 ? 0 : 60);
            if (i == 0)
                body.push_back(static_cast<unsigned char>(0x90 | c));
            body.push_back(key);
            body.push_back(velocity);
        }
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        chunk(body);
    }
    return file;
}

// The file of that many events, written once into the temporary folder.
const std::string& fileOf(long events)
{
    static std::map<long, std::string> paths;
    std::string& path = paths[events];
    if (path.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp != nullptr ? tmp : "/tmp") + "/arvelo_load_bench_" + std::to_string(getpid()) +
               "_" + std::to_string(events) + ".mid";
        const std::vector<unsigned char> bytes = noteFile(events);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return path;
}

void perEvent(benchmark::State& state, std::size_t events)
{
    state.counters["s_per_event"] =
        benchmark::Counter(static_cast<double>(events),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(events));
}

void ours(benchmark::State& state)
{
    const std::string& path = fileOf(state.range(0));
    std::size_t events = 0;
    for (auto _ : state) {
        SequenceReadResult read = readSequenceFile(path);
        if (!read.status.ok()) {
            state.SkipWithError("the file did not load");
            return;
        }
        events = 0;
        for (const IMidiTrack* t : read.sequence.tracks())
            events += t->eventCount();
        benchmark::DoNotOptimize(read);
    }
    perEvent(state, events);
}
BENCHMARK(ours)->Arg(100'000)->Arg(300'000)->Arg(1'000'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);

#ifdef ARVELO_HAVE_LIBSMF
void libsmf(benchmark::State& state)
{
    const std::string& path = fileOf(state.range(0));
    std::size_t events = 0;
    for (auto _ : state) {
        smf_t* smf = smf_load(path.c_str());
        if (smf == nullptr) {
            state.SkipWithError("libsmf did not load the file");
            return;
        }
        events = 0;
        for (int t = 1; t <= smf->number_of_tracks; ++t)
            events += static_cast<std::size_t>(smf_get_track_by_number(smf, t)->number_of_events);
        smf_delete(smf);
    }
    perEvent(state, events);
}
BENCHMARK(libsmf)->Arg(100'000)->Arg(300'000)->Arg(1'000'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);
#endif

// Keeps each run's time per event, to print the ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            const auto counter = run.counters.find("s_per_event");
            if (slash == std::string::npos || counter == run.counters.end() || run.error_occurred)
                continue;
            m_Figures[name.substr(0, slash)][std::stol(name.substr(slash + 1))] = counter->second.value;
        }
    }
    void printRatios() const
    {
        const auto o = m_Figures.find("ours");
        const auto l = m_Figures.find("libsmf");
        if (o == m_Figures.end() || l == m_Figures.end())
            return;
        for (const auto& [events, seconds] : o->second)
            if (const auto it = l->second.find(events); it != l->second.end() && it->second > 0)
                std::printf("%8ld events: ours %.1f ns/event, libsmf %.1f ns/event, ratio %.3f\n", events,
                            seconds * 1e9, it->second * 1e9, seconds / it->second);
    }

  private:
    std::map<std::string, std::map<long, double>> m_Figures;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    for (long events : {100'000L, 300'000L, 1'000'000L, 2'000'000L})
        std::remove(fileOf(events).c_str());
    return 0;
}
