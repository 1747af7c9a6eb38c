// The main window's side of the tempo and meter maps and the event list: the commands that open
// them, and the tempo and time-signature fields, which show the song's maps.
#include "mainwindow/IArveloSequencer.h"
#include "mainwindow/IArveloSequencerHosts.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/IArveloSequencerKeySpin.h"
#include "mainwindow/IMeterField.h"
#include "maps/IMapWindowsOpener.h"
#include "model/IMidiTrack.h"
#include "model/SequenceFile.h"

#include "platform/ui/IMessageBox.h"
#include "platform/ui/IWaitPointer.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

IMapWindows& IArveloSequencer::mapWindows()
{
    if (m_MapOpener == nullptr) {
        m_MapOpener = std::make_unique<IMapWindowsOpener>(m_Document, this, midiPorts(), m_ScreenWidth,
                                                          &m_Hosts->transportState());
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
    // Apply is the map's edit of the song; the tempo and time-signature fields follow its notice
    // with the rest.
    const int division = static_cast<int>(m_Document.sequence().division);
    if (id == CommandIds::tempoMapItem)
        m_MapOpener->openTempoMap(division);
    else
        m_MapOpener->openMeterMap(division);
}

void IArveloSequencer::showSongTempoAndMeter()
{
    if (transportRunning())
        return;
    int bpm = 120;
    int numerator = 4;
    int denominator = 4;
    if (const IMidiTimerServices* engine = m_Transport.engine()) {
        bpm = engine->beatsPerMinute();
        engine->meter(numerator, denominator);
    } else if (const IMidiTrack* conductor = m_Document.conductor()) {
        // Without an engine nothing moves from bar 1: the song's opening tempo and meter.
        if (conductor->findTempo(0x51, bpm) != 0 || bpm < 1)
            bpm = 120;
        conductor->meterAtBar(1, numerator, denominator);
    }
    {
        // A tempo that came from the song is not sent back to the engine.
        const QSignalBlocker quiet(m_TempoSpin);
        m_TempoSpin->setValue(bpm);
    }
    m_MeterField->setText(QStringLiteral("%1/%2").arg(numerator).arg(denominator));
}

void IArveloSequencer::followSongKey()
{
    const IMidiTrack* conductor = m_Document.conductor();
    const std::string key = conductor != nullptr ? conductorKeyText(*conductor) : std::string("C+ ");
    if (m_KeySpin->currentText().toStdString() == m_SongKey)
        m_KeySpin->selectText(QString::fromStdString(key));
    m_SongKey = key;
}

void IArveloSequencer::openEventList()
{
    // In a type 0 song the one row stands for the one track.
    const IMidiTrack* track = m_Grid->selectedTrack();
    if (track == nullptr) {
        showMessageBox(this, QStringLiteral("Arvelo Sequencer"),
                       QStringLiteral("You must select a track to view"), IMessageBoxKind::error);
        return;
    }
    IWaitPointer wait;
    if (track->eventCount() == 0) {
        wait.restore();
        showMessageBox(this, QStringLiteral("Arvelo Sequencer"), QStringLiteral("Track is empty"),
                       IMessageBoxKind::error);
        return;
    }
    mapWindows().openEventList(*track);
}
