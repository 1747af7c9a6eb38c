#pragma once
// The track grid of the main window: a title row and a row for each track, twelve columns of the
// track's settings (GridColumns.h), which row is selected and which shows the armed track. This
// class alone writes the grid, and it follows the song's notices alone: a new song lays it out
// afresh (a row for every track, its font, widths, titles, alignments, colours and the texts of a
// track that no setting has changed yet), an added track gets a row of its own, a deleted track's
// row goes and the rows below take their new numbers, and a changed track's row shows its
// settings again. A window that changes a track tells the song, never the grid.
//
// Rows and tracks: row r shows the track at position r and the number r - 1 (the conductor,
// position 1, has no row); in a type 0 song row 2 stands for the one track. A cell whose text
// already shows the track's value keeps its text, so a row keeps the spelling the layout gave it
// ("1" and "  1" are both channel 1).
//
// A click selects the row of a track (dark grey, white text in columns 2 to 10), and the window's
// commands that act on a track take the selected one from here. The armed track is the engine's
// record track (TransportController::recordTrack): a double click on a row's arm cell arms its
// track there, or disarms it, and the rows show the mark; a row shows it again from there on each
// notice of its track. A double click on the mute cell mutes or unmutes the track, and on any other
// cell of a track's row opens the track properties dialog on it (in a type 0 song, whose one track
// has no properties of its own, it says why not). The colours are those of the settings block,
// read again when recolor is asked for.
//
// Thread 1 only.
#include "services/SongChanges.h"

#include <string>

class ICellGrid;
class IMidiTrack;
class ISongEditor;
class ITrackPropertiesWindow;
class QWidget;
class TransportController;
struct SequencerSettings;

class TrackGrid final : private ISongObserver
{
  public:
    // The grid's clicks go to `owner` as commands (ICellGrid::clickCommand, doubleClickCommand),
    // which it hands to clicked and doubleClicked. The song, the settings and the transport must
    // outlive the grid; the rows are laid out with the song's first notice.
    TrackGrid(QWidget* owner, ISongEditor& song, const SequencerSettings& settings,
              TransportController& transport);
    // Deletes the control, which the owner's layout holds as a child until then.
    ~TrackGrid() override;
    TrackGrid(const TrackGrid&) = delete;
    TrackGrid& operator=(const TrackGrid&) = delete;

    // The control, for the window's layout, its drop target and its pop-up menu.
    ICellGrid& cells() const { return *m_Cells; }
    // The dialog a double click opens on a track (null: none); it reads the control's rows, so it
    // is made after the grid.
    void setTrackProperties(ITrackPropertiesWindow* dialog) { m_TrackProperties = dialog; }

    // The selected row (-1: none) and its track (null: none).
    int selectedRow() const { return m_SelectedRow; }
    const IMidiTrack* selectedTrack() const;
    // The row that shows the armed track; -1 when no track is armed.
    int armedRow() const;

    // A click on a cell: a row that shows a track becomes the selected one.
    void clicked();
    // A double click, after the click that selected its row: the arm cell arms the row's track or
    // disarms it, the mute cell mutes or unmutes it, any other cell opens its properties.
    void doubleClicked();
    // The colours of the settings block as it is now; the selected and the armed row keep their
    // marks.
    void recolor();
    // Programs are shown from 1 when `oneBased` is non-zero, else from 0; a change shows every row's
    // program again.
    void setProgramNumbering(int oneBased);

  private:
    // Every track is about to go: no track stays armed or selected.
    void tracksReplaced() override;
    // A row for each track of the new song, each showing its track.
    void songReplaced() override;
    void trackAdded(const IMidiTrack& track) override;
    void trackDeleting(const IMidiTrack& track) override;
    void trackChanged(const IMidiTrack& track) override { showTrack(track); }
    // A deletion's renumbered tracks are told here too; their rows are renumbered already.
    void trackSettingsChanged(const IMidiTrack& track) override { showTrack(track); }

    // The track a row shows, or null (the title row, a row beyond the tracks).
    const IMidiTrack* trackOfRow(int row) const;
    // The row that shows the track, or -1.
    int rowOf(const IMidiTrack& track) const;

    // --- Layout ---
    void layOut();
    // The font, widths, titles, alignments, colours and default texts of n track rows.
    void setUp(int n);
    void setLayout();
    void setAlignments();
    // A row appended for a new track: its colours and default texts.
    void formatAddedRow(int row);

    // --- Values ---
    void showTrack(const IMidiTrack& track);
    void showAll();
    void showRow(int row, const IMidiTrack& track);
    // Writes a number ("-" for -1) unless the cell already shows it.
    void showNumber(int row, int column, int value, const std::string& text);
    void showText(int row, int column, const std::string& text);

    // --- Selection and arming ---
    bool rowShowsArmed(int row) const;
    void markArmed(int row);
    // The mark a double click takes away, and the one a change of the track took with it.
    void markDisarmed(int row, const char* text);
    void toggleArming(int row, const IMidiTrack& track);
    void highlightRow(int row);
    void restoreRowColors(int row);
    void openTrackProperties(int row, int column);

    ICellGrid* m_Cells;
    ISongEditor& m_Song;
    const SequencerSettings& m_Settings;
    TransportController& m_Transport;
    ITrackPropertiesWindow* m_TrackProperties = nullptr;
    int m_ProgramNumbering = 0;
    int m_SelectedRow = -1;
    SongSubscription m_Subscription;
};
