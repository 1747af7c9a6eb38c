#pragma once
// Desktop coordinates: the window positions of this system are given on the desktop with the
// origin at its bottom left and y growing upward; Qt places windows from the top left. These
// helpers are the one place where the two meet.
#include "platform/ui/IRectangle.h"

#include <QRect>

class QWidget;

namespace desktop {

// Size of the primary screen in pixels (0 x 0 when there is none).
int width();
int height();

// A desktop rectangle (bottom-left origin) as a screen rectangle (top-left origin), for a desktop
// of the given height, and back.
QRect toScreen(const IRectangle& rect, int desktopHeight);
IRectangle fromScreen(const QRect& rect, int desktopHeight);

// Places a top-level window so that its outer frame covers the desktop rectangle as nearly as
// the window system allows (the frame's decorations are outside the client area in Qt).
void placeFrame(QWidget* frame, const IRectangle& rect);

// The outer frame of a top-level window in desktop coordinates.
IRectangle frameRectangle(const QWidget* frame);

} // namespace desktop
