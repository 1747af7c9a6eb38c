#pragma once
// What kind of MIDI message a 16-byte record holds, as the engine's play step, thru and echo
// decide it.
#include "midi/MidiMessage.h"

#include <array>
#include <cstdint>

namespace midikind
{

// Data bytes of a channel message by the high nibble of its status (0 for the others).
inline constexpr std::array<int, 16> kStatusDataBytes = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 2, 0};

inline bool isChannelMessage(std::uint8_t status)
{
    return kStatusDataBytes[status >> 4] != 0;
}

inline bool isNoteOn(const MidiMessage& message)
{
    return (message.status & 0xF0) == 0x90 && message.data2 > 0;
}

inline bool isNoteOff(const MidiMessage& message)
{
    return (message.status & 0xF0) == 0x80 || ((message.status & 0xF0) == 0x90 && message.data2 == 0);
}

// Only complete MIDI messages that fit a 16-byte record go to the output: channel messages with
// data bytes below 0x80 and the defined system common and real-time messages. System exclusive
// (which needs its own send) and anything undefined are dropped.
inline bool isSendable(const MidiMessage& message)
{
    const std::uint8_t status = message.status;
    if (status < 0x80)
        return false;
    if (isChannelMessage(status)) {
        const int bytes = kStatusDataBytes[status >> 4];
        return message.data1 < 0x80 && (bytes < 2 || message.data2 < 0x80);
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return message.data1 < 0x80;
    case 0xF2:
        return message.data1 < 0x80 && message.data2 < 0x80;
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
        return true;
    default:
        return false; // 0xF0, 0xF7, 0xFF and the undefined 0xF4, 0xF5, 0xF9, 0xFD
    }
}

} // namespace midikind
