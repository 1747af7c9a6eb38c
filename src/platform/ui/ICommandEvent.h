#pragma once
// Command ids between threads, controls and windows. A command carries the two 32-bit parameters
// of a window command message: the id in the low word of the first, and optionally a row in its
// high word and a column in the high word of the second (the cell grid's clicks).
//
// postCommand queues the command for the window's thread and returns at once; sendCommand
// delivers it before returning when called on the window's thread. Both are for thread 1; other
// threads post through an ICommandPort (ICommandPort.h), which survives the window.
#include <QEvent>

#include <cstdint>

class QObject;

struct ICommand {
    std::uint32_t parameter1 = 0;
    std::uint32_t parameter2 = 0;

    static ICommand plain(std::uint32_t id, std::uint32_t parameter2 = 0)
    {
        return ICommand{id & 0xFFFFu, parameter2};
    }
    // The grid's form: row in the high word of the first parameter, column in the high word of
    // the second.
    static ICommand atCell(std::uint32_t id, int row, int column)
    {
        return ICommand{((static_cast<std::uint32_t>(row) & 0xFFFFu) << 16) | (id & 0xFFFFu),
                        (static_cast<std::uint32_t>(column) & 0xFFFFu) << 16};
    }

    std::uint32_t id() const { return parameter1 & 0xFFFFu; }
    int row() const { return static_cast<int>(parameter1 >> 16); }
    int column() const { return static_cast<int>(parameter2 >> 16); }
    friend bool operator==(const ICommand&, const ICommand&) = default;
};

class ICommandEvent : public QEvent
{
  public:
    explicit ICommandEvent(const ICommand& command);
    // The event type, registered with Qt once per process.
    static QEvent::Type eventType();
    const ICommand& command() const { return m_Command; }

  private:
    ICommand m_Command;
};

// Queues the command for the window (thread 1; a null window is ignored).
void postCommand(QObject* window, const ICommand& command);
// On the window's thread: delivers the command at once and returns whether it was handled. On
// any other thread it is queued instead (no thread ever waits for thread 1) and false returned.
bool sendCommand(QObject* window, const ICommand& command);
