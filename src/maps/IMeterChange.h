#pragma once
// The small modal dialog that sets the bar, the numerator and the denominator of one row of the
// meter map. It reads and writes the first three fields of the record; Ok answers 1, Cancel 0 and
// leaves the record as it was. A number typed outside a spin's range is told by Ok, which then
// stays open.
#include "maps/IMapDialog.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IRectangle.h"

#include <QString>

#include <cstdint>

class QComboBox;

struct MeterStruct {
    std::int32_t bar = 1;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    std::int32_t ticksPerQuarter = 480;
};

class IMeterChange : public IMapDialog
{
    Q_OBJECT

  public:
    enum ChildOffset {
        buttonCanvasOffset = 1,
        okOffset = 2,
        cancelOffset = 3,
        barLabelOffset = 4,
        barSpinOffset = 5,
        numeratorLabelOffset = 6,
        numeratorSpinOffset = 7,
        denominatorLabelOffset = 8,
        denominatorSpinOffset = 9
    };

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    IMeterChange(unsigned long id, QWidget* parent, QWidget* owner, MeterStruct* record,
                 const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
                 const QString& title = defaultTitle());
    ~IMeterChange() override;

    // Ok: numerator, denominator and bar into the record, then the dialog closes with 1.
    void accept() override;

    QSpinBox* barSpin() const { return m_Bar; }
    QSpinBox* numeratorSpin() const { return m_Numerator; }
    // The items "1", "2", "4", "8", "16"; a record's denominator outside them (only a read file
    // has one) is shown as an extra item so that Ok gives it back unchanged.
    QComboBox* denominatorSpin() const { return m_Denominator; }

  private:
    MeterStruct* m_Record;
    INumericSpinButton* m_Bar;
    INumericSpinButton* m_Numerator;
    QComboBox* m_Denominator;
};
