#include "mainwindow/IMidiFileProvider.h"

#include "mainwindow/FileCommands.h"
#include "services/ITransportState.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

IMidiFileProvider::IMidiFileProvider(QWidget* grid, FileCommands& files, const ITransportState& transport)
    : QObject(grid), m_Files(files), m_Transport(transport)
{
    grid->setAcceptDrops(true);
    grid->installEventFilter(this);
}

IMidiFileProvider::~IMidiFileProvider() = default;

QString IMidiFileProvider::droppedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}

bool IMidiFileProvider::acceptsDrag(const QMimeData* data) const
{
    // A paused playback counts as running: opening a file under it would replace the tracks the
    // engine still holds and leave the window in its playing state.
    return !m_Transport.isTransportRunning() && !droppedFile(data).isEmpty();
}

bool IMidiFileProvider::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (acceptsDrag(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore(); // the pointer shows that the grid does not take the item
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!acceptsDrag(drop->mimeData())) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // The save question and the read run after the drag has ended, not inside it; the
        // transport is asked again then.
        const std::string path = QFile::encodeName(droppedFile(drop->mimeData())).toStdString();
        QTimer::singleShot(0, this, [this, path] {
            if (!m_Transport.isTransportRunning())
                m_Files.open(path);
        });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
