/*
 * Builds the librarian's menu, list and button column, and keeps its library in step with the
 * song. The list model reads the library row by row, and showMessages resets it after each change
 * while keeping the selection. Nothing reacts to a click until initializePart makes the
 * connections. Library-only messages change the library directly, and libraryChanged then marks
 * the song. A change that touches a song message runs inside one song edit through editSong. Song
 * notices post a single refreshSong, and a message is sent to the MIDI service as a header
 * followed by its bytes.
 */
#include "livetools/ISysExWindow.h"

#include "livetools/ISysExEvent.h"
#include "midi/IRealTimeMidi.h"
#include "model/IMidiTrack.h"
#include "platform/AtomicFile.h"
#include "platform/IException.h"
#include "platform/midiservice/MidiServiceRecords.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IPartConnection.h"
#include "services/ITransportState.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>

namespace
{

// One chooser shared by every window. It starts empty, so chooseFile uses Qt's file dialogs until
// a test installs its own.
ISysExWindow::FileChooser& fileChooser()
{
    static ISysExWindow::FileChooser chooser;
    return chooser;
}

std::string fromDialog(const QString& path)
{
    // Converts the dialog's path to the local 8-bit file-name encoding, so readSyxFile and
    // std::filesystem get the name the system uses.
    return QFile::encodeName(path).toStdString();
}

} // namespace

ISysExListModel::ISysExListModel(const SysExLibrary& library, QObject* parent)
    : QAbstractTableModel(parent), m_Library(library)
{
}

int ISysExListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Qt counts rows in int: a library larger than INT_MAX shows only its first INT_MAX messages.
    return static_cast<int>(std::min<std::size_t>(m_Library.count(), INT_MAX));
}

int ISysExListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns);
}

QVariant ISysExListModel::data(const QModelIndex& index, int role) const
{
    // An index past the current count gives an empty value instead of reaching at(), so a view
    // still holding an old row number reads nothing.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (index.column()) {
    case numberColumn:
        // The number shown is one-based: row 0 shows "1".
        return QString::number(row + 1);
    case descriptionColumn:
        return QString::fromStdString(m_Library.at(row).description);
    case sizeColumn:
        return QString::fromStdString(m_Library.at(row).size);
    default:
        return {};
    }
}

QVariant ISysExListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const headings[] = {"Event", "Description", "Size"};
    // The three headings match numberColumn, descriptionColumn and sizeColumn. The check against
    // columns keeps section inside the array.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columns)
        return {};
    return QString::fromLatin1(headings[section]);
}

void ISysExListModel::reload()
{
    // The model keeps no copy, so an empty reset is enough for the view to query every row again.
    // It also drops the view's selection, which showMessages restores.
    beginResetModel();
    endResetModel();
}

IRectangle ISysExWindow::defaultFramingSpec()
{
    // The 362-high frame ends 70 pixels above the desktop's bottom. For a desktop 768 high, y =
    // 768 - 70 - 362 = 336, at x = 50.
    return IRectangle::fromSize(50, desktop::height() - 70 - 362, 580, 362);
}

Qt::WindowFlags ISysExWindow::defaultStyle()
{
    return Qt::Window;
}

QString ISysExWindow::defaultTitle()
{
    return QStringLiteral("System Exclusive Librarian");
}

ISysExWindow::FileChooser ISysExWindow::setFileChooser(FileChooser chooser)
{
    // The old chooser is moved out before the new one goes in, so a test can hand it back to
    // restore the former dialogs.
    FileChooser previous = std::move(fileChooser());
    fileChooser() = std::move(chooser);
    return previous;
}

ISysExWindow::ISysExWindow(unsigned long id, QWidget* parent, QWidget* owner, IRealTimeMidi* midi,
                           int screenWidth, const IRectangle& rect, Qt::WindowFlags style,
                           const QString& title)
    : QMainWindow(owner != nullptr ? owner : parent, style), m_Id(id), m_Midi(midi),
      m_ScreenWidth(screenWidth)
{
    setWindowTitle(title);
    setObjectId(this, id);
    // A tool window: the program ends when the main window closes, whether or not it is shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Each child gets the window's id plus its ChildOffset. button() and menuItem() search for the
    // same sum, so the offsets given here must match those lookups.
    auto named = [id](QObject* o, unsigned long offset) { setObjectId(o, id + offset); };

    QMenu* file = menuBar()->addMenu(mnemonicText(QStringLiteral("~File")));
    named(file, fileMenuOffset);
    m_Open = file->addAction(mnemonicText(QStringLiteral("~Open")));
    named(m_Open, openOffset);
    m_Save = file->addAction(mnemonicText(QStringLiteral("~Save")));
    named(m_Save, saveOffset);
    file->addSeparator();
    m_Exit = file->addAction(mnemonicText(QStringLiteral("E~xit")));
    named(m_Exit, exitOffset);

    auto* client = new QWidget(this);
    client->setFont(windowFont(QStringLiteral("WarpSans"), 9));
    auto* grid = new QGridLayout(client);
    m_Container = new QTreeView(client);
    named(m_Container, containerOffset);
    // The model is parented to the view and reads m_Library by reference. The destructor therefore
    // detaches it from the view before the library is gone.
    m_List = new ISysExListModel(m_Library, m_Container);
    m_Container->setModel(m_List);
    m_Container->setRootIsDecorated(false);
    // Every row is one line high: the list need not measure a row to place the others.
    m_Container->setUniformRowHeights(true);
    m_Container->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_Container->setMinimumSize(400, 240);
    m_Container->setColumnWidth(0, 50);
    m_Container->setColumnWidth(1, 290);
    m_Container->setColumnWidth(2, 50);

    auto* buttons = new QWidget(client);
    named(buttons, buttonCanvasOffset);
    buttons->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
    // Screens up to 800 pixels wide get the narrower button column, 83 instead of 92.
    buttons->setMinimumSize(m_ScreenWidth < 801 ? 83 : 92, 275);
    auto* column = new QVBoxLayout(buttons);
    auto addButton = [&](const char* text, unsigned long offset) {
        auto* b = new QPushButton(mnemonicText(QString::fromLatin1(text)), buttons);
        named(b, offset);
        b->setAutoDefault(false);
        column->addWidget(b);
        return b;
    };
    m_Transmit = addButton("~Transmit", transmitOffset);
    m_Add = addButton("~Add", addOffset);
    m_Edit = addButton("~Edit", editOffset);
    m_Delete = addButton("~Delete", deleteOffset);
    m_SendAll = addButton("~Send All", sendAllOffset);
    // The stretch below the buttons keeps them packed at the top of the column.
    column->addStretch(1);

    grid->addWidget(m_Container, 0, 0);
    grid->addWidget(buttons, 0, 1);
    // Only the list's column grows when the window widens; the buttons keep their width.
    grid->setColumnStretch(0, 1);
    setCentralWidget(client);
    desktop::placeFrame(this, rect);
}

ISysExWindow::~ISysExWindow()
{
    // Stops song notices first, then drops every connection, so no slot or posted refresh path
    // runs on a window being torn down.
    m_Subscription.detach();
    m_Connections.clear();
    // The list reads the library, which goes before the widgets do: a window destroyed while shown
    // closes (and lays its list out) only after its members are gone, so the list lets go first.
    if (m_Container != nullptr)
        m_Container->setModel(nullptr);
}

ISysExWindow& ISysExWindow::initializePart()
{
    // Until this runs no button, menu item or double click does anything, so the owner must call
    // it once after construction.
    makeConnections();
    emit ready();
    return *this;
}

void ISysExWindow::makeConnections()
{
    using Link = IPartConnection<ISysExWindow>;
    m_Connections.push_back(
        std::make_unique<Link>(m_Open, &QAction::triggered, this, &ISysExWindow::openFile));
    m_Connections.push_back(
        std::make_unique<Link>(m_Save, &QAction::triggered, this, &ISysExWindow::saveFile));
    m_Connections.push_back(
        std::make_unique<Link>(m_Exit, &QAction::triggered, this, &ISysExWindow::exitCommand));
    m_Connections.push_back(
        std::make_unique<Link>(m_Transmit, &QPushButton::clicked, this, &ISysExWindow::transmit));
    m_Connections.push_back(
        std::make_unique<Link>(m_Add, &QPushButton::clicked, this, &ISysExWindow::addMessage));
    m_Connections.push_back(
        std::make_unique<Link>(m_Edit, &QPushButton::clicked, this, &ISysExWindow::editMessage));
    m_Connections.push_back(
        std::make_unique<Link>(m_Delete, &QPushButton::clicked, this, &ISysExWindow::deleteMessages));
    m_Connections.push_back(
        std::make_unique<Link>(m_SendAll, &QPushButton::clicked, this, &ISysExWindow::sendAll));
    // The container's open event (a double click, or Enter on a message).
    auto open = std::make_unique<QObject>();
    // The lambda's context is a plain QObject held in m_Connections, so clearing that vector also
    // ends this connection. An IException from opening the editor is swallowed here rather than
    // passed into Qt's event loop.
    connect(m_Container, &QTreeView::activated, open.get(), [this](const QModelIndex& index) {
        try {
            if (index.isValid())
                openMessage(static_cast<std::size_t>(index.row()));
        } catch (const IException&) {
        }
    });
    m_Connections.push_back(std::move(open));
}

void ISysExWindow::setSong(ISongEditor* song, ITransportState* transport)
{
    m_Song = song;
    m_Transport = transport;
    // A null song detaches the subscription. The list is read again at once, either from the new
    // song or as empty of song messages.
    m_Subscription.attach(song != nullptr ? &song->changes() : nullptr, *this);
    refreshSong();
}

QPushButton* ISysExWindow::button(unsigned long offset) const
{
    return findChild<QPushButton*>(QString::number(m_Id + offset));
}

QAction* ISysExWindow::menuItem(unsigned long offset) const
{
    return findChild<QAction*>(QString::number(m_Id + offset));
}

void ISysExWindow::showMessages()
{
    // The selection is taken before the reset clears it and restored by row number. Rows now past
    // the end are dropped: with rows 2 and 5 selected and 4 messages left, only row 2 is selected
    // again.
    const std::vector<std::size_t> selected = selectedIndices();
    m_List->reload();
    QItemSelection again;
    for (const std::size_t i : selected)
        if (i < m_Library.count())
            again.select(m_List->index(static_cast<int>(i), 0),
                         m_List->index(static_cast<int>(i), ISysExListModel::columns - 1));
    if (!again.isEmpty())
        m_Container->selectionModel()->select(again, QItemSelectionModel::Select);
}

std::vector<std::size_t> ISysExWindow::selectedIndices() const
{
    std::vector<std::size_t> indices;
    for (const QModelIndex& index : m_Container->selectionModel()->selectedRows())
        indices.push_back(static_cast<std::size_t>(index.row()));
    // selectedRows follows the order of the clicks. Sorting makes front() the lowest selected row,
    // which is the one transmit and editMessage use.
    std::sort(indices.begin(), indices.end());
    return indices;
}

void ISysExWindow::libraryChanged()
{
    // The library is written into the conductor track with the song, as the comments are: the
    // song's mark for what a window keeps for the save, taken while the transport runs too.
    if (m_Song != nullptr)
        m_Song->editWhilePlaying([](SongWriter& song) {
            // Returning true accepts the edit, which the song then counts as a change to be saved.
            song.textsChanged();
            return true;
        });
}

void ISysExWindow::editSong(
    const std::function<bool(const SongTracks&, const SysExLibrary::TrackForWriting&)>& change)
{
    if (m_Song == nullptr)
        return;
    // ran stays false when the song refuses to run the edit at all, and there becomes false when
    // change finds the song's messages have moved. These two flags choose which of the three
    // outcomes follows.
    bool ran = false;
    bool there = true;
    m_Song->edit(
        [&](SongWriter& song) {
            ran = true;
            // The writer given to change maps a track from the song's track list to the writable
            // events of that same track in this edit.
            there = change(m_Song->tracks(),
                           [&song](const IMidiTrack& track) -> IMidiTrack& { return song.events(track); });
            return there;
        },
        this);
    if (!ran)
        sayTransportRuns();
    else if (!there)
        songChangedMeanwhile();
    else
        showMessages();
}

void ISysExWindow::refreshSong()
{
    // The list is rebuilt only when the song changed, so that a click that activates the window
    // stays on the message it hit (and a double click opens it).
    if (m_Library.refreshSong(m_Song != nullptr ? &m_Song->tracks() : nullptr))
        showMessages();
}

bool ISysExWindow::songMayChange(const std::vector<std::size_t>& indices)
{
    // The change may go ahead with no transport, with the transport stopped, or when none of the
    // indices is a song message. Library-only messages can always be changed.
    if (m_Transport == nullptr || !m_Transport->isTransportRunning() || !m_Library.anySong(indices))
        return true;
    sayTransportRuns();
    return false;
}

void ISysExWindow::sayTransportRuns()
{
    showMessageBox(this, defaultTitle(),
                   QStringLiteral("You must stop recording/playing before changing the song's messages"),
                   IMessageBoxKind::error);
}

void ISysExWindow::songChangedMeanwhile()
{
    refreshSong();
    showMessageBox(
        this, defaultTitle(),
        QStringLiteral("The song's messages have changed since the list was shown; it shows them now"),
        IMessageBoxKind::error);
}

void ISysExWindow::storeToTrack(ILinkedSequence<CEvent>& events, int descriptions)
{
    m_Library.storeToTrack(events, descriptions);
}

void ISysExWindow::clearAll()
{
    // The library goes with the song it came with.
    m_Library.clearAll();
    showMessages();
    // The sequence that replaces the old one is in the track list once its reader is done.
    QTimer::singleShot(0, this, [this] { refreshSong(); });
}

void ISysExWindow::loadFromTrack(ILinkedSequence<CEvent>& list)
{
    m_Library.loadFromTrack(list);
    showMessages();
    QTimer::singleShot(0, this, [this] { refreshSong(); });
}

void ISysExWindow::sendMessage(const SysExBytes& bytes)
{
    if (m_Midi == nullptr)
        return;
    // The record is the header and the whole message; the length passed is the record's own.
    std::vector<std::uint8_t> record(sizeof(midiservice::SysexRecordHeader) + bytes.size());
    // The header is default-constructed, and only its instance is set here, to the output the MIDI
    // object names.
    midiservice::SysexRecordHeader header;
    header.instance = m_Midi->outputInstance();
    std::memcpy(record.data(), &header, sizeof header);
    if (!bytes.empty())
        std::memcpy(record.data() + sizeof header, bytes.data(), bytes.size());
    // What the service makes of it is not looked at: the window reports no sending errors.
    m_Midi->service().sendSysex(record.data(), static_cast<std::uint32_t>(record.size()));
}

void ISysExWindow::transmit()
{
    const std::vector<std::size_t> selected = selectedIndices();
    if (selected.empty())
        return;
    // Only the lowest selected message is sent, even when several are selected.
    sendMessage(m_Library.at(selected.front()).bytes);
}

void ISysExWindow::sendAll()
{
    for (const SysExMessage& m : m_Library.messages())
        sendMessage(m.bytes);
}

void ISysExWindow::addMessage()
{
    // The list is reset before the new row is made current, so the index is taken from the
    // reloaded model. The check skips the selection if add() returned a row past the end.
    const std::size_t at = m_Library.add();
    libraryChanged();
    showMessages();
    m_Container->clearSelection();
    if (at < m_Library.count())
        m_Container->setCurrentIndex(m_List->index(static_cast<int>(at), 0));
}

void ISysExWindow::editMessage()
{
    const std::vector<std::size_t> selected = selectedIndices();
    if (!selected.empty())
        openMessage(selected.front());
}

void ISysExWindow::openMessage(std::size_t index)
{
    if (index >= m_Library.count() || !songMayChange({index}))
        return;
    const SysExMessage& message = m_Library.at(index);
    // The editor works on copies: the library changes only through replace after an OK, so a
    // Cancel leaves it untouched.
    SysExBytes bytes = message.bytes;
    std::string description = message.description;
    const bool song = message.isSong();
    int result = 0;
    {
        // The editor is scoped so it is destroyed before the library or song changes. It is
        // centred on the list with the fixed editorId.
        ISysExEvent editor(editorId, nullptr, m_Container, &bytes, &description);
        editor.setDescriptionFixed(song);
        editor.initializePart();
        result = editor.exec();
    }
    // A Cancel changes nothing, so it leaves the sequence unmodified.
    if (result != 1)
        return;
    if (!song) {
        // A false return means replace refused the change: nothing is marked modified and the list
        // stays as it was.
        if (!m_Library.replace(index, bytes, description, nullptr))
            return;
        libraryChanged();
        showMessages();
        return;
    }
    // A song message changes only inside one song edit, which editSong reports as done, refused or
    // outdated.
    editSong([&](const SongTracks& tracks, const SysExLibrary::TrackForWriting& write) {
        return m_Library.replace(index, bytes, description, &tracks, write);
    });
}

void ISysExWindow::deleteMessages()
{
    const std::vector<std::size_t> selected = selectedIndices();
    if (selected.empty() || !songMayChange(selected))
        return;
    if (!m_Library.anySong(selected)) {
        if (!m_Library.remove(selected, nullptr))
            return;
        libraryChanged();
        showMessages();
        return;
    }
    // The library messages among them go in the same edit: all or nothing.
    editSong([&](const SongTracks& tracks, const SysExLibrary::TrackForWriting& write) {
        return m_Library.remove(selected, &tracks, write);
    });
}

void ISysExWindow::tracksReplaced()
{
    refreshSoon();
}

void ISysExWindow::trackDeleting(const IMidiTrack& /*track*/)
{
    refreshSoon();
}

void ISysExWindow::trackChanged(const IMidiTrack& /*track*/)
{
    // Some commands tell of every track in a row: the list is read once after them.
    refreshSoon();
}

void ISysExWindow::refreshSoon()
{
    // The flag holds while a refresh is posted, so a run of notices in one event-loop pass causes
    // a single read of the tracks.
    if (m_RefreshPosted)
        return;
    m_RefreshPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_RefreshPosted = false;
        refreshSong();
    });
}

std::optional<QString> ISysExWindow::chooseFile(bool save, const QString& title)
{
    if (fileChooser())
        return fileChooser()(save, title);
    const QString filter = QStringLiteral("System exclusive (*.syx);;All files (*)");
    // Qt's own overwrite prompt is turned off because saveFile asks its own question when the file
    // exists.
    const QString path = save ? QFileDialog::getSaveFileName(this, title, QStringLiteral("*.syx"), filter,
                                                             nullptr, QFileDialog::DontConfirmOverwrite)
                              : QFileDialog::getOpenFileName(this, title, QString(), filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void ISysExWindow::openFile()
{
    const std::optional<QString> chosen = chooseFile(false, QStringLiteral("Open MIDIEX file"));
    if (!chosen)
        return;
    // Any failure to read the file is shown with the reader's error text, and the library is left
    // unchanged.
    const SyxFileRead read = readSyxFile(fromDialog(*chosen));
    if (!read.ok) {
        showMessageBox(this, defaultTitle(), QString::fromStdString(read.error), IMessageBoxKind::error);
        return;
    }
    // A file without a single whole message has nothing to put in: the library stays as it is
    // and the user is not asked to give it up.
    if (read.result.messages.empty()) {
        QString text = QStringLiteral("No system-exclusive message in ") + *chosen;
        // Skipped data is reported together with the "no message" notice, so the user sees why
        // nothing was found.
        if (read.result.skippedAny())
            text += QStringLiteral("\n") + QString::fromStdString(read.result.report());
        showMessageBox(this, defaultTitle(), text, IMessageBoxKind::error);
        return;
    }
    // Overwriting replaces the library messages and their descriptions; the song's stay.
    if (m_Library.libraryCount() != 0 &&
        showMessageBox(this, defaultTitle(), QStringLiteral("Overwrite current events?"),
                       IMessageBoxKind::question) != IMessageBoxReply::yes)
        return;
    m_Library.takeSyx(read.result, true);
    libraryChanged();
    showMessages();
    // When some data in the file was skipped, the report follows only after the messages have been
    // taken in and shown.
    if (read.result.skippedAny())
        showMessageBox(this, defaultTitle(), QString::fromStdString(read.result.report()),
                       IMessageBoxKind::information);
}

void ISysExWindow::saveFile()
{
    const std::optional<QString> chosen = chooseFile(true, QStringLiteral("Save MIDIEX file"));
    if (!chosen)
        return;
    const std::string path = fromDialog(*chosen);
    std::error_code error;
    // With the error_code overload, a path whose existence cannot be checked counts as absent, so
    // no overwrite question is asked.
    if (std::filesystem::exists(path, error) &&
        showMessageBox(this, defaultTitle(), QStringLiteral("File Exists!! Overwrite?"),
                       IMessageBoxKind::question) != IMessageBoxReply::yes)
        return;
    // Every message's bytes are gathered into one buffer, written whole as the new file.
    const SysExBytes bytes = syxBytes(m_Library.allBytes());
    try {
        // The old file stays whole until the new one is complete.
        replaceFileAtomically(path,
                              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const IException& failure) {
        // The old file is as it was; the system's reason says why.
        const QString reason =
            failure.errorId() != 0
                ? QString::fromLocal8Bit(std::strerror(static_cast<int>(failure.errorId())))
                : QString::fromUtf8(failure.text());
        showMessageBox(this, defaultTitle(),
                       QStringLiteral("Can't create file: ") + *chosen + QStringLiteral(": ") + reason,
                       IMessageBoxKind::error);
    }
}

void ISysExWindow::closeEvent(QCloseEvent* event)
{
    // Closing only hides the librarian; the main window deletes it.
    event->ignore();
    // The window and its list stay alive while hidden, and so does the song subscription.
    hide();
}

void ISysExWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A hidden window may have missed changes it read only later, so showing it reads the song
    // again.
    refreshSong();
}

void ISysExWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only gaining activation triggers a read, not losing it. refreshSong resets the list only if
    // the song changed, so a click that activates the window keeps its row.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshSong();
}
