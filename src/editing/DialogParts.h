#pragma once
// What the small modal dialogs of this folder build alike: the canvas that holds their controls
// (made as every dialog's frame is), the title of their boxes and their information area.
#include "platform/ui/DialogFrame.h"

#include <QString>

class QDialog;
class QLabel;
class QWidget;

// The title of the boxes a dialog shows about its own work (what an edit did, what it needs): the
// system's name, which tells the user which program speaks.
QString boxTitle();

// The information area at the foot of a dialog's frame (made with makeDialogClient), with `id` as
// its object name: it shows the long help text (the status tip) of the control under the pointer,
// and is empty where the pointer is over no such control. Long texts wrap onto a second line.
QLabel* addInformationArea(QDialog* dialog, unsigned long id);
