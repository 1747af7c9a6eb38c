// The bar-range commands (Cut, Copy, Paste, Delete), Quantize and the scrap viewer: each opens
// its modal dialog on the selected track; the dialogs do the work and mark the sequence as
// modified themselves. Cut and Copy offer the bars up to the one that holds the track's last
// event, so that their whole range takes the note-off of a note that ends on a bar line.
#include "mainwindow/IArveloSequencer.h"

#include "editing/ICopy.h"
#include "editing/ICut.h"
#include "editing/IPaste.h"
#include "editing/IQuantize.h"
#include "editing/IScrapViewer.h"
#include "model/BarRange.h"
#include "platform/ui/IMessageBox.h"
#include "services/IDataFilterWindow.h"

#include <functional>
#include <utility>

namespace
{

// "Data Filter" in an editing dialog opens the same dialog as Options > Data Filter.
class DataFilterOpener final : public IDataFilterWindow
{
  public:
    // Each bar-tool command builds one of these on its own stack, wrapping a call of
    // handleTrackToolCommand(dataFilterItem), and hands its address to the dialog through
    // EditServices, so the dialog may use it only while exec runs.
    explicit DataFilterOpener(std::function<void()> open) : m_Open(std::move(open)) {}
    void showDataFilter() override { m_Open(); }

  private:
    std::function<void()> m_Open;
};

// Every failed precondition below ends here: the message box names the program, and the command
// then returns without opening any dialog.
void refuse(QWidget* owner, const char* text)
{
    showMessageBox(owner, QStringLiteral("Arvelo Sequencer"), QString::fromLatin1(text),
                   IMessageBoxKind::error);
}

} // namespace

// Must list exactly the ids that handleBarToolCommand handles; a new bar command needs a case in
// both switches, or it is either never routed here or reported as handled while doing nothing.
bool IArveloSequencer::isBarToolCommand(unsigned long id)
{
    switch (id) {
    case quantizeItem:
    case copyItem:
    case pasteItem:
    case scrapBufferItem:
    case deleteItem:
    case cutItem:
        return true;
    default:
        return false;
    }
}

// Returns false for any other id, so the caller can offer the command to its other handlers.
bool IArveloSequencer::handleBarToolCommand(unsigned long id)
{
    switch (id) {
    case quantizeItem:
        quantizeTrack();
        return true;
    case copyItem:
        copyBars();
        return true;
    case pasteItem:
        paste();
        return true;
    case scrapBufferItem:
        showScrapViewer();
        return true;
    case deleteItem:
        deleteBars();
        return true;
    case cutItem:
        cutBars();
        return true;
    default:
        return false;
    }
}

// Mode 0 leaves the ICut dialog as Cut; runCutDialog switches to delete only for mode 1.
void IArveloSequencer::cutBars()
{
    runCutDialog(0);
}

void IArveloSequencer::deleteBars()
{
    runCutDialog(1);
}

// Any mode other than 1 gives a Cut dialog; setDeleteMode is applied after initializePart.
void IArveloSequencer::runCutDialog(int mode)
{
    // A row of -1 means nothing is selected, and trackOfRow may still give null for a selected
    // row, so both cases end in the same refusal.
    IMidiTrack* track = m_SelectedRow == -1 ? nullptr : trackOfRow(m_SelectedRow);
    if (track == nullptr) {
        refuse(this, "You must select a track first");
        return;
    }
    // A result of 0 is taken as an empty track; any other value becomes the last bar the dialog
    // offers.
    const int lastBar = lastRangeBar(*track);
    if (lastBar == 0) {
        refuse(this, "Track is empty");
        return;
    }
    DataFilterOpener filter([this] { handleTrackToolCommand(dataFilterItem); });
    ICut dialog(lastBar, track, &scrap, EditServices{this, this, &filter}, m_ScreenWidth, 15450, nullptr,
                this);
    dialog.initializePart();
    if (mode == 1)
        dialog.setDeleteMode();
    // Only an exec result of 1 reports the track to m_Document.changes; a cancelled dialog leaves
    // the change record as it was.
    if (dialog.exec() == 1)
        m_Document.changes.trackChanged(*track);
}

void IArveloSequencer::copyBars()
{
    IMidiTrack* track = m_SelectedRow == -1 ? nullptr : trackOfRow(m_SelectedRow);
    if (track == nullptr) {
        refuse(this, "You must select a track first");
        return;
    }
    const int lastBar = lastRangeBar(*track);
    if (lastBar == 0) {
        refuse(this, "Track is empty");
        return;
    }
    DataFilterOpener filter([this] { handleTrackToolCommand(dataFilterItem); });
    ICopy dialog(lastBar, track, &scrap, EditServices{this, this, &filter}, m_ScreenWidth, 15550, nullptr,
                 this);
    dialog.initializePart();
    // Unlike Cut, Delete, Paste and Quantize, the exec result is not checked and no track change
    // is reported.
    dialog.exec();
}

void IArveloSequencer::paste()
{
    IMidiTrack* track = m_SelectedRow == -1 ? nullptr : trackOfRow(m_SelectedRow);
    if (track == nullptr) {
        refuse(this, "You must select a track first");
        return;
    }
    // Paste has no last-bar check, since it may target an empty track; it needs only something in
    // the scrap buffer.
    if (scrap.isEmpty()) {
        refuse(this, "Buffer is empty - Nothing to paste");
        return;
    }
    DataFilterOpener filter([this] { handleTrackToolCommand(dataFilterItem); });
    IPaste dialog(track, &scrap, EditServices{this, this, &filter}, m_ScreenWidth, 15650, nullptr, this);
    dialog.initializePart();
    if (dialog.exec() == 1)
        m_Document.changes.trackChanged(*track);
}

void IArveloSequencer::quantizeTrack()
{
    IMidiTrack* track = m_SelectedRow == -1 ? nullptr : trackOfRow(m_SelectedRow);
    if (track == nullptr) {
        refuse(this, "You must select a track to quantize");
        return;
    }
    // Quantize tests trackLength() directly instead of lastRangeBar, and has a refusal text of its
    // own.
    if (track->trackLength() == 0) {
        refuse(this, "There are no events to quantize");
        return;
    }
    // The conductor is the document's track at position 1, or null when there are no tracks at
    // all.
    IMidiTrack* conductor =
        m_Document.tracks().isEmpty() ? nullptr : m_Document.tracks().elementAtPosition(1);
    DataFilterOpener filter([this] { handleTrackToolCommand(dataFilterItem); });
    IQuantize dialog(track, conductor, static_cast<int>(m_Document.sequence.division),
                     EditServices{this, this, &filter}, m_ScreenWidth, 15000, nullptr, this);
    dialog.initializePart();
    if (dialog.exec() == 1)
        m_Document.changes.trackChanged(*track);
}

void IArveloSequencer::showScrapViewer()
{
    // The viewer needs no selected track, only a non-empty scrap buffer.
    if (scrap.isEmpty()) {
        refuse(this, "Scrap buffer is empty");
        return;
    }
    IScrapViewer viewer(&scrap, m_ScreenWidth, 15000, nullptr, this);
    viewer.initializePart();
    viewer.exec();
}
