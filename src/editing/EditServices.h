#pragma once
// What the bar-range and quantize dialogs need of the main window, each through its service: the
// song, which they change with one edit, the transport state that refuses edits while the engine
// holds the tracks, and the data filter. Null services: no song to change, a transport that never
// runs, and the default filters.
#include "model/FilterSettings.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/IPartConnection.h"
#include "platform/ui/IRectangle.h"

#include <QMetaObject>
#include <QObject>
#include <QSize>
#include <QString>

#include <utility>

class IDataFilterWindow;
class ISongEditor;
class ITransportState;
class QWidget;

struct EditServices {
    ISongEditor* song = nullptr;
    const ITransportState* transport = nullptr;
    IDataFilterWindow* dataFilter = nullptr;
};

// Whether the transport runs; when it does, a box owned by `owner` says that the edit must wait.
// The engine reads the tracks' play lists while it plays or records, and a cut or a quantize that
// moved or removed a sounding note's end would leave the note hanging.
bool refuseWhileRunning(const EditServices& services, QWidget* owner);
// Shows the data filter dialog when there is one.
void runDataFilter(const EditServices& services);
// The filters in force: the data filter's, or the defaults without one.
EditFilters currentFilters(const EditServices& services);
// The frame rectangle (desktop coordinates) of a dialog whose layout asks for `hint`: the given
// one, made wide and high enough (keeping its left and bottom) that texts wider on this desktop
// than the frame was made for still show whole.
IRectangle fittedFrame(const IRectangle& rect, const QSize& hint);

// A control of a dialog with its id as object name, and its short (tooltip) and long (status)
// help when given.
template <class Control>
Control* named(Control* control, unsigned long id, const char* shortHelp = nullptr,
               const char* longHelp = nullptr)
{
    setObjectId(control, id);
    if (shortHelp != nullptr)
        control->setToolTip(QString::fromLatin1(shortHelp));
    if (longHelp != nullptr)
        control->setStatusTip(QString::fromLatin1(longHelp));
    return control;
}
