// The main window as the engine front, the windows of the other subsystems and its file commands
// see it.
#include "mainwindow/IArveloSequencerHosts.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/IArveloSequencerKeySpin.h"
#include "mainwindow/ISoundControl.h"
#include "platform/ui/IMessageBox.h"

#include <QAction>
#include <QMenu>

#include <cstring>

namespace
{

// A library description: the sequencer-specific meta event FF 7F that begins with "SYSX".
bool isLibraryDescription(const CEvent& event)
{
    if (event.kind() != CEvent::Meta || event.firstByte() != 0x7F)
        return false;
    const std::size_t offset = event.metaDataOffset();
    return event.size() >= offset + 4 && std::memcmp(event.data() + offset, "SYSX", 4) == 0;
}

} // namespace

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

std::string IArveloSequencer::Hosts::FileWindow::keyFieldText() const
{
    return m_Window.m_KeySpin->currentText().toStdString();
}

std::string IArveloSequencer::Hosts::FileWindow::commentsText() const
{
    return m_Window.m_Comments != nullptr ? m_Window.m_Comments->commentText() : std::string();
}

ILinkedSequence<CEvent> IArveloSequencer::Hosts::FileWindow::libraryEvents(bool withDescriptions) const
{
    ILinkedSequence<CEvent> events;
    if (ISysExLibrary* library = m_Window.m_WindowServices.sysExLibrary) {
        library->storeToTrack(events, withDescriptions ? 1 : 0);
        return events;
    }
    // Until the librarian exists, the library is the list the last read left in the song (the
    // library messages of an own-format file): writing it back keeps them through a save. A file's
    // other system-exclusive messages stay in their tracks.
    for (const CEvent& event : m_Window.m_Document.sequence().song().sysExList) {
        if (isLibraryDescription(event)) {
            if (withDescriptions)
                events.add(event);
        } else if (event.kind() == CEvent::SysEx) {
            events.add(event);
        }
    }
    return events;
}

void IArveloSequencer::Hosts::FileWindow::forgetChosenKey()
{
    // The key field shows the next song's key from its notice only while it shows the song's own.
    m_Window.m_SongKey = m_Window.m_KeySpin->currentText().toStdString();
}

ISysExLibrary* IArveloSequencer::Hosts::FileWindow::sysExLibrary(bool open)
{
    return open ? m_Window.openSysExLibraryBeside() : m_Window.m_WindowServices.sysExLibrary;
}

void IArveloSequencer::Hosts::FileWindow::endlessLoopOff()
{
    if (QAction* loop = m_Window.menuItem(CommandIds::endlessLoopItem))
        loop->setChecked(false);
    if (m_Window.m_Transport.engine() != nullptr)
        m_Window.m_Transport.engine()->setEndlessLoop(0);
}

QAction* IArveloSequencer::Hosts::FileWindow::addFileMenuItem(unsigned long id, bool separated)
{
    if (separated)
        m_Window.m_FileMenu->addSeparator();
    QAction* action = m_Window.addMenuItem(m_Window.m_FileMenu, id, "");
    m_Window.m_MenuItems[id] = action;
    action->setEnabled(m_Window.commandEnabled(*findCommand(id)));
    return action;
}
