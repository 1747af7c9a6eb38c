#pragma once
// The track properties dialog as the main window uses it: a double click on a track row fills and
// shows it, and the settings change its colours and numbering. It follows the song's notices
// itself (a deleted track, a replaced song, a change made elsewhere): no caller resets it.
#include <string>

class IMidiTrack;

class ITrackPropertiesWindow
{
  public:
    // The mute column's texts, which the grid writes.
    static constexpr const char* muteOnText = "     X  ";
    static constexpr const char* muteOffText = "        ";

    virtual ~ITrackPropertiesWindow() = default;
    // Fills the dialog from the grid row; column is the cell that was double-clicked.
    virtual void setParams(int row, int column) = 0;
    // Shows the dialog in front with the focus.
    virtual void showDialog() = 0;
    virtual bool isDialogShown() const = 0;
    // The labels' colours (0xRRGGBB).
    virtual void setLabelColors(unsigned long background, unsigned long foreground) = 0;
    // The program numbering (non-zero: 1..128) and the patch list to name programs from.
    virtual void setRangeType(int oneBased, const std::string& listName) = 0;
    // The row and cell it was filled from (-1 when none) and its track (null when none).
    virtual int row() const = 0;
    virtual int column() const = 0;
    virtual const IMidiTrack* track() const = 0;
};
