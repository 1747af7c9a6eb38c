#pragma once
// One event of a track chunk, read from a ByteCursor or written to a ByteWriter. A chunk's running
// status lives in a RunningStatus that the chunk's reader or writer owns, so two chunks never share
// one and every chunk starts without it.
#include "model/ByteCursor.h"
#include "model/ByteWriter.h"
#include "model/CEvent.h"

#include <array>
#include <cstdint>
#include <span>

// The status byte last read or written in the chunk; 0 for none.
struct RunningStatus {
    std::uint8_t last = 0;
};

// Reads one event into `event`, its time being the delta time:
// - a byte of 0x80 or above becomes the running status; a byte below it is the first data byte of
//   a message with the running status;
// - a channel message (running status 0x80..0xEF) gives kind 0 with the status expanded;
// - 0xFF gives kind 1 (type, variable-length size, data), 0xF0 kind 2 and 0xF7 kind 3 (the lead
//   byte and the data; the size is not kept);
// - any other status (0xF1..0xFE), or a data byte after one, gives an empty event (kind 4).
// False when the cursor ends inside the event, a variable-length number has more than 4 bytes or a
// channel message holds a byte of 0x80 or above where a data byte belongs.
bool readEvent(ByteCursor& in, RunningStatus& status, CEvent& event);

// The number of data bytes that follow each status byte: 2, 1 (0xCn, 0xDn), or 0 for a byte that
// is no channel status (a data byte, a system or meta lead byte, or 0 for no status yet).
inline constexpr std::array<std::uint8_t, 256> kChannelDataBytes = [] {
    std::array<std::uint8_t, 256> table{};
    for (int s = 0x80; s < 0xF0; ++s)
        table[static_cast<std::size_t>(s)] = (s >> 4) == 0xC || (s >> 4) == 0xD ? 1 : 2;
    return table;
}();

enum class ChannelRead {
    Message, // a channel message, read
    Other,   // no channel message here (or too near the chunk's end to read it at once): readEvent
    Corrupt, // a channel message with a status byte where a data byte belongs: the chunk is corrupt
};

// The common case of readEvent, read straight from memory: when the next event is a channel
// message, its delta time and the message (the running status expanded), and the cursor moves past
// it; otherwise the cursor and the status stay as they were and readEvent reads the event. Reads
// only what lies inside the cursor.
inline ChannelRead readChannelMessage(ByteCursor& in, RunningStatus& status, std::uint32_t& delta,
                                      ChannelMessage& message)
{
    // The longest channel message: four bytes of delta time, the status byte and two data bytes.
    constexpr std::size_t kLongest = 7;
    const std::span<const std::uint8_t> rest = in.rest();
    if (rest.size() < kLongest)
        return ChannelRead::Other;
    const std::uint8_t* p = rest.data();
    std::uint32_t value = p[0] & 0x7Fu;
    std::size_t i = 1;
    while (p[i - 1] & 0x80u) {
        if (i == 4)
            return ChannelRead::Other; // a fifth byte would be needed: readEvent refuses it
        value = (value << 7) | (p[i] & 0x7Fu);
        ++i;
    }
    const std::uint8_t lead = p[i];
    const bool running = lead < 0x80;
    const std::uint8_t s = running ? status.last : lead;
    const std::uint8_t dataBytes = kChannelDataBytes[s];
    if (dataBytes == 0)
        return ChannelRead::Other;
    i += running ? 0 : 1;
    const std::uint8_t data1 = p[i];
    const std::uint8_t data2 = dataBytes == 2 ? p[i + 1] : 0;
    if ((data1 | data2) & 0x80u)
        return ChannelRead::Corrupt;
    status.last = s;
    delta = value;
    message = {s, data1, data2, static_cast<unsigned char>(1 + dataBytes)};
    in.advance(i + dataBytes);
    return ChannelRead::Message;
}

// How many events readEvent would read from the cursor before it ends, fails or passes an End of
// track; the cursor is a copy and does not move. A reader reserves room for exactly that many
// before it builds any.
std::size_t countEvents(ByteCursor in);

// Writes `event` with the delta time: the delta as a variable-length number, then a channel message
// (its status byte left out when it equals the running status; data bytes cut to 7 bits), a meta
// event (0xFF, type, size, data), or a system-exclusive or escape event (0xF0 or 0xF7, the
// variable-length size of the data, the data). Meta, system-exclusive and escape events cancel running
// status. The size of a meta event is the count of the data bytes it holds. Returns false, writing nothing,
// for an event that has nothing to write (an empty event, a channel event without a status byte or short of
// its data bytes); the caller then adds the delta to the next event.
bool writeEvent(ByteWriter& out, RunningStatus& status, const CEvent& event, std::uint32_t delta);

// The number of data bytes that follow a channel status byte: 2, 1 (0xCn, 0xDn), or 0 for a byte
// that is no channel status.
int channelDataBytes(std::uint8_t status);
