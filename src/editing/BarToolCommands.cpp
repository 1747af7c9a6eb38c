/*
 * Runs the bar tool dialogs on a track: cut, delete, copy, paste, quantize and the scrap viewer.
 * Each entry point first refuses empty input with an error box (a track with no bars or events, a
 * missing or empty scrap), then builds its dialog with the context's scrap, screen width and
 * owner, calls initializePart, and runs it. The range and paste dialogs reach the data filter
 * through a DataFilterOpener that lives only for that call. The bool results are true only when
 * the dialog returned 1.
 */
#include "editing/BarToolCommands.h"

#include "editing/EditServices.h"
#include "editing/ICopy.h"
#include "editing/ICut.h"
#include "editing/IPaste.h"
#include "editing/IQuantize.h"
#include "editing/IScrapViewer.h"
#include "model/BarRange.h"
#include "model/IMidiTrack.h"
#include "platform/ui/IMessageBox.h"
#include "services/IDataFilterWindow.h"
#include "services/ISongEditor.h"

#include <QDialog>

namespace
{

// The dialogs' ids, under which their controls and help are found.
constexpr unsigned long cutDialogId = 15450;
constexpr unsigned long copyDialogId = 15550;
constexpr unsigned long pasteDialogId = 15650;
// Quantize and the scrap viewer share this id.
constexpr unsigned long toolDialogId = 15000;

// Shows text as an error box over context.owner.
void refuse(const BarToolContext& context, const char* text)
{
    showMessageBox(context.owner, QStringLiteral("Arvelo Sequencer"), QString::fromLatin1(text),
                   IMessageBoxKind::error);
}

// When context.runDialog is set, it runs the dialog in place of exec, and its return value is
// taken as the dialog's result.
int run(const BarToolContext& context, QDialog& dialog)
{
    return context.runDialog ? context.runDialog(dialog) : dialog.exec();
}

// The dialogs reach the data filter dialog through this service for as long as they show.
class DataFilterOpener final : public IDataFilterWindow
{
  public:
    // Keeps only a reference, so the context must outlive the opener; here both live within one
    // call.
    explicit DataFilterOpener(const BarToolContext& context) : m_Context(context) {}
    void showDataFilter() override
    {
        // Without an openDataFilter callback, a request to show the data filter does nothing.
        if (m_Context.openDataFilter)
            m_Context.openDataFilter();
    }
    EditFilters filters() const override
    {
        // Without filters in the context, default-constructed EditFilters are given.
        return m_Context.filters != nullptr ? *m_Context.filters : EditFilters{};
    }
    // The services point at this opener, so they must not be used once the dialog has returned and
    // the opener is gone.
    EditServices services() { return EditServices{m_Context.song, m_Context.transport, this}; }

  private:
    const BarToolContext& m_Context;
};

// The bar the range dialogs offer last; 0 (after saying so) for an empty track.
int lastBarOrRefuse(const BarToolContext& context, const IMidiTrack& track)
{
    const int lastBar = lastRangeBar(track);
    // lastRangeBar gives 0 for an empty track.
    if (lastBar == 0)
        refuse(context, "Track is empty");
    return lastBar;
}

bool runCutDialog(const BarToolContext& context, const IMidiTrack& track, bool deleteMode)
{
    const int lastBar = lastBarOrRefuse(context, track);
    if (lastBar == 0)
        return false;
    DataFilterOpener filter(context);
    ICut dialog(lastBar, &track, context.scrap, filter.services(), context.screenWidth, cutDialogId, nullptr,
                context.owner);
    dialog.initializePart();
    // Delete mode is switched on after initializePart, so one dialog serves both cut and delete.
    if (deleteMode)
        dialog.setDeleteMode();
    // 1 is QDialog::Accepted; a rejected or closed dialog gives false.
    return run(context, dialog) == 1;
}

} // namespace

bool cutTrackBars(const BarToolContext& context, const IMidiTrack& track)
{
    return runCutDialog(context, track, false);
}

bool deleteTrackBars(const BarToolContext& context, const IMidiTrack& track)
{
    return runCutDialog(context, track, true);
}

void copyTrackBars(const BarToolContext& context, const IMidiTrack& track)
{
    const int lastBar = lastBarOrRefuse(context, track);
    if (lastBar == 0)
        return;
    DataFilterOpener filter(context);
    ICopy dialog(lastBar, &track, context.scrap, filter.services(), context.screenWidth, copyDialogId,
                 nullptr, context.owner);
    dialog.initializePart();
    // The copy dialog's result is ignored, since copying leaves the track unchanged.
    run(context, dialog);
}

bool pasteIntoTrack(const BarToolContext& context, const IMidiTrack& track)
{
    // A null scrap counts as empty.
    if (context.scrap == nullptr || context.scrap->isEmpty()) {
        refuse(context, "Buffer is empty - Nothing to paste");
        return false;
    }
    DataFilterOpener filter(context);
    IPaste dialog(&track, context.scrap, filter.services(), context.screenWidth, pasteDialogId, nullptr,
                  context.owner);
    dialog.initializePart();
    return run(context, dialog) == 1;
}

bool quantizeTrackEvents(const BarToolContext& context, const IMidiTrack& track)
{
    if (track.trackLength() == 0) {
        refuse(context, "There are no events to quantize");
        return false;
    }
    // The conductor is the song's first track; it is null without a song or tracks.
    const IMidiTrack* conductor = context.song == nullptr || context.song->tracks().isEmpty()
                                      ? nullptr
                                      : context.song->tracks().firstElement();
    // Without a song, the quantize dialog works at 480 ticks per quarter.
    const int division = context.song != nullptr ? static_cast<int>(context.song->sequence().division) : 480;
    DataFilterOpener filter(context);
    IQuantize dialog(&track, conductor, division, filter.services(), context.screenWidth, toolDialogId,
                     nullptr, context.owner);
    dialog.initializePart();
    return run(context, dialog) == 1;
}

void viewScrap(const BarToolContext& context)
{
    if (context.scrap == nullptr || context.scrap->isEmpty()) {
        refuse(context, "Scrap buffer is empty");
        return;
    }
    IScrapViewer viewer(context.scrap, context.screenWidth, toolDialogId, nullptr, context.owner);
    viewer.initializePart();
    run(context, viewer);
}
