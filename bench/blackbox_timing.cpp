// The application's timing as a black box: how far each note message that a peer received lies
// from the song's own time for it. The song's times come from the Standard MIDI File itself, read
// here by a reader of its own (so that a fault of the application's reader cannot hide in both);
// the received messages are the log of bench/cpu_bench.sh's recorder, which writes each message
// with its frame on JACK's frame clock. Each received note message is paired with the song's
// message of its (note on or off, key) nearest to it, the median offset (the start of playing and
// the constant latency) is taken out, and what is left is each message's deviation.
//
//   blackbox_timing SONG.mid PEER.log SAMPLE-RATE
//
// Prints the messages paired, the song's messages between the first and the last received that
// never came (missing), the received note messages that pair with none (extra), the p50 / p99 /
// max deviation in ms, how many came more than 0.1 ms late, and the drift (the last tenth's
// offset against the first's). ARVELO_BENCH_WORST=N lists the N furthest from their time, and
// ARVELO_BENCH_TRACE=1 every pair's song time and deviation, to see where they fall.
#include "TimingFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// What a note message is for pairing: note on or off, and its key.
int noteKind(bool on, unsigned key)
{
    return (on ? 128 : 0) + static_cast<int>(key & 0x7f);
}

struct Reader {
    const std::vector<unsigned char>& bytes;
    std::size_t at = 0;
    bool ok = true;
    unsigned byte()
    {
        if (at >= bytes.size()) {
            ok = false;
            return 0;
        }
        return bytes[at++];
    }
    std::uint32_t be(int n)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < n; ++i)
            value = value << 8 | byte();
        return value;
    }
    std::uint32_t varLen()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned b = byte();
            value = value << 7 | (b & 0x7f);
            if ((b & 0x80) == 0)
                break;
        }
        return value;
    }
};

struct TickEvent {
    std::uint64_t tick;
    int kind; // 0 note off, 1 note on, 2 tempo
    std::uint32_t value;
};

// Every note and tempo event of the file by tick; false when it is not a Standard MIDI File with
// a division in ticks per quarter.
bool readSong(const std::string& path, std::vector<TickEvent>& events, unsigned& division)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    Reader reader{bytes};
    if (reader.be(4) != 0x4d546864 || reader.be(4) != 6)
        return false;
    reader.be(2);
    const std::uint32_t tracks = reader.be(2);
    division = reader.be(2);
    if (!reader.ok || division == 0 || (division & 0x8000) != 0)
        return false;
    for (std::uint32_t t = 0; t < tracks && reader.ok; ++t) {
        const std::uint32_t id = reader.be(4);
        const std::uint32_t length = reader.be(4);
        const std::size_t end = reader.at + length;
        if (id != 0x4d54726b) {
            reader.at = end;
            continue;
        }
        std::uint64_t tick = 0;
        unsigned running = 0;
        while (reader.ok && reader.at < end && reader.at < bytes.size()) {
            tick += reader.varLen();
            unsigned status = reader.byte();
            if (status == 0xff) {
                const unsigned type = reader.byte();
                const std::uint32_t size = reader.varLen();
                if (type == 0x51 && size == 3)
                    events.push_back({tick, 2, reader.be(3)});
                else
                    reader.at += size;
                continue;
            }
            if (status == 0xf0 || status == 0xf7) {
                reader.at += reader.varLen();
                continue;
            }
            unsigned first;
            if (status < 0x80) {
                first = status;
                status = running;
            } else {
                running = status;
                first = reader.byte();
            }
            const unsigned high = status & 0xf0;
            const bool two = high != 0xc0 && high != 0xd0;
            const unsigned second = two ? reader.byte() : 0;
            if (high == 0x90 && second > 0)
                events.push_back({tick, 1, first});
            else if (high == 0x80 || high == 0x90)
                events.push_back({tick, 0, first});
        }
        reader.at = end;
    }
    // Stable: events at one tick keep the file's order.
    std::stable_sort(events.begin(), events.end(),
                     [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
    return reader.ok;
}

// The song's note messages in milliseconds under its tempo map (120 beats per minute until the
// first tempo event).
std::vector<timingfigures::Timed> songNotes(const std::vector<TickEvent>& events, unsigned division)
{
    std::vector<timingfigures::Timed> notes;
    double ms = 0;
    double msPerTick = 500.0 / division;
    std::uint64_t last = 0;
    for (const TickEvent& event : events) {
        ms += static_cast<double>(event.tick - last) * msPerTick;
        last = event.tick;
        if (event.kind == 2)
            msPerTick = event.value / 1000.0 / division;
        else
            notes.push_back({noteKind(event.kind == 1, event.value), ms});
    }
    return notes;
}

// The note messages of the recorder's log ("frame: 90 3c 64"), in milliseconds of its frames.
std::vector<timingfigures::Timed> receivedNotes(const std::string& path, double rate)
{
    std::vector<timingfigures::Timed> notes;
    std::ifstream log(path);
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream in(line);
        long frame = 0;
        char colon = 0;
        unsigned status = 0, key = 0, velocity = 0;
        if (!(in >> frame >> colon) || colon != ':' || !(in >> std::hex >> status))
            continue;
        const unsigned high = status & 0xf0;
        if ((high != 0x80 && high != 0x90) || !(in >> std::hex >> key >> velocity))
            continue;
        notes.push_back(
            {noteKind(high == 0x90 && velocity > 0, key), static_cast<double>(frame) * 1000.0 / rate});
    }
    return notes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: blackbox_timing SONG.mid PEER.log SAMPLE-RATE\n");
        return 2;
    }
    std::vector<TickEvent> events;
    unsigned division = 0;
    if (!readSong(argv[1], events, division)) {
        std::fprintf(stderr, "%s: not a Standard MIDI File with a division in ticks\n", argv[1]);
        return 1;
    }
    const std::vector<timingfigures::Timed> song = songNotes(events, division);
    const double rate = std::atof(argv[3]);
    const std::vector<timingfigures::Timed> got = receivedNotes(argv[2], rate);
    if (got.size() < 10 || rate <= 0) {
        std::fprintf(stderr, "fewer than 10 note messages received\n");
        return 1;
    }

    const timingfigures::Pairing pairing = timingfigures::pairByTime(song, got);
    const std::vector<std::pair<double, double>>& pairs = pairing.pairs;
    const std::vector<bool>& paired = pairing.songPaired;
    const std::size_t extra = pairing.extra;
    if (pairs.size() < 10) {
        std::fprintf(stderr, "fewer than 10 messages paired\n");
        return 1;
    }
    const timingfigures::Deviation figures = timingfigures::deviationOf(pairs);
    if (std::getenv("ARVELO_BENCH_TRACE") != nullptr)
        for (std::size_t i = 0; i < pairs.size(); ++i)
            std::fprintf(stderr, "trace %.3f %+.3f\n", pairs[i].first, figures.offsets[i] - figures.median);
    const std::vector<std::size_t> worst = timingfigures::worstAsked(figures);
    for (std::size_t k = 0; k < worst.size(); ++k)
        std::fprintf(stderr, "worst %zu: message %zu of %zu, song %.3f ms, off by %+.3f ms\n", k + 1,
                     worst[k], pairs.size(), pairs[worst[k]].first,
                     figures.offsets[worst[k]] - figures.median);
    // Missing: the song messages between the first and the last one received that never came.
    double firstMs = pairs.front().first, lastMs = firstMs;
    for (const auto& [songMs, gotMs] : pairs) {
        firstMs = std::min(firstMs, songMs);
        lastMs = std::max(lastMs, songMs);
    }
    long missing = 0;
    for (std::size_t i = 0; i < song.size(); ++i)
        missing += !paired[i] && song[i].ms >= firstMs && song[i].ms <= lastMs ? 1 : 0;
    std::printf("paired %zu, missing %ld, extra %zu; deviation p50 %.3f / p99 %.3f / max %.3f ms, "
                "%zu more than 0.1 ms late; drift %.3f ms over %.1f s\n",
                pairs.size(), missing, extra, figures.p50, figures.p99, figures.max, figures.late,
                figures.drift, (pairs.back().first - pairs.front().first) / 1000.0);
    return 0;
}
