#include "mainwindow/FileCommands.h"

#include "mainwindow/IFileDialog.h"
#include "mainwindow/SequenceApply.h"
#include "mainwindow/SequenceDocument.h"
#include "mainwindow/SequencePath.h"
#include "model/Conversion.h"
#include "model/FileText.h"
#include "model/SysExLibrary.h"
#include "platform/AtomicFile.h"
#include "platform/IException.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IWaitPointer.h"
#include "services/CommandIds.h"
#include "services/ICommentsText.h"
#include "services/IMidiPorts.h"
#include "services/ISysExLibrary.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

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

// A history item's text: its entry's digit (the item's mnemonic), then the path as it is, whatever
// characters it holds.
QString historyText(std::size_t entry, const std::string& path)
{
    QString shown = toDisplay(path);
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QLatin1Char('&') + QString::number(entry) + QLatin1Char(' ') + shown;
}

} // namespace

bool FileCommands::replacesTracks(Target target, const Sequence& sequence)
{
    if (!sequence.hasEvents())
        return false;
    switch (target) {
    case Target::type0:
        return true;
    case Target::type1:
        return !sequence.isOwnFormat() && sequence.trackCount() == 1;
    case Target::own:
        return sequence.fileType == 0 && !sequence.isOwnFormat() && sequence.trackCount() == 1;
    }
    return false;
}

FileCommands::FileCommands(QWidget& window, SequenceDocument& document, FileCommandsHost& host,
                           int presetTracks)
    : m_Window(window), m_Document(document), m_Host(host), m_PresetTracks(presetTracks)
{
}

bool FileCommands::querySaveChanges()
{
    if (m_Document.isModified() != 1)
        return true;
    // Escape and the close box answer Cancel, never No: backing out of the question must not cost
    // the changes it is about.
    const IMessageBoxReply reply =
        showMessageBox(&m_Window, appTitle, QStringLiteral("Would you like to save your changes?"),
                       IMessageBoxKind::yesNoCancel);
    if (reply == IMessageBoxReply::cancel)
        return false;
    if (reply != IMessageBoxReply::yes)
        return true;
    return save(SaveType::save);
}

void FileCommands::newSong()
{
    if (!querySaveChanges())
        return;
    m_Host.endlessLoopOff();
    // A new song: no maps, 4/4, the preset tracks; the engine follows it from the document, the
    // views and the fields from its notice. The key the user chose in the field goes with the old
    // song.
    m_Host.forgetChosenKey();
    m_Document.edit([this](SongWriter& song) {
        const std::string& tag =
            m_Document.defaultTag() == Sequence::kOwnTag ? Sequence::kOwnTag : Sequence::kMidiTag;
        song.replaceSong(
            Sequence::newSong(tag, static_cast<unsigned>(m_Document.defaultDivision()), m_PresetTracks));
        return true;
    });
    // The comments and the library go with the song they came with.
    if (ICommentsText* comments = m_Host.comments())
        comments->setCommentText(std::string());
    if (ISysExLibrary* library = m_Host.sysExLibrary(false))
        library->clearAll();
    m_Window.setWindowTitle(appTitle);
    m_Document.setPath(std::string());
}

void FileCommands::open()
{
    if (!querySaveChanges())
        return;
    IFileDialogRequest request;
    request.owner = &m_Window;
    request.kind = IFileDialogKind::open;
    request.title = QStringLiteral("Open a sequence");
    if (m_Document.path().empty()) {
        request.patterns = {QStringLiteral("*.arv"), QStringLiteral("*.mid")};
    } else {
        request.folder = toDisplay(folderOf(m_Document.path()));
        request.patterns = {QStringLiteral("*.mid"), QStringLiteral("*.arv")};
    }
    const std::optional<QString> chosen = showFileDialog(request);
    if (chosen && openFile(fromDialog(*chosen)))
        addToHistory();
}

void FileCommands::open(const std::string& path)
{
    if (querySaveChanges())
        openFile(path);
}

void FileCommands::openHistoryItem(std::size_t entry)
{
    // A copy: the entry belongs to the list the command may change.
    const std::string path =
        entry < m_Document.history().size() ? m_Document.history()[entry] : std::string();
    if (!path.empty())
        open(path);
}

bool FileCommands::openFile(const std::string& path)
{
    std::string leftOut;
    if (read(path, &leftOut) != 0)
        return false;
    m_Document.setPath(path);
    m_Window.setWindowTitle(QString::fromLatin1(titlePrefix) + toDisplay(path));
    // The song is open, at its start (the window's fields follow its notice); what it could not
    // take of the file is said once, since a save loses it.
    if (!leftOut.empty())
        showMessageBox(&m_Window, appTitle, QString::fromStdString(leftOut), IMessageBoxKind::information);
    return true;
}

int FileCommands::read(const std::string& path, std::string* leftOut)
{
    IWaitPointer wait;
    // Nothing of the window changes before the whole file has been read and checked.
    SequenceReadResult read = readSequenceFile(path);
    if (!read.status.ok()) {
        wait.restore();
        showMessageBox(&m_Window, appTitle, QString::fromStdString(read.status.message),
                       IMessageBoxKind::error);
        return read.status.code;
    }
    m_Host.forgetChosenKey();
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
    if (ICommentsText* comments = m_Host.comments())
        comments->setCommentText(conductor != nullptr ? shownText(conductor->text()) : std::string());
    loadLibrary();
    sendTrackPrograms();
    return 0;
}

void FileCommands::loadLibrary()
{
    // A file with system-exclusive messages, library messages or the song's own in its tracks,
    // shows them in the librarian, opened for them when need be; an existing librarian is emptied
    // by a file without library messages, and lists the new song's own from its notice.
    const ILinkedSequence<CEvent>& list = m_Document.sequence().song().sysExList;
    ISysExLibrary* library = m_Host.sysExLibrary(false);
    if (library == nullptr && (!list.isEmpty() || songHoldsSysEx(m_Document.tracks())))
        library = m_Host.sysExLibrary(true);
    if (library == nullptr)
        return;
    ILinkedSequence<CEvent> taken = list;
    library->loadFromTrack(taken);
}

void FileCommands::sendTrackPrograms()
{
    // Each track's bank and program go to the default output as the song is opened, so that what
    // plays first sounds as the song has it.
    IMidiPorts* ports = m_Host.midiPorts();
    if (ports == nullptr || ports->outputInstance() == 0)
        return;
    const std::uint32_t output = ports->outputInstance();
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
                ports->sendNow(&message, 1);
            } catch (const IException&) {
                // A bank or program that does not reach the output leaves the song as read.
            }
        }
    }
}

bool FileCommands::write(const std::string& path)
{
    IWaitPointer wait;
    bool written = false;
    QString reason;
    {
        std::vector<std::uint8_t> bytes;
        std::string why;
        const bool made = writeSequenceWithWindowTexts(m_Document.sequence(), m_Host, bytes, &why);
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
        showMessageBox(&m_Window, appTitle, text, IMessageBoxKind::error);
    }
    return written;
}

bool FileCommands::save(SaveType type)
{
    if (type == SaveType::save && !m_Document.path().empty()) {
        if (!write(m_Document.path()))
            return false;
        m_Document.setModified(0);
        return true;
    }

    const bool midi = m_Document.sequence().fileFormatTag == Sequence::kMidiTag;
    IFileDialogRequest request;
    request.owner = &m_Window;
    request.kind = IFileDialogKind::save;
    request.title = type == SaveType::save ? QStringLiteral("Save") : QStringLiteral("Save As");
    // Both formats are offered, the song's own first.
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
            &m_Window, appTitle, QStringLiteral("File Exists!! Overwrite?"), IMessageBoxKind::question);
        if (reply != IMessageBoxReply::yes)
            return false;
    }
    // A name with the other format's extension is saved in that format, never in the one the song
    // has: the file's contents must not contradict its name.
    const std::string tag = sequenceTagOfName(name);
    if (!tag.empty() && tag != m_Document.sequence().fileFormatTag && !convertForSave(tag))
        return false;
    if (!write(name))
        return false;
    m_Window.setWindowTitle(QString::fromLatin1(titlePrefix) + toDisplay(name));
    m_Document.setPath(name);
    addToHistory();
    m_Document.setModified(0);
    return true;
}

void FileCommands::setHistory(const SequencerProfile::FileHistory& history)
{
    m_Document.setHistory(history);
    for (std::size_t i = 0; i < history.size(); ++i) {
        if (!history[i].empty())
            showHistoryItem(i);
    }
}

void FileCommands::addToHistory()
{
    const SequenceDocument::HistoryChange change = m_Document.remember(m_Document.path());
    if (change.kind == SequenceDocument::HistoryChange::filled) {
        showHistoryItem(change.index);
    } else if (change.kind == SequenceDocument::HistoryChange::shifted) {
        for (std::size_t i = 0; i < m_Document.history().size(); ++i)
            showHistoryItem(i);
    }
}

void FileCommands::showHistoryItem(std::size_t entry)
{
    QAction*& item = m_HistoryItems[entry];
    if (item == nullptr) {
        // The first item of the history comes after a separator.
        bool first = true;
        for (const QAction* made : m_HistoryItems)
            first = first && made == nullptr;
        item = m_Host.addFileMenuItem(CommandIds::firstHistoryItem + entry, first);
    }
    item->setText(historyText(entry, m_Document.history()[entry]));
}

void FileCommands::convertToType0()
{
    convert(Target::type0);
}

void FileCommands::convertToType1()
{
    convert(Target::type1);
}

void FileCommands::convertToOwnFormat()
{
    convert(Target::own);
}

void FileCommands::convert(Target target)
{
    // The conversions themselves belong to the model and run as one edit of the song; the window's
    // views follow the song's notice, and the file's extension follows its format.
    const Sequence& song = m_Document.sequence();
    if (!song.hasEvents()) {
        showMessageBox(&m_Window, appTitle, QString::fromLatin1(kEmptyText), IMessageBoxKind::error);
        return;
    }
    IWaitPointer wait;
    if (replacesTracks(target, song)) {
        // The views learn that the tracks go before the conversion takes them, and take the new
        // song from its notice; the engine rewinds over the new tracks.
        m_Document.edit([target](SongWriter& writer) {
            Sequence& sequence = writer.restructure();
            switch (target) {
            case Target::type0:
                return ::convertToType0(sequence) == Conversion::Done;
            case Target::type1:
                return ::convertToType1(sequence) == Conversion::Done;
            case Target::own:
                return ::convertToOwnFormat(sequence) == Conversion::Done;
            }
            return false;
        });
    } else {
        // Only the tag changes: an own-format song saves as a Standard MIDI File with its tracks, a
        // type 1 one saves in the own format. Type 1 asked of a song of several tracks is refused.
        const bool own = song.isOwnFormat();
        const char* tag = target == Target::own ? Sequence::kOwnTag : own ? Sequence::kMidiTag : nullptr;
        if (tag == nullptr)
            return;
        m_Document.edit([tag](SongWriter& writer) {
            writer.setFileFormatTag(tag);
            return true;
        });
    }
    // The file's extension follows its new format.
    if (target == Target::own)
        m_Document.setPath(replaceExtension(m_Document.path(), ".mid", ".MID", ".arv"));
    else
        m_Document.setPath(replaceExtension(m_Document.path(), ".arv", ".ARV", ".mid"));
    m_Host.refreshCommandStates();
}

bool FileCommands::convertForSave(const std::string& tag)
{
    const Sequence& sequence = m_Document.sequence();
    const bool own = tag == Sequence::kOwnTag;
    const bool restructures = own && replacesTracks(Target::own, sequence);
    if (!sequence.hasEvents()) {
        // Nothing to convert: an empty song only takes the format it is saved in.
        m_Document.edit([&tag](SongWriter& writer) {
            writer.setFileFormatTag(tag);
            return true;
        });
        m_Host.refreshCommandStates();
        return true;
    }
    if (restructures &&
        showMessageBox(
            &m_Window, appTitle,
            QStringLiteral("The own format (.arv) holds type 1 sequences: saving converts this type 0 "
                           "sequence to type 1, one track per channel. Convert and save?"),
            IMessageBoxKind::question) != IMessageBoxReply::yes)
        return false;
    convert(own ? Target::own : Target::type1);
    return m_Document.sequence().fileFormatTag == tag;
}
