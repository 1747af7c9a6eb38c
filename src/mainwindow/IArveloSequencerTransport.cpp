// The transport controls of the main window and the real-time MIDI start-up check.
#include "mainwindow/IArveloSequencer.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/IError.h"
#include "midi/IRealTimeMidi.h"
#include "model/Take.h"
#include "platform/midiservice/MidiServiceStatus.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IWaitPointer.h"

#include <QAction>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>

#include <cstring>
#include <string>

// Every transport change goes through here: the controller takes the new state, and then the menus
// and buttons are refreshed from it.
void IArveloSequencer::showTransportState(TransportController::State state)
{
    m_Transport.setState(state);
    refreshCommandStates();
}

void IArveloSequencer::restoreIdleControls()
{
    showTransportState(TransportController::State::idle);
}

void IArveloSequencer::startRecording()
{
    // The missing track is reported first. Without an engine, the command ends silently.
    if (m_Transport.recordTrack() == nullptr) {
        showMessageBox(this, QStringLiteral("Recording"),
                       QStringLiteral("You must select a track for recording"), IMessageBoxKind::error);
        return;
    }
    if (m_Transport.engine() == nullptr)
        return;
    // The controls switch to recording before the engine starts.
    showTransportState(TransportController::State::recording);
    // The song changes only when the take is kept (recordingEnded).
    m_Transport.engine()->record();
}

void IArveloSequencer::playButtonClicked()
{
    if (m_Transport.engine() == nullptr)
        return;
    // Unlike recording, playback starts in the engine before the controls change.
    m_Transport.engine()->play();
    showTransportState(TransportController::State::playing);
}

void IArveloSequencer::stopButtonClicked()
{
    IMidiTimerServices* engine = m_Transport.engine();
    if (engine == nullptr)
        return;
    // stopRecording ends the recording, so the flag is read beforehand. It decides whether a take
    // is kept once the engine stands.
    const bool recorded = engine->status().recording;
    engine->stop();
    engine->stopRecording();
    // The engine stops and leaves no note sounding.
    engine->allNotesOff();
    // The controls go back to idle before the take reaches the song, so the song is edited with
    // the transport shown at rest.
    restoreIdleControls();
    if (recorded)
        recordingEnded();
}

void IArveloSequencer::recordingEnded()
{
    // A take that was dropped or brought nothing left every track as it was: nothing to tell, and
    // nothing to save.
    if (m_Transport.engine() == nullptr)
        return;
    // An empty optional means there is no take to keep. The armed track and the conductor must
    // also still exist.
    const std::optional<Take> take = m_Transport.engine()->keptTake();
    const IMidiTrack* armed = m_Transport.recordTrack();
    const IMidiTrack* conductor = m_Document.conductor();
    if (!take || armed == nullptr || conductor == nullptr)
        return;
    // The armed track takes the take, and track 1 the tempo and time signature it was recorded in
    // where it has none: the maps follow it.
    m_Document.edit([&](SongWriter& song) {
        // A single edit writes the take and the conductor's tempo and meter events, so the views
        // get one notice for both.
        keepTake(song.events(*armed), song.events(*conductor), *take);
        return true;
    });
}

void IArveloSequencer::pauseClicked()
{
    if (m_Transport.engine() != nullptr)
        m_Transport.engine()->pause();
}

void IArveloSequencer::rewindClicked()
{
    if (m_Transport.engine() != nullptr)
        m_Transport.engine()->rewind();
}

void IArveloSequencer::fastForwardClicked()
{
    if (m_Transport.engine() != nullptr)
        m_Transport.engine()->goToEnd();
}

void IArveloSequencer::turnOffAllNotes()
{
    if (m_Transport.engine() == nullptr)
        return;
    const std::uint32_t output = m_RealTimeMidi->outputInstance();
    // An output instance of 0 is treated as having no output, and nothing is sent.
    if (output == 0)
        return;
    // The wait pointer lasts as long as the loop: 16 channels × (2 controllers + 128 note-offs) =
    // 2080 messages, sent one at a time.
    IWaitPointer wait;
    midiservice::MidiService& service = m_RealTimeMidi->service();
    // One time stamp serves every message, so all of them are due at once.
    const std::uint32_t now = m_RealTimeMidi->currentTime();
    const auto send = [&](std::uint8_t status, std::uint8_t data1) {
        MidiMessage message;
        message.instance = output;
        message.time = now;
        message.status = status;
        message.data1 = data1;
        service.sendMessages(&message, 1);
    };
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        // Control change (0xB0 + channel) with controller 120 and then 69, followed by a note-off
        // (0x80 + channel) for every note from 0 to 127.
        send(static_cast<std::uint8_t>(0xB0 + channel), 120);
        send(static_cast<std::uint8_t>(0xB0 + channel), 69);
        for (int note = 0; note < 128; ++note)
            send(static_cast<std::uint8_t>(0x80 + channel), static_cast<std::uint8_t>(note));
    }
}

void IArveloSequencer::toggleMetronome()
{
    const IColor red(255, 0, 0);
    // The metronome's colour is its state. Red means off, so a click turns it green and on; any
    // other colour turns it red and off. Without an engine, only the colour changes.
    if (m_MetronomeColor == red) {
        setMetronomeColor(IColor(0, 255, 0));
        if (m_Transport.engine() != nullptr)
            m_Transport.engine()->metronome().setOn(1);
    } else {
        setMetronomeColor(red);
        if (m_Transport.engine() != nullptr)
            m_Transport.engine()->metronome().setOn(0);
    }
}

void IArveloSequencer::forwardBar()
{
    if (m_Transport.engine() == nullptr)
        return;
    // moveBars returns -1 when no further bar exists in that direction.
    if (m_Transport.engine()->moveBars(1) == -1)
        showMessageBox(this, QStringLiteral("Arvelo Sequencer"),
                       QStringLiteral("You have hit the end of sequence"), IMessageBoxKind::error);
}

void IArveloSequencer::backBar()
{
    if (m_Transport.engine() == nullptr)
        return;
    if (m_Transport.engine()->moveBars(-1) == -1)
        showMessageBox(this, QStringLiteral("Arvelo Sequencer"),
                       QStringLiteral("You have hit the beginning of the sequence"), IMessageBoxKind::error);
}

void IArveloSequencer::tempoSpinChanged()
{
    // Only the user's changes arrive here: the window blocks the field's signals while it shows a
    // tempo that came from the engine or the song. The song's own tempo events stay as they are.
    if (m_Transport.engine() != nullptr)
        m_Transport.engine()->setTempo(m_TempoSpin->value());
}

void IArveloSequencer::showComments()
{
    m_Comments->showComments();
}

void IArveloSequencer::initializeMIDISystem()
{
    // The four steps run in order, and the first failure that checkMidiError treats as fatal stops
    // the rest. The saved ports are chosen only after all four steps succeed.
    if (checkMidiError(m_RealTimeMidi->enableHardware()) != 0)
        return;
    if (checkMidiError(m_RealTimeMidi->createInstances()) != 0)
        return;
    if (checkMidiError(m_RealTimeMidi->startTimer()) != 0)
        return;
    if (checkMidiError(m_RealTimeMidi->addLinks()) != 0)
        return;
    m_Ports->selectSavedPorts();
}

int IArveloSequencer::checkMidiError(int code)
{
    // This returns 0 on success. Once MIDI has failed it also returns 0 without showing anything,
    // so only the first fatal error opens a dialog.
    if (code == 0 || m_MidiFailed != 0)
        return 0;
    auto dialog = std::make_unique<IError>(code, CommandIds::windowId, nullptr, nullptr);
    // m_ErrorDialog points at the dialog only while it is open.
    m_ErrorDialog = dialog.get();
    dialog->initializePart();
    dialog->exec();
    dialog.reset();
    m_ErrorDialog = nullptr;
    // A driver that can only receive is not fatal: recording is disabled and start-up carries on.
    if (code == midiservice::kCanOnlyReceive) {
        m_RecordPossible = false;
        refreshCommandStates();
        return 0;
    }
    // Any other error is fatal: from here on midiPorts returns null.
    m_MidiFailed = 1;
    return 1;
}

int IArveloSequencer::tempoEchoGuard() const
{
    // This is 0 while the tempo field's signals are blocked, that is, while the window shows a
    // tempo from the engine or the song; otherwise it is 1.
    return m_TempoSpin->signalsBlocked() ? 0 : 1;
}
