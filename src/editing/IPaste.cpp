/*
 * Builds the Paste dialog's controls in the client area it inherits from IBarDialog and pastes the
 * scrap when Ok is pressed. The constructor lays out, row by row, a repetitions spin, a merge/gap
 * radio pair, the base class's two event boxes, a start-bar spin and the foot with its buttons.
 * pasteProcedure checks every precondition first, then reads the spins and the radio choice and
 * runs the paste as one edit of the song under a wait pointer. Only a paste that reports events
 * reaches finish, with the count in its text.
 */
#include "editing/IPaste.h"

#include "editing/DialogParts.h"
#include "model/BarRange.h"
#include "model/IMidiTrack.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IWaitPointer.h"
#include "services/ISongEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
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
    return closableDialogStyle();
}

QString IPaste::defaultTitle()
{
    return QStringLiteral("Paste");
}

IPaste::IPaste(const IMidiTrack* track, const Scrap* scrap, const EditServices& services, int screenWidth,
               unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect,
               Qt::WindowFlags style, const QString& title)
    : IBarDialog(track, services, screenWidth, id, parent, owner, style, title), m_Scrap(scrap)
{
    // The bar count is clamped to 1..9999 so the start-bar spin always has a usable range: a null
    // track or one with 0 bars gives 1, and 12000 bars gives 9999.
    const int bars = track != nullptr ? std::min(std::max(track->barCount(), 1), 9999) : 1;
    auto* grid = new QGridLayout(m_Client);

    grid->addWidget(named(new QLabel(QStringLiteral("Repititions:"), m_Client), id + repetitionsLabelOffset),
                    0, 0);
    m_RepetitionsSpin = named(new INumericSpinButton(m_Client), id + repetitionsSpinOffset,
                              "Repititions to paste", "Number of repititions to paste");
    m_RepetitionsSpin->setRange(1, 999);
    m_RepetitionsSpin->setValue(1);
    grid->addWidget(m_RepetitionsSpin, 0, 1);

    m_OptionsGroup = named(new QGroupBox(QStringLiteral("Options"), m_Client), id + optionsGroupOffset);
    m_OptionsGroup->setMinimumSize(190, 91);
    auto* options = new QVBoxLayout(m_OptionsGroup);
    // Screens wider than 800 get side margins of 4 in the options group; narrower ones get 12.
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
    // Both radio buttons share the group as parent, so Qt keeps them exclusive. Checking Merge
    // here means exactly one choice is set from the start.
    m_Merge->setChecked(true);
    options->addWidget(m_Merge);
    options->addWidget(m_Gap);
    grid->addWidget(m_OptionsGroup, 1, 0, 1, 2);

    makeEventBoxes(id + eventsBoxOffset, {"~Events", "Paste events", "Paste events"}, id + tempoBoxOffset,
                   {"~Tempo Changes", "Paste tempo changes", "Paste tempo changes onto track"});
    grid->addWidget(m_EventsBox, 2, 1);
    grid->addWidget(m_TempoBox, 3, 1);

    grid->addWidget(named(new QLabel(QStringLiteral("From:"), m_Client), id + fromLabelOffset), 4, 0);
    m_FromSpin = named(new INumericSpinButton(m_Client), id + fromSpinOffset, "Insert paste at bar",
                       "Insert paste at bar");
    // The range comes from the clamped count. The spin therefore never offers a bar past the
    // track's end, or past 9999.
    m_FromSpin->setRange(1, bars);
    m_FromSpin->setValue(1);
    grid->addWidget(m_FromSpin, 4, 1);

    makeFoot(grid, 5, 2,
             {id + buttonCanvasOffset, id + okOffset, id + cancelOffset, id + informationAreaOffset}, 73);
    m_ButtonCanvas->setMinimumSize(190, 43);

    // The requested rectangle is fitted against the layout's size hint before the frame is placed.
    desktop::placeFrame(this, fittedFrame(rect, sizeHint()));
}

IPaste::~IPaste() = default;

void IPaste::pasteProcedure()
{
    // The checks run in this order: data first, then each spin's typed text, then the running
    // transport. Any failing check returns before anything is read or edited, and finish is not
    // reached, so nothing is reported.
    if (m_Track == nullptr || m_Scrap == nullptr || m_Scrap->isEmpty() || m_Services.song == nullptr ||
        m_RepetitionsSpin->tellRefusedEntry(this) || m_FromSpin->tellRefusedEntry(this) ||
        refuseWhileRunning(m_Services, this))
        return;
    const int bar = m_FromSpin->value();
    // The spin's range of 1..999 keeps this cast from seeing a negative value.
    const auto repetitions = static_cast<unsigned>(m_RepetitionsSpin->value());
    const bool merge = m_Merge->isChecked();
    int count = 0;
    bool pasted = false;
    {
        // The wait pointer lives only in this block, so it is gone before finish shows its report.
        IWaitPointer wait;
        // pasted is whatever edit returns. The callback tells edit false whenever pasteBars
        // returned zero or fewer events.
        pasted = m_Services.song->edit([&](SongWriter& song) {
            count = pasteBars(song.events(*m_Track), *m_Scrap, bar, repetitions, merge);
            return count > 0;
        });
    }
    // When nothing was pasted, no report is made and finish is not called.
    if (!pasted)
        return;
    // For example, 5 pasted events give the text "Pasted 5 events".
    finish(QStringLiteral("Pasted %1 events").arg(count));
}
