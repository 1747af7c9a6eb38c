#pragma once
// The commands behind Track > Copy, Edit > Rechannel, Track > Merge and Options > Data Filter:
// each refuses what it cannot do, opens its dialog modally and acts on Ok in one edit of the song,
// whose document marks the song modified and tells the windows that show it (the track properties
// dialog among them, which follows a track changed under it). The main window fills a context with
// what they reach of it.
//
// Grid rows and tracks: row r shows the track at list position r (row 1 holds the titles); in a
// type 0 sequence the single track at position 1 stands for every row.
#include <functional>

struct EditFilters;
class IMidiTrack;
class ISongEditor;
class ITransportState;
class QDialog;
class QWidget;

struct TrackToolContext {
    // The main window: owner of the dialogs and the message boxes.
    QWidget* owner = nullptr;
    // The song they read and change. Null: they change nothing.
    ISongEditor* song = nullptr;
    // Null: the transport never runs. While it runs the commands do nothing (the engine holds the
    // play lists their edits rebuild).
    const ITransportState* transport = nullptr;
    // The grid's selected row (-1: none).
    int selectedRow = -1;
    int screenWidth = 0;
    // The filters Options > Data Filter edits. Null: the dialog edits a pair of its own.
    EditFilters* filters = nullptr;
    // Shows a dialog modally and returns its result; empty: QDialog::exec. Tests answer here.
    std::function<int(QDialog&)> runDialog;
};

// Track > Copy: the selected track's events and the settings of grid columns 3-7, 9 and 10 go to
// the track chosen in the dialog (a deep copy; its mute and volume stay). Refused without a
// selected row and in a type 0 sequence; asks before overwriting a track with events. True when
// the destination changed.
bool copySelectedTrack(const TrackToolContext& context);

// Edit > Rechannel: every channel message of the selected track (track 1 of a type 0 sequence,
// after a warning) moves to the channel chosen in the dialog. True when the track changed.
bool rechannelSelectedTrack(const TrackToolContext& context);

// Track > Merge: the merge dialog on the track list; true when it merged two tracks. Refused in a
// type 0 sequence.
bool mergeSelectedTracks(const TrackToolContext& context);

// Options > Data Filter: the data filter dialog over the context's two filters.
void editDataFilter(const TrackToolContext& context);
