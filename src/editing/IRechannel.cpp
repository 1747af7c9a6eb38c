/*
 * Builds the Rechannel dialog with makeDialogClient, then places a prompt label, a 1..16 channel
 * spin and an Ok/Cancel button set on a grid. initializePart wires the two buttons to accept and
 * reject. The dialog writes its result through the int reference taken at construction, so the
 * caller's variable must outlive the dialog.
 */
#include "editing/IRechannel.h"

#include "editing/DialogParts.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IPartConnection.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

IRectangle IRechannel::defaultFramingSpec()
{
    return IRectangle::fromSize(160, desktop::height() - 208, 306, 123);
}

Qt::WindowFlags IRechannel::defaultStyle()
{
    return closableDialogStyle();
}

QString IRechannel::defaultTitle()
{
    return QStringLiteral("Rechannel");
}

IRechannel::IRechannel(unsigned long id, QWidget* parent, QWidget* owner, int currentChannel, int& newChannel,
                       const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_NewChannel(newChannel)
{
    m_Client = makeDialogClient(this, id, title, clientId, {.flush = true});

    // For example, currentChannel 3 gives "Current channel is: 3 Change to:".
    m_Prompt = new QLabel(QStringLiteral("Current channel is: ") + QString::number(currentChannel) +
                              QStringLiteral(" Change to:"),
                          m_Client);
    setObjectId(m_Prompt, id + promptOffset);
    m_Prompt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_Prompt->setMinimumSize(200, 23);

    m_ChannelSpin = new INumericSpinButton(m_Client);
    setObjectId(m_ChannelSpin, id + channelSpinOffset);
    m_ChannelSpin->setRange(1, 16);
    m_ChannelSpin->setValue(1);

    m_ButtonSet = new QWidget(m_Client);
    setObjectId(m_ButtonSet, id + buttonSetOffset);
    auto* buttons = new QHBoxLayout(m_ButtonSet);
    buttons->setContentsMargins(56, 8, 56, 8);
    buttons->setSpacing(28);
    const QFont buttonFont = windowFont(QStringLiteral("WarpSans Bold"), 9);
    m_Ok = new QPushButton(mnemonicText(QStringLiteral("~Ok")), m_ButtonSet);
    setObjectId(m_Ok, id + okOffset);
    m_Ok->setFont(buttonFont);
    m_Ok->setMinimumSize(63, 30);
    m_Ok->setDefault(true);
    m_Cancel = new QPushButton(mnemonicText(QStringLiteral("~Cancel")), m_ButtonSet);
    setObjectId(m_Cancel, id + cancelOffset);
    m_Cancel->setFont(buttonFont);
    m_Cancel->setMinimumSize(63, 30);
    // With Cancel not auto-default, Enter goes to Ok.
    m_Cancel->setAutoDefault(false);
    buttons->addWidget(m_Ok);
    buttons->addWidget(m_Cancel);

    auto* cells = new QGridLayout(m_Client);
    // Stretch in column 6 and row 2 takes up any spare room, separating the prompt from the spin
    // and the row from the buttons.
    cells->addWidget(m_Prompt, 1, 2, 1, 4, Qt::AlignLeft | Qt::AlignVCenter);
    cells->addWidget(m_ChannelSpin, 1, 7, Qt::AlignLeft | Qt::AlignVCenter);
    cells->addWidget(m_ButtonSet, 3, 1, 3, 8);
    cells->setColumnStretch(6, 1);
    cells->setRowStretch(2, 1);

    // Unlike the other dialogs, the frame is placed at rect as given, with no fitting to the size
    // hint.
    desktop::placeFrame(this, rect);
}

IRechannel::~IRechannel()
{
    // The connections are destroyed here, before QObject's destructor deletes the child buttons
    // they were made on.
    m_Connections.clear();
}

void IRechannel::initializePart()
{
    makeConnections();
    emit ready();
}

void IRechannel::makeConnections()
{
    // This guard means a second initializePart does not wire the buttons twice.
    if (!m_Connections.empty())
        return;
    connectOkCancel(m_Connections, this, m_Ok, &IRechannel::okClicked, m_Cancel, &IRechannel::cancelClicked);
}

void IRechannel::accept()
{
    // On a refused entry the dialog stays open and m_NewChannel is not written.
    if (m_ChannelSpin->tellRefusedEntry(this))
        return;
    // interpretText turns any text still being typed into the spin's value before it is read;
    // otherwise the value from before the typing would be taken.
    m_ChannelSpin->interpretText();
    m_NewChannel = m_ChannelSpin->value();
    done(1);
}

void IRechannel::reject()
{
    // Closing with 0 never touches m_NewChannel.
    done(0);
}
