// Construction and start-up of the main window.
#include "mainwindow/IArveloSequencer.h"

#include "engine/IMidiTimerServices.h"
#include "engine/IWaveVoice.h"
#include "mainwindow/IArveloSequencerHosts.h"
#include "mainwindow/IArveloSequencerProfileHost.h"
#include "mainwindow/IMeterField.h"
#include "mainwindow/IMidiFileProvider.h"
#include "mainwindow/ISoundControl.h"
#include "maps/IComments.h"
#include "midi/IRealTimeMidi.h"
#include "platform/IException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>

namespace
{

// The values of the profile that are used as others, each with what it holds and what is used.
QString replacedValuesText(const std::vector<sequenceini::ReplacedValue>& values)
{
    std::string text = std::string(SequencerProfile::fileName) +
                       ": these settings hold values out of their range and are used as shown; the file "
                       "keeps them until they are changed in the settings:";
    for (const sequenceini::ReplacedValue& value : values)
        text += "\n\"" + value.key + "\" in \"" + value.application + "\" holds " + value.held +
                ", used as " + value.used;
    return QString::fromStdString(text);
}

} // namespace

// The resources (bitmaps, icon, help pages) live in this library; a static library's resources
// must be registered by name from outside any namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(arvelo);
}

IRectangle IArveloSequencer::defaultFramingSpec()
{
    const int desktopHeight = desktop::height();
    return IRectangle::fromSize(30, desktopHeight - 598, 692, 618);
}

Qt::WindowFlags IArveloSequencer::defaultStyle()
{
    return Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
           Qt::WindowCloseButtonHint;
}

QString IArveloSequencer::defaultTitle()
{
    return QStringLiteral("Arvelo Sequencer - Beta");
}

IArveloSequencer::IArveloSequencer(unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect,
                                   Qt::WindowFlags style, const QString& title)
    : QMainWindow(parent != nullptr ? parent : owner, style), m_Id(id),
      m_Hosts(std::make_unique<Hosts>(*this)), m_Files(*this, m_Document, m_Hosts->files(), trackRows + 1),
      m_FrameRect(rect)
{
    // The frame and the empty fields.
    registerResources();
    setWindowTitle(title);
    setWindowIcon(QIcon(QStringLiteral(":/bitmaps/arvelo.svg")));
    desktop::placeFrame(this, rect);
    m_MixerRect = IRectangle{};
    m_ScreenWidth = desktop::width();
    m_CommandPort = ICommandPort::create(this);
    handleEventsFor(this);

    // The controls, made from the command table.
    createMenuBar();
    createToolBars();
    createDisplays();
    createClientArea();

    // The track grid, in the view port; its clicks come to this window. It lays itself out for
    // each song.
    m_Grid = std::make_unique<TrackGrid>(this, m_Document, m_Settings, m_Transport);
    m_ViewPort->setWidget(&m_Grid->cells());
    m_ViewPort->setWidgetResizable(true);
    // Sequence files dropped on the grid open (the provider is the grid's child).
    new IMidiFileProvider(&m_Grid->cells(), m_Files, m_Hosts->transportState());

    // The connections and the grid's pop-up menu.
    createConnections();
    createGridPopUp();
    defineHelp();

    m_MidiFailed = 0;

    // The audio device; without one the window goes on and says why.
    m_SoundControl = std::make_unique<ISoundControl>();
    if (m_SoundControl->openDevice()) {
        m_AudioAvailable = 1;
    } else {
        m_AudioAvailable = 0;
        showMessageBox(this, QString(), QString::fromLatin1(m_SoundControl->errorText),
                       IMessageBoxKind::error);
    }

    // The real-time MIDI connection, and the choice of its ports.
    m_RealTimeMidi = std::make_unique<IRealTimeMidi>();
    m_Ports = std::make_unique<PortChoice>(*this, *m_RealTimeMidi);

    // SEQUENCE.INI, with the MIDI start-up inside.
    ProfileHost profileHost(*this);
    SequencerProfile profile(profileHost);
    SequencerProfile::FileHistory history;
    profile.readOrSeed(m_Settings, history, m_MixerRect);
    m_Files.setHistory(history);

    // The engine front when MIDI started; without it the transport's controls stay disabled.
    if (m_MidiFailed == 0) {
        createEngineFront();
        profile.applyMetronome();
        m_Ports->watch(m_CommandPort);
    }
    refreshCommandStates();

    // The "Advanced" settings: the defaults for new sequences.
    std::string defaultTag = m_Document.defaultTag();
    int defaultDivision = m_Document.defaultDivision();
    profile.readAdvanced(defaultTag, defaultDivision);
    m_Document.setDefaultTag(defaultTag);
    m_Document.setDefaultDivision(defaultDivision);

    // The tool windows that open at start-up, and MIDI thru (only with an engine front).
    if (m_Transport.engine() != nullptr)
        profile.applyAutostartAndThru();

    // The tool bars and the client.
    placeControls();

    setCentralWidget(m_SplitCanvas);
    setFocus();

    // From here on the fields follow the song, and the song's edits wait while the transport runs.
    m_SongFieldsSubscription.attach(&m_Document.changes(), m_SongFields);
    m_Document.setTransport(&m_Hosts->transportState());
    // An empty type 1 sequence with the preset tracks at the start division. The windows that
    // opened at start-up (a mixer, a bar counter) came before it: they read it from its notice, as
    // after any replacement of the song.
    m_Document.edit([](SongWriter& song) {
        song.replaceSong(Sequence::newSong(Sequence::kMidiTag, startDivision, trackRows + 1));
        return true;
    });

    // The comments window, hidden.
    auto* comments = new IComments(CommandIds::commentsWindowId, nullptr, this);
    comments->initializePart();
    // The comments are part of the sequence: the save question must not let an edit of them go.
    comments->setSong(&m_Document);
    m_Comments = comments;

    // The track properties dialog, hidden, and the default patch lists.
    createTrackEdit();

    // The dialog's and the grid's program numbering from the profile.
    profile.applyPatchNames();
    m_TrackEdit->setRangeType(m_PatchRangeType, m_PatchListTitle);
    m_Grid->setProgramNumbering(m_PatchRangeType);

    setFocus();
    profile.close();
    // A value out of its range is used as another, and the user is told which and as what.
    if (!profile.replacedValues().empty())
        showMessageBox(this, QStringLiteral("Arvelo Sequencer"), replacedValuesText(profile.replacedValues()),
                       IMessageBoxKind::error);
    // A profile that cannot be written does not stop the start-up: the user is told once.
    if (!profile.unsavedReason().empty()) {
        m_ProfileUnsavedTold = true;
        showMessageBox(this, QStringLiteral("Arvelo Sequencer"),
                       QStringLiteral("The settings will not be saved: ") +
                           QString::fromLatin1(SequencerProfile::fileName) +
                           QStringLiteral(" cannot be written.\n") +
                           QString::fromLocal8Bit(profile.unsavedReason().c_str()),
                       IMessageBoxKind::error);
    }
}

void IArveloSequencer::createConnections()
{
    using C = IArveloSequencerConnection;
    for (const WindowCommand& command : commands()) {
        if (command.place == WindowCommand::Place::button) {
            const unsigned long id = command.id;
            m_Connections.push_back(std::make_unique<C>(button(id), [this, id] { runCommand(id); }));
        }
    }
    m_Connections.push_back(
        std::make_unique<C>(this, C::Commands::menu, [this](const ICommand& c) { runCommand(c.id()); }));
    m_Connections.push_back(std::make_unique<C>(m_TempoSpin, [this] { tempoSpinChanged(); }));
    m_Connections.push_back(std::make_unique<C>(
        this, C::Commands::all, [this](const ICommand& c) { handleGridAndEngineCommand(c); }));
}

IArveloSequencer& IArveloSequencer::initializePart()
{
    makeConnections();
    emit ready();
    return *this;
}

bool IArveloSequencer::makeConnections()
{
    for (const auto& connection : m_Connections)
        connection->observe();
    return true;
}

namespace
{

QString resetKeysText(const std::vector<std::string>& keys)
{
    std::string text =
        std::string(SequencerProfile::fileName) + ": these settings were set to their defaults:";
    for (const std::string& key : keys)
        text += "\n" + key;
    return QString::fromStdString(text);
}

} // namespace

IArveloSequencer* IArveloSequencer::startUp()
{
    for (;;) {
        std::unique_ptr<IArveloSequencer> window;
        try {
            window = std::make_unique<IArveloSequencer>(CommandIds::windowId, nullptr, nullptr);
            window->initializePart();
            return window.release();
        } catch (const IException& error) {
            window.reset();
            // A settings file that cannot be read at all fails every Retry until it is mended: the
            // box then offers to start with the default settings, keeping the damaged file.
            const bool unreadable = !SequencerProfile::unreadableReason().empty();
            QString text = QString::fromUtf8(error.text());
            if (unreadable)
                text +=
                    QStringLiteral("\n\nRetry reads the file again. Start with Defaults keeps it, unchanged, "
                                   "under another name and starts with the default settings.");
            const IMessageBoxReply reply = showMessageBox(nullptr, QString(), text,
                                                          unreadable ? IMessageBoxKind::retryDefaultsCancel
                                                                     : IMessageBoxKind::retryCancel);
            if (reply == IMessageBoxReply::defaults) {
                try {
                    const std::string kept = SequencerProfile::setAside();
                    showMessageBox(nullptr, QString(),
                                   QStringLiteral("The settings file that could not be read was kept, "
                                                  "unchanged, as\n") +
                                       QString::fromStdString(kept) +
                                       QStringLiteral("\n\nThe program starts with the default settings."),
                                   IMessageBoxKind::information);
                } catch (const IException& moveError) {
                    showMessageBox(nullptr, QString(),
                                   QStringLiteral("The program cannot start with the default settings:\n") +
                                       QString::fromStdString(moveError.text()),
                                   IMessageBoxKind::error);
                }
                continue;
            }
            if (reply != IMessageBoxReply::retry)
                return nullptr;
            // A key that a start-up needs and that is missing or unreadable would fail every retry:
            // give it its default, and tell the user which settings went back to theirs.
            std::vector<std::string> resetKeys;
            try {
                resetKeys = SequencerProfile::repair(desktop::height());
            } catch (const IException& repairError) {
                // An unreadable profile fails the next try again, with its own text. A profile
                // that cannot take the defaults would too: say why, so that Retry is pressed
                // once something has changed.
                if (std::string(repairError.text()) != error.text())
                    showMessageBox(nullptr, QString(),
                                   QStringLiteral("The settings could not be set to their defaults:\n") +
                                       QString::fromLocal8Bit(repairError.text()),
                                   IMessageBoxKind::error);
            }
            if (!resetKeys.empty())
                showMessageBox(nullptr, QString(), resetKeysText(resetKeys), IMessageBoxKind::error);
        }
    }
}

void IArveloSequencer::createEngineFront()
{
    m_Transport.startEngine(m_Document.tracks(), *m_RealTimeMidi, m_Hosts->frontOwner(), m_PositionDisplay,
                            m_ClockDisplay);
    // What the engine plays follows every change of the song, told by the song's document.
    m_EnginePlayLists = std::make_unique<EnginePlayLists>(*m_Transport.engine());
    m_Document.setPlayLists(m_EnginePlayLists.get());
}

bool IArveloSequencer::command(const ICommand& command)
{
    emit frameCommand(command);
    return true;
}

IRectangle IArveloSequencer::frameRect() const
{
    return isVisible() ? desktop::frameRectangle(this) : m_FrameRect;
}

void IArveloSequencer::showBesideMainWindow(QWidget* tool)
{
    if (tool == nullptr)
        return;
    std::vector<IRectangle> others;
    for (QWidget* other :
         {static_cast<QWidget*>(m_Mixer.get()), static_cast<QWidget*>(m_Controllers.get()),
          dynamic_cast<QWidget*>(m_BarsWindow.get()), dynamic_cast<QWidget*>(m_SysExWindow.get())}) {
        if (other != nullptr && other != tool && other->isVisible())
            others.push_back(desktop::wantedFrame(other));
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const IRectangle room = screen != nullptr
                                ? desktop::fromScreen(screen->availableGeometry(), desktop::height())
                                : IRectangle{0, 0, desktop::width(), desktop::height()};
    const IRectangle frame = desktop::wantedFrame(tool);
    desktop::placeFrame(tool, desktop::besideMainWindow(desktop::wantedFrame(this), frame.width(),
                                                        frame.height(), room, others));
    if (!tool->isVisible()) {
        // Not every window system honours the request not to activate: the focus is given back.
        const bool hadFocus = isActiveWindow();
        tool->setAttribute(Qt::WA_ShowWithoutActivating);
        tool->show();
        if (hadFocus)
            activateWindow();
    }
}

IComments* IArveloSequencer::comments() const
{
    return static_cast<IComments*>(m_Comments);
}
