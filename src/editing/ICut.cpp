/*
 * Builds and runs the Cut dialog, which setDeleteMode turns into the Delete dialog. The
 * constructor lays out the Events and Tempo Changes boxes, the three gap and filter radio buttons,
 * the From and Thru spins and the shared foot. cutProcedure, reached from Ok, checks the input,
 * the song and the transport, runs the data filter first when asked, then calls cutBars inside one
 * song edit and reports the count. m_DeleteMode, set only by setDeleteMode, decides whether the
 * scrap receives the cut events and which word the report uses.
 */
#include "editing/ICut.h"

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

IRectangle ICut::defaultFramingSpec()
{
    return IRectangle::fromSize(162, desktop::height() - 393, 244, 345);
}

Qt::WindowFlags ICut::defaultStyle()
{
    return closableDialogStyle();
}

QString ICut::defaultTitle()
{
    return QStringLiteral("Cut");
}

ICut::ICut(int lastBar, const IMidiTrack* track, Scrap* scrap, const EditServices& services, int screenWidth,
           unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect, Qt::WindowFlags style,
           const QString& title)
    : IBarDialog(track, services, screenWidth, id, parent, owner, style, title), m_Scrap(scrap)
{
    // Above 800 pixels the groups and the button row take smaller minimum widths and the frame
    // becomes 270 wide instead of the default rect.
    const bool wide = screenWidth > 800;
    // Only the low end is clamped here; the 9999 cap comes where the spins get their range, so
    // lastBar 0 gives 1..1 and 12000 gives 1..9999.
    const int bars = std::max(lastBar, 1);
    auto* grid = new QGridLayout(m_Client);

    makeEventBoxes(id + eventsBoxOffset, {"Events", "Cuts events", "Select to cut events from track"},
                   id + tempoBoxOffset,
                   {"Tempo Changes", "Copy tempo changes", "Select to copy tempo changes from track"});
    grid->addWidget(m_EventsBox, 0, 0);
    grid->addWidget(m_TempoBox, 1, 0);

    m_OptionsGroup = named(new QGroupBox(QStringLiteral("Options"), m_Client), id + optionsGroupOffset);
    m_OptionsGroup->setMinimumSize(wide ? 120 : 214, 102);
    auto* options = new QVBoxLayout(m_OptionsGroup);
    m_KeepGap =
        named(new QRadioButton(mnemonicText(QStringLiteral("~Keep Gap")), m_OptionsGroup), id + keepGapOffset,
              "Keep gap after cutting", "Select to keep gap after removing events");
    m_CloseGap = named(new QRadioButton(mnemonicText(QStringLiteral("~Close Gap")), m_OptionsGroup),
                       id + closeGapOffset, "Close gap ", "Close gap after removing events");
    m_UseFilter = named(new QRadioButton(mnemonicText(QStringLiteral("~Use Data Filter")), m_OptionsGroup),
                        id + useFilterOffset, "Use data filter", "Use data filter to select events to cut");
    // Close Gap is the default. The three radio buttons share one group widget, so Qt's
    // auto-exclusive behaviour lets only one be checked at a time.
    m_CloseGap->setChecked(true);
    options->addWidget(m_KeepGap);
    options->addWidget(m_CloseGap);
    options->addWidget(m_UseFilter);
    grid->addWidget(m_OptionsGroup, 2, 0);

    m_RangeGroup = named(new QGroupBox(QStringLiteral("Range"), m_Client), id + rangeGroupOffset);
    m_RangeGroup->setMinimumSize(wide ? 120 : 217, 75);
    auto* range = new QGridLayout(m_RangeGroup);
    range->addWidget(named(new QLabel(QStringLiteral("From:"), m_RangeGroup), id + fromLabelOffset), 0, 0);
    range->addWidget(named(new QLabel(QStringLiteral("Thru:"), m_RangeGroup), id + thruLabelOffset), 1, 0);
    m_FromSpin = named(new INumericSpinButton(m_RangeGroup), id + fromSpinOffset, "Bar to remove from",
                       "Bar to remove events from");
    m_ThruSpin = named(new INumericSpinButton(m_RangeGroup), id + thruSpinOffset, "Select bar to remove thru",
                       "Select bar to remove events thru");
    for (QSpinBox* spin : {m_FromSpin, m_ThruSpin})
        spin->setRange(1, std::min(bars, 9999));
    m_FromSpin->setValue(1);
    m_ThruSpin->setValue(std::min(bars, 9999));
    range->addWidget(m_FromSpin, 0, 1);
    range->addWidget(m_ThruSpin, 1, 1);
    grid->addWidget(m_RangeGroup, 3, 0);

    makeFoot(grid, 4, 1,
             {id + buttonCanvasOffset, id + okOffset, id + cancelOffset, id + informationAreaOffset}, 68);
    // The button row's minimum width matches the two groups above it, so the three stay one
    // column.
    m_ButtonCanvas->setMinimumSize(wide ? 120 : 217, 37);

    IRectangle frame = rect;
    if (wide)
        frame = IRectangle::fromSize(rect.left, rect.bottom, 270, 345);
    desktop::placeFrame(this, fittedFrame(frame, sizeHint()));
}

ICut::~ICut() = default;

// Meant to be called before the dialog runs. The boxes are hidden, disabled and taken out of the
// canvas grid, whose rows 0 and 1 are left empty.
void ICut::setDeleteMode()
{
    m_DeleteMode = 1;
    setWindowTitle(QStringLiteral("Delete"));
    // Events stays checked so cutBars still removes events; tempo changes are off, since the
    // hidden boxes can no longer be changed.
    m_EventsBox->setChecked(true);
    m_TempoBox->setChecked(false);
    for (QCheckBox* box : {m_EventsBox, m_TempoBox}) {
        box->hide();
        box->setEnabled(false);
        m_Client->layout()->removeWidget(box);
    }
}

// Refuses without a track or a song, on a spin holding a refused entry, which tells the user
// itself, or while the transport runs; the checks stop at the first that fires, before anything is
// cut.
void ICut::cutProcedure()
{
    if (m_Track == nullptr || m_Services.song == nullptr || m_FromSpin->tellRefusedEntry(this) ||
        m_ThruSpin->tellRefusedEntry(this) || refuseWhileRunning(m_Services, this))
        return;
    if (m_UseFilter->isChecked())
        runFilterFirst();
    CutOptions options;
    // The filters as they stand after the filter dialog.
    options.filters = currentFilters(m_Services);
    options.closeGap = m_CloseGap->isChecked();
    options.events = m_EventsBox->isChecked();
    options.tempoChanges = m_TempoBox->isChecked();
    options.useFilter = m_UseFilter->isChecked();
    // Both keepInScrap and the scrap passed below follow m_DeleteMode: 0 is Cut, 1 is Delete.
    options.keepInScrap = m_DeleteMode == 0;
    // The spin values are read before the edit, so the lambda only captures plain numbers.
    const auto from = static_cast<unsigned>(m_FromSpin->value());
    const auto thru = static_cast<unsigned>(m_ThruSpin->value());
    int count = 0;
    bool cut = false;
    {
        IWaitPointer wait;
        // A cut that takes nothing may still close a gap: it counts as a change, as every Ok does.
        cut = m_Services.song->edit([&](SongWriter& song) {
            count =
                cutBars(song.events(*m_Track), m_DeleteMode == 0 ? m_Scrap : nullptr, from, thru, options);
            return true;
        });
    }
    if (!cut)
        return;
    // The arg calls fill %1 then %2, so deleting 7 events reports "Delete 7 events".
    finish(QStringLiteral("%1%2 events").arg(m_DeleteMode == 0 ? "Cut " : "Delete ").arg(count));
}
