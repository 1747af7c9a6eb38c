#pragma once
// The byte sink of the file writers: a growing buffer with the big-endian and variable-length
// forms of the Standard MIDI File. A chunk's length is written as a placeholder and filled in once
// the chunk is complete, so the length on file is always the count of the bytes written.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

class ByteWriter
{
  public:
    void byte(std::uint8_t b) { m_Bytes.push_back(b); }
    void bytes(std::span<const std::uint8_t> b) { m_Bytes.insert(m_Bytes.end(), b.begin(), b.end()); }
    void text(std::string_view s) { m_Bytes.insert(m_Bytes.end(), s.begin(), s.end()); }
    void be16(std::uint16_t value);
    void be32(std::uint32_t value);
    // Values above 0x0FFFFFFF do not fit in four bytes; they are written as 0x0FFFFFFF.
    void varLen(std::uint32_t value);

    // Writes a 4-byte placeholder and returns its offset for `patchBe32`.
    std::size_t placeholder32();
    void patchBe32(std::size_t offset, std::uint32_t value);

    std::size_t size() const { return m_Bytes.size(); }
    void reserve(std::size_t n) { m_Bytes.reserve(n); }
    const std::vector<std::uint8_t>& data() const { return m_Bytes; }
    std::vector<std::uint8_t> release() { return std::move(m_Bytes); }

  private:
    std::vector<std::uint8_t> m_Bytes;
};

// The number of bytes of a value's variable-length form (1 to 4).
std::size_t varLenBytes(std::uint32_t value);
