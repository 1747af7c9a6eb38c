#pragma once
// Desktop coordinates: the window positions of this system are given on the desktop with the
// origin at its bottom left and y growing upward; Qt places windows from the top left. These
// helpers are the one place where the two meet.
#include "platform/ui/IRectangle.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QWidget;

namespace desktop
{

// Size of the primary screen in pixels (0 x 0 when there is none).
int width();
int height();

// A desktop rectangle (bottom-left origin) as a screen rectangle (top-left origin), for a desktop
// of the given height, and back.
QRect toScreen(const IRectangle& rect, int desktopHeight);
IRectangle fromScreen(const QRect& rect, int desktopHeight);

// Where a window's outer frame `frame` (screen coordinates) goes inside the available area of the
// screen that holds most of it (the screen without the desktop's panels and docks): moved in, and
// no larger than the area unless `smallest` is; then its top left corner lies in the area.
QRect insideAvailableArea(const QRect& frame, const QSize& smallest = QSize());

// Places a top-level window so that its outer frame covers the desktop rectangle as nearly as
// the window system allows (the frame's decorations are outside the client area in Qt), inside
// the available area of its screen (insideAvailableArea).
void placeFrame(QWidget* frame, const IRectangle& rect);

// The outer frame of a top-level window in desktop coordinates.
IRectangle frameRectangle(const QWidget* frame);
// The outer frame a top-level window is to have: the rectangle placeFrame was given while the
// window system has not yet told the decorations, else its frame.
IRectangle wantedFrame(const QWidget* frame);

// Where a window of `width` x `height` goes beside the main window's frame `main` on `screen`
// without covering it: the place that covers least of the main window, then least of the `others`
// already placed there, then lies nearest to the main window's top right corner (right of it,
// else below or left of it, stacked under the others). Only a window that fits nowhere else
// covers part of the main window, and then as low a part as it can. The result lies on the screen as far as
// its size allows.
IRectangle besideMainWindow(const IRectangle& main, int width, int height, const IRectangle& screen,
                            const std::vector<IRectangle>& others);

// The screens in desktop coordinates, the primary one first (none without a screen).
std::vector<IRectangle> screens();

// The least frame width that shows `title` whole in the window system's title bar: the title in
// the application's font made bold, with room for the frame's icon and three buttons. (The title
// bar's own font is the window manager's; the bold application font is the nearest guess.)
int titleFrameWidth(const QString& title);

// Room kept at the top of a frame for its title bar, and the smallest frame a saved setting gives.
constexpr int titleBarRoom = 32;
constexpr int smallestFrameWidth = 100;
constexpr int smallestFrameHeight = 50;

// A frame rectangle as a saved setting gives it (any 32-bit values, so that no sum of them may
// overflow an int), brought onto the screen that holds most of its title bar (else most of the
// frame, else the first screen): no larger than that screen and placed so that its whole title
// bar lies on it. A frame that already fits is left as it is.
IRectangle fitOnScreens(long long left, long long bottom, long long width, long long height,
                        const std::vector<IRectangle>& screens);

} // namespace desktop
