#pragma once
// The commands behind Edit > Cut, Copy, Paste, Delete and Quantize and View > Scrap Buffer: each
// refuses what it cannot do, opens its dialog modally on the track it is given, and says whether
// the track changed. The dialogs change the song themselves, each Ok in one edit of it, which
// brings the views and what the engine plays up to date. The main window fills a context with
// what they reach of it and hands them the selected track.
#include <functional>

class IMidiTrack;
class ISongEditor;
class ITransportState;
class QDialog;
class QWidget;
struct EditFilters;
struct Scrap;

struct BarToolContext {
    // The main window: owner of the dialogs and the message boxes.
    QWidget* owner = nullptr;
    // Where Cut and Copy put the bars and Paste takes them from.
    Scrap* scrap = nullptr;
    // The song the track belongs to, which the dialogs change and whose division Quantize uses.
    // Null: the dialogs open, but their Ok changes nothing.
    ISongEditor* song = nullptr;
    // Null: the transport never runs. While it runs the dialogs refuse to edit.
    const ITransportState* transport = nullptr;
    // Opens Options > Data Filter, which the dialogs' own Data Filter button shows. Empty: the
    // filters are used as they stand.
    std::function<void()> openDataFilter;
    // The filters in force, which Options > Data Filter edits. Null: the defaults.
    const EditFilters* filters = nullptr;
    int screenWidth = 0;
    // Shows a dialog modally and returns its result; empty: QDialog::exec. Tests answer here.
    std::function<int(QDialog&)> runDialog;
};

// Edit > Cut and Edit > Delete: the bars chosen in the dialog leave the track (Cut keeps them in
// the scrap). The dialog offers the bars up to the one that holds the track's last event, so that
// its whole range takes the note-off of a note that ends on a bar line. Refused for an empty
// track. True when the dialog closed with Ok.
bool cutTrackBars(const BarToolContext& context, const IMidiTrack& track);
bool deleteTrackBars(const BarToolContext& context, const IMidiTrack& track);

// Edit > Copy: the bars chosen go into the scrap; the track stays as it is. Refused for an empty
// track.
void copyTrackBars(const BarToolContext& context, const IMidiTrack& track);

// Edit > Paste: the scrap goes into the track where the dialog says. Refused while the scrap is
// empty. True when the dialog closed with Ok.
bool pasteIntoTrack(const BarToolContext& context, const IMidiTrack& track);

// Edit > Quantize: the track's events moved to the grid the dialog sets. Refused for a track
// without events. True when the dialog closed with Ok.
bool quantizeTrackEvents(const BarToolContext& context, const IMidiTrack& track);

// View > Scrap Buffer: the scrap viewer. Refused while the scrap is empty.
void viewScrap(const BarToolContext& context);
