/*
 * Reads big-endian numbers, byte views, four-character tags and sub-cursors from a byte span,
 * moving a position forward. The reads go through bytes(), which sets a lasting failure flag when
 * too few bytes remain, so every later read through it fails as well. appendStreamBytes copies
 * stream bytes onto a vector in bounded pieces.
 */
#include "model/ByteCursor.h"
#include "model/MidiUtil.h"

#include <algorithm>
#include <istream>

std::optional<std::uint16_t> ByteCursor::be16()
{
    const auto b = bytes(2);
    if (!b)
        return std::nullopt;
    return static_cast<std::uint16_t>(((*b)[0] << 8) | (*b)[1]);
}

std::optional<std::uint32_t> ByteCursor::be32()
{
    const auto b = bytes(4);
    if (!b)
        return std::nullopt;
    return (std::uint32_t{(*b)[0]} << 24) | (std::uint32_t{(*b)[1]} << 16) | (std::uint32_t{(*b)[2]} << 8) |
           std::uint32_t{(*b)[3]};
}

std::optional<std::span<const std::uint8_t>> ByteCursor::bytes(std::size_t count)
{
    // Once failed, every later read returns nothing even if enough bytes remain, so a caller can
    // check just the final result.
    if (m_Failed || count > remaining()) {
        m_Failed = true;
        return std::nullopt;
    }
    const auto view = m_Bytes.subspan(m_Position, count);
    m_Position += count;
    return view;
}

std::optional<std::array<char, 4>> ByteCursor::tag()
{
    const auto b = bytes(4);
    if (!b)
        return std::nullopt;
    std::array<char, 4> t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<char>((*b)[i]);
    return t;
}

bool ByteCursor::skipTag(std::string_view expected)
{
    // Unlike bytes(), a mismatch or a shortfall here leaves the cursor neither failed nor moved,
    // so the caller can try another tag.
    if (m_Failed || remaining() < expected.size())
        return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (m_Bytes[m_Position + i] != static_cast<std::uint8_t>(expected[i]))
            return false;
    m_Position += expected.size();
    return true;
}

std::optional<ByteCursor> ByteCursor::take(std::size_t count)
{
    const auto view = bytes(count);
    if (!view)
        return std::nullopt;
    return ByteCursor(*view);
}

std::size_t appendStreamBytes(std::istream& in, std::size_t count, std::vector<std::uint8_t>& out)
{
    char piece[65536];
    std::size_t appended = 0;
    while (appended < count && in) {
        const auto want = static_cast<std::streamsize>(std::min(count - appended, sizeof piece));
        in.read(piece, want);
        const auto got = static_cast<std::size_t>(in.gcount());
        out.insert(out.end(), piece, piece + got);
        appended += got;
        // A short read means the stream ended or failed, so the count returned may be less than
        // the count asked for.
        if (static_cast<std::streamsize>(got) != want)
            break;
    }
    return appended;
}
