#pragma once
// What the small modal dialogs of the maps share: their frame style, their setting up, and the
// links of Ok (the dialog's accept()) and Cancel (closed with 0).
#include <QDialog>
#include <QPushButton>
#include <QString>

#include <memory>
#include <vector>

// A title bar with its system menu and no close box: the dialog ends through its buttons.
Qt::WindowFlags mapDialogStyle();

// The dialog's title, its id as object name and the font its children inherit.
void setUpMapDialog(QDialog* dialog, unsigned long id, const QString& title, const QString& fontName);

template <class Connection>
void connectOkCancel(std::vector<std::unique_ptr<Connection>>& connections, QDialog* dialog, QPushButton* ok,
                     QPushButton* cancel)
{
    connections.push_back(std::make_unique<Connection>(ok, [dialog] { dialog->accept(); }));
    connections.push_back(std::make_unique<Connection>(cancel, [dialog] { dialog->done(0); }));
}
