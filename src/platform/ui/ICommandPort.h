#pragma once
// A window's mailbox for commands from other threads. The window creates the port and hands out
// shared pointers to it; any thread may post through it at any time, also after the window is
// gone (the command is then dropped and post returns false). Posting never waits for thread 1:
// it only takes the port's own short lock and Qt's queue lock.
#include "platform/ui/ICommandEvent.h"

#include <QThread>

#include <memory>
#include <mutex>

class ICommandPort
{
  public:
    // The port closes by itself when the window is destroyed.
    static std::shared_ptr<ICommandPort> create(QObject* window);
    ~ICommandPort();
    ICommandPort(const ICommandPort&) = delete;
    ICommandPort& operator=(const ICommandPort&) = delete;

    // Any thread: queues the command for the window; false once the port is closed.
    bool post(const ICommand& command);
    // On the window's thread: delivered before it returns (true when handled). Elsewhere: posted,
    // and false returned.
    bool send(const ICommand& command);
    // Drops every later command. Thread 1.
    void close();
    bool isOpen() const;

  private:
    explicit ICommandPort(QObject* window);

    mutable std::mutex m_Lock;
    QObject* m_Window;
    QThread* const m_WindowThread;
    QMetaObject::Connection m_Destroyed;
};
