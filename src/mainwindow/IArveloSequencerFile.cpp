// The file commands of the main window: a new sequence, opening, saving, the save question and
// the list of the files used last at the foot of the File menu.
//
// A sequence is replaced only when its replacement is complete: a refused file leaves the current
// sequence, its path, title and modified flag as they were, and a save that did not happen (the
// dialog cancelled, the write failed) keeps the changes the save question was about. A file is
// written through a temporary file in its folder, so the old file stays whole until the new one
// is complete.
#include "mainwindow/IArveloSequencer.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/IArveloSequencerSequenceHost.h"
#include "mainwindow/IFileDialog.h"
#include "mainwindow/SequenceApply.h"
#include "mainwindow/SequencePath.h"
#include "platform/AtomicFile.h"
#include "platform/IException.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IWaitPointer.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cstring>
#include <string_view>

namespace
{

const QString appTitle = QStringLiteral("Arvelo Sequencer");
constexpr const char* titlePrefix = "Arvelo Sequencer - ";

// Paths are bytes on Linux; the dialogs and windows show them in the locale's encoding.
QString toDisplay(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string fromDialog(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

std::string historyText(std::size_t entry, const std::string& path)
{
    return "~" + std::to_string(entry) + " " + path;
}

} // namespace

void IArveloSequencer::openHistoryItem(std::size_t entry)
{
    // A copy: the entry belongs to the list the command may change.
    const std::string path =
        entry < m_Document.history().size() ? m_Document.history()[entry] : std::string();
    if (!path.empty())
        openSequencerFile(path);
}

bool IArveloSequencer::querySaveChanges()
{
    if (m_Document.modified() != 1)
        return true;
    // Escape and the close box answer Cancel, never No: backing out of the question must not
    // cost the changes it is about.
    const IMessageBoxReply reply = showMessageBox(
        this, appTitle, QStringLiteral("Would you like to save your changes?"), IMessageBoxKind::yesNoCancel);
    if (reply == IMessageBoxReply::cancel)
        return false;
    if (reply != IMessageBoxReply::yes)
        return true;
    return saveSequencerFile(SaveType::save);
}

void IArveloSequencer::createNewSequence()
{
    if (!querySaveChanges())
        return;
    aboutToReplaceTracks();
    m_SelectedRow = -1;

    setFileType(1);
    if (QAction* loop = menuItem(CommandIds::endlessLoopItem))
        loop->setChecked(false);
    setDivision(m_Document.defaultDivision());

    m_TrackGrid->removeAll();
    m_TrackGrid->setDimensions(trackRows + 1, GridColumn::Count);
    setUpTrackGrid(trackRows);

    m_PositionDisplay->setText(QStringLiteral("001:01:000"));
    m_ClockDisplay->setText(QStringLiteral("000:00:00:00"));
    {
        // The engine gets the tempo below; the field must not send it again.
        const QSignalBlocker quiet(m_TempoSpin);
        m_TempoSpin->setValue(120);
    }

    // A new song: no maps, 4/4, and the library goes with the sequence it came with.
    m_Document.startNewSong(m_Document.defaultTag() == Sequence::kOwnTag ? Sequence::kOwnTag
                                                                         : Sequence::kMidiTag);
    createTracks();
    // The engine rewinds over the new tracks.
    if (m_Transport.engine() != nullptr) {
        m_Transport.engine()->setEndlessLoop(0);
        m_Transport.engine()->reset();
        m_Transport.engine()->setTempo(120);
        m_Transport.engine()->setDivision(m_Document.defaultDivision());
    }

    if (m_Comments != nullptr)
        m_Comments->setCommentText(std::string());
    setWindowTitle(appTitle);
    m_Document.setPath(std::string());

    const bool own = m_Document.sequence().fileFormatTag == Sequence::kOwnTag;
    setFormatAllows(CommandIds::convertOwnItem, !own);
    setFormatAllows(CommandIds::convertType1Item, own);
    setFormatAllows(CommandIds::convertType0Item, true);
    setFormatAllows(CommandIds::mergeTrackItem, true);

    if (m_WindowServices.sysExLibrary != nullptr)
        m_WindowServices.sysExLibrary->clearAll();
    m_Document.setModified(0);
    m_Document.changes.mapsChanged();
}

void IArveloSequencer::closeSequencerFile()
{
    createNewSequence();
}

void IArveloSequencer::openSequencerFile()
{
    if (!querySaveChanges())
        return;
    IFileDialogRequest request;
    request.owner = this;
    request.kind = IFileDialogKind::open;
    request.title = QStringLiteral("Open a sequence");
    if (m_Document.path().empty()) {
        request.patterns = {QStringLiteral("*.arv"), QStringLiteral("*.mid")};
    } else {
        request.folder = toDisplay(folderOf(m_Document.path()));
        request.patterns = {QStringLiteral("*.mid"), QStringLiteral("*.arv")};
    }
    const std::optional<QString> chosen = showFileDialog(request);
    if (!chosen)
        return;
    const std::string path = fromDialog(*chosen);
    if (readSequencerFile(path) != 0)
        return;
    m_Document.setPath(path);
    setWindowTitle(QString::fromLatin1(titlePrefix) + toDisplay(path));
    addToFileHistory();
    sequenceOpened();
}

void IArveloSequencer::openSequencerFile(const std::string& path)
{
    if (!querySaveChanges())
        return;
    if (readSequencerFile(path) != 0)
        return;
    m_Document.setPath(path);
    setWindowTitle(QString::fromLatin1(titlePrefix) + toDisplay(path));
    sequenceOpened();
}

void IArveloSequencer::sequenceOpened()
{
    // The engine rewinds first: the fields show the song's tempo and meter at its start.
    if (m_Transport.engine() != nullptr)
        m_Transport.engine()->reset();
    m_Document.changes.mapsChanged();
    m_PositionDisplay->setText(QStringLiteral("001:01:000"));
    m_ClockDisplay->setText(QStringLiteral("000:00:00:00"));
}

int IArveloSequencer::readSequencerFile(const std::string& path)
{
    IWaitPointer wait;
    SequenceHost host(*this);
    // Nothing of the window changes before the whole file has been read and checked; the first
    // change then tells the window that its tracks go.
    host.announceReplacement(true);
    SequenceReadResult read = readSequenceFile(path);
    if (!read.status.ok()) {
        wait.restore();
        showMessageBox(this, appTitle, QString::fromStdString(read.status.message), IMessageBoxKind::error);
        return read.status.code;
    }
    Sequence incoming;
    applySequence(std::move(read), host, incoming);
    host.adopt(std::move(incoming));
    m_SelectedRow = -1;
    m_Document.setModified(0);
    return 0;
}

bool IArveloSequencer::writeSequencerFile(const std::string& path)
{
    IWaitPointer wait;
    bool written = false;
    QString reason;
    {
        std::vector<std::uint8_t> bytes;
        SequenceHost host(*this);
        std::string why;
        const bool made = writeSequenceWithWindowTexts(m_Document.sequence(), host, bytes, &why);
        if (!made) {
            reason = QString::fromStdString(why);
        } else {
            try {
                replaceFileAtomically(
                    path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
                written = true;
            } catch (const IException& error) {
                // Reported below; the old file is as it was.
                reason = error.errorId() != 0
                             ? QString::fromLocal8Bit(std::strerror(static_cast<int>(error.errorId())))
                             : QString::fromUtf8(error.text());
            }
        }
    }
    if (!written) {
        wait.restore();
        QString text = QStringLiteral("Can't save ") + toDisplay(path);
        if (!reason.isEmpty())
            text += QStringLiteral(": ") + reason;
        showMessageBox(this, appTitle, text, IMessageBoxKind::error);
    }
    return written;
}

bool IArveloSequencer::saveSequencerFile(SaveType type)
{
    if (type == SaveType::save && !m_Document.path().empty()) {
        if (!writeSequencerFile(m_Document.path()))
            return false;
        m_Document.setModified(0);
        return true;
    }

    const bool midi = m_Document.sequence().fileFormatTag == Sequence::kMidiTag;
    IFileDialogRequest request;
    request.owner = this;
    request.kind = IFileDialogKind::save;
    request.title = type == SaveType::save ? QStringLiteral("Save") : QStringLiteral("Save As");
    // Both formats are offered, the sequence's own first.
    request.patterns = midi ? QStringList{QStringLiteral("*.mid"), QStringLiteral("*.arv")}
                            : QStringList{QStringLiteral("*.arv"), QStringLiteral("*.mid")};
    if (!m_Document.path().empty())
        request.folder = toDisplay(folderOf(m_Document.path()));
    const std::optional<QString> chosen = showFileDialog(request);
    if (!chosen)
        return false;

    // The question is about the file that will really be written, extension included.
    const std::string name = withSequenceExtension(fromDialog(*chosen), m_Document.sequence().fileFormatTag);
    if (QFileInfo::exists(toDisplay(name))) {
        const IMessageBoxReply reply = showMessageBox(
            this, appTitle, QStringLiteral("File Exists!! Overwrite?"), IMessageBoxKind::question);
        if (reply != IMessageBoxReply::yes)
            return false;
    }
    // A name with the other format's extension is saved in that format, never in the one the
    // sequence has: the file's contents must not contradict its name.
    const std::string tag = sequenceTagOfName(name);
    if (!tag.empty() && tag != m_Document.sequence().fileFormatTag && !convertForSave(tag))
        return false;
    if (!writeSequencerFile(name))
        return false;
    setWindowTitle(QString::fromLatin1(titlePrefix) + toDisplay(name));
    m_Document.setPath(name);
    addToFileHistory();
    m_Document.setModified(0);
    return true;
}

void IArveloSequencer::addToFileHistory()
{
    const SequenceDocument::HistoryChange change = m_Document.remember(m_Document.path());
    if (change.kind == SequenceDocument::HistoryChange::filled) {
        const std::size_t i = change.index;
        if (i == 0)
            addFileMenuSeparator();
        const unsigned long id = CommandIds::firstHistoryItem + i;
        addFileMenuItem(id, historyText(i, m_Document.path()));
        // The item's text as the path's bytes say, whatever their encoding.
        if (QAction* item = menuItem(id))
            item->setText(mnemonicText(toDisplay(historyText(i, m_Document.path()))));
    } else if (change.kind == SequenceDocument::HistoryChange::shifted) {
        for (std::size_t i = 0; i < m_Document.history().size(); ++i) {
            if (QAction* item = menuItem(CommandIds::firstHistoryItem + i))
                item->setText(mnemonicText(toDisplay(historyText(i, m_Document.history()[i]))));
        }
    }
}
