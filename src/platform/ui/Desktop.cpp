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

IRectangle frameRectangle(const QWidget* frame)
{
    if (frame == nullptr)
        return {};
    return fromScreen(frame->frameGeometry(), height());
}

} // namespace desktop
