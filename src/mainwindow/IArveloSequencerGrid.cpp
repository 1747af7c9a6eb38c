// What reaches the main window as commands from its track grid and its engine front: the grid's
// clicks and double clicks, which it hands to the grid, and the engine's notifications; and the
// settings the settings notebook applied.
#include "mainwindow/IArveloSequencer.h"
#include "mainwindow/IArveloSequencerProfileHost.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/IMeterField.h"
#include "platform/IException.h"
#include "platform/ui/ICellGrid.h"

#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <cstdio>

namespace
{

IColor colorOf(const SequencerSettings& settings, SequencerSettings::Color which)
{
    return IColor(static_cast<unsigned long>(settings.color(which)));
}

} // namespace

bool IArveloSequencer::transportRunning() const
{
    // A paused playback still holds the tracks: the Pause button stays down while it lasts.
    if (m_Transport.engine() == nullptr)
        return false;
    const auto status = m_Transport.engine()->status();
    return status.playing || status.recording || button(CommandIds::pauseButton)->isChecked();
}

void IArveloSequencer::applySettings()
{
    if (m_Settings.colorsChanged == 1) {
        m_Settings.colorsChanged = 0;
        m_Grid->recolor();
        if (m_TrackEdit != nullptr)
            m_TrackEdit->setLabelColors(colorOf(m_Settings, SequencerSettings::TitleBack).asRGBLong(),
                                        colorOf(m_Settings, SequencerSettings::TitleFore).asRGBLong());
    }
    // The defaults for new sequences follow every Apply, not only one that changed a colour.
    if (!m_Settings.fileFormat.empty())
        m_Document.setDefaultTag(m_Settings.fileFormat);
    if (m_Settings.division > 0)
        m_Document.setDefaultDivision(m_Settings.division);

    // The program numbering, as the notebook wrote it into SEQUENCE.INI.
    const int oldRange = m_PatchRangeType;
    try {
        ProfileHost profileHost(*this);
        SequencerProfile profile(profileHost);
        profile.applyPatchNames();
        profile.close();
    } catch (const IException&) {
        // A profile edited by hand without the keys keeps the numbering in use.
    }
    if (m_TrackEdit != nullptr)
        m_TrackEdit->setRangeType(m_PatchRangeType, m_PatchListTitle);
    // The Program column shows the tracks' programs in the numbering.
    m_Grid->setProgramNumbering(m_PatchRangeType);
    if (m_PatchRangeType != oldRange) {
        // An open dialog refills its program in the new numbering.
        if (m_TrackEdit != nullptr && m_TrackEdit->isDialogShown() && m_TrackEdit->row() != -1)
            m_TrackEdit->setParams(m_TrackEdit->row(), m_TrackEdit->column());
    }
}

void IArveloSequencer::handleGridAndEngineCommand(const ICommand& command)
{
    switch (command.id()) {
    case ICellGrid::clickCommand:
        m_Grid->clicked();
        break;
    case ICellGrid::doubleClickCommand:
        m_Grid->doubleClicked();
        break;
    case EngineCommand::endOfData: {
        const bool recorded = m_Transport.state() == TransportController::State::recording;
        restoreIdleControls();
        // A recording that ran to the end has had its take kept or dropped by now.
        if (recorded)
            recordingEnded();
        break;
    }
    case EngineCommand::tempoPlayed:
        if (m_Transport.engine() != nullptr) {
            // The played tempo is shown, not sent back to the engine.
            const QSignalBlocker quiet(m_TempoSpin);
            m_TempoSpin->setValue(m_Transport.engine()->beatsPerMinute());
        }
        break;
    case EngineCommand::meterPlayed:
        if (m_Transport.engine() != nullptr) {
            int numerator = 4;
            int denominator = 4;
            m_Transport.engine()->meter(numerator, denominator);
            char text[24];
            std::snprintf(text, sizeof text, "%d/%d", numerator, denominator);
            m_MeterField->setText(QString::fromLatin1(text));
        }
        break;
    case PortChoice::portsChangedCommand:
        m_Ports->tellPortsGone();
        break;
    default:
        break;
    }
}
