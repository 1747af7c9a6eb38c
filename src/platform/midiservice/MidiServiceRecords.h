#pragma once
// Records exchanged with the real-time MIDI service. Their layouts are fixed: callers fill the
// length word before a list call and the service checks it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace midiservice
{

// Every message record is 16 bytes: instance, time, flags, status, data1, data2, data3
// (the layout of MidiMessage in src/midi, which this layer cannot include).
constexpr std::uint32_t kMessageRecordSize = 16;

// The message record as the service reads and writes it.
struct MessageRecord {
    std::uint32_t instance = 0;
    std::uint32_t time = 0;
    std::uint32_t flags = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint8_t data3 = 0;
};
static_assert(sizeof(MessageRecord) == kMessageRecordSize && std::is_trivially_copyable_v<MessageRecord>);

// In a send, the flags word may carry the microseconds (0 to 999) past the millisecond of the
// record's time at which the message is due, so that timing finer than the clock's millisecond
// reaches a port that places messages at their frame. Any other value counts as 0. A received
// record carries the same: the microseconds past its time at which it arrived, from a port that
// says when its messages arrive (0 from the others).
constexpr std::uint32_t kMaxTimeMicroseconds = 999;
constexpr std::uint32_t timeMicroseconds(std::uint32_t flags)
{
    return flags <= kMaxTimeMicroseconds ? flags : 0;
}

// Directions of enable and disable. Input: messages coming from a port into the service (a
// hardware instance passes them to the instances linked from it). Output: messages leaving
// the service to a port (a hardware instance emits what reaches it).
constexpr std::uint32_t kDirectionInput = 1;
constexpr std::uint32_t kDirectionOutput = 2;

// Attribute bits of an instance entry: which directions the instance can be enabled in.
constexpr std::uint32_t kAttributeInput = 1;  // bit 0: direction 1
constexpr std::uint32_t kAttributeOutput = 2; // bit 1: direction 2

// Timer requests.
constexpr std::uint32_t kTimerStart = 1;
constexpr std::uint32_t kTimerStop = 2;

// Longest system-exclusive message (F0 through F7) one send accepts.
constexpr std::uint32_t kMaxSysexLength = 65536;

struct ClassEntry {
    std::uint32_t length = sizeof(ClassEntry); // set by the caller before the list call
    std::uint32_t id = 0;
    char name[40] = {}; // zero-terminated
};
static_assert(sizeof(ClassEntry) == 48 && std::is_trivially_copyable_v<ClassEntry>);

struct InstanceEntry {
    std::uint32_t length = sizeof(InstanceEntry); // set by the caller before the list call
    std::uint32_t id = 0;
    std::uint32_t classId = 0; // not read by the system
    char name[32] = {};        // up to 32 characters; zero-terminated only when shorter
    std::uint32_t reserved = 0;
    std::uint32_t attributes = 0; // kAttributeInput | kAttributeOutput
};
static_assert(sizeof(InstanceEntry) == 52 && std::is_trivially_copyable_v<InstanceEntry>);
static_assert(offsetof(InstanceEntry, name) == 12 && offsetof(InstanceEntry, attributes) == 48);

// The setup record. It carries two addresses, so on a 64-bit machine it is longer than the
// 28 bytes of a 32-bit one; the length word must equal sizeof(SetupRecord).
struct SetupRecord {
    std::uint32_t length = sizeof(SetupRecord);
    // Receives the longest system-exclusive length the service accepts.
    std::uint32_t* maxSysexLength = nullptr;
    // Receives the address of the service's current time (milliseconds, 32 bits, wrapping).
    // The word is written by the service's own thread, so it is read atomically.
    const std::atomic<std::uint32_t>** currentTime = nullptr;
    std::uint32_t reserved[4] = {};
};

// The head of a system-exclusive send record; the message bytes F0 ... F7 follow it directly.
// The byte count passed to the send is 12 + the number of message bytes.
struct SysexRecordHeader {
    std::uint32_t instance = 0;
    std::uint32_t time = 0;
    std::uint32_t flags = 0;
};
static_assert(sizeof(SysexRecordHeader) == 12);

// Time comparisons on the 32-bit millisecond clock that survive wrap-around: a is before b
// when the distance from b back to a is less than half the clock's range.
constexpr bool timeBefore(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b) < 0;
}
constexpr bool timeAtOrBefore(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b) <= 0;
}

} // namespace midiservice
