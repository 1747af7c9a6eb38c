#pragma once
// The model's sender over the real-time MIDI connection: a message goes out at once from the
// instance behind its port (connectionports::instanceForPort: the selected output instance for the
// default output and for a port with nothing behind it).
#include "model/MessageSender.h"

class IRealTimeMidi;

class ConnectionSender final : public IMessageSender
{
  public:
    explicit ConnectionSender(IRealTimeMidi& connection) : m_Connection(connection) {}
    int send(MidiMessage message, int port) override;

  private:
    IRealTimeMidi& m_Connection;
};
