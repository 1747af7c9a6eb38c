// The main window as the windows of the later subsystems reach it: through the services they
// include, never through this class.
#include "mainwindow/IArveloSequencer.h"

#include "mainwindow/ISoundControl.h"
#include "midi/IRealTimeMidi.h"

#include <cstring>

int IArveloSequencer::audioStatus() const
{
    return m_SoundControl != nullptr ? m_SoundControl->status : 0;
}

std::string IArveloSequencer::audioErrorText() const
{
    return m_SoundControl != nullptr
               ? std::string(m_SoundControl->errorText,
                             ::strnlen(m_SoundControl->errorText, sizeof m_SoundControl->errorText))
               : std::string();
}

IMidiPorts* IArveloSequencer::midiPorts()
{
    if (m_MidiFailed != 0 || m_RealTimeMidi == nullptr)
        return nullptr;
    if (m_MidiPorts == nullptr || &m_MidiPorts->connection() != m_RealTimeMidi.get())
        m_MidiPorts = std::make_unique<RealTimeMidiPorts>(*m_RealTimeMidi);
    return m_MidiPorts.get();
}

IEngineControl* IArveloSequencer::engineControl()
{
    if (m_Transport.engine() == nullptr)
        return nullptr;
    if (m_EngineControl == nullptr || m_EngineControlFront != m_Transport.engine()) {
        m_EngineControl = std::make_unique<EngineFrontControl>(*m_Transport.engine());
        m_EngineControlFront = m_Transport.engine();
    }
    return m_EngineControl.get();
}
