// The main window as the sequence reader, the writer and the conversions see it.
#include "mainwindow/IArveloSequencerSequenceHost.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/IArveloSequencerKeySpin.h"
#include "mainwindow/IMeterField.h"
#include "midi/IRealTimeMidi.h"
#include "platform/IException.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"

#include <QSignalBlocker>
#include <QSpinBox>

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

IArveloSequencer::SequenceHost::SequenceHost(IArveloSequencer& window) : m_Window(window) {}

void IArveloSequencer::SequenceHost::sequenceChanged()
{
    const Sequence& sequence = m_Window.m_Document.sequence();
    m_Window.setFileType(static_cast<unsigned short>(sequence.fileType));
}

void IArveloSequencer::SequenceHost::adopt(Sequence&& incoming)
{
    changing();
    // The librarian holds the system-exclusive messages read; the song keeps none of them then.
    if (m_LibraryTaken)
        incoming.song().sysExList.removeAll();
    // The read sequence comes whole: tracks, tag, type, division and song.
    const unsigned division = incoming.division;
    m_Window.m_Document.replaceSequence(std::move(incoming));
    m_Window.setDivision(static_cast<int>(division));
    sequenceChanged();
}

void IArveloSequencer::SequenceHost::changing()
{
    if (!m_Announce)
        return;
    m_Announce = false;
    m_Window.aboutToReplaceTracks();
}

ITrackGrid* IArveloSequencer::SequenceHost::trackGrid()
{
    return m_Window.m_TrackGrid;
}

void IArveloSequencer::SequenceHost::layOutGrid(int rows)
{
    changing();
    m_Window.m_TrackGrid->removeAll();
    m_Window.m_TrackGrid->setDimensions(rows, GridColumn::Count);
}

void IArveloSequencer::SequenceHost::setUpTrackGrid(int rows)
{
    changing();
    m_Window.setUpTrackGrid(rows);
}

void IArveloSequencer::SequenceHost::setCellText(int row, int column, const std::string& text)
{
    changing();
    m_Window.m_TrackGrid->setCellText(row, column, text);
}

void IArveloSequencer::SequenceHost::setTempoField(int bpm)
{
    changing();
    // The engine gets the tempo on its own; the field must not send it again.
    const QSignalBlocker quiet(m_Window.m_TempoSpin);
    m_Window.m_TempoSpin->setValue(bpm);
}

std::string IArveloSequencer::SequenceHost::keyFieldText() const
{
    return m_Window.m_KeySpin->currentText().toStdString();
}

void IArveloSequencer::SequenceHost::setKeyFieldText(const std::string& text)
{
    changing();
    m_Window.m_KeySpin->selectText(QString::fromStdString(text));
    m_Window.m_SongKey = m_Window.m_KeySpin->currentText().toStdString();
}

void IArveloSequencer::SequenceHost::setMeterFieldText(const std::string& text)
{
    changing();
    m_Window.m_MeterField->setText(QString::fromStdString(text));
}

std::string IArveloSequencer::SequenceHost::commentsText() const
{
    return m_Window.m_Comments != nullptr ? m_Window.m_Comments->commentText() : std::string();
}

void IArveloSequencer::SequenceHost::setCommentsText(const std::string& text)
{
    changing();
    if (m_Window.m_Comments != nullptr)
        m_Window.m_Comments->setCommentText(text);
}

void IArveloSequencer::SequenceHost::enableMenuItem(FileTypeItem item, bool enabled)
{
    changing();
    unsigned long id = CommandIds::mergeTrackItem;
    switch (item) {
    case FileTypeItem::convertType0:
        id = CommandIds::convertType0Item;
        break;
    case FileTypeItem::convertType1:
        id = CommandIds::convertType1Item;
        break;
    case FileTypeItem::convertOwn:
        id = CommandIds::convertOwnItem;
        break;
    case FileTypeItem::trackMerge:
        break;
    }
    m_Window.setFormatAllows(id, enabled);
}

ILinkedSequence<CEvent> IArveloSequencer::SequenceHost::libraryEvents(bool withDescriptions) const
{
    ILinkedSequence<CEvent> events;
    if (ISysExLibrary* library = m_Window.m_WindowServices.sysExLibrary) {
        library->storeToTrack(events, withDescriptions ? 1 : 0);
        return events;
    }
    // Until the librarian exists, the library is the list the last read left in the track unit
    // (the library messages of an own-format file): writing it back keeps them through a save. A
    // file's other system-exclusive messages stay in their tracks.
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

void IArveloSequencer::SequenceHost::loadLibrary(const ILinkedSequence<CEvent>& list)
{
    changing();
    // A file with library messages shows them in the librarian, made for them when need be; an
    // existing librarian is emptied by a file without.
    ISysExLibrary* library = m_Window.m_WindowServices.sysExLibrary;
    if (library == nullptr && !list.isEmpty())
        library = m_Window.openSysExLibraryBeside();
    if (library == nullptr)
        return;
    ILinkedSequence<CEvent> taken = list;
    library->loadFromTrack(taken);
    // The librarian holds them now; the song read lets its list go when it is adopted.
    m_LibraryTaken = true;
}

void IArveloSequencer::SequenceHost::setEngineDivision(int division)
{
    changing();
    m_Window.setDivision(division);
}

void IArveloSequencer::SequenceHost::setEngineTempo(int bpm)
{
    changing();
    if (m_Window.m_Transport.engine() != nullptr)
        m_Window.m_Transport.engine()->setTempo(bpm);
}

void IArveloSequencer::SequenceHost::setEngineMeter(int numerator, int denominator)
{
    changing();
    if (m_Window.m_Transport.engine() != nullptr)
        m_Window.m_Transport.engine()->setMeter(numerator, denominator);
}

IRealTimeMidi* IArveloSequencer::SequenceHost::connection() const
{
    return m_Window.m_RealTimeMidi.get();
}

void IArveloSequencer::SequenceHost::sendNow(const MidiMessage& message)
{
    changing();
    if (m_Window.m_MidiFailed != 0 || m_Window.m_RealTimeMidi == nullptr || message.instance == 0)
        return;
    try {
        m_Window.m_RealTimeMidi->service().sendMessages(&message, 1);
    } catch (const IException&) {
        // A bank or program that does not reach the output leaves the sequence as read.
    }
}

std::uint32_t IArveloSequencer::SequenceHost::outputInstance() const
{
    return m_Window.m_RealTimeMidi != nullptr ? m_Window.m_RealTimeMidi->outputInstance() : 0;
}

bool IArveloSequencer::SequenceHost::patchesFromOne() const
{
    return m_Window.m_PatchRangeType == 1;
}

std::string IArveloSequencer::SequenceHost::currentPath() const
{
    return m_Window.m_Document.path();
}

void IArveloSequencer::SequenceHost::setCurrentPath(const std::string& path)
{
    changing();
    m_Window.m_Document.setPath(path);
}

void IArveloSequencer::SequenceHost::setModified(bool modified)
{
    changing();
    m_Window.m_Document.setModified(modified ? 1 : 0);
}

void IArveloSequencer::SequenceHost::showMessage(const std::string& text)
{
    showMessageBox(&m_Window, QString(), QString::fromStdString(text), IMessageBoxKind::error);
}

void IArveloSequencer::SequenceHost::tracksReplaced()
{
    changing();
    // Done by the window once its list holds the new tracks.
    m_Refresh = true;
}
