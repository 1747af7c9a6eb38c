#include "maps/IBarsWindow.h"

#include "model/IMidiTrack.h"
#include "platform/IException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Fonts.h"
#include "services/ISongEditor.h"

#include <QCloseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace
{

QString barsText(int bars)
{
    return bars == 1 ? QStringLiteral("1 bar") : QStringLiteral("%1 bars").arg(bars);
}

} // namespace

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

IBarsWindow::IBarsWindow(unsigned long id, QWidget* parent, QWidget* owner, ISongEditor& song,
                         const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QMainWindow(owner != nullptr ? owner : parent, style | Qt::Window), m_Id(id), m_SongEditor(song),
      m_ViewPort(new QWidget(this)), m_Counts(new QPlainTextEdit(m_ViewPort))
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("IBarsWindow"));
    m_ViewPort->setObjectName(QStringLiteral("viewPort"));
    m_ViewPort->setAutoFillBackground(true);
    QPalette palette = m_ViewPort->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_ViewPort->setPalette(palette);
    m_ViewPort->setFont(windowFont(QStringLiteral("WarpSans"), 9));
    m_Counts->setObjectName(QStringLiteral("counts"));
    m_Counts->setReadOnly(true);
    m_Counts->setFrameShape(QFrame::NoFrame);
    m_Counts->setPalette(palette);
    m_Counts->setPlaceholderText(QStringLiteral("Not counted yet"));
    auto* layout = new QVBoxLayout(m_ViewPort);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_Counts);
    setCentralWidget(m_ViewPort);
    desktop::placeFrame(this, rect);

    m_Bell = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_Bell < 0)
        throw IAccessError(std::string("Cannot create the bar counter's wake-up: ") + std::strerror(errno));
    m_BellNotifier = new QSocketNotifier(m_Bell, QSocketNotifier::Read, this);
    connect(m_BellNotifier, &QSocketNotifier::activated, this, [this] { bellRang(); });
    m_Song.attach(&m_SongEditor.changes(), *this);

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

QString IBarsWindow::countsText() const
{
    return m_Counts->toPlainText();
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
    QStringList lines;
    int longest = 0;
    // Named as the track grid numbers them: a song of one track is a type 0 sequence, whose track
    // is number 1; otherwise the first track is the conductor and the others count from 1.
    const SongTracks& tracks = m_SongEditor.tracks();
    const bool single = tracks.numberOfElements() == 1;
    std::size_t position = 0;
    for (const IMidiTrack* track : tracks) {
        ++position;
        const int bars = track->barCount();
        longest = std::max(longest, bars);
        if (bars == 0)
            continue;
        const QString name = single || position > 1
                                 ? QStringLiteral("Track %1").arg(single ? 1 : position - 1)
                                 : QStringLiteral("Conductor");
        lines << QStringLiteral("%1: %2").arg(name, barsText(bars));
    }
    lines.prepend(QStringLiteral("Sequence: %1").arg(barsText(longest)));
    m_Counts->setPlainText(lines.join(QLatin1Char('\n')));
    ++m_Recounts;
    emit recounted();
}

void IBarsWindow::showCounter()
{
    show();
    raise();
    activateWindow();
}
