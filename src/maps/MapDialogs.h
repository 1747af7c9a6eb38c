#pragma once
// What the small modal dialogs of the maps share: their frame style and their setting up. Their
// Ok runs the dialog's accept() and Cancel its reject() (closed with 0).
#include <QDialog>
#include <QString>

// A title bar with its system menu and no close box: the dialog ends through its buttons.
Qt::WindowFlags mapDialogStyle();

// The dialog's title, its id as object name and the font its children inherit.
void setUpMapDialog(QDialog* dialog, unsigned long id, const QString& title, const QString& fontName);
