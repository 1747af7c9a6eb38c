#include "model/ByteWriter.h"

#include <algorithm>

void ByteWriter::be16(std::uint16_t value)
{
    byte(static_cast<std::uint8_t>(value >> 8));
    byte(static_cast<std::uint8_t>(value));
}

void ByteWriter::be32(std::uint32_t value)
{
    byte(static_cast<std::uint8_t>(value >> 24));
    byte(static_cast<std::uint8_t>(value >> 16));
    byte(static_cast<std::uint8_t>(value >> 8));
    byte(static_cast<std::uint8_t>(value));
}

void ByteWriter::varLen(std::uint32_t value)
{
    value = std::min<std::uint32_t>(value, 0x0FFFFFFF);
    std::uint8_t groups[4];
    int n = 0;
    do {
        groups[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1)
        byte(static_cast<std::uint8_t>(groups[--n] | 0x80));
    byte(groups[0]);
}

std::size_t ByteWriter::placeholder32()
{
    const std::size_t at = m_Bytes.size();
    be32(0);
    return at;
}

void ByteWriter::patchBe32(std::size_t offset, std::uint32_t value)
{
    m_Bytes[offset] = static_cast<std::uint8_t>(value >> 24);
    m_Bytes[offset + 1] = static_cast<std::uint8_t>(value >> 16);
    m_Bytes[offset + 2] = static_cast<std::uint8_t>(value >> 8);
    m_Bytes[offset + 3] = static_cast<std::uint8_t>(value);
}

std::size_t varLenBytes(std::uint32_t value)
{
    if (value < 0x80)
        return 1;
    if (value < 0x4000)
        return 2;
    if (value < 0x200000)
        return 3;
    return 4;
}
