#pragma once
// How the model sends a message at once (an event played from a list) without knowing the
// real-time MIDI service: the engine gives it a sender over the connection, tests a record.
#include "midi/MidiMessage.h"

class IMessageSender
{
  public:
    virtual ~IMessageSender() = default;
    // Sends one message at once from the instance that plays the 0-based port (-1: the default
    // output); the sender names that instance in place of the message's own. Returns the
    // service's status: 0 when sent.
    virtual int send(MidiMessage message, int port) = 0;
};
