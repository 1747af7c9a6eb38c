/*
 * Reads and writes unsigned integers on standard streams as big-endian bytes, most significant
 * first, through one pair of byte-by-byte helpers.
 */
#include "model/BigEndian.h"

#include <istream>
#include <ostream>

namespace
{

std::uint32_t readBytes(std::istream& in, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const int c = in.get();
        // Each byte shifts the value left by eight; a byte past the end of the stream adds 0xFF,
        // and the stream is left failed for the caller to check.
        value = (value << 8) | (c == std::char_traits<char>::eof() ? 0xFFu : static_cast<std::uint32_t>(c));
    }
    return value;
}

void writeBytes(std::ostream& out, std::uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

void readBE16(std::istream& in, std::uint16_t& value)
{
    value = static_cast<std::uint16_t>(readBytes(in, 2));
}
void readBE32(std::istream& in, std::uint32_t& value)
{
    value = readBytes(in, 4);
}
void writeBE16(std::ostream& out, std::uint16_t value)
{
    writeBytes(out, value, 2);
}
void writeBE32(std::ostream& out, std::uint32_t value)
{
    writeBytes(out, value, 4);
}
