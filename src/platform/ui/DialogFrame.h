#pragma once
// The frame of a window or modal dialog: its style, its title and id, the font its controls
// inherit, and the canvas that fills it and holds the controls.
#include <QString>
#include <Qt>

class QDialog;
class QObject;
class QWidget;

// A title bar with its system menu and close box.
Qt::WindowFlags closableDialogStyle();
// A title bar with its system menu and no close box: the dialog ends through its buttons.
Qt::WindowFlags buttonDialogStyle();

// Names a window, control or action by its id, in decimal: the name by which findChild and the
// tests find it.
void setObjectId(QObject* object, unsigned long id);

// A window's title, its id as object name and the font (9 points) its children inherit.
void setUpFrame(QWidget* window, unsigned long id, const QString& title, const QString& fontName);

// How a dialog's canvas sits in its frame: `flush` without the frame layout's margins, `textFont`
// in the dialogs' text font (otherwise in the dialog's own).
struct DialogClientLook {
    bool flush = false;
    bool textFont = true;
};
// Sets up a modal dialog (its title, its id as object name) and gives it the canvas, with the id
// `clientId`, that fills its frame and holds its controls. The frame's layout is a grid with the
// canvas in its first cell, so that the dialog can add what stands below the canvas.
QWidget* makeDialogClient(QDialog* dialog, unsigned long id, const QString& title, unsigned long clientId,
                          DialogClientLook look = {});
