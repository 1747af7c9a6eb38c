#include "platform/ui/Desktop.h"

#include <QGuiApplication>
#include <algorithm>
#include <QScreen>
#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace desktop {

int width()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 0;
}

int height()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().height() : 0;
}

QRect toScreen(const IRectangle& rect, int desktopHeight)
{
    return QRect(rect.left, desktopHeight - rect.top, rect.width(), rect.height());
}

IRectangle fromScreen(const QRect& rect, int desktopHeight)
{
    const int top = desktopHeight - rect.y();
    return IRectangle{rect.x(), top - rect.height(), rect.x() + rect.width(), top};
}

namespace {

// Sizes the client area so that the outer frame, as far as it is known now, covers the rectangle.
void applyFrame(QWidget* frame, const QRect& screen)
{
    const QRect outer = frame->frameGeometry();
    const QRect inner = frame->geometry();
    const int extraWidth = std::max(0, outer.width() - inner.width());
    const int extraHeight = std::max(0, outer.height() - inner.height());
    frame->resize(std::max(1, screen.width() - extraWidth), std::max(1, screen.height() - extraHeight));
    // A frame whose top lies above the screen would hide its title bar and menu bar where no window
    // manager pulls it back: keep the top edge on the screen.
    frame->move(screen.left(), std::max(0, screen.top()));
}

const char* const pendingFrame = "arveloPendingFrame";

// The decorations of a window are known only once it is shown: the placement is done again then.
class FramePlacer : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* frame = static_cast<QWidget*>(watched);
            const QVariant wanted = frame->property(pendingFrame);
            frame->removeEventFilter(this);
            frame->setProperty(pendingFrame, QVariant());
            if (wanted.isValid())
                applyFrame(frame, wanted.toRect());
        }
        return false;
    }
};

FramePlacer& framePlacer()
{
    static FramePlacer* placer = new FramePlacer;
    return *placer;
}

} // namespace

void placeFrame(QWidget* frame, const IRectangle& rect)
{
    if (frame == nullptr)
        return;
    const QRect screen = toScreen(rect, height());
    applyFrame(frame, screen);
    if (!frame->isVisible()) {
        frame->setProperty(pendingFrame, screen);
        frame->installEventFilter(&framePlacer());
    }
}

std::vector<IRectangle> screens()
{
    std::vector<IRectangle> found;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr)
        return found;
    const int desktopHeight = height();
    found.push_back(fromScreen(primary->geometry(), desktopHeight));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            found.push_back(fromScreen(screen->geometry(), desktopHeight));
    return found;
}

namespace {

struct Span {
    long long left, bottom, right, top;
};

long long overlap(const Span& a, const IRectangle& b)
{
    const long long width = std::min<long long>(a.right, b.right) - std::max<long long>(a.left, b.left);
    const long long height = std::min<long long>(a.top, b.top) - std::max<long long>(a.bottom, b.bottom);
    return width > 0 && height > 0 ? width * height : 0;
}

// The screen that the span covers most, or null when it covers none.
const IRectangle* mostCovered(const Span& span, const std::vector<IRectangle>& screens)
{
    const IRectangle* best = nullptr;
    long long bestArea = 0;
    for (const IRectangle& screen : screens) {
        const long long area = overlap(span, screen);
        if (area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    return best;
}

} // namespace

IRectangle fitOnScreens(long long left, long long bottom, long long width, long long height,
                        const std::vector<IRectangle>& screens)
{
    // Without any screen, a screen of the smallest common size stands in.
    static const std::vector<IRectangle> fallback{IRectangle{0, 0, 1024, 768}};
    const std::vector<IRectangle>& candidates = screens.empty() ? fallback : screens;

    const Span frame{left, bottom, left + width, bottom + height};
    const Span titleBar{left, frame.top - titleBarRoom, frame.right, frame.top};
    const IRectangle* screen = mostCovered(titleBar, candidates);
    if (screen == nullptr)
        screen = mostCovered(frame, candidates);
    if (screen == nullptr)
        screen = &candidates.front();

    const long long screenWidth = screen->width();
    const long long screenHeight = screen->height();
    const long long fittedWidth =
        std::clamp(width, std::min<long long>(smallestFrameWidth, screenWidth), screenWidth);
    const long long fittedHeight =
        std::clamp(height, std::min<long long>(std::max(smallestFrameHeight, titleBarRoom), screenHeight),
                   screenHeight);
    const long long room = std::min<long long>(titleBarRoom, fittedHeight);
    const long long fittedLeft = std::clamp<long long>(left, screen->left, screen->right - fittedWidth);
    // The top edge on the screen, and the title bar's lower edge too; the rest may hang below.
    const long long fittedBottom =
        std::clamp<long long>(bottom, screen->bottom + room - fittedHeight, screen->top - fittedHeight);
    return IRectangle::fromSize(static_cast<int>(fittedLeft), static_cast<int>(fittedBottom),
                                static_cast<int>(fittedWidth), static_cast<int>(fittedHeight));
}

IRectangle frameRectangle(const QWidget* frame)
{
    if (frame == nullptr)
        return {};
    return fromScreen(frame->frameGeometry(), height());
}

} // namespace desktop
