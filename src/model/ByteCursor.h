#pragma once
// The one way the file readers look at bytes: a cursor over a byte span that never reads past its
// end. Every read answers with an optional value; the first read that does not fit marks the
// cursor failed, and a failed cursor answers nothing more, so a parser can read a whole record and
// check once. Chunks are read through a cursor of their own (`take`), so no size can reach past
// the chunk or the file that holds it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class ByteCursor
{
  public:
    ByteCursor() = default;
    explicit ByteCursor(std::span<const std::uint8_t> bytes) : m_Bytes(bytes) {}

    std::size_t position() const { return m_Position; }
    std::size_t size() const { return m_Bytes.size(); }
    std::size_t remaining() const { return m_Bytes.size() - m_Position; }
    bool atEnd() const { return m_Position >= m_Bytes.size(); }
    // True once a read asked for more than there was (or met a malformed number).
    bool failed() const { return m_Failed; }

    // The reads that every event goes through are inline: a reader calls them a few times per byte.
    std::optional<std::uint8_t> peek() const
    {
        if (m_Failed || atEnd())
            return std::nullopt;
        return m_Bytes[m_Position];
    }
    std::optional<std::uint8_t> byte()
    {
        if (m_Failed || atEnd()) {
            m_Failed = true;
            return std::nullopt;
        }
        return m_Bytes[m_Position++];
    }
    // Big-endian numbers, most significant byte first.
    std::optional<std::uint16_t> be16();
    std::optional<std::uint32_t> be32();
    // A variable-length number of at most four bytes (values up to 0x0FFFFFFF); a fourth byte
    // with its continuation bit set is malformed and fails the cursor.
    std::optional<std::uint32_t> varLen()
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
    // The next count bytes as a view into the buffer.
    std::optional<std::span<const std::uint8_t>> bytes(std::size_t count);
    // Four bytes read as a chunk tag.
    std::optional<std::array<char, 4>> tag();
    // True (and past it) when the next four bytes are the tag; else the cursor stays put and is
    // not failed.
    bool skipTag(std::string_view tag);
    // A cursor over the next count bytes; this cursor moves past them.
    std::optional<ByteCursor> take(std::size_t count);
    // What is left to read, for a parser that reads a record straight from memory once it has
    // seen that the record fits; advance(count) then moves past it (count at most remaining()).
    std::span<const std::uint8_t> rest() const
    {
        return m_Failed ? std::span<const std::uint8_t>() : m_Bytes.subspan(m_Position);
    }
    void advance(std::size_t count) { m_Position += count; }
    // Marks the cursor failed (a parser found a value it cannot accept).
    void fail() { m_Failed = true; }

  private:
    std::span<const std::uint8_t> m_Bytes;
    std::size_t m_Position = 0;
    bool m_Failed = false;
};

// Appends up to `count` bytes of the stream to `out` and returns how many it appended (fewer when
// the stream ends first). It reads in pieces, so a size the stream cannot back never allocates
// more than the stream holds. The one way the readers take bytes from a stream.
std::size_t appendStreamBytes(std::istream& in, std::size_t count, std::vector<std::uint8_t>& out);
