#pragma once
// The track grid of the main window as a view of the song. Each track row shows its track's own
// settings (name, channel, the program and bank it starts with, transposition, mute, loop count,
// port and volume), written here from the track on every notice of the song and nowhere else:
// a window that changes a track tells the song, and the row follows. The record-arm mark and the
// track number are the window's own and stay its to write.
//
// A cell whose text already shows the track's value keeps its text, so a row keeps the spelling
// the grid's set-up gave it ("1" and "  1" are both channel 1).
#include "services/SongChanges.h"

#include <functional>
#include <string>

class ICellGrid;
class IMidiTrack;

class TrackGridView final : private ISongObserver
{
  public:
    // The track a grid row shows, or null for a row that shows none.
    using TrackOfRow = std::function<const IMidiTrack*(int row)>;
    // Lays the grid out afresh, a row for every track of the song, with the texts and colours of
    // rows that no track has set yet.
    using LayOut = std::function<void()>;
    // Programs are shown from 1 when the numbering is 1, else from 0; it is read at each notice.
    TrackGridView(ICellGrid& grid, TrackOfRow trackOfRow, LayOut layOut, const int& patchNumbering);

    // Follows the song's notices (null: none).
    void follow(SongChanges* changes) { m_Song.attach(changes, *this); }
    // The rows that show the track, or every row.
    void showTrack(const IMidiTrack& track);
    void showAll();

  private:
    void trackAdded(const IMidiTrack& track) override { showTrack(track); }
    void trackChanged(const IMidiTrack& track) override { showTrack(track); }
    void trackSettingsChanged(const IMidiTrack& track) override { showTrack(track); }
    // A new song gets a row for each track, each showing its track.
    void songReplaced() override
    {
        m_LayOut();
        showAll();
    }

    void showRow(int row, const IMidiTrack& track);
    // Writes a number ("-" for -1) unless the cell already shows it.
    void showNumber(int row, int column, int value, const std::string& text);
    void showText(int row, int column, const std::string& text);

    ICellGrid& m_Grid;
    TrackOfRow m_TrackOfRow;
    LayOut m_LayOut;
    const int& m_PatchNumbering;
    SongSubscription m_Song;
};
