// The main window as the sequence writer sees it.
#include "mainwindow/IArveloSequencerSequenceHost.h"

#include "mainwindow/IArveloSequencerKeySpin.h"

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

std::string IArveloSequencer::SequenceHost::keyFieldText() const
{
    return m_Window.m_KeySpin->currentText().toStdString();
}

std::string IArveloSequencer::SequenceHost::commentsText() const
{
    return m_Window.m_Comments != nullptr ? m_Window.m_Comments->commentText() : std::string();
}

ILinkedSequence<CEvent> IArveloSequencer::SequenceHost::libraryEvents(bool withDescriptions) const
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
