// The main window as the engine front and the windows of the other subsystems see it.
#include "mainwindow/IArveloSequencerHosts.h"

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
