#pragma once
// The small modal dialog that sets the bar and the tempo of one row of the tempo map. It reads and
// writes the first two fields of the record it is given; Ok answers 1, Cancel 0 and leaves the
// record as it was. A number typed outside a spin's range is told by Ok, which then stays open.
#include "maps/IMapDialog.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IRectangle.h"

#include <QString>

#include <cstdint>

struct BarStruct {
    std::int32_t bar = 1;
    std::int32_t tempo = 120;
    std::int32_t ticksPerQuarter = 480;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
};

class ITempoChange : public IMapDialog
{
    Q_OBJECT

  public:
    enum ChildOffset {
        buttonCanvasOffset = 1,
        okOffset = 2,
        cancelOffset = 3,
        barLabelOffset = 5,
        barSpinOffset = 6,
        tempoLabelOffset = 7,
        tempoSpinOffset = 8
    };

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    ITempoChange(unsigned long id, QWidget* parent, QWidget* owner, BarStruct* record,
                 const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
                 const QString& title = defaultTitle());
    ~ITempoChange() override;

    // Ok: the spins' values into the record, then the dialog closes with 1.
    void accept() override;

    QSpinBox* barSpin() const { return m_Bar; }
    QSpinBox* tempoSpin() const { return m_Tempo; }

  private:
    BarStruct* m_Record;
    INumericSpinButton* m_Bar;
    INumericSpinButton* m_Tempo;
};
