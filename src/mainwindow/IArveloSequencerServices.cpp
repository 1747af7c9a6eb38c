// The main window as the windows of the later subsystems reach it: through the services they
// include, never through this class.
#include "mainwindow/IArveloSequencer.h"

#include "midi/IRealTimeMidi.h"
#include "platform/ui/IDisplayField.h"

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

void IArveloSequencer::SongFields::modifiedChanged(int modified)
{
    // The window's modified state, without a "[*]" in the title (whose text is the system's own):
    // setWindowModified would warn on every change for want of one.
    m_Window.setAttribute(Qt::WA_WindowModified, modified != 0);
}

void IArveloSequencer::SongFields::songReplaced()
{
    m_Window.m_PositionDisplay->setText(QStringLiteral("001:01:000"));
    m_Window.m_ClockDisplay->setText(QStringLiteral("000:00:00:00"));
    m_Window.showSongTempoAndMeter();
    m_Window.followSongKey();
    m_Window.refreshCommandStates();
}
