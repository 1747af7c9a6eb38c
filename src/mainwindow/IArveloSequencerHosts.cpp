// The main window as the engine front and the windows of the other subsystems see it.
#include "mainwindow/IArveloSequencerHosts.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/ISoundControl.h"
#include "platform/ui/IMessageBox.h"

#include <cstring>

void IArveloSequencer::Hosts::FrontOwner::postCommand(int id) noexcept
{
    m_Window.m_CommandPort->post(ICommand::plain(static_cast<std::uint32_t>(id)));
}

bool IArveloSequencer::Hosts::FrontOwner::askKeepTake(const std::string& question)
{
    return showMessageBox(&m_Window, QStringLiteral("Arvelo Sequencer"), QString::fromStdString(question),
                          IMessageBoxKind::question) == IMessageBoxReply::yes;
}

void IArveloSequencer::Hosts::FrontOwner::tellNothingRecorded(const std::string& text)
{
    showMessageBox(&m_Window, QStringLiteral("Recording"), QString::fromStdString(text),
                   IMessageBoxKind::error);
}

int IArveloSequencer::Hosts::AudioDevice::audioStatus() const
{
    const ISoundControl* sound = m_Window.m_SoundControl.get();
    return sound != nullptr ? sound->status : 0;
}

std::string IArveloSequencer::Hosts::AudioDevice::audioErrorText() const
{
    const ISoundControl* sound = m_Window.m_SoundControl.get();
    return sound != nullptr
               ? std::string(sound->errorText, ::strnlen(sound->errorText, sizeof sound->errorText))
               : std::string();
}

void IArveloSequencer::Hosts::EnginePlayLists::rebuild(const IMidiTrack& track)
{
    if (IMidiTimerServices* engine = m_Window.m_Transport.engine())
        engine->rebuild(track);
}

void IArveloSequencer::Hosts::EnginePlayLists::followTracks()
{
    if (IMidiTimerServices* engine = m_Window.m_Transport.engine())
        engine->followTracks();
}

void IArveloSequencer::Hosts::EnginePlayLists::reset(const Sequence& sequence)
{
    // The new tracks start where an opened song's do: the engine rewinds over them and places
    // their play cursors, so Play plays them from bar 1.
    if (IMidiTimerServices* engine = m_Window.m_Transport.engine()) {
        engine->setDivision(static_cast<int>(sequence.division));
        engine->reset();
    }
}
