#pragma once
// What the small modal dialogs of this folder build alike: the canvas that holds their controls,
// the title of their boxes and their information area.
#include <QString>

class QDialog;
class QLabel;
class QWidget;

// How a dialog's canvas sits in its frame: `flush` without the frame layout's margins, `textFont`
// in the dialogs' text font (otherwise in the dialog's own).
struct DialogClientLook {
    bool flush = false;
    bool textFont = true;
};
// Sets up a modal dialog (its title, its id as object name) and gives it the canvas, with the id
// `clientId`, that fills its frame and holds its controls.
QWidget* makeDialogClient(QDialog* dialog, unsigned long id, const QString& title, unsigned long clientId,
                          DialogClientLook look = {});

// The title of the boxes a dialog shows about its own work (what an edit did, what it needs): the
// system's name, which tells the user which program speaks.
QString boxTitle();

// The information area at the foot of a dialog's frame (made with makeDialogClient), with `id` as
// its object name: it shows the long help text (the status tip) of the control under the pointer,
// and is empty where the pointer is over no such control. Long texts wrap onto a second line.
QLabel* addInformationArea(QDialog* dialog, unsigned long id);
