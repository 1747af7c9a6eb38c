#pragma once
// What the conversions need of the windows around the sequence: the track grid they lay out for
// the new tracks, the menu items whose state follows the file type, the current path and the
// modified flag, a message box and the refresh of the views that follow the tracks. The main
// window implements it; tests implement it with plain records. Every call is made on thread 1.
#include "platform/ITrackGrid.h"

#include <string>

class ISequenceHost
{
  public:
    // Menu items whose state the file type decides; the window knows their command ids.
    enum class FileTypeItem { convertType0, convertType1, convertOwn, trackMerge };

    virtual ~ISequenceHost() = default;

    // The track grid. Rows: 1 the titles, row r >= 2 the track at position r (track 1 in row 2).
    virtual ITrackGrid* trackGrid() = 0;
    // Empties the grid and lays it out with `rows` rows of 12 columns.
    virtual void layOutGrid(int rows) = 0;
    // Fills the default cells of the track rows 2 .. trackRows + 1.
    virtual void setUpTrackGrid(int trackRows) = 0;
    virtual void enableMenuItem(FileTypeItem item, bool enabled) = 0;

    virtual std::string currentPath() const = 0;
    virtual void setCurrentPath(const std::string& path) = 0;
    virtual void setModified(bool modified) = 0;
    // A message box owned by the main window.
    virtual void showMessage(const std::string& text) = 0;
    // Brings the mixer's strips and the bar counter up to date, each when it exists.
    virtual void tracksReplaced() = 0;
};
