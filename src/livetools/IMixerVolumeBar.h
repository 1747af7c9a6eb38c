#pragma once
// The mixer's level bar: a static text with a level from 0 to 100 (100 at first) that paints
// itself as coloured bands, green at the bottom towards red, up to the level; full from 85 on.
// It is drawn off-screen and copied to the window in one operation.
#include "platform/ui/IRectangle.h"

#include <QColor>
#include <QLabel>

#include <vector>

class QPaintEvent;

// One fill of the bar's drawing, in order: from `from` pixels above the bottom edge to the top.
struct VolumeBand {
    int from = 0;
    QColor color;
    friend bool operator==(const VolumeBand&, const VolumeBand&) = default;
};

// The fills that draw a bar of that height at that level, after the whole bar is made black;
// none for a negative level.
std::vector<VolumeBand> volumeBands(int level, int height);

class IVolumeBar : public QLabel
{
  public:
    IVolumeBar(unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect = IRectangle{});

    int level() const { return m_Level; }
    // Stores the level; the caller repaints.
    void setLevel(int level) { m_Level = level; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_Level = 100;
};
