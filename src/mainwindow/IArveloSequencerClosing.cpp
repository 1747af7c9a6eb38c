// Closing the main window and tearing it down.
#include "mainwindow/IArveloSequencer.h"
#include "mainwindow/IArveloSequencerHosts.h"
#include "mainwindow/IArveloSequencerProfileHost.h"

#include "engine/IMidiTimerServices.h"
#include "engine/IWaveVoice.h"
#include "mainwindow/ISoundControl.h"
#include "midi/IRealTimeMidi.h"
#include "platform/IException.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IHelpWindow.h"
#include "platform/ui/IMessageBox.h"

#include <QCloseEvent>
#include <QToolButton>

#include <exception>
#include <string>

namespace
{

constexpr unsigned long closeCommand = 0x8004;

} // namespace

bool IArveloSequencer::cleanUp()
{
    // Geometry and history, on every close request. A profile that cannot be written (a
    // read-only folder, a full disk, a spoilt file) must not cost the sequence: the close goes on
    // and the failure is told once the save question has been answered.
    std::string profileFailure;
    try {
        SequencerProfile::writeOnClose(ProfileHost(*this), m_Document.history());
    } catch (const std::exception& error) {
        profileFailure = error.what();
        if (profileFailure.empty())
            profileFailure = "unknown error";
    }
    if (m_MidiFailed == 0) {
        // The Rewind button is disabled exactly while the transport plays or records.
        if (!button(CommandIds::rewindButton)->isEnabled()) {
            showMessageBox(this, QStringLiteral("Arvelo Sequencer"),
                           QStringLiteral("You must stop recording/playing before exiting program"),
                           IMessageBoxKind::error);
            return true;
        }
        if (m_Transport.engine() != nullptr)
            m_Transport.engine()->stop();
    }
    // Unsaved changes are asked about whatever the state of MIDI. Cancel, or a save the user
    // asked for that did not happen, keeps the window open.
    if (!m_Files.querySaveChanges())
        return true;
    if (!profileFailure.empty() && !m_ProfileUnsavedTold)
        showMessageBox(this, QStringLiteral("Arvelo Sequencer"),
                       QStringLiteral("The window's position and the list of files used last could not be "
                                      "saved in ") +
                           QString::fromLatin1(SequencerProfile::fileName) + QStringLiteral(":\n") +
                           QString::fromLocal8Bit(profileFailure.c_str()),
                       IMessageBoxKind::error);
    return false;
}

bool IArveloSequencer::systemCommand(unsigned long command)
{
    if ((command & 0xFFFFu) == closeCommand)
        return cleanUp();
    return false;
}

void IArveloSequencer::closeEvent(QCloseEvent* event)
{
    if (!m_ExitClose && systemCommand(closeCommand)) {
        event->ignore();
        return;
    }
    event->accept();
}

void IArveloSequencer::exitCommand()
{
    // With the transport running Exit does nothing (without MIDI nothing runs).
    if (m_MidiFailed == 0 && !button(CommandIds::rewindButton)->isEnabled())
        return;
    if (m_Transport.engine() != nullptr && m_MidiFailed == 0)
        m_Transport.engine()->stop();
    if (cleanUp())
        return;
    m_ExitClose = true;
    close();
}

void IArveloSequencer::shutDownMidi()
{
    try {
        m_RealTimeMidi->removeLinks();
        m_RealTimeMidi->disableInstances();
        m_RealTimeMidi->stopTimer();
    } catch (const IAccessError& error) {
        showMessageBox(this, QString(), QString::fromUtf8(error.text()), IMessageBoxKind::error);
    }
}

IArveloSequencer::~IArveloSequencer()
{
    // Nothing reaches the window any more.
    for (const auto& connection : m_Connections)
        connection->stopObserving();
    stopHandlingEventsFor(this);
    if (m_Ports != nullptr)
        m_Ports->stopWatching();
    m_CommandPort->close();
    m_Connections.clear();
    // The engine front goes before the tracks and the grid: its threads read the tracks while it
    // plays, and the bar counter's recount walks them.
    m_Document.setPlayLists(nullptr);
    m_EnginePlayLists.reset();
    m_Transport.stopEngine();
    if (m_MidiFailed == 0)
        shutDownMidi();
    m_BarsWindow.reset();
    m_WindowServices.mixer = nullptr;
    m_Mixer.reset();
    m_Controllers.reset();
    // The track properties dialog follows the song, which goes with the members; the grid opens it
    // no more.
    m_Grid->setTrackProperties(nullptr);
    delete m_TrackEdit;
    m_TrackEdit = nullptr;
    // The grid; the song goes with the document.
    try {
        m_Grid.reset();
    } catch (const IException&) {
    }
    // The real-time MIDI connection.
    m_RealTimeMidi.reset();
    // The comments window.
    delete m_Comments;
    m_Comments = nullptr;
    // The help viewer is a window of its own; the other controls are the frame's children.
    delete m_HelpWindow;
    m_HelpWindow = nullptr;
    // The audio device.
    if (m_SoundControl != nullptr) {
        freeVoices = 0;
        totalVoices = 0;
        m_SoundControl->closeDevice();
        m_SoundControl.reset();
    }
}
