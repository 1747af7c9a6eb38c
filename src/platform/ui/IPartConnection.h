#pragma once
// One link from a control's notification to an action of a dialog. The action runs inside a
// handler that drops the library's exceptions: a failing action ends where it failed and the
// dialog reports nothing. Detached when the connection goes, so a dialog deletes its connections
// before its controls.
#include "platform/IException.h"

#include <QAbstractButton>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class Part> class IPartConnection : public QObject
{
  public:
    using Action = void (Part::*)();

    template <class Source, class Notification>
    IPartConnection(Source* source, Notification notification, Part* target, Action action)
        : m_Target(target), m_Action(action)
    {
        m_Link = QObject::connect(source, notification, this, [this] { dispatch(); });
    }
    // A button's link follows its click.
    IPartConnection(QAbstractButton* source, Part* target, Action action)
        : IPartConnection(source, &QAbstractButton::clicked, target, action)
    {
    }
    ~IPartConnection() override { QObject::disconnect(m_Link); }

  private:
    void dispatch()
    {
        try {
            (m_Target->*m_Action)();
        } catch (const IException&) {
        }
    }

    Part* m_Target;
    Action m_Action;
    QMetaObject::Connection m_Link;
};

// The same link to an action given as a function; a button's link follows its click.
class IActionConnection : public QObject
{
  public:
    template <class Source, class Notification>
    IActionConnection(Source* source, Notification notification, std::function<void()> action)
        : m_Action(std::move(action))
    {
        m_Link = QObject::connect(source, notification, this, [this] { dispatch(); });
    }
    IActionConnection(QAbstractButton* source, std::function<void()> action)
        : IActionConnection(source, &QAbstractButton::clicked, std::move(action))
    {
    }
    template <class Part>
    IActionConnection(QAbstractButton* source, Part* target, void (Part::*action)())
        : IActionConnection(source, [target, action] { (target->*action)(); })
    {
    }
    ~IActionConnection() override { QObject::disconnect(m_Link); }

  private:
    void dispatch()
    {
        try {
            m_Action();
        } catch (const IException&) {
        }
    }

    std::function<void()> m_Action;
    QMetaObject::Connection m_Link;
};

// Links a dialog's Ok and Cancel buttons to its actions for them (an action of a base class, such
// as QDialog::reject, serves as well), through connections of either kind above.
template <class Connection, class Part>
void connectOkCancel(std::vector<std::unique_ptr<Connection>>& connections, Part* part, QAbstractButton* ok,
                     std::type_identity_t<void (Part::*)()> okAction, QAbstractButton* cancel,
                     std::type_identity_t<void (Part::*)()> cancelAction)
{
    connections.push_back(std::make_unique<Connection>(ok, part, okAction));
    connections.push_back(std::make_unique<Connection>(cancel, part, cancelAction));
}
