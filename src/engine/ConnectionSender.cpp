#include "engine/ConnectionSender.h"

#include "midi/IRealTimeMidi.h"

int ConnectionSender::send(const MidiMessage& message)
{
    MidiMessage out = message;
    if (out.instance == 0)
        out.instance = m_Connection.outputInstance();
    return m_Connection.service().sendMessages(&out, 1);
}
