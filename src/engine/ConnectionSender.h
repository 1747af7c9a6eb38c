#pragma once
// The model's sender over the real-time MIDI connection: a message goes out at once from the
// instance it names, or from the selected output instance when it names none.
#include "model/MessageSender.h"

class IRealTimeMidi;

class ConnectionSender final : public IMessageSender
{
  public:
    explicit ConnectionSender(IRealTimeMidi& connection) : m_Connection(connection) {}
    int send(const MidiMessage& message) override;

  private:
    IRealTimeMidi& m_Connection;
};
