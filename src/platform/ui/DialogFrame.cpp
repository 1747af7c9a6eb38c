/*
 * Gives windows and modal dialogs their title, their decimal object name and their inherited font,
 * and supplies the window flags for the two title-bar styles.
 */
#include "platform/ui/DialogFrame.h"

#include "platform/ui/Fonts.h"

#include <QDialog>
#include <QGridLayout>
#include <QWidget>

void setObjectId(QObject* object, unsigned long id)
{
    // Id 1234 becomes the object name "1234".
    object->setObjectName(QString::number(id));
}

Qt::WindowFlags closableDialogStyle()
{
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

Qt::WindowFlags buttonDialogStyle()
{
    // CustomizeWindowHint without WindowCloseButtonHint drops the close box that the default
    // dialog decoration would add.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
}

void setUpFrame(QWidget* window, unsigned long id, const QString& title, const QString& fontName)
{
    window->setWindowTitle(title);
    setObjectId(window, id);
    window->setFont(windowFont(fontName, 9));
}

QWidget* makeDialogClient(QDialog* dialog, unsigned long id, const QString& title, unsigned long clientId,
                          DialogClientLook look)
{
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    setObjectId(dialog, id);
    // The dialog takes ownership of the layout and the canvas. Putting the canvas in cell (0,0)
    // leaves the rows below it free for the caller.
    auto* frameLayout = new QGridLayout(dialog);
    if (look.flush)
        frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* client = new QWidget(dialog);
    setObjectId(client, clientId);
    if (look.textFont)
        client->setFont(windowFont(QStringLiteral("WarpSans"), 9));
    frameLayout->addWidget(client, 0, 0);
    return client;
}
