#pragma once
// Receives the commands posted or sent to the windows it handles. A window class may derive from
// it beside its Qt base (it is no QObject itself) and attach it to itself or to another window.
#include "platform/ui/ICommandEvent.h"

#include <memory>

class QObject;

class ICommandHandler
{
  public:
    ICommandHandler();
    virtual ~ICommandHandler();
    ICommandHandler(const ICommandHandler&) = delete;
    ICommandHandler& operator=(const ICommandHandler&) = delete;

    // Starts and stops receiving the commands that reach the window.
    ICommandHandler& handleEventsFor(QObject* window);
    ICommandHandler& stopHandlingEventsFor(QObject* window);

  protected:
    // Returns true when the command was handled (it then goes no further).
    virtual bool command(const ICommand& command) = 0;

  private:
    class Filter;
    std::unique_ptr<Filter> m_Filter;
};
