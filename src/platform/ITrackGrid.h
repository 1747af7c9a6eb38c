#pragma once
// The row of the track grid that shows a track, as the track sees it: a track writes its channel
// and volume cells through this and knows nothing of the window behind it. The cell grid widget
// implements it; tests use a plain record.
#include <string>

class ITrackGrid
{
  public:
    virtual ~ITrackGrid() = default;
    virtual void setCellText(int row, int column, const std::string& text) = 0;
};
