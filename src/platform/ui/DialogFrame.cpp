#include "platform/ui/DialogFrame.h"

#include "platform/ui/Fonts.h"

#include <QDialog>
#include <QGridLayout>
#include <QWidget>

Qt::WindowFlags closableDialogStyle()
{
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

Qt::WindowFlags buttonDialogStyle()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
}

void setUpFrame(QWidget* window, unsigned long id, const QString& title, const QString& fontName)
{
    window->setWindowTitle(title);
    window->setObjectName(QString::number(id));
    window->setFont(windowFont(fontName, 9));
}

QWidget* makeDialogClient(QDialog* dialog, unsigned long id, const QString& title, unsigned long clientId,
                          DialogClientLook look)
{
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    dialog->setObjectName(QString::number(id));
    auto* frameLayout = new QGridLayout(dialog);
    if (look.flush)
        frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* client = new QWidget(dialog);
    client->setObjectName(QString::number(clientId));
    if (look.textFont)
        client->setFont(windowFont(QStringLiteral("WarpSans"), 9));
    frameLayout->addWidget(client, 0, 0);
    return client;
}
