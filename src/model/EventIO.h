#pragma once
// One event of a track chunk, read from a ByteCursor or written to a ByteWriter. A chunk's running
// status lives in a RunningStatus that the chunk's reader or writer owns, so two chunks never share
// one and every chunk starts without it.
#include "model/ByteCursor.h"
#include "model/ByteWriter.h"
#include "model/CEvent.h"

#include <cstdint>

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
