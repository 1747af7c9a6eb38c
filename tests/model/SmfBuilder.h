#pragma once
// Builds sequence-file bytes for tests: a header and track chunks whose lengths are filled in.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline void appendBe(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline Bytes header(const std::string& tag, std::uint32_t length, std::uint16_t format, std::uint16_t tracks,
                    std::uint16_t division)
{
    Bytes out(tag.begin(), tag.end());
    appendBe(out, length, 4);
    appendBe(out, format, 2);
    appendBe(out, tracks, 2);
    appendBe(out, division, 2);
    return out;
}

inline Bytes chunk(const Bytes& events)
{
    Bytes out{'M', 'T', 'r', 'k'};
    appendBe(out, static_cast<std::uint32_t>(events.size()), 4);
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

// A chunk whose length says `length` whatever its events hold, as in a damaged file.
inline Bytes chunkClaiming(std::uint32_t length, const Bytes& events)
{
    Bytes out{'M', 'T', 'r', 'k'};
    appendBe(out, length, 4);
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// A whole file of the chunks' events, format 1 unless told.
inline Bytes smf(std::initializer_list<Bytes> tracks, std::uint16_t format = 1, std::uint16_t division = 480,
                 const std::string& tag = "MThd")
{
    Bytes out = header(tag, 6, format, static_cast<std::uint16_t>(tracks.size()), division);
    for (const Bytes& t : tracks) {
        const Bytes c = chunk(t);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

inline const Bytes kEndOfTrack{0x00, 0xFF, 0x2F, 0x00};
