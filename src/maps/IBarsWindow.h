#pragma once
// The bar counter: a small tool window that shows how many bars the sequence and each track with
// events span, and a worker thread that has every track recount its bars whenever the song tells
// of a change (or the main window reports one). It only reads the song.
//
// Threads. Thread 1 owns the tracks and the song's meter map: barCount reads the track's events
// and the meter map, which every edit changes, so counting on another thread would race with
// every edit. The worker therefore never
// touches a track: it waits at its gate and, when woken, rings thread 1 through an event counter
// that thread 1's event loop watches, and thread 1 runs the recount. The worker creates no Qt
// object and calls no Qt function, so everything the two threads share is the gate, the stop flag,
// the post count and the lock below. Each post is numbered; a recount covers every post made before
// it starts, so posts that arrive before the worker wakes, or while a recount is already queued,
// give one recount, and a post made after a recount started wakes the worker for another. The
// worker never waits for thread 1, and the destructor stops and joins it before anything it uses
// goes.
#include "platform/ISemaphore.h"
#include "platform/IThread.h"
#include "platform/ui/IRectangle.h"
#include "services/IBarCounter.h"
#include "services/SongChanges.h"

#include <QMainWindow>

#include <atomic>
#include <mutex>

class IMidiTrack;
class ISongEditor;
class QCloseEvent;
class QPlainTextEdit;
class QSocketNotifier;
class QWidget;

class IBarsWindow : public QMainWindow, public IBarCounter, private ISongObserver
{
    Q_OBJECT

  public:
    // Desktop coordinates (origin at the desktop's lower left).
    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // The song outlives the window, which follows its changes from the start.
    IBarsWindow(unsigned long id, QWidget* parent, QWidget* owner, ISongEditor& song,
                const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
                const QString& title = defaultTitle());
    ~IBarsWindow() override;

    unsigned long id() const { return m_Id; }
    QWidget* viewPort() const { return m_ViewPort; }
    // What the window shows after the last recount, one line each.
    QString countsText() const;

    // Attaches the close handling and announces the part.
    void initializePart();
    // Wakes the worker for one recount; returns at once. Safe from any thread.
    void postUpdate() override;
    void showCounter() override;

    // Recounts run so far (each walks every track once).
    int recountCount() const { return m_Recounts; }

  signals:
    void ready();
    // After every recount, on thread 1.
    void recounted();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void tracksReplaced() override { postUpdate(); }
    void trackAdded(const IMidiTrack&) override { postUpdate(); }
    // The recount runs later, on thread 1's event loop, when the track is gone.
    void trackDeleting(const IMidiTrack&) override { postUpdate(); }
    void trackChanged(const IMidiTrack&) override { postUpdate(); }
    void mapsChanged() override { postUpdate(); }

    void makeConnections();
    void barCountThread();
    void requestRecount();
    void bellRang();
    void recount();

    unsigned long m_Id;
    ISongEditor& m_SongEditor;
    QWidget* m_ViewPort;
    QPlainTextEdit* m_Counts;
    bool m_HandlesCommands = false;
    int m_Recounts = 0;

    IEventSemaphore m_Gate;
    std::atomic<bool> m_Stop{false};
    std::atomic<unsigned long> m_Posts{0};
    // Held only for a few instructions by the worker (deciding to queue) and by thread 1 (starting
    // a recount), so that a post is either covered by a recount or queues one.
    std::mutex m_RecountLock;
    bool m_RecountQueued = false;     // guarded by m_RecountLock
    unsigned long m_PostsCovered = 0; // guarded by m_RecountLock
    // The worker adds to this event counter; thread 1 is woken when it is above 0.
    int m_Bell = -1;
    QSocketNotifier* m_BellNotifier = nullptr;
    SongSubscription m_Song;
    IThread m_Worker; // last: started once everything above exists
};
