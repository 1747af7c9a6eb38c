/*
 * Builds the confirm/cancel row: a canvas with a horizontal layout holding the two buttons, each
 * named by its id. The look decides their font and auto-default behaviour, and the given size is
 * their minimum.
 */
#include "platform/ui/DialogButtons.h"

#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

DialogButtonRow makeDialogButtonRow(QWidget* parent, const DialogButtonIds& ids, QSize buttonSize,
                                    DialogButtonLook look)
{
    DialogButtonRow row;
    row.canvas = new QWidget(parent);
    setObjectId(row.canvas, ids.canvas);
    auto* layout = new QHBoxLayout(row.canvas);
    // mnemonicText turns "~Ok" into "&Ok", so Alt+O presses it.
    row.ok = new QPushButton(mnemonicText(QStringLiteral("~Ok")), row.canvas);
    setObjectId(row.ok, ids.ok);
    row.cancel = new QPushButton(mnemonicText(QStringLiteral("~Cancel")), row.canvas);
    setObjectId(row.cancel, ids.cancel);
    // Built once for both buttons, even when boldFont leaves it unused.
    const QFont buttonFont = windowFont(QStringLiteral("WarpSans Bold"), 9);
    for (QPushButton* button : {row.ok, row.cancel}) {
        if (look.boldFont)
            button->setFont(buttonFont);
        button->setMinimumSize(buttonSize);
        if (!look.autoDefault)
            button->setAutoDefault(false);
        layout->addWidget(button);
    }
    // Set after the loop, so Enter reaches Ok even when autoDefault is off.
    row.ok->setDefault(true);
    return row;
}
