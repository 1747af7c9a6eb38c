/*
 * Builds the frame, the shared controls and the closing steps of the bar dialogs. The base
 * constructor makes the canvas; a derived constructor then calls makeEventBoxes and makeFoot on
 * it, and initializePart wires Ok to the derived okClicked and Cancel to reject.
 */
#include "editing/IBarDialog.h"

#include "editing/DialogParts.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IMessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

IBarDialog::IBarDialog(const IMidiTrack* track, const EditServices& services, int screenWidth,
                       unsigned long id, QWidget* parent, QWidget* owner, Qt::WindowFlags style,
                       const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Id(id), m_Track(track), m_Services(services),
      m_ScreenWidth(screenWidth)
{
    m_Client = makeDialogClient(this, id, title, clientId);
}

IBarDialog::~IBarDialog() = default;

void IBarDialog::makeEventBoxes(unsigned long eventsId, const ControlText& events, unsigned long tempoId,
                                const ControlText& tempo)
{
    m_EventsBox = named(new QCheckBox(mnemonicText(QString::fromLatin1(events.text)), m_Client), eventsId,
                        events.shortHelp, events.longHelp);
    // Events starts checked; Tempo Changes keeps the check box default, unchecked.
    m_EventsBox->setChecked(true);
    m_TempoBox = named(new QCheckBox(mnemonicText(QString::fromLatin1(tempo.text)), m_Client), tempoId,
                       tempo.shortHelp, tempo.longHelp);
}

void IBarDialog::makeFoot(QGridLayout* grid, int row, int columns, const FootIds& ids, int buttonWidth)
{
    const DialogButtonRow buttons =
        makeDialogButtonRow(m_Client, {ids.canvas, ids.ok, ids.cancel}, {buttonWidth, 28});
    m_ButtonCanvas = buttons.canvas;
    m_Ok = buttons.ok;
    m_Cancel = buttons.cancel;
    grid->addWidget(m_ButtonCanvas, row, 0, 1, columns);
    // The information area goes on the dialog's own frame layout, below the canvas, not into the
    // canvas grid.
    m_InformationArea = addInformationArea(this, ids.informationArea);
}

void IBarDialog::initializePart()
{
    makeConnections();
    // ready() is emitted only after the buttons are connected, so whoever answers it can click Ok
    // at once.
    emit ready();
}

void IBarDialog::makeConnections()
{
    connectOkCancel(m_Connections, this, m_Ok, &IBarDialog::okClicked, m_Cancel, &IBarDialog::reject);
}

void IBarDialog::runFilterFirst()
{
    runDataFilter(m_Services);
    activateWindow();
    update();
}

void IBarDialog::finish(const QString& report)
{
    showMessageBox(this, boxTitle(), report, IMessageBoxKind::information);
    // The box is modal, so done(1) comes only after the user has closed the report.
    done(1);
}
