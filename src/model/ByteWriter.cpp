/*
 * Writes the Standard MIDI File number forms into the buffer: big-endian values go most
 * significant byte first, and variable-length values are clamped to kMaxVarLen before encoding. A
 * chunk length reserved with placeholder32 is later overwritten in place by patchBe32 at the
 * offset it returned.
 */
#include "model/ByteWriter.h"
#include "model/MidiUtil.h"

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
    unsigned char form[4];
    const int count = encodeVarLen(std::min(value, kMaxVarLen), form);
    m_Bytes.insert(m_Bytes.end(), form, form + count);
}

std::size_t ByteWriter::placeholder32()
{
    const std::size_t at = m_Bytes.size();
    be32(0);
    return at;
}

// The offset must be one that placeholder32 returned, so all four bytes already exist in the
// buffer.
void ByteWriter::patchBe32(std::size_t offset, std::uint32_t value)
{
    m_Bytes[offset] = static_cast<std::uint8_t>(value >> 24);
    m_Bytes[offset + 1] = static_cast<std::uint8_t>(value >> 16);
    m_Bytes[offset + 2] = static_cast<std::uint8_t>(value >> 8);
    m_Bytes[offset + 3] = static_cast<std::uint8_t>(value);
}

std::size_t varLenBytes(std::uint32_t value)
{
    return static_cast<std::size_t>(varLenSize(value));
}
