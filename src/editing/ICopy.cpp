/*
 * Builds and runs the Copy dialog. The constructor lays out the Events, Tempo Changes and Use Data
 * Filter boxes, the From and To spins and the shared foot on the base canvas. copyProcedure,
 * reached from Ok, checks the input and the transport, runs the data filter first when asked, then
 * calls copyBars under a wait pointer and reports the count.
 */
#include "editing/ICopy.h"

#include "editing/DialogParts.h"
#include "model/BarRange.h"
#include "model/IMidiTrack.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IWaitPointer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

IRectangle ICopy::defaultFramingSpec()
{
    // Arguments are left, bottom, width and height; the bottom is measured down from the desktop's
    // top because y counts up from the lower left.
    return IRectangle::fromSize(185, desktop::height() - 317, 212, 270);
}

Qt::WindowFlags ICopy::defaultStyle()
{
    return closableDialogStyle();
}

QString ICopy::defaultTitle()
{
    return QStringLiteral("Copy");
}

ICopy::ICopy(int lastBar, const IMidiTrack* track, Scrap* scrap, const EditServices& services,
             int screenWidth, unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect,
             Qt::WindowFlags style, const QString& title)
    : IBarDialog(track, services, screenWidth, id, parent, owner, style, title), m_Scrap(scrap)
{
    // Clamped to 1..9999: an empty track (lastBar 0) still gets bar 1, and lastBar 12000 offers
    // only 1..9999.
    const int bars = std::min(std::max(lastBar, 1), 9999);
    auto* grid = new QGridLayout(m_Client);

    makeEventBoxes(id + eventsBoxOffset, {"~Events", "Select to copy events", "Select to copy events"},
                   id + tempoBoxOffset,
                   {"~Tempo Changes", "Select to copy tempo changes", "Select to copy tempo changes"});
    // Here the data filter is a check box of its own, independent of the event boxes, not one of a
    // set of radio choices.
    m_FilterBox = named(new QCheckBox(mnemonicText(QStringLiteral("~Use Data Filter")), m_Client),
                        id + filterBoxOffset, "Select to use data filter", "Select to use data filter");
    grid->addWidget(m_EventsBox, 0, 0);
    grid->addWidget(m_TempoBox, 1, 0);
    grid->addWidget(m_FilterBox, 2, 0);

    m_RangeCanvas = named(new QWidget(m_Client), id + rangeCanvasOffset);
    m_RangeCanvas->setMinimumSize(128, 73);
    auto* range = new QGridLayout(m_RangeCanvas);
    range->addWidget(named(new QLabel(QStringLiteral("From:"), m_RangeCanvas), id + fromLabelOffset), 0, 0);
    range->addWidget(named(new QLabel(QStringLiteral("To:"), m_RangeCanvas), id + toLabelOffset), 1, 0);
    m_FromSpin =
        named(new INumericSpinButton(m_RangeCanvas), id + fromSpinOffset, "Select starting bar to copy");
    m_ToSpin = named(new INumericSpinButton(m_RangeCanvas), id + toSpinOffset, "Select ending bar to copy ",
                     "Select ending bar to copy");
    for (QSpinBox* spin : {m_FromSpin, m_ToSpin})
        spin->setRange(1, bars);
    // The defaults take the whole track, From 1 through To at the last bar.
    m_FromSpin->setValue(1);
    m_ToSpin->setValue(bars);
    range->addWidget(m_FromSpin, 0, 1);
    range->addWidget(m_ToSpin, 1, 1);
    grid->addWidget(m_RangeCanvas, 3, 0);

    makeFoot(grid, 4, 1,
             {id + buttonCanvasOffset, id + okOffset, id + cancelOffset, id + informationAreaOffset}, 66);

    // The frame grows past the given rect only where the laid-out controls need more room.
    desktop::placeFrame(this, fittedFrame(rect, sizeHint()));
}

ICopy::~ICopy() = default;

// Every refusal returns before the scrap is touched; tellRefusedEntry shows its own message, so
// the checks run in order and stop at the first that fires.
void ICopy::copyProcedure()
{
    // Copying only reads the track's events and the maps, which no edit changes while the
    // transport runs: it is refused then only so that every bar command answers it alike.
    if (m_Track == nullptr || m_Scrap == nullptr || m_FromSpin->tellRefusedEntry(this) ||
        m_ToSpin->tellRefusedEntry(this) || refuseWhileRunning(m_Services, this))
        return;
    // The filter dialog runs modally before the options are read, so currentFilters returns what
    // the user just set there.
    if (m_FilterBox->isChecked())
        runFilterFirst();
    CopyOptions options;
    options.filters = currentFilters(m_Services);
    options.events = m_EventsBox->isChecked();
    options.tempoChanges = m_TempoBox->isChecked();
    options.useFilter = m_FilterBox->isChecked();
    int count = 0;
    {
        // The wait pointer lives only for the copy itself and is gone before the report box shows.
        IWaitPointer wait;
        count = copyBars(*m_Track, *m_Scrap, static_cast<unsigned>(m_FromSpin->value()),
                         static_cast<unsigned>(m_ToSpin->value()), options);
    }
    // A copy of 42 events reports "Copied 42 events".
    finish(QStringLiteral("Copied %1 events").arg(count));
}
