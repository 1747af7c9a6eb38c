// The main window's side of the step recorder: its menu command records into the track armed for
// recording.
#include "mainwindow/IArveloSequencer.h"

#include "livetools/IStepRecord.h"
#include "model/IMidiTrack.h"

#include "platform/ui/IMessageBox.h"

void IArveloSequencer::stepRecordCommand()
{
    // The recorder's Ok is an edit of the track, which the song takes only while the transport
    // stands.
    if (transportRunning() || m_Transport.engine() == nullptr)
        return;
    const IMidiTrack* track = m_Transport.recordTrack();
    if (track == nullptr) {
        // A selected row is not yet a target: say how it becomes one.
        const QString text = m_Grid->selectedTrack() != nullptr
                                 ? QStringLiteral("The selected track is not armed for step recording: "
                                                  "double-click its Pc cell to arm it")
                                 : QStringLiteral("You must select a track for step recording");
        showMessageBox(this, QStringLiteral("Step Recording"), text, IMessageBoxKind::error);
        return;
    }
    // Ok hands the notes to the song, which marks itself modified and tells the views.
    openStepRecorder(*track);
}

int IArveloSequencer::openStepRecorder(const IMidiTrack& track)
{
    IStepRecord dialog(15900, nullptr, this, m_RealTimeMidi.get(), &m_Document, &track, m_ScreenWidth);
    dialog.initializePart();
    return dialog.exec();
}
