// The track commands of the main window (Track > Add, Delete and Append, Edit > Erase and Erase
// Data Only), the test the conversions make, and the track properties dialog that lives as long as
// the window.
#include "mainwindow/IArveloSequencer.h"
#include "mainwindow/IArveloSequencerHosts.h"

#include "editing/ITrackEdit.h"
#include "engine/IMidiTimerServices.h"
#include "midi/IRealTimeMidi.h"
#include "model/PatchFile.h"
#include "model/TrackSettings.h"
#include "platform/IException.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"

#include <QApplication>

#include <memory>
#include <string>

namespace
{

const QString productTitle = QStringLiteral("Arvelo Sequencer");

void refuse(QWidget* owner, const char* text)
{
    showMessageBox(owner, productTitle, QString::fromLatin1(text), IMessageBoxKind::error);
}

bool confirmed(QWidget* owner, const QString& title, const QString& text)
{
    return showMessageBox(owner, title, text, IMessageBoxKind::question) == IMessageBoxReply::yes;
}

IColor colorOf(const SequencerSettings& settings, SequencerSettings::Color which)
{
    return IColor(static_cast<unsigned long>(settings.color(which)));
}

} // namespace

void IArveloSequencer::createTrackEdit()
{
    // Without MIDI the dialog sends nothing and offers only the default port.
    auto* dialog = new ITrackEdit(&m_Grid->cells(), midiPorts(), m_Document, m_ScreenWidth,
                                  CommandIds::trackEditWindowId, nullptr, this);
    m_TrackEdit = dialog;
    m_Grid->setTrackProperties(dialog);
    // The lists must be there before the dialog reads its program names.
    buildPatchFile();
    dialog->setColors(colorOf(m_Settings, SequencerSettings::TitleBack),
                      colorOf(m_Settings, SequencerSettings::TitleFore));
    dialog->initializePart();
    dialog->setTransportState(&m_Hosts->transportState());
}

void IArveloSequencer::buildPatchFile()
{
    try {
        ::buildPatchFile(patchFileName);
    } catch (const IAccessError& error) {
        // The program numbers still show; only their names are missing.
        showMessageBox(this, QString(), QString::fromUtf8(error.text()), IMessageBoxKind::error);
    }
}

bool IArveloSequencer::checkForValidSequence() const
{
    for (const IMidiTrack* track : m_Document.tracks()) {
        if (track->eventCount() > 0)
            return true;
    }
    return false;
}

void IArveloSequencer::addNewTrack()
{
    if (m_Document.sequence().fileType == 0) {
        refuse(this, "Cannot add track to Type 0 MIDI file");
        return;
    }
    if (transportRunning())
        return;
    // Position, number and grid row of the new track are one value.
    const int position = static_cast<int>(m_Document.tracks().numberOfElements()) + 1;
    // A new track plays and records on channel 1. The grid, the bar counter and the mixer follow
    // the notice with every other view.
    m_Document.edit([this, position](SongWriter& song) {
        auto track = std::make_unique<IMidiTrack>(position, static_cast<int>(m_Document.sequence().division));
        track->setChannel(0);
        song.addTrack(std::move(track));
        return true;
    });
}

void IArveloSequencer::deleteTrack()
{
    const IMidiTrack* track = selectedTrackOrRefuse("You must select a track to delete");
    if (track == nullptr)
        return;
    // A type 0 sequence has one track, which every command of such a sequence needs.
    if (m_Document.sequence().fileType == 0) {
        refuse(this, "Cannot delete track from Type 0 MIDI file");
        return;
    }
    if (transportRunning())
        return;
    // A warning sound before a question whose Yes cannot be undone (the desktop's own bell).
    QApplication::beep();
    // The track by the number and the name the grid shows for it, so that the user sees which one goes.
    const ICellGrid& grid = m_Grid->cells();
    const int row = m_Grid->selectedRow();
    const QString number = QString::fromStdString(grid.cellText(row, GridColumn::Number)).trimmed();
    const QString name = QString::fromStdString(grid.cellText(row, GridColumn::Name)).trimmed();
    const QString question =
        QStringLiteral("Are you sure you want to delete track ") + number +
        (name.isEmpty() ? QString() : QStringLiteral(" \"") + name + QStringLiteral("\"")) +
        QStringLiteral("?\nDeletion is permanent!!");
    if (!confirmed(this, QStringLiteral("Track Delete"), question))
        return;
    // Every window on the track closes while it is still there, its row goes and the engine
    // records into it no more; the tracks after it move up a number, and the windows that show a
    // number follow.
    m_Document.edit([track](SongWriter& song) {
        song.deleteTrack(*track);
        return true;
    });
}

void IArveloSequencer::emptyTrack()
{
    const IMidiTrack* track = selectedTrackOrRefuse("You must select a track to empty");
    if (track == nullptr || transportRunning())
        return;
    const QString question = QStringLiteral("Are you sure you want to erase and undefine this track?\n") +
                             QString(13, u' ') + QStringLiteral("Erasure is permanent!");
    if (!confirmed(this, productTitle, question))
        return;
    // An erased track is no longer a record target: the engine records into it no more, and its
    // row shows it with the notice.
    if (m_Transport.recordTrack() == track)
        m_Transport.setRecordTrack(nullptr);
    // Undefined: the track loses its name too; its row follows the notice.
    m_Document.edit([track](SongWriter& song) {
        IMidiTrack& erased = song.events(*track);
        erased.clear();
        erased.setName("");
        erased.setNameBytes("");
        return true;
    });
}

void IArveloSequencer::eraseDataOnly()
{
    const IMidiTrack* track = selectedTrackOrRefuse("You must select a track to erase data from");
    if (track == nullptr || transportRunning())
        return;
    if (!confirmed(this, productTitle,
                   QStringLiteral("Are you sure you want to erase the data from this track?")))
        return;
    // Clearing resets the track's settings with its events, the program and bank among them; the
    // settings stay, as the row still shows them.
    m_Document.edit([track](SongWriter& song) {
        IMidiTrack& erased = song.events(*track);
        const HeldTrackSettings settings = HeldTrackSettings::of(erased);
        erased.clear();
        settings.restoreTo(erased);
        return true;
    });
}

void IArveloSequencer::appendTrack()
{
    const IMidiTrack* track = selectedTrackOrRefuse("You must select a track to append");
    if (track == nullptr || transportRunning())
        return;
    if (!confirmed(this, productTitle, QStringLiteral("Do you want to append this track to itself?")))
        return;
    m_Document.edit([track](SongWriter& song) { return song.events(*track).repeat() > 0; });
}

ITrackEdit* IArveloSequencer::trackEdit() const
{
    return static_cast<ITrackEdit*>(m_TrackEdit);
}
