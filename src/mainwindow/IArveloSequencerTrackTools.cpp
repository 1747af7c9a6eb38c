// The editing commands that live with the editing windows (src/editing): the bar-range commands,
// Quantize and the scrap viewer, Track > Copy and Merge, Edit > Rechannel and Options > Data
// Filter. The main window hands them what they reach of it and the selected track; each changes
// the song through its document, which tells the views.
#include "mainwindow/IArveloSequencer.h"
#include "mainwindow/IArveloSequencerHosts.h"

#include "editing/BarToolCommands.h"
#include "editing/TrackToolCommands.h"
#include "platform/ui/IMessageBox.h"

namespace
{

constexpr const char* selectFirst = "You must select a track first";

} // namespace

const IMidiTrack* IArveloSequencer::selectedTrackOrRefuse(const char* refusal)
{
    const IMidiTrack* track = m_Grid->selectedTrack();
    if (track == nullptr)
        showMessageBox(this, QStringLiteral("Arvelo Sequencer"), QString::fromLatin1(refusal),
                       IMessageBoxKind::error);
    return track;
}

BarToolContext IArveloSequencer::barToolContext()
{
    BarToolContext context;
    context.owner = this;
    context.scrap = &scrap;
    context.song = &m_Document;
    context.transport = &m_Hosts->transportState();
    context.openDataFilter = [this] { openDataFilter(); };
    context.filters = &m_EditFilters;
    context.screenWidth = m_ScreenWidth;
    return context;
}

void IArveloSequencer::runBarTool(const char* refusal, bool (*tool)(const BarToolContext&, const IMidiTrack&))
{
    if (const IMidiTrack* track = selectedTrackOrRefuse(refusal))
        tool(barToolContext(), *track);
}

void IArveloSequencer::cutBars()
{
    runBarTool(selectFirst, cutTrackBars);
}

void IArveloSequencer::deleteBars()
{
    runBarTool(selectFirst, deleteTrackBars);
}

void IArveloSequencer::copyBars()
{
    if (const IMidiTrack* track = selectedTrackOrRefuse(selectFirst))
        copyTrackBars(barToolContext(), *track);
}

void IArveloSequencer::paste()
{
    runBarTool(selectFirst, pasteIntoTrack);
}

void IArveloSequencer::quantizeTrack()
{
    runBarTool("You must select a track to quantize", quantizeTrackEvents);
}

void IArveloSequencer::showScrapViewer()
{
    viewScrap(barToolContext());
}

TrackToolContext IArveloSequencer::trackToolContext()
{
    TrackToolContext context;
    context.owner = this;
    context.song = &m_Document;
    context.transport = &m_Hosts->transportState();
    context.selectedRow = m_Grid->selectedRow();
    context.screenWidth = m_ScreenWidth;
    context.filters = &m_EditFilters;
    return context;
}

void IArveloSequencer::runTrackTool(bool (*tool)(const TrackToolContext&))
{
    tool(trackToolContext());
}

void IArveloSequencer::openDataFilter()
{
    editDataFilter(trackToolContext());
}
