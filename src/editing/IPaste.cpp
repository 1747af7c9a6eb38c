#include "editing/IPaste.h"

#include "editing/DialogParts.h"
#include "model/BarRange.h"
#include "model/IMidiTrack.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IPartConnection.h"
#include "platform/ui/IWaitPointer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

IRectangle IPaste::defaultFramingSpec()
{
    return IRectangle::fromSize(162, desktop::height() - 357, 211, 312);
}

Qt::WindowFlags IPaste::defaultStyle()
{
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

QString IPaste::defaultTitle()
{
    return QStringLiteral("Paste");
}

IPaste::IPaste(IMidiTrack* track, const Scrap* scrap, const EditServices& services, int screenWidth,
               unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect,
               Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Id(id), m_Track(track), m_Scrap(scrap),
      m_Services(services), m_ScreenWidth(screenWidth)
{
    const int bars = track != nullptr ? std::min(std::max(track->barCount(), 1), 9999) : 1;
    m_Client = makeDialogClient(this, id, title, clientId);
    auto* grid = new QGridLayout(m_Client);

    grid->addWidget(named(new QLabel(QStringLiteral("Repititions:"), m_Client), id + repetitionsLabelOffset),
                    0, 0);
    m_RepetitionsSpin = named(new QSpinBox(m_Client), id + repetitionsSpinOffset, "Repititions to paste",
                              "Number of repititions to paste");
    m_RepetitionsSpin->setRange(1, 999);
    m_RepetitionsSpin->setValue(1);
    grid->addWidget(m_RepetitionsSpin, 0, 1);

    m_OptionsGroup = named(new QGroupBox(QStringLiteral("Options"), m_Client), id + optionsGroupOffset);
    m_OptionsGroup->setMinimumSize(190, 91);
    auto* options = new QVBoxLayout(m_OptionsGroup);
    if (screenWidth > 800)
        options->setContentsMargins(4, 6, 4, 6);
    else
        options->setContentsMargins(12, 6, 12, 6);
    m_Merge =
        named(new QRadioButton(mnemonicText(QStringLiteral("~Merge with existing data")), m_OptionsGroup),
              id + mergeOffset, "Merge with existing track data", "Merge events with existing data in track");
    m_Gap = named(
        new QRadioButton(mnemonicText(QStringLiteral("Create ~gap on selected track")), m_OptionsGroup),
        id + gapOffset, "Create gap on selected track", "Create gap on selected track and paste information");
    m_Merge->setChecked(true);
    options->addWidget(m_Merge);
    options->addWidget(m_Gap);
    grid->addWidget(m_OptionsGroup, 1, 0, 1, 2);

    m_EventsBox = named(new QCheckBox(mnemonicText(QStringLiteral("~Events")), m_Client),
                        id + eventsBoxOffset, "Paste events", "Paste events");
    m_EventsBox->setChecked(true);
    m_TempoBox = named(new QCheckBox(mnemonicText(QStringLiteral("~Tempo Changes")), m_Client),
                       id + tempoBoxOffset, "Paste tempo changes", "Paste tempo changes onto track");
    grid->addWidget(m_EventsBox, 2, 1);
    grid->addWidget(m_TempoBox, 3, 1);

    grid->addWidget(named(new QLabel(QStringLiteral("From:"), m_Client), id + fromLabelOffset), 4, 0);
    m_FromSpin =
        named(new QSpinBox(m_Client), id + fromSpinOffset, "Insert paste at bar", "Insert paste at bar");
    m_FromSpin->setRange(1, bars);
    m_FromSpin->setValue(1);
    grid->addWidget(m_FromSpin, 4, 1);

    const DialogButtonRow buttons =
        makeDialogButtonRow(m_Client, {id + buttonCanvasOffset, id + okOffset, id + cancelOffset}, {73, 28});
    m_ButtonCanvas = buttons.canvas;
    m_ButtonCanvas->setMinimumSize(190, 43);
    m_Ok = buttons.ok;
    m_Cancel = buttons.cancel;
    grid->addWidget(m_ButtonCanvas, 5, 0, 1, 2);
    m_InformationArea = addInformationArea(this, id + informationAreaOffset);

    desktop::placeFrame(this, fittedFrame(rect, sizeHint()));
}

IPaste::~IPaste() = default;

void IPaste::initializePart()
{
    makeConnections();
    emit ready();
}

void IPaste::makeConnections()
{
    connectOkCancel(m_Connections, this, m_Ok, &IPaste::pasteProcedure, m_Cancel, &IPaste::cancelClicked);
}

void IPaste::cancelClicked()
{
    done(0);
}

void IPaste::pasteProcedure()
{
    if (m_Track == nullptr || m_Scrap == nullptr || m_Scrap->isEmpty() ||
        refuseWhileRunning(m_Services, this))
        return;
    int count = 0;
    {
        IWaitPointer wait;
        count = pasteBars(*m_Track, *m_Scrap, m_FromSpin->value(),
                          static_cast<unsigned>(m_RepetitionsSpin->value()), m_Merge->isChecked());
        m_Track->buildPlayList();
    }
    markModified(m_Services);
    showMessageBox(this, boxTitle(), QStringLiteral("Pasted %1 events").arg(count),
                   IMessageBoxKind::information);
    done(1);
}
