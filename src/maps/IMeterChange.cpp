/*
 * Builds the meter change dialog on the shared map-dialog frame: a bar spin, a numerator spin and
 * a denominator combo, filled from a MeterStruct when one is given. accept first checks the typed
 * entries, then copies the three values into the record and closes with 1. With a null record the
 * fields keep their first values (bar 1, numerator 1, denominator 4), and Ok only closes. The
 * record's ticksPerQuarter is neither read nor written.
 */
#include "maps/IMeterChange.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

IRectangle IMeterChange::defaultFramingSpec()
{
    return IRectangle::fromSize(162, desktop::height() - 247, 290, 190);
}

Qt::WindowFlags IMeterChange::defaultStyle()
{
    return buttonDialogStyle();
}

QString IMeterChange::defaultTitle()
{
    return QStringLiteral("Meter Change");
}

IMeterChange::IMeterChange(unsigned long id, QWidget* parent, QWidget* owner, MeterStruct* record,
                           const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : IMapDialog(id, parent, owner, style, title, QStringLiteral("WarpSans")), m_Record(record)
{
    auto* grid = new QGridLayout(this);

    // Makes a label whose object id is the dialog's id plus the given offset.
    auto label = [&](const char* text, unsigned long offset) {
        auto* widget = new QLabel(QString::fromUtf8(text), this);
        setObjectId(widget, id + static_cast<unsigned long>(offset));
        return widget;
    };
    m_Bar = new INumericSpinButton(this);
    setObjectId(m_Bar, id + barSpinOffset);
    m_Bar->setRange(1, 9999);
    m_Bar->setMinimumSize(61, 21);
    m_Numerator = new INumericSpinButton(this);
    setObjectId(m_Numerator, id + numeratorSpinOffset);
    m_Numerator->setRange(1, 24);
    m_Denominator = new QComboBox(this);
    setObjectId(m_Denominator, id + denominatorSpinOffset);
    // The combo offers the powers of two from 1 to 16, and index 2 selects "4" as the starting
    // denominator.
    m_Denominator->addItems({"1", "2", "4", "8", "16"});
    m_Denominator->setCurrentIndex(2);

    // The row takes three ids, for its canvas, Ok and Cancel, each the dialog's id plus its
    // offset.
    QWidget* buttons = makeButtons({id + buttonCanvasOffset, id + okOffset, id + cancelOffset}, {83, 29},
                                   {.autoDefault = false});
    buttons->setMinimumSize(194, 47);

    grid->addWidget(label("Bar", barLabelOffset), 0, 1, Qt::AlignHCenter | Qt::AlignBottom);
    grid->addWidget(m_Bar, 1, 1);
    grid->addWidget(label("Numerator", numeratorLabelOffset), 2, 0);
    grid->addWidget(m_Numerator, 2, 1);
    grid->addWidget(label("Denominator", denominatorLabelOffset), 2, 2);
    grid->addWidget(m_Denominator, 2, 3);
    grid->addWidget(buttons, 3, 0, 1, 4);

    if (m_Record != nullptr) {
        m_Bar->setValue(m_Record->bar);
        // A meter read from a file may lie outside what can be typed; Ok gives it back unchanged.
        if (m_Record->numerator > m_Numerator->maximum())
            m_Numerator->setMaximum(std::min<int>(m_Record->numerator, 255));
        m_Numerator->setValue(m_Record->numerator);
        const QString denominator = QString::number(m_Record->denominator);
        // findText needs the exact text, so a denominator of 3 is not found; it is appended as a
        // sixth item at index 5 and selected.
        int index = m_Denominator->findText(denominator);
        if (index < 0) {
            m_Denominator->addItem(denominator);
            index = m_Denominator->count() - 1;
        }
        m_Denominator->setCurrentIndex(index);
    }
    m_Bar->setFocus();
    desktop::placeFrame(this, rect);
}

IMeterChange::~IMeterChange() = default;

void IMeterChange::accept()
{
    // When a refused entry is reported, the dialog stays open and the record is left untouched.
    if (INumericSpinButton::tellFirstRefusedEntry({m_Bar, m_Numerator}, this))
        return;
    if (m_Record != nullptr) {
        m_Record->numerator = m_Numerator->value();
        // The number is read back from the shown text, so an appended item such as "3" comes back
        // as 3.
        m_Record->denominator = m_Denominator->currentText().toInt();
        m_Record->bar = m_Bar->value();
    }
    done(1);
}
