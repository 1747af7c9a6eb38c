#include "platform/ui/Desktop.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <compare>
#include <cstdlib>

namespace desktop
{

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

int titleFrameWidth(const QString& title)
{
    QFont font = QGuiApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int button = metrics.height() + 8;
    return metrics.horizontalAdvance(title) + 4 * button + 16;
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

QRect insideAvailableArea(const QRect& frame, const QSize& smallest)
{
    // The screen that holds most of the frame, else the primary one.
    const QScreen* best = QGuiApplication::primaryScreen();
    long long bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->geometry().intersected(frame);
        const long long area = static_cast<long long>(shared.width()) * shared.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (best == nullptr)
        return frame;
    const QRect area = best->availableGeometry();
    const int width = std::min(frame.width(), std::max(area.width(), smallest.width()));
    const int height = std::min(frame.height(), std::max(area.height(), smallest.height()));
    // Too large even at its smallest: its top left corner stays in the area.
    const int left = std::max(area.left(), std::min(frame.left(), area.left() + area.width() - width));
    const int top = std::max(area.top(), std::min(frame.top(), area.top() + area.height() - height));
    return QRect(left, top, width, height);
}

namespace
{

// The room the window system's decorations take around the client area, as far as it is known now
// (nothing before the window manager has framed the window).
QSize decorations(const QWidget* frame)
{
    const QRect outer = frame->frameGeometry();
    const QRect inner = frame->geometry();
    return QSize(std::max(0, outer.width() - inner.width()), std::max(0, outer.height() - inner.height()));
}

// Sizes the client area so that the outer frame, as far as it is known now, covers the rectangle,
// and keeps the frame inside the available area of its screen (without the panels and docks of the
// desktop): a frame that would reach beyond it moves in, and one larger than it shrinks to it as
// far as its smallest size allows, so that every edge and control of a window can be reached.
void applyFrame(QWidget* frame, const QRect& screen, const QSize& extra)
{
    const QSize smallest = frame->minimumSize().expandedTo(frame->minimumSizeHint()) + extra;
    const QRect wanted(screen.topLeft(), screen.size().expandedTo(smallest));
    const QRect fitted = insideAvailableArea(wanted, smallest);
    frame->resize(std::max(1, fitted.width() - extra.width()), std::max(1, fitted.height() - extra.height()));
    // A frame whose top lies above the screen would hide its title bar and menu bar where no window
    // manager pulls it back: keep the top edge on the screen.
    frame->move(fitted.left(), std::max(0, fitted.top()));
}

const char* const pendingFrame = "arveloPendingFrame";
const char* const appliedDecorations = "arveloAppliedDecorations";

// The decorations of a window are known only once it is shown, and with many window managers
// only some time after that, when the window has been framed. Until they are known the wanted
// frame is kept and placed again whenever they change; placing it once with none would make the
// client area as large as the frame, and every start would add the decorations to what the last
// close saved.
class FramePlacer : public QObject
{
  public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            check(static_cast<QWidget*>(watched), true);
            scheduleChecks(static_cast<QWidget*>(watched));
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (static_cast<QWidget*>(watched)->isVisible())
                check(static_cast<QWidget*>(watched), false);
            break;
        default:
            break;
        }
        return false;
    }

    void check(QWidget* frame, bool force)
    {
        const QVariant wanted = frame->property(pendingFrame);
        if (!wanted.isValid()) {
            frame->removeEventFilter(this);
            return;
        }
        const QSize extra = decorations(frame);
        if (force || extra != frame->property(appliedDecorations).toSize()) {
            frame->setProperty(appliedDecorations, extra);
            applyFrame(frame, wanted.toRect(), extra);
        }
        // Once the decorations are known the frame is where it should be for good.
        if (extra.width() > 0 || extra.height() > 0)
            forget(frame);
    }

    void forget(QWidget* frame)
    {
        frame->removeEventFilter(this);
        frame->setProperty(pendingFrame, QVariant());
        frame->setProperty(appliedDecorations, QVariant());
    }

  private:
    // Window managers that frame a window without moving it send no event the filter sees.
    void scheduleChecks(QWidget* frame)
    {
        const QPointer<QWidget> guarded(frame);
        for (int delay : {50, 250, 1000})
            QTimer::singleShot(delay, this, [this, guarded] {
                if (guarded != nullptr && guarded->isVisible())
                    check(guarded, false);
            });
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
    const QSize extra = decorations(frame);
    applyFrame(frame, screen, extra);
    if (!frame->isVisible() || (extra.width() == 0 && extra.height() == 0)) {
        frame->setProperty(pendingFrame, screen);
        frame->setProperty(appliedDecorations, extra);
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

namespace
{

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
    const long long fittedHeight = std::clamp(
        height, std::min<long long>(std::max(smallestFrameHeight, titleBarRoom), screenHeight), screenHeight);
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

IRectangle wantedFrame(const QWidget* frame)
{
    if (frame == nullptr)
        return {};
    const QVariant wanted = frame->property(pendingFrame);
    if (!wanted.isValid())
        return frameRectangle(frame);
    // A window's smallest size may make it larger than the rectangle it was given.
    QRect outer = wanted.toRect();
    outer.setSize(outer.size().expandedTo(frame->geometry().size()).expandedTo(frame->minimumSizeHint()));
    return fromScreen(outer, height());
}

namespace
{

long long sharedArea(const IRectangle& a, const IRectangle& b)
{
    return overlap(Span{a.left, a.bottom, a.right, a.top}, b);
}

} // namespace

IRectangle besideMainWindow(const IRectangle& main, int width, int height, const IRectangle& screen,
                            const std::vector<IRectangle>& others)
{
    // The edges a good place shares: the screen's, the main window's and the others'.
    std::vector<long long> lefts{main.right, static_cast<long long>(main.left) - width, main.left,
                                 screen.left, static_cast<long long>(screen.right) - width};
    std::vector<long long> tops{main.top, main.bottom, static_cast<long long>(main.top) + height, screen.top,
                                static_cast<long long>(screen.bottom) + height};
    for (const IRectangle& other : others) {
        lefts.insert(lefts.end(), {other.right, static_cast<long long>(other.left) - width, other.left});
        tops.insert(tops.end(), {other.bottom, static_cast<long long>(other.top) + height, other.top});
    }
    struct Score {
        long long main, others, height, distance;
        auto operator<=>(const Score&) const = default;
    };
    IRectangle best;
    Score bestScore{};
    bool found = false;
    for (long long left : lefts) {
        for (long long top : tops) {
            // On the screen: the left and top edges first when the window is larger than it.
            left = std::max<long long>(
                std::min<long long>(left, static_cast<long long>(screen.right) - width), screen.left);
            top = std::min<long long>(
                std::max<long long>(top, static_cast<long long>(screen.bottom) + height), screen.top);
            const IRectangle place =
                IRectangle::fromSize(static_cast<int>(left), static_cast<int>(top - height), width, height);
            // Where the main window must be covered, its lowest part is the one to give up: its
            // menu and tool bar stay in sight.
            const long long covered = sharedArea(place, main);
            Score score{covered, 0, covered > 0 ? top : 0,
                        std::abs(left - main.right) + std::abs(top - static_cast<long long>(main.top))};
            for (const IRectangle& other : others)
                score.others += sharedArea(place, other);
            if (!found || score < bestScore) {
                best = place;
                bestScore = score;
                found = true;
            }
        }
    }
    return best;
}

} // namespace desktop
