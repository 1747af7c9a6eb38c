/*
 * Supplies the window flags and the title, object name and size-9 font that the map dialogs share.
 */
#include "maps/MapDialogs.h"

#include "platform/ui/Fonts.h"

Qt::WindowFlags mapDialogStyle()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
}

void setUpMapDialog(QDialog* dialog, unsigned long id, const QString& title, const QString& fontName)
{
    dialog->setWindowTitle(title);
    dialog->setObjectName(QString::number(id));
    dialog->setFont(windowFont(fontName, 9));
}
