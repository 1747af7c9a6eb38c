#pragma once
// The 16-byte message record exchanged with the real-time MIDI service and kept in play lists,
// the play queue, the take and the echo slots. Its layout is the one the service reads and
// writes, so it is fixed.
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct MidiMessage {
    // The service instance that sends the message (the output instance or a port's application
    // instance); in received messages as the service fills it.
    std::uint32_t instance = 0;
    // In a send: the service time in milliseconds to emit at (0 or a past time: at once). In a
    // received message: the service's time stamp. Inside the system the field also carries ticks
    // (absolute in a play list, delta in the play queue, since the previous message in a take).
    std::uint32_t time = 0;
    // In a send: the microseconds (0 to 999) past the millisecond of `time` at which it is due, so
    // that a port that places messages at their frame plays them to the frame (0 when the
    // millisecond is all there is). In a received message, likewise the microseconds past `time`
    // at which it arrived, where its port tells (0 otherwise); in a play list the low byte carries
    // the track's echo flag.
    std::uint32_t flags = 0;
    // MIDI status byte; in a play list a meta event carries its meta type here (below 0x80).
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint8_t data3 = 0; // meta events only

    friend bool operator==(const MidiMessage&, const MidiMessage&) = default;
};

static_assert(sizeof(MidiMessage) == 16, "the service reads 16-byte records");
static_assert(std::is_standard_layout_v<MidiMessage> && std::is_trivially_copyable_v<MidiMessage>);
static_assert(offsetof(MidiMessage, instance) == 0 && offsetof(MidiMessage, time) == 4 &&
              offsetof(MidiMessage, flags) == 8 && offsetof(MidiMessage, status) == 12 &&
              offsetof(MidiMessage, data1) == 13 && offsetof(MidiMessage, data2) == 14 &&
              offsetof(MidiMessage, data3) == 15);
