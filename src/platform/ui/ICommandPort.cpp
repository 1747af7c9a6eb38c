#include "platform/ui/ICommandPort.h"

#include <QCoreApplication>
#include <QObject>

std::shared_ptr<ICommandPort> ICommandPort::create(QObject* window)
{
    std::shared_ptr<ICommandPort> port(new ICommandPort(window));
    if (window != nullptr) {
        // The window's destructor emits destroyed() before Qt drops the events still queued for
        // it, so a post that wins the lock first is dropped with them and none comes later.
        std::weak_ptr<ICommandPort> weak = port;
        port->m_Destroyed = QObject::connect(
            window, &QObject::destroyed, window,
            [weak] {
                if (auto alive = weak.lock())
                    alive->close();
            },
            Qt::DirectConnection);
    }
    return port;
}

ICommandPort::ICommandPort(QObject* window)
    : m_Window(window), m_WindowThread(window != nullptr ? window->thread() : nullptr)
{
}

ICommandPort::~ICommandPort()
{
    QObject::disconnect(m_Destroyed);
}

bool ICommandPort::post(const ICommand& command)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Window == nullptr)
        return false;
    QCoreApplication::postEvent(m_Window, new ICommandEvent(command));
    return true;
}

bool ICommandPort::send(const ICommand& command)
{
    if (QThread::currentThread() != m_WindowThread) {
        post(command);
        return false;
    }
    QObject* window = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        window = m_Window;
    }
    // On the window's thread the window cannot go away under us except from inside the handler.
    return window != nullptr && sendCommand(window, command);
}

void ICommandPort::close()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Window = nullptr;
}

bool ICommandPort::isOpen() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Window != nullptr;
}
