// File > Convert: the sequence in memory becomes type 0, type 1 or an own-format sequence. The
// conversions themselves belong to the model; the window lends them its tracks, disarms and
// forgets the selected row before tracks go, and shows each new track's channel in its row.
#include "mainwindow/IArveloSequencer.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/IArveloSequencerSequenceHost.h"
#include "model/Conversion.h"
#include "model/TrackChunk.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IWaitPointer.h"
#include "services/GridColumns.h"

#include <optional>

namespace
{

enum class Target { type0, type1, own };

// Whether the conversion will put new tracks in place of the current ones (and not only change
// the tag, refuse, or find nothing to convert).
bool replacesTracks(Target target, Sequence& sequence)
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

} // namespace

void IArveloSequencer::convertSequence(int target)
{
    const auto to = static_cast<Target>(target);
    SequenceHost host(*this);
    Sequence& sequence = m_Document.sequenceToConvert();
    // An empty sequence only gets its message.
    std::optional<IWaitPointer> wait;
    if (sequence.hasEvents())
        wait.emplace();
    const bool replacing = replacesTracks(to, sequence);
    if (replacing)
        aboutToReplaceTracks();
    // The model reports an empty sequence and refuses what it cannot convert itself.
    switch (to) {
    case Target::type0:
        ::convertToType0(sequence, host);
        break;
    case Target::type1:
        ::convertToType1(sequence, host);
        break;
    case Target::own:
        ::convertToOwnFormat(sequence, host);
        break;
    }
    host.sequenceChanged();
    // The new tracks start where an opened sequence's do: the engine rewinds over them and places
    // their play cursors, so Play plays them from bar 1.
    if (replacing && m_Transport.engine() != nullptr)
        m_Transport.engine()->reset();
    // The views learnt that the tracks were replaced as the conversion began; the maps come with
    // the new conductor track.
    if (host.refreshAsked() || replacing)
        m_Document.changes.mapsChanged();
    if (!replacing)
        return;
    m_SelectedRow = -1;
    if (m_Document.sequence().fileType == 1) {
        // One row per track, as a file read from disk gets: a row without a track could be
        // selected and deleted, and Track > Add would put its track's row below the empty ones,
        // out of reach of the track it shows.
        const int rows = static_cast<int>(m_Document.tracks().numberOfElements());
        if (rows >= 1 && m_TrackGrid->numberOfRows() != rows) {
            m_TrackGrid->removeAll();
            m_TrackGrid->setDimensions(rows, GridColumn::Count);
            setUpTrackGrid(rows - 1);
        }
        // The rows of a type 1 sequence show their tracks' channels, programs and banks, as a
        // file read from disk shows them, not what a fresh grid proposes for its rows.
        m_GridView->showAll();
    }
}

void IArveloSequencer::convertToType0()
{
    convertSequence(static_cast<int>(Target::type0));
}

void IArveloSequencer::convertToType1()
{
    convertSequence(static_cast<int>(Target::type1));
}

void IArveloSequencer::convertToTypeA()
{
    convertSequence(static_cast<int>(Target::own));
}

bool IArveloSequencer::convertForSave(const std::string& tag)
{
    SequenceHost host(*this);
    Sequence& sequence = m_Document.sequenceToConvert();
    const bool own = tag == Sequence::kOwnTag;
    const bool restructures = own && replacesTracks(Target::own, sequence);
    if (!sequence.hasEvents()) {
        // Nothing to convert: an empty sequence only takes the format it is saved in.
        sequence.fileFormatTag = tag;
        showFileTypeMenus(host, sequence);
        return true;
    }
    if (restructures &&
        showMessageBox(
            this, QStringLiteral("Arvelo Sequencer"),
            QStringLiteral("The own format (.arv) holds type 1 sequences: saving converts this type 0 "
                           "sequence to type 1, one track per channel. Convert and save?"),
            IMessageBoxKind::question) != IMessageBoxReply::yes)
        return false;
    convertSequence(static_cast<int>(own ? Target::own : Target::type1));
    return m_Document.sequence().fileFormatTag == tag;
}
