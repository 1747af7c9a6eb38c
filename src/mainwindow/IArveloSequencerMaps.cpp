// The main window's side of the tempo and meter maps and the event list: the commands that open
// them, and the tempo field's part in the tempo map.
#include "mainwindow/IArveloSequencer.h"
#include "mainwindow/IArveloSequencerHosts.h"

#include "mainwindow/IMeterField.h"
#include "maps/IMapWindowsOpener.h"
#include "model/IMidiTrack.h"
#include "model/MapRows.h"

#include "platform/ui/IMessageBox.h"
#include "platform/ui/IWaitPointer.h"

#include <QLineEdit>
#include <QSpinBox>

IMapWindows& IArveloSequencer::mapWindows()
{
    if (m_MapOpener == nullptr) {
        m_MapOpener = std::make_unique<IMapWindowsOpener>(m_Document.tracks(), this, midiPorts(),
                                                          m_ScreenWidth, &m_Hosts->modifiedFlag(),
                                                          &m_Hosts->transportState(), &m_Document.changes);
        m_WindowServices.maps = m_MapOpener.get();
    }
    return *m_MapOpener;
}

void IArveloSequencer::openMapWindow(unsigned long id)
{
    // The maps rewrite the conductor track and its play list, which the engine reads while it runs.
    if (transportRunning())
        return;
    mapWindows();
    if (id == CommandIds::tempoMapItem) {
        if (m_MapOpener->openTempoMap(static_cast<int>(m_Document.sequence.division)) == 1)
            markModified();
        return;
    }
    if (m_MapOpener->openMeterMap(static_cast<int>(m_Document.sequence.division)) != 1)
        return;
    markModified();
    if (m_Document.tracks().numberOfElements() < 1)
        return;
    // The time-signature field shows the meter at the bar of the position display.
    const int bar = std::max(1, m_PositionDisplay->text().section(QLatin1Char(':'), 0, 0).toInt());
    int numerator = 4;
    int denominator = 4;
    m_Document.tracks().elementAtPosition(1)->meterAtBar(bar, numerator, denominator);
    m_MeterField->setText(QStringLiteral("%1/%2").arg(numerator).arg(denominator));
}

void IArveloSequencer::tempoTypedWhileStopped()
{
    // What the user types into the tempo field while stopped is the song's tempo from its start, so
    // the next save writes it at tick 0.
    if (transportRunning() || m_Document.tracks().numberOfElements() < 1)
        return;
    IMidiTrack& conductor = *m_Document.tracks().elementAtPosition(1);
    if (setStartTempo(conductor, m_TempoSpin->value())) {
        markModified();
        m_Document.changes.trackChanged(conductor);
    }
}

void IArveloSequencer::openEventList()
{
    if (m_SelectedRow == -1) {
        showMessageBox(this, QStringLiteral("Arvelo Sequencer"),
                       QStringLiteral("You must select a track to view"), IMessageBoxKind::error);
        return;
    }
    IWaitPointer wait;
    IMidiTrack* track = m_Document.sequence.fileType == 0 && m_Document.tracks().numberOfElements() >= 1
                            ? m_Document.tracks().elementAtPosition(1)
                            : trackOfRow(m_SelectedRow);
    if (track == nullptr || track->eventCount() == 0) {
        wait.restore();
        showMessageBox(this, QStringLiteral("Arvelo Sequencer"), QStringLiteral("Track is empty"),
                       IMessageBoxKind::error);
        return;
    }
    mapWindows().openEventList(*track);
}
