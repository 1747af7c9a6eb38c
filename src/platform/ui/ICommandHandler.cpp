/*
 * Lets a class that is not a QObject receive command events. A private QObject filter, installed
 * on each handled window, catches events of the command type and passes their command to the
 * handler's virtual command method.
 */
#include "platform/ui/ICommandHandler.h"

#include <QObject>

class ICommandHandler::Filter : public QObject
{
  public:
    explicit Filter(ICommandHandler& handler) : m_Handler(handler) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == ICommandEvent::eventType()) {
            const bool handled = m_Handler.command(static_cast<ICommandEvent*>(event)->command());
            // The accepted flag carries the answer back to sendCommand, and returning true also
            // stops the window itself from seeing the event.
            event->setAccepted(handled);
            return handled;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    ICommandHandler& m_Handler;
};

ICommandHandler::ICommandHandler() : m_Filter(std::make_unique<Filter>(*this)) {}

ICommandHandler::~ICommandHandler() = default;

ICommandHandler& ICommandHandler::handleEventsFor(QObject* window)
{
    if (window != nullptr)
        window->installEventFilter(m_Filter.get());
    return *this;
}

ICommandHandler& ICommandHandler::stopHandlingEventsFor(QObject* window)
{
    if (window != nullptr)
        window->removeEventFilter(m_Filter.get());
    return *this;
}
