#pragma once
// What the bar-range and quantize dialogs need of the main window, each through its service: the
// modified flag an edit sets, the transport state that refuses edits while the engine holds the
// tracks, and the data filter dialog. Null services: nothing to mark, a transport that never
// runs, and the filters used as they stand.
#include "platform/IException.h"
#include "platform/ui/IRectangle.h"

#include <QMetaObject>
#include <QObject>
#include <QSize>

#include <utility>

class IDataFilterWindow;
class IModifiedFlag;
class ITransportState;
class QWidget;

struct EditServices {
    IModifiedFlag* modified = nullptr;
    const ITransportState* transport = nullptr;
    IDataFilterWindow* dataFilter = nullptr;
};

// Whether the transport runs; when it does, a box owned by `owner` says that the edit must wait.
// The engine reads the tracks' play lists while it plays or records, and a cut or a quantize that
// moved or removed a sounding note's end would leave the note hanging.
bool refuseWhileRunning(const EditServices& services, QWidget* owner);
// Sets the modified flag when there is one.
void markModified(const EditServices& services);
// Shows the data filter dialog when there is one.
void runDataFilter(const EditServices& services);
// The frame rectangle (desktop coordinates) of a dialog whose layout asks for `hint`: the given
// one, made wide and high enough (keeping its left and bottom) that texts wider on this desktop
// than the frame was made for still show whole.
IRectangle fittedFrame(const IRectangle& rect, const QSize& hint);

// One link from a control's notification to an action of a dialog; the action runs inside a
// handler that drops the library's exceptions, so a failed action ends where it failed.
template <class Target> class IEditConnection : public QObject
{
  public:
    using Action = void (Target::*)();

    template <class Source, class Notification>
    IEditConnection(Source* source, Notification notification, Target* target, Action action)
        : m_Target(target), m_Action(action)
    {
        m_Link = connect(source, notification, this, [this] { dispatch(); });
    }
    ~IEditConnection() override { disconnect(m_Link); }

  private:
    void dispatch()
    {
        try {
            (m_Target->*m_Action)();
        } catch (const IException&) {
            // The action ends where it failed.
        }
    }

    Target* m_Target;
    Action m_Action;
    QMetaObject::Connection m_Link;
};
