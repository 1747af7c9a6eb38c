/*
 * Couples the main window to its event sources and to the engine front. Each
 * IArveloSequencerConnection is built unconnected, links one Qt signal to a stored action when
 * observe() is called, and drops the IException a failing action throws. IArveloFrontWindow
 * carries command ids posted from any thread to IMidiTimerServices::command on the window's
 * thread. An eventfd counter watched by a socket notifier wakes that thread, with a queued call as
 * the fallback when the counter cannot be made. Its QTimer drives timerTick, and anything arriving
 * before setServices is dropped.
 */
#include "mainwindow/IArveloSequencerConnection.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/IArveloSequencer.h"
#include "platform/IException.h"
#include "platform/ui/IDisplayField.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QSpinBox>

#include <sys/eventfd.h>
#include <unistd.h>

// The constructors store the source and action only; nothing is delivered until observe() is
// called.
IArveloSequencerConnection::IArveloSequencerConnection(QAbstractButton* source, Action action)
    : m_Kind(Kind::click), m_Source(source), m_Action(std::move(action))
{
}

IArveloSequencerConnection::IArveloSequencerConnection(QSpinBox* source, Action action)
    : m_Kind(Kind::value), m_Source(source), m_Action(std::move(action))
{
}

// m_Which is read only by command connections; the other two kinds keep its default of all.
IArveloSequencerConnection::IArveloSequencerConnection(IArveloSequencer* frame, Commands which,
                                                       CommandAction action)
    : m_Kind(Kind::command), m_Source(frame), m_Which(which), m_CommandAction(std::move(action))
{
}

IArveloSequencerConnection::~IArveloSequencerConnection()
{
    stopObserving();
}

// Disconnecting first means repeated calls leave exactly one link, never duplicate deliveries.
void IArveloSequencerConnection::observe()
{
    stopObserving();
    switch (m_Kind) {
    case Kind::click:
        // The static_cast relies on m_Kind having been set by the constructor that took this
        // source type.
        m_Link = connect(static_cast<QAbstractButton*>(m_Source), &QAbstractButton::clicked, this,
                         &IArveloSequencerConnection::dispatch);
        break;
    case Kind::value:
        // valueChanged carries the new int, and dispatch takes no argument, so Qt drops the value;
        // the action must read the spin box itself.
        m_Link = connect(static_cast<QSpinBox*>(m_Source), &QSpinBox::valueChanged, this,
                         &IArveloSequencerConnection::dispatch);
        break;
    case Kind::command:
        m_Link = connect(static_cast<IArveloSequencer*>(m_Source), &IArveloSequencer::frameCommand, this,
                         &IArveloSequencerConnection::dispatchCommand);
        break;
    }
}

void IArveloSequencerConnection::stopObserving()
{
    if (m_Link)
        disconnect(m_Link);
    // Clearing the handle makes a second stopObserving harmless and lets observe connect again.
    m_Link = {};
}

bool IArveloSequencerConnection::isMenuCommand(unsigned long id)
{
    return IArveloSequencer::hasMenuAction(id);
}

void IArveloSequencerConnection::dispatch()
{
    try {
        m_Action();
    } catch (const IException&) {
        // A failing action leaves the window as the action left it; the notification goes on.
    }
}

void IArveloSequencerConnection::dispatchCommand(const ICommand& command)
{
    // A menu-only connection ignores every id missing from the window's menu table; an all
    // connection passes each command through.
    if (m_Which == Commands::menu && !isMenuCommand(command.id()))
        return;
    try {
        m_CommandAction(command);
    } catch (const IException&) {
    }
}

IArveloFrontWindow::IArveloFrontWindow()
{
    // Ticks that fire before setServices are ignored.
    connect(&m_Clock, &QTimer::timeout, this, [this] {
        if (m_Services != nullptr)
            m_Services->timerTick();
    });
    // A non-blocking counter; on failure m_WakeFd stays negative and postCommand falls back to a
    // queued call.
    m_WakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_WakeFd >= 0) {
        m_WakeNotifier = new QSocketNotifier(m_WakeFd, QSocketNotifier::Read, this);
        connect(m_WakeNotifier, &QSocketNotifier::activated, this, [this] {
            // Reading resets the counter to zero so the notifier stops firing; the count itself is
            // not used, because drain takes every pending id.
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(m_WakeFd, &count, sizeof count);
            deliverNotices();
        });
    }
}

IArveloFrontWindow::~IArveloFrontWindow()
{
    delete m_WakeNotifier;
    if (m_WakeFd >= 0)
        ::close(m_WakeFd);
}

void IArveloFrontWindow::setServices(IMidiTimerServices* services)
{
    m_Services = services;
}

void IArveloFrontWindow::postCommand(int id) noexcept
{
    if (!m_Notices.add(id))
        return; // a wake-up is on its way already
    if (m_WakeFd >= 0) {
        const std::uint64_t one = 1;
        // Each write adds 1 to the counter, and writes made before the next read add up into one
        // wake-up.
        [[maybe_unused]] const ssize_t put = ::write(m_WakeFd, &one, sizeof one);
    } else {
        QMetaObject::invokeMethod(
            this, [this] { deliverNotices(); }, Qt::QueuedConnection);
    }
}

void IArveloFrontWindow::deliverNotices()
{
    // Each pending id is handed over once; ids drained while m_Services is null are lost rather
    // than kept.
    m_Notices.drain([this](int id) {
        if (m_Services == nullptr)
            return;
        try {
            m_Services->command(id);
        } catch (const IException&) {
        }
    });
}

void IArveloFrontWindow::startClockTimer(int intervalMs)
{
    // Starting an active QTimer restarts it with the new interval.
    m_Clock.start(intervalMs);
}

void IArveloFrontWindow::stopClockTimer()
{
    m_Clock.stop();
}

bool IArveloFrontWindow::isClockTimerStarted() const
{
    return m_Clock.isActive();
}

void IArveloTextDisplay::setText(const std::string& text)
{
    // The field itself leaves a text it already shows alone (no repaint for nothing).
    m_Field->setText(QString::fromStdString(text));
}
