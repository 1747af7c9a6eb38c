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
#include "midi/IRealTimeMidi.h"
#include "model/FileText.h"
#include "model/SysExLibrary.h"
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
    if (m_Document.isModified() != 1)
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
    if (QAction* loop = menuItem(CommandIds::endlessLoopItem))
        loop->setChecked(false);
    if (m_Transport.engine() != nullptr)
        m_Transport.engine()->setEndlessLoop(0);
    // A new song: no maps, 4/4, the preset tracks; the engine follows it from the document, the
    // views and the fields from its notice. The key the user chose in the field goes with the old
    // song.
    forgetChosenKey();
    m_Document.edit([this](SongWriter& song) {
        const std::string& tag =
            m_Document.defaultTag() == Sequence::kOwnTag ? Sequence::kOwnTag : Sequence::kMidiTag;
        song.replaceSong(
            Sequence::newSong(tag, static_cast<unsigned>(m_Document.defaultDivision()), trackRows + 1));
        return true;
    });
    // The comments and the library go with the sequence they came with.
    if (m_Comments != nullptr)
        m_Comments->setCommentText(std::string());
    if (m_WindowServices.sysExLibrary != nullptr)
        m_WindowServices.sysExLibrary->clearAll();
    setWindowTitle(appTitle);
    m_Document.setPath(std::string());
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
    std::string leftOut;
    if (readSequencerFile(path, &leftOut) != 0)
        return;
    m_Document.setPath(path);
    setWindowTitle(QString::fromLatin1(titlePrefix) + toDisplay(path));
    addToFileHistory();
    sequenceOpened(leftOut);
}

void IArveloSequencer::openSequencerFile(const std::string& path)
{
    if (!querySaveChanges())
        return;
    std::string leftOut;
    if (readSequencerFile(path, &leftOut) != 0)
        return;
    m_Document.setPath(path);
    setWindowTitle(QString::fromLatin1(titlePrefix) + toDisplay(path));
    sequenceOpened(leftOut);
}

void IArveloSequencer::sequenceOpened(const std::string& leftOut)
{
    m_PositionDisplay->setText(QStringLiteral("001:01:000"));
    m_ClockDisplay->setText(QStringLiteral("000:00:00:00"));
    // The song is open; what it could not take of the file is said once, since a save loses it.
    if (!leftOut.empty())
        showMessageBox(this, appTitle, QString::fromStdString(leftOut), IMessageBoxKind::information);
}

int IArveloSequencer::readSequencerFile(const std::string& path, std::string* leftOut)
{
    IWaitPointer wait;
    // Nothing of the window changes before the whole file has been read and checked.
    SequenceReadResult read = readSequenceFile(path);
    if (!read.status.ok()) {
        wait.restore();
        showMessageBox(this, appTitle, QString::fromStdString(read.status.message), IMessageBoxKind::error);
        return read.status.code;
    }
    forgetChosenKey();
    const std::vector<LeftOut> dropped = std::move(read.leftOut);
    m_Document.edit([&read](SongWriter& song) {
        song.replaceSong(songOf(std::move(read)));
        return true;
    });
    // Where each left-out thing lay, in the tracks and bars of the song as it was read.
    if (leftOut != nullptr)
        *leftOut = leftOutNotice(dropped, m_Document.sequence());
    // The comments and the library live in their windows between a read and a save.
    const IMidiTrack* conductor = m_Document.conductor();
    if (m_Comments != nullptr)
        m_Comments->setCommentText(conductor != nullptr ? shownText(conductor->text()) : std::string());
    loadLibrary(m_Document.sequence().song().sysExList);
    sendTrackPrograms();
    return 0;
}

void IArveloSequencer::loadLibrary(const ILinkedSequence<CEvent>& list)
{
    // A file with system-exclusive messages, library messages or the song's own in its tracks,
    // shows them in the librarian, made for them when need be; an existing librarian is emptied by
    // a file without library messages, and lists the new song's own from its notice.
    ISysExLibrary* library = m_WindowServices.sysExLibrary;
    if (library == nullptr && (!list.isEmpty() || songHoldsSysEx(m_Document.tracks())))
        library = openSysExLibraryBeside();
    if (library == nullptr)
        return;
    ILinkedSequence<CEvent> taken = list;
    library->loadFromTrack(taken);
}

void IArveloSequencer::sendTrackPrograms()
{
    // Each track's bank and program go to the default output as the song is opened, so that what
    // plays first sounds as the song has it.
    if (m_MidiFailed != 0 || m_RealTimeMidi == nullptr || m_RealTimeMidi->outputInstance() == 0)
        return;
    const std::uint32_t output = m_RealTimeMidi->outputInstance();
    const SongTracks& tracks = m_Document.tracks();
    for (std::size_t n = 2; n <= tracks.numberOfElements(); ++n) {
        const IMidiTrack& track = *tracks.elementAtPosition(n);
        if (track.channel() < 0 || track.channel() > 15)
            continue;
        const auto channel = static_cast<std::uint8_t>(track.channel());
        std::vector<MidiMessage> messages;
        if (const int bank = track.bank(); bank != -1)
            messages.push_back({output, 0, 0, static_cast<std::uint8_t>(0xB0 | channel), 0,
                                static_cast<std::uint8_t>(bank), 0});
        if (const int program = track.program(); program != -1)
            messages.push_back({output, 0, 0, static_cast<std::uint8_t>(0xC0 | channel),
                                static_cast<std::uint8_t>(program), 0, 0});
        for (const MidiMessage& message : messages) {
            try {
                m_RealTimeMidi->service().sendMessages(&message, 1);
            } catch (const IException&) {
                // A bank or program that does not reach the output leaves the song as read.
            }
        }
    }
}

bool IArveloSequencer::writeSequencerFile(const std::string& path)
{
    IWaitPointer wait;
    bool written = false;
    QString reason;
    {
        std::vector<std::uint8_t> bytes;
        const SequenceHost host(*this);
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
