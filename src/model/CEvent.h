#pragma once
// One MIDI event as the sequence keeps it: its bytes, a tick time (delta or absolute, as the owning
// track says) and a kind. The bytes live inside the event (up to kInlineBytes of them) and only
// long system-exclusive or meta events take a heap block, so a track of a million events is a
// million 32-byte records and nothing more.
//
// Byte layout by kind (position 1 is the first byte):
//   0 channel message: the full status byte, then its one or two data bytes (running status is
//     always expanded);
//   1 meta event: the meta type (the file's 0xFF is not kept), the data length as a
//     variable-length number, then the data: a tempo is 0x51 0x03 t1 t2 t3;
//   2 system exclusive: 0xF0, then the message bytes as their producer stored them;
//   3 system-exclusive escape: 0xF7, then the bytes that followed the length in the file;
//   4 empty: no bytes.
#include "midi/MidiMessage.h"
#include "platform/ISequence.h"
#include "platform/LargeBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

// A channel message as a reader found it: the status byte and its one or two data bytes.
struct ChannelMessage {
    unsigned char status = 0;
    unsigned char data1 = 0;
    unsigned char data2 = 0;
    unsigned char size = 0; // 2 or 3 bytes, the status byte included
};

class CEvent
{
  public:
    enum Kind : unsigned char {
        Channel = 0,
        Meta = 1,
        SysEx = 2,
        SysExEscape = 3,
        Empty = 4,
    };
    static constexpr std::size_t kInlineBytes = 23;

    // An empty event: no bytes, time 0, kind 4.
    CEvent() noexcept;
    CEvent(const int& time, const unsigned char& kind, const ILinkedSequence<unsigned char>& bytes);
    CEvent(int time, unsigned char kind, std::initializer_list<unsigned char> bytes);
    CEvent(int time, unsigned char kind, const unsigned char* bytes, std::size_t count);
    // A channel message (kind 0), built in one step where it is made: a reader constructs each
    // event straight in its track's storage.
    CEvent(int time, const ChannelMessage& message) noexcept
        : m_Store{message.status, message.data1, message.data2}, m_Kind(Channel), m_Time(time),
          m_Size(message.size)
    {
    }
    CEvent(const CEvent& other);
    CEvent(CEvent&& other) noexcept;
    CEvent& operator=(const CEvent& other);
    CEvent& operator=(CEvent&& other) noexcept;
    ~CEvent();

    // Equal when time, kind, byte count and every byte are equal.
    bool operator==(const CEvent& other) const;

    int time() const { return m_Time; }
    void setTime(const int& time) { m_Time = time; }
    // The time as the unsigned tick count by which events are ordered.
    std::uint32_t utime() const { return static_cast<std::uint32_t>(m_Time); }
    unsigned char kind() const { return m_Kind; }
    void setKind(unsigned char kind) { m_Kind = kind; }

    // Bytes, 1-based like every collection of the system; a position outside 1..size() throws
    // IPositionInvalidException.
    std::size_t size() const { return m_Size; }
    bool isEmpty() const { return m_Size == 0; }
    unsigned char byteAt(std::size_t position) const;
    void setByteAt(std::size_t position, unsigned char value);
    // Position 1..size()+1; the new byte takes that position.
    void insertByteAt(std::size_t position, unsigned char value);
    void removeByteAt(std::size_t position);
    void appendByte(unsigned char value);
    void appendBytes(const unsigned char* bytes, std::size_t count);
    void setBytes(const unsigned char* bytes, std::size_t count)
    {
        // Short bytes into an event that holds no block: the readers' path for almost every event.
        if (count <= kInlineBytes && m_Size <= kInlineBytes) {
            std::memmove(m_Store, bytes, count);
            m_Size = static_cast<std::uint32_t>(count);
            return;
        }
        assign(bytes, count);
    }
    // The first byte, or 0 for an event without bytes (the status of a channel event, the type of a
    // meta event).
    unsigned char firstByte() const { return m_Size != 0 ? data()[0] : 0; }
    const unsigned char* data() const { return m_Size > kInlineBytes ? heap() : m_Store; }
    const unsigned char* begin() const { return data(); }
    const unsigned char* end() const { return data() + m_Size; }
    // A copy of the bytes as a collection, for callers that edit them as a list.
    ILinkedSequence<unsigned char> bytes() const;
    void setBytes(const ILinkedSequence<unsigned char>& bytes);

    // Time 0, kind 4, no bytes.
    void clear()
    {
        release();
        m_Time = 0;
        m_Kind = Empty;
    }

    // Fills this (fresh) event from a received message, expanding running status with the status
    // the caller remembers across the messages of one stream (0 = none yet; a status byte updates
    // it). Returns the number of message bytes used; a system message or a data byte with no
    // status remembered stores nothing and returns 1.
    int fromMessage(const MidiMessage& message, unsigned char& runningStatus);
    // Kind 0 only: the channel nibble becomes channel (0..15).
    void rechannel(int channel);
    // Key signatures move to the key n semitones away; note-on and note-off keys move by n, and a
    // key that leaves 0..127 comes back by one octave, then by as many more as it still needs to
    // fit in a data byte; everything else is unchanged.
    void transpose(int semitones);

    // Meta events: the data after the type and its length, and the declared data length. Both
    // stay inside the event's bytes; a meta event whose length does not decode has no data.
    std::size_t metaDataOffset() const;
    std::size_t metaDataLength() const;

    // Variable-length numbers (7-bit groups, most significant first, bit 7 set on all but the
    // last byte; at most 4 bytes, so values up to 0x0FFFFFFF; larger values are cut to 28 bits).
    // appendVarLen returns the number of bytes appended.
    static int appendVarLen(ILinkedSequence<unsigned char>& bytes, unsigned value);
    // Decodes from the first byte of the list; returns the bytes read (1..4), or 0 with value 0
    // when the list ends first or four bytes all carry bit 7.
    static int decodeVarLen(const ILinkedSequence<unsigned char>& bytes, int& value);
    // The same on a file stream; readVarLen returns the bytes read, 0 on the errors above (the
    // stream then has consumed the bytes it read).
    static int writeVarLen(std::ostream& out, unsigned value);
    static int readVarLen(std::istream& in, int& value);

    // One event from or to a file stream in the form of a track chunk (delta time first), defined
    // with the chunk codec in EventIO.cpp. A stream gives no chunk to keep running status in, so
    // the reader and the writer each keep one for the whole process, from call to call, until a
    // meta or system-exclusive event cancels it. read returns the bytes it consumed; an event the
    // stream ends inside or a corrupt one sets the stream's failbit and leaves this event empty.
    int read(std::istream& in);
    void write(std::ostream& out) const;
    // The five event-list columns, defined with the event list text in EventText.cpp; the text is
    // the same whichever track the event is in.
    void describe(int trackIndex, std::string& time, std::string& size, std::string& type,
                  std::string& channel, std::string& data) const;

  private:
    unsigned char* heap() const;
    unsigned char* mutableData() { return m_Size > kInlineBytes ? heap() : m_Store; }
    std::size_t capacity() const;
    void reserveFor(std::size_t count);
    void release() noexcept
    {
        if (m_Size > kInlineBytes)
            releaseBlock();
        m_Size = 0;
    }
    void releaseBlock() noexcept;
    void assign(const unsigned char* bytes, std::size_t count);

    // Inline bytes while m_Size <= kInlineBytes; otherwise the first 8 bytes hold the heap pointer
    // and the next 4 its capacity.
    alignas(8) unsigned char m_Store[kInlineBytes];
    unsigned char m_Kind = Empty;
    int m_Time = 0;
    std::uint32_t m_Size = 0;
};

static_assert(sizeof(CEvent) == 32, "events stay small: bytes inline, heap only for long ones");

// A track's events live in one vector. The block of a vector of many events (a loaded song's
// track, a long recording) is taken in large pages where the system gives them (see
// platform/LargeBlock.h): the reader writes every event once into fresh memory, and on a virtual
// machine the first touch of each small page costs more than building the events in it. Vectors
// of up to a thousand events, and every vector under a sanitizer (which watches heap blocks only),
// take heap blocks.
template <> class std::allocator<CEvent>
{
  public:
    using value_type = CEvent;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    constexpr allocator() noexcept = default;
    template <class Other> constexpr allocator(const allocator<Other>& /*other*/) noexcept {}

    CEvent* allocate(std::size_t count)
    {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(CEvent))
            throw std::bad_array_new_length();
        const std::size_t bytes = count * sizeof(CEvent);
        if (kLargeBlocks && bytes > kLargestSharedBlock)
            return static_cast<CEvent*>(allocateLargeBlock(bytes));
        if (kLargeBlocks && bytes >= kSharedBlockBytes)
            return static_cast<CEvent*>(allocateSharedBlock(bytes));
        return static_cast<CEvent*>(::operator new(bytes));
    }
    void deallocate(CEvent* events, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(CEvent);
        if (kLargeBlocks && bytes > kLargestSharedBlock)
            releaseLargeBlock(events, bytes);
        else if (kLargeBlocks && bytes >= kSharedBlockBytes)
            releaseSharedBlock(events);
        else
            ::operator delete(events);
    }

  private:
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr bool kLargeBlocks = false;
#elif defined(__has_feature)
    static constexpr bool kLargeBlocks =
        !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer);
#else
    static constexpr bool kLargeBlocks = true;
#endif
};
