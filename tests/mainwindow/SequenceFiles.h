#pragma once
// Small sequence files for the file-command tests, written byte by byte so that a test shows
// exactly what the file holds.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace seqfile
{

inline void put16(std::string& out, unsigned value)
{
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

inline void put32(std::string& out, std::uint32_t value)
{
    put16(out, value >> 16);
    put16(out, value & 0xFFFF);
}

// Events as they stand in a chunk (delta time, then the event), without the End of track.
inline std::string events(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes)
        out += static_cast<char>(b);
    return out;
}

// An event's bytes at an absolute tick.
struct Timed {
    std::uint32_t tick;
    std::vector<int> bytes;
};

// A variable-length number: seven bits a byte, the most significant first.
inline void putVarLen(std::string& out, std::uint32_t value)
{
    std::string reversed(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0)
        reversed += static_cast<char>((value & 0x7F) | 0x80);
    out.append(reversed.rbegin(), reversed.rend());
}

// Events at absolute ticks (in order) as a chunk body of delta times, without the End of track.
inline std::string body(const std::vector<Timed>& timed)
{
    std::string out;
    std::uint32_t previous = 0;
    for (const Timed& event : timed) {
        putVarLen(out, event.tick - previous);
        previous = event.tick;
        for (int b : event.bytes)
            out += static_cast<char>(b);
    }
    return out;
}

// A whole file: the header with `tag`, `format` and `division`, then one chunk per entry of
// `tracks`, each closed by an End of track.
inline std::string file(unsigned format, const std::vector<std::string>& tracks, unsigned division = 480,
                        const std::string& tag = "MThd")
{
    std::string out = tag;
    put32(out, 6);
    put16(out, format);
    put16(out, static_cast<unsigned>(tracks.size()));
    put16(out, division);
    for (const std::string& track : tracks) {
        const std::string body = track + events({0x00, 0xFF, 0x2F, 0x00});
        out += "MTrk";
        put32(out, static_cast<std::uint32_t>(body.size()));
        out += body;
    }
    return out;
}

// Conductor (tempo 120, 4/4), a track on channel 1 and one on channel 10 (0 and 9 on the wire).
inline std::string threeTracks(const std::string& tag = "MThd")
{
    return file(
        1,
        {events({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}),
         events({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}),
         events({0x00, 0x99, 36, 100, 0x60, 0x89, 36, 0})},
        480, tag);
}

// Type 0: tempo, time signature, then notes on channels 1 and 10.
inline std::string typeZero(const std::string& tag = "MThd")
{
    return file(0, {events({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04,
                            0x04, 0x02, 0x18, 0x08, 0x00, 0x90, 60,   100,  0x00, 0x99, 36,
                            100,  0x83, 0x60, 0x80, 60,   0,    0x00, 0x89, 36,   0})},
                480, tag);
}

inline void write(const QString& path, const std::string& bytes)
{
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline std::string read(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll().toStdString();
}

} // namespace seqfile
