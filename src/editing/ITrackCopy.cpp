/*
 * Builds the modal Track Copy dialog: a label and a numeric spin on one grid row, with an
 * Ok/Cancel button set below, framed on the desktop at the given rectangle. After construction,
 * initializePart must be called to link the buttons and emit ready(). Ok runs accept, which writes
 * the spin's value through the caller's int held by reference, so that variable must outlive the
 * dialog. Cancel runs reject.
 */
#include "editing/ITrackCopy.h"

#include "editing/DialogParts.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IPartConnection.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

IRectangle ITrackCopy::defaultFramingSpec()
{
    // Desktop height minus 270 is the frame's bottom edge, so the dialog sits a fixed distance
    // below the desktop's top. On a 1080-pixel desktop the bottom is 810 and the 155-pixel frame
    // reaches 965.
    return IRectangle::fromSize(232, desktop::height() - 270, 211, 155);
}

Qt::WindowFlags ITrackCopy::defaultStyle()
{
    return closableDialogStyle();
}

QString ITrackCopy::defaultTitle()
{
    return QStringLiteral("Track Copy");
}

ITrackCopy::ITrackCopy(unsigned long id, QWidget* parent, QWidget* owner, int lastTrack, int& destination,
                       const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Destination(destination)
{
    m_Client = makeDialogClient(this, id, title, clientId, {.flush = true, .textFont = false});

    m_Label = new QLabel(QStringLiteral("Copy To Track:"), m_Client);
    setObjectId(m_Label, id + labelOffset);
    m_Label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_TrackSpin = new INumericSpinButton(m_Client);
    setObjectId(m_TrackSpin, id + trackSpinOffset);
    // A list without tracks of its own (a type 0 sequence) still gives a usable spin; the command
    // refuses such a sequence before it opens the dialog.
    m_TrackSpin->setRange(1, std::max(1, lastTrack));
    // The spin starts at track 1 whatever track is being copied.
    m_TrackSpin->setValue(1);
    m_TrackSpin->setMinimumSize(56, 20);

    m_ButtonSet = new QWidget(m_Client);
    setObjectId(m_ButtonSet, id + buttonSetOffset);
    m_ButtonSet->setMinimumSize(142, 40);
    auto* buttons = new QHBoxLayout(m_ButtonSet);
    buttons->setContentsMargins(17, 8, 17, 8);
    m_Ok = new QPushButton(QStringLiteral("Ok"), m_ButtonSet);
    setObjectId(m_Ok, id + okOffset);
    m_Ok->setMinimumSize(62, 30);
    // Ok is the default button, so Enter presses it. Cancel has autoDefault off, so it does not
    // take that role when focused.
    m_Ok->setDefault(true);
    m_Cancel = new QPushButton(QStringLiteral("Cancel"), m_ButtonSet);
    setObjectId(m_Cancel, id + cancelOffset);
    m_Cancel->setMinimumSize(63, 30);
    m_Cancel->setAutoDefault(false);
    buttons->addWidget(m_Ok);
    buttons->addWidget(m_Cancel);

    // The canvas's cells count from 1; the layout's from 0.
    auto* cells = new QGridLayout(m_Client);
    cells->addWidget(m_Label, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    cells->addWidget(m_TrackSpin, 1, 3, Qt::AlignLeft | Qt::AlignVCenter);
    cells->addWidget(m_ButtonSet, 5, 1, 2, 5);
    cells->setColumnStretch(5, 0);
    cells->setRowStretch(6, 0);
    // The empty columns 0, 2 and 4 and rows 0, 2, 3 and 4 take all the stretch, so the label, spin
    // and button set keep their size and only the gaps grow.
    for (int column : {0, 2, 4})
        cells->setColumnStretch(column, 1);
    for (int row : {0, 2, 3, 4})
        cells->setRowStretch(row, 1);

    desktop::placeFrame(this, rect);
}

ITrackCopy::~ITrackCopy()
{
    // Drops every link in the destructor body, before the members and child widgets are destroyed.
    m_Connections.clear();
}

void ITrackCopy::initializePart()
{
    makeConnections();
    emit ready();
}

void ITrackCopy::makeConnections()
{
    // A second call adds no second set of links, so one press never runs its handler twice.
    if (!m_Connections.empty())
        return;
    connectOkCancel(m_Connections, this, m_Ok, &ITrackCopy::okClicked, m_Cancel, &ITrackCopy::cancelClicked);
}

void ITrackCopy::accept()
{
    // When the spin tells a refused number, the dialog stays open and the caller's variable keeps
    // its value.
    if (m_TrackSpin->tellRefusedEntry(this))
        return;
    // Commits text still being typed in the spin, so the number read below is the one shown.
    m_TrackSpin->interpretText();
    m_Destination = m_TrackSpin->value();
    done(1);
}

void ITrackCopy::reject()
{
    done(0);
}
