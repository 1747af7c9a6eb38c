// Loading a song as a user opens one: the files bench/load_compare.sh measures, and one load of
// one file by our reader in a process of its own (libsmf's side is bench/load_smf.c).
//
//   load_bench make SHAPE EVENTS PATH [FOLDER...]   writes a type 1 file of about EVENTS events
//                                                  and prints how many events it holds;
//   load_bench read PATH                           loads it once with readSequenceFile and prints
//                                                  the events kept, the nanoseconds the load took
//                                                  on the clock and in CPU time, the resident
//                                                  memory it added and the memory the process
//                                                  holds in large pages (bytes).
//
// Shapes (every count includes each track's End of track):
//   chords  16 tracks of four-note chords: the notes of a chord at delta 0, note-offs as note-ons
//           of velocity 0, all in running status (two bytes an event after the first);
//   notes   16 tracks of single notes, one on or off every 60 ticks in running status (three bytes
//           an event);
//   corpus  every song in the folders (searched through, *.mid) one after another in one long
//           song, track n of each song joined to track n of the one before, the songs taken again
//           until EVENTS is reached: real music as other programs wrote it, with its meta events,
//           system-exclusive messages and controllers.
#include "model/ByteCursor.h"
#include "model/EventIO.h"
#include "model/SequenceFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

constexpr int kNoteTracks = 16;

void be(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

Bytes header(std::size_t tracks)
{
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    be(file, static_cast<std::uint32_t>(tracks), 2);
    be(file, 480, 2);
    return file;
}

void appendChunk(Bytes& file, const Bytes& body)
{
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    be(file, static_cast<std::uint32_t>(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
}

// A conductor track (tempo, meter: three events with its End of track) and 16 tracks of notes,
// each with one program change ahead of them and its End of track.
Bytes noteTracks(long events, bool chords)
{
    Bytes file = header(kNoteTracks + 1);
    appendChunk(file, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18,
                       0x08, 0x00, 0xFF, 0x2F, 0x00});
    const long perTrack = std::max(0L, (events - 3) / kNoteTracks - 2);
    for (int c = 0; c < kNoteTracks; ++c) {
        Bytes body = {0x00, static_cast<unsigned char>(0xC0 | c), static_cast<unsigned char>(c)};
        body.reserve(static_cast<std::size_t>(perTrack) * 3 + 16);
        for (long i = 0; i < perTrack; ++i) {
            if (chords) {
                // Four notes on, then the same four off, a chord every 240 ticks.
                const long step = i % 8;
                const auto root = static_cast<unsigned char>(36 + (i / 8) % 48);
                const unsigned char keys[4] = {root, static_cast<unsigned char>(root + 4),
                                               static_cast<unsigned char>(root + 7),
                                               static_cast<unsigned char>(root + 12)};
                body.push_back(step == 0 && i != 0 ? 120 : step == 4 ? 120 : 0);
                if (i == 0)
                    body.push_back(static_cast<unsigned char>(0x90 | c));
                body.push_back(keys[step % 4]);
                body.push_back(step < 4 ? 96 : 0);
            } else {
                body.push_back(i == 0 ? 0 : 60);
                if (i == 0)
                    body.push_back(static_cast<unsigned char>(0x90 | c));
                body.push_back(static_cast<unsigned char>(36 + (i / 2) % 48));
                body.push_back(i % 2 == 0 ? 100 : 0);
            }
        }
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        appendChunk(file, body);
    }
    return file;
}

Bytes fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each track chunk of a song (its body), with the events it holds.
struct Chunk {
    Bytes body;
    std::size_t events;
};

void songChunks(const Bytes& song, std::vector<Chunk>& out)
{
    ByteCursor in(song);
    if (!in.skipTag("MThd"))
        return;
    const auto length = in.be32();
    if (!length || !in.bytes(*length))
        return;
    while (in.skipTag("MTrk")) {
        const auto size = in.be32();
        const auto body = size ? in.bytes(*size) : std::nullopt;
        if (!body)
            return;
        out.push_back({Bytes(body->begin(), body->end()), countEvents(ByteCursor(*body))});
    }
}

// A chunk's events up to its End of track (which is left out) and how many they are; nothing
// when the chunk does not read.
std::optional<Chunk> eventsBeforeEnd(const Chunk& chunk)
{
    ByteCursor in(chunk.body);
    RunningStatus status;
    CEvent event;
    std::size_t events = 0;
    while (!in.atEnd()) {
        const std::size_t at = in.position();
        if (!readEvent(in, status, event))
            return std::nullopt;
        if (event.kind() == CEvent::Meta && event.firstByte() == 0x2F)
            return Chunk{Bytes(chunk.body.begin(), chunk.body.begin() + static_cast<std::ptrdiff_t>(at)),
                         events};
        ++events;
    }
    return Chunk{chunk.body, events};
}

// The songs one after another in one long song: the file's track n holds track n of every song
// that has one, each song's part after the one before it, each song taken again from the first
// until the events are reached.
Bytes corpus(long events, const std::vector<std::string>& folders)
{
    std::vector<std::filesystem::path> paths;
    for (const std::string& folder : folders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".mid")
                paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<std::vector<Chunk>> songs;
    for (const auto& path : paths) {
        std::vector<Chunk> chunks;
        songChunks(fileBytes(path), chunks);
        std::vector<Chunk> song;
        for (const Chunk& c : chunks)
            if (auto part = eventsBeforeEnd(c))
                song.push_back(std::move(*part));
        if (!song.empty())
            songs.push_back(std::move(song));
    }
    if (songs.empty())
        return {};
    std::vector<Bytes> tracks;
    long total = 0;
    for (std::size_t s = 0; total < events; s = (s + 1) % songs.size()) {
        if (songs[s].size() > tracks.size())
            tracks.resize(songs[s].size());
        for (std::size_t t = 0; t < songs[s].size(); ++t) {
            tracks[t].insert(tracks[t].end(), songs[s][t].body.begin(), songs[s][t].body.end());
            total += static_cast<long>(songs[s][t].events);
        }
    }
    Bytes file = header(tracks.size());
    for (Bytes& body : tracks) {
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        appendChunk(file, body);
    }
    return file;
}

// Events in a whole file, End of track events included.
std::size_t eventsIn(const Bytes& file)
{
    std::vector<Chunk> chunks;
    songChunks(file, chunks);
    std::size_t total = 0;
    for (const Chunk& c : chunks)
        total += c.events;
    return total;
}

long residentBytes()
{
    long pages = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return resident * sysconf(_SC_PAGESIZE);
}

// The process's CPU time, the kernel's work for it included.
long long cpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Anonymous memory held in large pages, from the kernel's summary of the process's mappings.
long largePageBytes()
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
        if (line.rfind("AnonHugePages:", 0) == 0)
            return std::atol(line.c_str() + 14) * 1024;
    return 0;
}

int make(const std::string& shape, long events, const std::string& path,
         const std::vector<std::string>& folders)
{
    Bytes file;
    if (shape == "chords" || shape == "notes")
        file = noteTracks(events, shape == "chords");
    else if (shape == "corpus")
        file = corpus(events, folders);
    if (file.empty()) {
        std::fprintf(stderr, "no file of shape %s (shapes: chords, notes, corpus FOLDER...)\n",
                     shape.c_str());
        return 2;
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::printf("%zu\n", eventsIn(file));
    return 0;
}

int read(const std::string& path)
{
    const long before = residentBytes();
    const auto start = std::chrono::steady_clock::now();
    const long long startCpu = cpuNanoseconds();
    const SequenceReadResult read = readSequenceFile(path);
    const auto took = std::chrono::steady_clock::now() - start;
    const long long tookCpu = cpuNanoseconds() - startCpu;
    if (!read.status.ok()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), read.status.message.c_str());
        return 1;
    }
    const long after = residentBytes();
    std::size_t events = 0;
    for (const IMidiTrack* t : read.sequence.tracks())
        events += t->eventCount();
    std::printf("%zu %lld %lld %ld %ld\n", events,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()),
                tookCpu, after - before, largePageBytes());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 4 && args[0] == "make")
        return make(args[1], std::atol(args[2].c_str()), args[3], {args.begin() + 4, args.end()});
    if (args.size() == 2 && args[0] == "read")
        return read(args[1]);
    std::fprintf(stderr,
                 "usage: %s make chords|notes|corpus EVENTS PATH [FOLDER...]\n"
                 "       %s read PATH\n",
                 argv[0], argv[0]);
    return 2;
}
