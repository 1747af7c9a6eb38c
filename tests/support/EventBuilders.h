#pragma once
// The events tests put into tracks and maps, built from what they mean, and the service's message
// records. `time` is whatever the code under test takes at that point: a delta or an absolute tick
// in a track, a service time in a record.
#include "midi/MidiMessage.h"
#include "model/CEvent.h"

#include <cstdint>

// A channel message; program change and channel pressure (0xC0, 0xD0) carry one data byte.
inline CEvent channelEvent(int time, unsigned char status, unsigned char data1, unsigned char data2 = 0)
{
    const unsigned char kind = status & 0xF0;
    if (kind == 0xC0 || kind == 0xD0)
        return CEvent(time, CEvent::Channel, {status, data1});
    return CEvent(time, CEvent::Channel, {status, data1, data2});
}

inline CEvent noteOn(int time, unsigned char key = 60, unsigned char velocity = 100,
                     unsigned char channel = 0)
{
    return CEvent(time, CEvent::Channel, {static_cast<unsigned char>(0x90 | channel), key, velocity});
}

// A note-off at the middle release velocity.
inline CEvent noteOff(int time, unsigned char key, unsigned char channel = 0)
{
    return CEvent(time, CEvent::Channel, {static_cast<unsigned char>(0x80 | channel), key, 64});
}

// By default the channel volume at 100.
inline CEvent controller(int time, unsigned char number = 7, unsigned char value = 100,
                         unsigned char channel = 0)
{
    return CEvent(time, CEvent::Channel, {static_cast<unsigned char>(0xB0 | channel), number, value});
}

inline CEvent programChange(int time, unsigned char program, unsigned char channel = 0)
{
    return CEvent(time, CEvent::Channel, {static_cast<unsigned char>(0xC0 | channel), program});
}

// A Set Tempo meta event; the default is 120 beats a minute.
inline CEvent tempo(int time, std::uint32_t microsecondsPerBeat = 500000)
{
    return CEvent(time, CEvent::Meta,
                  {0x51, 0x03, static_cast<unsigned char>(microsecondsPerBeat >> 16),
                   static_cast<unsigned char>(microsecondsPerBeat >> 8),
                   static_cast<unsigned char>(microsecondsPerBeat)});
}

// A Time Signature meta event: `exponent` is the power of two of the beat's note value (2: a
// quarter), with 24 clocks a click and 8 thirty-seconds a quarter.
inline CEvent timeSignature(int time, unsigned char numerator, unsigned char exponent)
{
    return CEvent(time, CEvent::Meta, {0x58, 0x04, numerator, exponent, 24, 8});
}

// A meta event of `type` with one zero data byte: one that means nothing to the code under test.
inline CEvent metaEvent(int time, unsigned char type)
{
    return CEvent(time, CEvent::Meta, {type, 0x01, 0x00});
}

// A record as the MIDI service hands it over, on no instance (data bytes a status does not use
// stay 0).
inline MidiMessage midiMessage(std::uint32_t time, int status, int data1 = 0, int data2 = 0)
{
    MidiMessage message;
    message.time = time;
    message.status = static_cast<std::uint8_t>(status);
    message.data1 = static_cast<std::uint8_t>(data1);
    message.data2 = static_cast<std::uint8_t>(data2);
    return message;
}
