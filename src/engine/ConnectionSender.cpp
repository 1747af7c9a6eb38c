/*
 * Sends one model message at once, from the instance its port resolves to.
 */
#include "engine/ConnectionSender.h"

#include "engine/ConnectionPorts.h"
#include "midi/IRealTimeMidi.h"

int ConnectionSender::send(MidiMessage message, int port)
{
    message.instance = connectionports::instanceForPort(m_Connection, port);
    return connectionports::sendAtOnce(m_Connection, message);
}
