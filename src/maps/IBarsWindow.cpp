#include "maps/IBarsWindow.h"

#include "model/IMidiTrack.h"
#include "platform/IException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Fonts.h"

#include <QCloseEvent>
#include <QPalette>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

IRectangle IBarsWindow::defaultFramingSpec()
{
    // From 60 to 460 pixels below the top of the desktop, at the left edge.
    const int top = desktop::height() - 60;
    return IRectangle{1, top - 400, 1 + 780, top};
}

Qt::WindowFlags IBarsWindow::defaultStyle()
{
    // The usual frame without the minimize (hide) button: title, system menu with its close box,
    // and the maximize button.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint;
}

QString IBarsWindow::defaultTitle()
{
    return QStringLiteral("Bars");
}

IBarsWindow::IBarsWindow(unsigned long id, QWidget* parent, QWidget* owner, ISequence<IMidiTrack*>* tracks,
                         const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QMainWindow(owner != nullptr ? owner : parent, style | Qt::Window), m_Id(id), m_Tracks(tracks),
      m_ViewPort(new QWidget(this))
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("IBarsWindow"));
    m_ViewPort->setObjectName(QStringLiteral("viewPort"));
    m_ViewPort->setAutoFillBackground(true);
    QPalette palette = m_ViewPort->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_ViewPort->setPalette(palette);
    m_ViewPort->setFont(windowFont(QStringLiteral("WarpSans"), 9));
    setCentralWidget(m_ViewPort);
    desktop::placeFrame(this, rect);

    m_Bell = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_Bell < 0)
        throw IAccessError(std::string("Cannot create the bar counter's wake-up: ") + std::strerror(errno));
    m_BellNotifier = new QSocketNotifier(m_Bell, QSocketNotifier::Read, this);
    connect(m_BellNotifier, &QSocketNotifier::activated, this, [this] { bellRang(); });

    m_Worker.start([this] { barCountThread(); });
}

IBarsWindow::~IBarsWindow()
{
    m_Stop.store(true);
    m_Gate.post();
    m_Worker.join();
    delete m_BellNotifier;
    ::close(m_Bell);
}

void IBarsWindow::initializePart()
{
    makeConnections();
    emit ready();
}

void IBarsWindow::makeConnections()
{
    m_HandlesCommands = true;
}

void IBarsWindow::postUpdate()
{
    m_Posts.fetch_add(1);
    m_Gate.post();
}

void IBarsWindow::closeEvent(QCloseEvent* event)
{
    if (!m_HandlesCommands) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The window lives as long as the main window: closing only puts it away.
    hide();
    event->ignore();
}

void IBarsWindow::barCountThread()
{
    for (;;) {
        m_Gate.wait();
        // Reset before asking for the recount, so that a post arriving from now on opens the gate
        // again instead of being lost.
        m_Gate.reset();
        if (m_Stop.load())
            return;
        requestRecount();
    }
}

void IBarsWindow::requestRecount()
{
    // A queued recount covers every post made before it starts: the caller posts only after its
    // change is complete, and the recount runs on the caller's thread after that.
    const std::lock_guard<std::mutex> lock(m_RecountLock);
    if (m_RecountQueued || m_Posts.load() == m_PostsCovered)
        return;
    m_RecountQueued = true;
    const std::uint64_t ring = 1;
    // Cannot fail short of a counter overflow, which one queued ring at a time never reaches.
    [[maybe_unused]] const ssize_t written = ::write(m_Bell, &ring, sizeof ring);
}

void IBarsWindow::bellRang()
{
    std::uint64_t rings = 0;
    if (::read(m_Bell, &rings, sizeof rings) != static_cast<ssize_t>(sizeof rings) || rings == 0)
        return;
    recount();
}

void IBarsWindow::recount()
{
    {
        const std::lock_guard<std::mutex> lock(m_RecountLock);
        m_RecountQueued = false;
        m_PostsCovered = m_Posts.load();
    }
    if (m_Tracks != nullptr) {
        auto cursor = m_Tracks->newCursor();
        for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
            IMidiTrack* track = m_Tracks->elementAt(cursor);
            if (track != nullptr)
                track->barCount();
        }
    }
    ++m_Recounts;
    emit recounted();
}

void IBarsWindow::showCounter()
{
    show();
    raise();
    activateWindow();
}
