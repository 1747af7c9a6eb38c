// Track > Copy and Merge, Edit > Rechannel and Options > Data Filter: the main window hands the
// commands what they reach of it; the commands and their dialogs live with the editing windows.
#include "mainwindow/IArveloSequencer.h"

#include "editing/TrackToolCommands.h"

bool IArveloSequencer::isTrackToolCommand(unsigned long id)
{
    return id == copyTrackItem || id == mergeTrackItem || id == rechannelItem || id == dataFilterItem;
}

bool IArveloSequencer::handleTrackToolCommand(unsigned long id)
{
    if (!isTrackToolCommand(id))
        return false;
    TrackToolContext context;
    context.owner = this;
    context.grid = m_TrackGrid;
    context.tracks = &m_Document.tracks();
    context.modified = this;
    context.transport = this;
    context.trackEdit = m_TrackEdit;
    context.selectedRow = m_SelectedRow;
    context.fileType = static_cast<int>(m_Document.sequence.fileType);
    context.screenWidth = m_ScreenWidth;

    bool changed = false;
    switch (id) {
    case copyTrackItem:
        changed = copySelectedTrack(context);
        break;
    case rechannelItem:
        changed = rechannelSelectedTrack(context);
        break;
    case mergeTrackItem:
        changed = mergeSelectedTracks(context);
        break;
    default:
        editDataFilter(context);
        break;
    }
    // The bar counter shows the length of the longest track.
    if (changed && m_BarsWindow != nullptr)
        m_BarsWindow->postUpdate();
    // Copy and Merge write into another track than the selected one: every view may be stale.
    if (changed) {
        for (IMidiTrack* track : m_Document.tracks())
            m_Document.changes.trackChanged(*track);
    }
    return true;
}
