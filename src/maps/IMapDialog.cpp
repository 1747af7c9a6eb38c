/*
 * Gives the small map dialogs their frame and their Ok and Cancel row: a subclass constructor
 * calls makeButtons, which keeps the row's two buttons, and initializePart then links Ok to accept
 * and Cancel to reject before it emits ready.
 */
#include "maps/IMapDialog.h"

#include "platform/ui/DialogFrame.h"

#include <QPushButton>

IMapDialog::IMapDialog(unsigned long id, QWidget* parent, QWidget* owner, Qt::WindowFlags style,
                       const QString& title, const QString& fontName)
    : QDialog(owner != nullptr ? owner : parent, style)
{
    setUpFrame(this, id, title, fontName);
}

IMapDialog::~IMapDialog() = default;

QWidget* IMapDialog::makeButtons(const DialogButtonIds& ids, QSize buttonSize, DialogButtonLook look)
{
    const DialogButtonRow row = makeDialogButtonRow(this, ids, buttonSize, look);
    m_Ok = row.ok;
    m_Cancel = row.cancel;
    return row.canvas;
}

void IMapDialog::initializePart()
{
    // The buttons must already exist here: m_Ok and m_Cancel stay null until makeButtons has run.
    makeConnections();
    emit ready();
}

void IMapDialog::makeConnections()
{
    connectOkCancel(m_Connections, this, m_Ok, &IMapDialog::accept, m_Cancel, &IMapDialog::reject);
}
