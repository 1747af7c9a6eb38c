/*
 * Builds the tempo dialog's grid of bar and tempo spins with Ok and Cancel, loads both spins from
 * the record and, on Ok, writes bar and tempo back into it. Bars run 1 to 9999 and tempos 8 to
 * 500, defaulting to 120, unless the record's tempo widens that range.
 */
#include "maps/ITempoChange.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

IRectangle ITempoChange::defaultFramingSpec()
{
    return IRectangle::fromSize(188, desktop::height() - 270, 226, 204);
}

Qt::WindowFlags ITempoChange::defaultStyle()
{
    return buttonDialogStyle();
}

QString ITempoChange::defaultTitle()
{
    return QStringLiteral("Tempo Edit");
}

ITempoChange::ITempoChange(unsigned long id, QWidget* parent, QWidget* owner, BarStruct* record,
                           const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : IMapDialog(id, parent, owner, style, title, QStringLiteral("WarpSans")), m_Record(record)
{
    auto* grid = new QGridLayout(this);

    auto* barLabel = new QLabel(QStringLiteral("Bar"), this);
    setObjectId(barLabel, id + barLabelOffset);
    barLabel->setMinimumSize(50, 21);
    m_Bar = new INumericSpinButton(this);
    setObjectId(m_Bar, id + barSpinOffset);
    m_Bar->setRange(1, 9999);
    m_Bar->setMinimumSize(40, 18);
    auto* tempoLabel = new QLabel(QStringLiteral("Tempo"), this);
    setObjectId(tempoLabel, id + tempoLabelOffset);
    tempoLabel->setMinimumSize(56, 17);
    m_Tempo = new INumericSpinButton(this);
    setObjectId(m_Tempo, id + tempoSpinOffset);
    m_Tempo->setRange(8, 500);
    m_Tempo->setValue(120);
    m_Tempo->setMinimumSize(52, 20);

    QWidget* buttons = makeButtons({id + buttonCanvasOffset, id + okOffset, id + cancelOffset}, {79, 28},
                                   {.autoDefault = false});
    buttons->setMinimumSize(218, 46);

    grid->addWidget(barLabel, 0, 1, Qt::AlignHCenter | Qt::AlignBottom);
    grid->addWidget(m_Bar, 1, 1);
    grid->addWidget(tempoLabel, 2, 0);
    grid->addWidget(m_Tempo, 2, 1);
    grid->addWidget(buttons, 3, 0, 1, 3);

    if (m_Record != nullptr) {
        m_Bar->setValue(m_Record->bar);
        // A tempo read from a file may lie outside what can be typed; Ok gives it back unchanged.
        if (m_Record->tempo > m_Tempo->maximum())
            m_Tempo->setMaximum(m_Record->tempo);
        if (m_Record->tempo < m_Tempo->minimum())
            m_Tempo->setMinimum(std::max(m_Record->tempo, 1));
        // This comes only after the range is widened, because QSpinBox clamps to its range: a
        // record tempo of 600 set first would show, and later return, 500.
        m_Tempo->setValue(m_Record->tempo);
    }
    m_Bar->setFocus();
    desktop::placeFrame(this, rect);
}

ITempoChange::~ITempoChange() = default;

void ITempoChange::accept()
{
    // A refused entry keeps the dialog open and the record untouched. With no record, Ok still
    // closes with 1, and only bar and tempo are ever written.
    if (INumericSpinButton::tellFirstRefusedEntry({m_Bar, m_Tempo}, this))
        return;
    if (m_Record != nullptr) {
        m_Record->tempo = m_Tempo->value();
        m_Record->bar = m_Bar->value();
    }
    done(1);
}
