#include "model/ByteCursor.h"

#include <algorithm>

std::optional<std::uint8_t> ByteCursor::peek() const
{
    if (m_Failed || atEnd())
        return std::nullopt;
    return m_Bytes[m_Position];
}

std::optional<std::uint8_t> ByteCursor::byte()
{
    if (m_Failed || atEnd()) {
        m_Failed = true;
        return std::nullopt;
    }
    return m_Bytes[m_Position++];
}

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

std::optional<std::uint32_t> ByteCursor::varLen()
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const auto b = byte();
        if (!b)
            return std::nullopt;
        value = (value << 7) | (*b & 0x7Fu);
        if ((*b & 0x80u) == 0)
            return value;
    }
    m_Failed = true; // a fifth byte would be needed
    return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> ByteCursor::bytes(std::size_t count)
{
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
