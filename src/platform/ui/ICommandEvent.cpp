/*
 * Wraps a command in a Qt event whose type is registered once per process. The event reaches a
 * window either through the window thread's queue or, on that thread, directly, in which case the
 * handler's answer comes back as the event's accepted flag.
 */
#include "platform/ui/ICommandEvent.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

ICommandEvent::ICommandEvent(const ICommand& command) : QEvent(eventType()), m_Command(command) {}

QEvent::Type ICommandEvent::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void postCommand(QObject* window, const ICommand& command)
{
    if (window != nullptr)
        QCoreApplication::postEvent(window, new ICommandEvent(command));
}

bool sendCommand(QObject* window, const ICommand& command)
{
    if (window == nullptr)
        return false;
    if (window->thread() != QThread::currentThread()) {
        postCommand(window, command);
        return false;
    }
    ICommandEvent event(command);
    // QEvent starts out accepted, so the flag is cleared; the result is then true only when a
    // handler accepts the event.
    event.setAccepted(false);
    QCoreApplication::sendEvent(window, &event);
    return event.isAccepted();
}
