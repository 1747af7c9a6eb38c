#pragma once
// The drum fill dialog: the first and last bar and the track that the rhythm editor's pattern is
// filled into. On entry the range's track is the highest track number offered; OK writes all three
// fields and ends with 1 (a number typed outside a spin's range is told instead, and the dialog
// stays), Cancel ends with 0 and leaves the range alone.
#include "model/DrumPattern.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>

class QPushButton;
class QSpinBox;

class IDrumFill : public QDialog
{
    Q_OBJECT

  public:
    enum ChildOffset {
        fromBarOffset = 2,
        toBarOffset = 4,
        trackOffset = 6,
        okOffset = 8,
        cancelOffset = 9,
    };
    static IRectangle defaultFramingSpec(int screenWidth);
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    IDrumFill(unsigned long id, QWidget* parent, QWidget* owner, DrumFillRange* range, int screenWidth,
              const IRectangle& rect = {}, Qt::WindowFlags style = defaultStyle(),
              const QString& title = defaultTitle());

    void makeConnections();
    void initializePart();
    void okPressed();
    void cancelPressed();

    QSpinBox* fromBar() const { return m_FromBar; }
    QSpinBox* toBar() const { return m_ToBar; }
    QSpinBox* track() const { return m_Track; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }

  signals:
    void ready();

  private:
    INumericSpinButton* m_FromBar;
    INumericSpinButton* m_ToBar;
    INumericSpinButton* m_Track;
    QPushButton* m_Ok;
    QPushButton* m_Cancel;
    DrumFillRange* m_Range;
};
