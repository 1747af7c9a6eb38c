#include "editing/DialogParts.h"

#include "editing/EditServices.h"
#include "platform/ui/Fonts.h"

#include <QDialog>
#include <QGridLayout>
#include <QWidget>

QWidget* makeDialogClient(QDialog* dialog, unsigned long id, const QString& title, unsigned long clientId,
                          DialogClientLook look)
{
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    dialog->setObjectName(QString::number(id));
    auto* frameLayout = new QGridLayout(dialog);
    if (look.flush)
        frameLayout->setContentsMargins(0, 0, 0, 0);
    QWidget* client = named(new QWidget(dialog), clientId);
    if (look.textFont)
        client->setFont(windowFont(QStringLiteral("WarpSans"), 9));
    frameLayout->addWidget(client, 0, 0);
    return client;
}
