/*
 * Stores an event's bytes and edits them. While m_Size is at most kInlineBytes the bytes sit in
 * m_Store; above that, m_Store holds the pointer and capacity of a malloc'd block. m_Size alone
 * decides which form is live, and every resize goes through reserveFor. assign and appendBytes
 * first copy a source that lies inside the event's own bytes, because the storage may move. The
 * rest of the file converts live messages, rechannels and transposes events, and adapts the shared
 * variable-length codec to lists and streams.
 */
#include "model/CEvent.h"

#include "model/EventIO.h"
#include "model/MidiUtil.h"
#include "model/MusicalTime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <istream>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace
{

std::uint32_t checkedCount(std::size_t count)
{
    // m_Size is 32-bit, so a larger count throws instead of being truncated.
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw IInvalidParameter("An event cannot hold " + std::to_string(count) + " bytes");
    return static_cast<std::uint32_t>(count);
}

} // namespace

// ---- storage ----------------------------------------------------------------------------------

unsigned char* CEvent::heap() const
{
    unsigned char* pointer = nullptr;
    // The pointer is copied out with memcpy because m_Store is a byte array; it is only meaningful
    // while m_Size > kInlineBytes, the same test that data() applies.
    std::memcpy(&pointer, m_Store, sizeof pointer);
    return pointer;
}

std::size_t CEvent::capacity() const
{
    if (m_Size <= kInlineBytes)
        return kInlineBytes;
    std::uint32_t capacity = 0;
    std::memcpy(&capacity, m_Store + sizeof(unsigned char*), sizeof capacity);
    return capacity;
}

void CEvent::releaseBlock() noexcept
{
    // Frees the block but leaves m_Size alone; release() resets it after calling this.
    std::free(heap());
}

// Makes room for count bytes, keeping the present ones; m_Size becomes count (the new bytes are
// left for the caller to fill).
void CEvent::reserveFor(std::size_t count)
{
    const std::uint32_t newSize = checkedCount(count);
    // Three cases: the new size fits inline (bytes come back from any block and it is freed), the
    // current block already holds it, or a new block is made.
    if (newSize <= kInlineBytes) {
        if (m_Size > kInlineBytes) {
            unsigned char* block = heap();
            // Only newSize bytes are copied back, so a caller that shrinks must first shift the
            // bytes it keeps to the front, as removeByteAt does.
            std::memcpy(m_Store, block, newSize);
            std::free(block);
        }
        m_Size = newSize;
        return;
    }
    if (m_Size > kInlineBytes && newSize <= capacity()) {
        m_Size = newSize;
        return;
    }
    // Grow geometrically so that appending byte by byte stays linear.
    std::size_t newCapacity = std::max<std::size_t>(newSize, m_Size > kInlineBytes ? capacity() * 2 : 32);
    // The capacity is clamped to fit its 32-bit field; newSize is never above that limit, so the
    // block still holds it.
    newCapacity = std::min<std::size_t>(newCapacity, std::numeric_limits<std::uint32_t>::max());
    auto* block = static_cast<unsigned char*>(std::malloc(newCapacity));
    if (block == nullptr)
        throw std::bad_alloc();
    // data() is read while m_Size still names the old form, so it points at the old inline bytes
    // or the old block.
    std::memcpy(block, data(), m_Size);
    if (m_Size > kInlineBytes)
        std::free(heap());
    // The pointer overwrites the start of m_Store only after the inline bytes were copied out of
    // it.
    std::memcpy(m_Store, &block, sizeof block);
    const auto capacity32 = static_cast<std::uint32_t>(newCapacity);
    std::memcpy(m_Store + sizeof(unsigned char*), &capacity32, sizeof capacity32);
    m_Size = newSize;
}

void CEvent::assign(const unsigned char* bytes, std::size_t count)
{
    if (count == 0) {
        release();
        return;
    }
    // std::less gives a total order on pointers, so this overlap test is defined even for a buffer
    // unrelated to the event.
    if (std::less_equal<const unsigned char*>()(data(), bytes) &&
        std::less<const unsigned char*>()(bytes, data() + m_Size)) {
        // Assigning a part of our own bytes: copy them out before the storage changes.
        const std::vector<unsigned char> copy(bytes, bytes + count);
        assign(copy.data(), copy.size());
        return;
    }
    // The old bytes are not kept: release empties the event, and reserveFor then sizes it from
    // zero.
    release();
    reserveFor(count);
    std::memmove(mutableData(), bytes, count);
}

// ---- construction ------------------------------------------------------------------------------

CEvent::CEvent() noexcept : m_Store{} {}

CEvent::CEvent(const int& time, const unsigned char& kind, const ILinkedSequence<unsigned char>& bytes)
    : m_Store{}, m_Kind(kind), m_Time(time)
{
    assign(bytes.elements().data(), bytes.numberOfElements());
}

CEvent::CEvent(int time, unsigned char kind, std::initializer_list<unsigned char> bytes)
    : m_Store{}, m_Kind(kind), m_Time(time)
{
    assign(bytes.begin(), bytes.size());
}

CEvent::CEvent(int time, unsigned char kind, const unsigned char* bytes, std::size_t count)
    : m_Store{}, m_Kind(kind), m_Time(time)
{
    assign(bytes, count);
}

CEvent::CEvent(const CEvent& other) : m_Store{}, m_Kind(other.m_Kind), m_Time(other.m_Time)
{
    assign(other.data(), other.m_Size);
}

// Takes the inline bytes or the block pointer as they are; zeroing other.m_Size makes other read
// m_Store as inline, so its destructor frees nothing.
CEvent::CEvent(CEvent&& other) noexcept : m_Kind(other.m_Kind), m_Time(other.m_Time), m_Size(other.m_Size)
{
    std::memcpy(m_Store, other.m_Store, sizeof m_Store);
    other.m_Size = 0;
}

CEvent& CEvent::operator=(const CEvent& other)
{
    if (this == &other)
        return *this;
    // assign runs first, so if it throws, the time and kind are left unchanged.
    assign(other.data(), other.m_Size);
    m_Time = other.m_Time;
    m_Kind = other.m_Kind;
    return *this;
}

CEvent& CEvent::operator=(CEvent&& other) noexcept
{
    if (this == &other)
        return *this;
    // This event's own block is freed before the other store is copied over its pointer.
    release();
    std::memcpy(m_Store, other.m_Store, sizeof m_Store);
    m_Size = other.m_Size;
    m_Time = other.m_Time;
    m_Kind = other.m_Kind;
    other.m_Size = 0;
    return *this;
}

CEvent::~CEvent()
{
    release();
}

bool CEvent::operator==(const CEvent& other) const
{
    if (this == &other)
        return true;
    // The sizes are compared before memcmp, so memcmp never reads past the shorter event.
    return m_Time == other.m_Time && m_Kind == other.m_Kind && m_Size == other.m_Size &&
           std::memcmp(data(), other.data(), m_Size) == 0;
}

// ---- bytes -------------------------------------------------------------------------------------

unsigned char CEvent::byteAt(std::size_t position) const
{
    if (position < 1 || position > m_Size)
        throw IPositionInvalidException("Position " + std::to_string(position) + " is outside the event's " +
                                        std::to_string(m_Size) + " bytes");
    return data()[position - 1];
}

void CEvent::setByteAt(std::size_t position, unsigned char value)
{
    byteAt(position);
    // byteAt is called only for its range check; it throws before anything is written.
    mutableData()[position - 1] = value;
}

void CEvent::insertByteAt(std::size_t position, unsigned char value)
{
    if (position < 1 || position > std::size_t{m_Size} + 1)
        throw IPositionInvalidException("Position " + std::to_string(position) + " is outside the event's " +
                                        std::to_string(m_Size) + " bytes");
    const std::size_t old = m_Size;
    // reserveFor already counts the new byte. Example: A B C with X inserted at 2 gives old 3; B C
    // move one place right, giving A X B C.
    reserveFor(old + 1);
    unsigned char* bytes = mutableData();
    std::memmove(bytes + position, bytes + position - 1, old - (position - 1));
    bytes[position - 1] = value;
}

void CEvent::removeByteAt(std::size_t position)
{
    byteAt(position);
    // Shift first: shrinking may move the bytes back inside the event.
    unsigned char* bytes = mutableData();
    // Example: A B C D with position 2 removed moves C D left to give A C D, then the size drops
    // to 3; shrinking to 23 bytes copies these front bytes back inline.
    std::memmove(bytes + position - 1, bytes + position, m_Size - position);
    reserveFor(m_Size - 1);
}

void CEvent::appendByte(unsigned char value)
{
    const std::size_t old = m_Size;
    reserveFor(old + 1);
    mutableData()[old] = value;
}

void CEvent::appendBytes(const unsigned char* bytes, std::size_t count)
{
    if (count == 0)
        return;
    // The source is copied out because reserveFor can free or move the block it points into.
    if (std::less_equal<const unsigned char*>()(data(), bytes) &&
        std::less<const unsigned char*>()(bytes, data() + m_Size)) {
        const std::vector<unsigned char> copy(bytes, bytes + count);
        appendBytes(copy.data(), copy.size());
        return;
    }
    const std::size_t old = m_Size;
    reserveFor(old + count);
    std::memcpy(mutableData() + old, bytes, count);
}

ILinkedSequence<unsigned char> CEvent::bytes() const
{
    ILinkedSequence<unsigned char> list;
    list.elements().assign(begin(), end());
    return list;
}

void CEvent::setBytes(const ILinkedSequence<unsigned char>& bytes)
{
    assign(bytes.elements().data(), bytes.numberOfElements());
}

std::size_t CEvent::metaDataOffset() const
{
    if (m_Size < 2)
        return m_Size;
    std::uint32_t length = 0;
    // The length starts after the type byte; a used value of 0 means it did not decode.
    const int used = ::decodeVarLen(data() + 1, m_Size - 1, length);
    // Example: a tempo 0x51 0x03 t1 t2 t3 decodes one length byte, so the data starts at offset 2.
    return used == 0 ? m_Size : 1 + static_cast<std::size_t>(used);
}

std::size_t CEvent::metaDataLength() const
{
    const std::size_t offset = metaDataOffset();
    // An offset equal to m_Size covers both an undecodable length and a length with no data after
    // it.
    if (offset >= m_Size || m_Size < 2)
        return 0;
    std::uint32_t length = 0;
    ::decodeVarLen(data() + 1, m_Size - 1, length);
    // A declared length larger than the stored bytes is cut to what is there: a declared 5 with 2
    // data bytes gives 2.
    return std::min<std::size_t>(length, m_Size - offset);
}

// ---- live input and edits ----------------------------------------------------------------------

int CEvent::fromMessage(const MidiMessage& message, unsigned char& runningStatus)
{
    m_Time = static_cast<int>(message.time);
    unsigned char& remembered = runningStatus;
    // A message whose status has bit 7 clear carries its first data byte in the status field.
    const bool running = (message.status & 0x80) == 0;
    if (!running)
        remembered = message.status;
    const int dataBytes = channelDataBytes(remembered);
    // No data bytes for the remembered status: the event is left as it was.
    if (dataBytes == 0)
        return 1;
    unsigned char bytes[3] = {remembered, 0, 0};
    // In running form the data are shifted by one field: status holds data1 and data1 holds data2.
    if (running) {
        bytes[1] = message.status;
        bytes[2] = message.data1;
    } else {
        bytes[1] = message.data1;
        bytes[2] = message.data2;
    }
    m_Kind = Channel;
    assign(bytes, 1 + static_cast<std::size_t>(dataBytes));
    // Under running status the message held no status byte, so only the data bytes count as used.
    return running ? dataBytes : dataBytes + 1;
}

void CEvent::rechannel(int channel)
{
    if (m_Kind != Channel || m_Size == 0)
        return;
    unsigned char* bytes = mutableData();
    // The status nibble stays and only the low four bits of channel are used: channel 17 gives 1.
    bytes[0] = static_cast<unsigned char>((bytes[0] & 0xF0) + (channel & 0x0F));
}

void CEvent::transpose(int semitones)
{
    // Key signature meta: byte 2 is the length and byte 3 the sharps-and-flats value. Here -6 is
    // folded to 6 before the lookup, and a value not found leaves index at 12.
    if (m_Kind == Meta && m_Size >= 3 && data()[0] == 0x59) {
        unsigned char* bytes = mutableData();
        int sf = sharpsFlats(bytes[2]);
        if (sf == -6)
            sf = 6;
        int index = 12;
        for (int i = 0; i < 12; ++i) {
            if (kPitchClassSf[i] == sf) {
                index = i;
                break;
            }
        }
        // The double modulo wraps negative shifts: index 0 with semitones -1 gives 11.
        const int shifted = ((index + semitones) % 12 + 12) % 12;
        bytes[2] = sharpsFlatsByte(kPitchClassSf[shifted]);
        return;
    }
    if (m_Kind == Channel && m_Size >= 2 && ((data()[0] & 0xF0) == 0x80 || (data()[0] & 0xF0) == 0x90)) {
        unsigned char* bytes = mutableData();
        // The one-octave fold of a small shift, then whole octaves for a shift that a single fold
        // leaves outside 0..127, so the key always fits in its data byte.
        long note = static_cast<long>(bytes[1]) + semitones;
        // Example: key 5 shifted by -10 is -5, one fold gives 7. Key 60 shifted by +100 is 160,
        // one fold gives 148, then (148-127+11)/12 = 2 octaves give 124.
        if (note < 0)
            note += 12;
        else if (note > 127)
            note -= 12;
        if (note < 0)
            note += (-note + 11) / 12 * 12;
        else if (note > 127)
            note -= (note - 127 + 11) / 12 * 12;
        bytes[1] = static_cast<unsigned char>(note);
    }
}

// ---- variable-length numbers -------------------------------------------------------------------

int CEvent::appendVarLen(ILinkedSequence<unsigned char>& bytes, unsigned value)
{
    unsigned char buffer[4];
    // The buffer holds the longest form, four bytes; count is how many were used.
    const int count = encodeVarLen(value, buffer);
    for (int i = 0; i < count; ++i)
        bytes.add(buffer[i]);
    return count;
}

int CEvent::decodeVarLen(const ILinkedSequence<unsigned char>& bytes, int& value)
{
    std::uint32_t decoded = 0;
    const int used = ::decodeVarLen(bytes.elements().data(), bytes.numberOfElements(), decoded);
    value = static_cast<int>(decoded);
    return used;
}

int CEvent::writeVarLen(std::ostream& out, unsigned value)
{
    unsigned char buffer[4];
    const int count = encodeVarLen(value, buffer);
    out.write(reinterpret_cast<const char*>(buffer), count);
    return count;
}

int CEvent::readVarLen(std::istream& in, int& value)
{
    int count = 0;
    // The lambda counts only the bytes the stream actually delivered; end of file ends decoding
    // with no value.
    const auto decoded = ::readVarLen([&]() -> std::optional<std::uint8_t> {
        const int byte = in.get();
        if (byte == std::char_traits<char>::eof())
            return std::nullopt;
        ++count;
        return static_cast<std::uint8_t>(byte);
    });
    value = decoded ? static_cast<int>(*decoded) : 0;
    // On a failed decode both the value and the returned count are 0, whatever bytes the stream
    // consumed.
    return decoded ? count : 0;
}
