#pragma once
// How the model sends a message at once (an event played from a list) without knowing the
// real-time MIDI service: the engine gives it a sender over the connection, tests a record.
#include "midi/MidiMessage.h"

class IMessageSender
{
  public:
    virtual ~IMessageSender() = default;
    // Sends one message at once. A message of instance 0 goes to the default output. Returns the
    // service's status: 0 when sent.
    virtual int send(const MidiMessage& message) = 0;
};
