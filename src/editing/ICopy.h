#pragma once
// The Copy dialog: copies bars From..To of one track into the scrap (emptied first); the track
// keeps its events. "~Use Data Filter" is a choice of its own here. Copying does not count as a
// change of the sequence.
#include "editing/IBarDialog.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IRectangle.h"

#include <QString>

class IMidiTrack;
struct Scrap;
class QCheckBox;
class QSpinBox;

class ICopy : public IBarDialog
{
    Q_OBJECT
  public:
    // Offsets of the children's ids from the dialog's id (the main window passes 15550).
    enum ChildOffset {
        eventsBoxOffset = 1,
        tempoBoxOffset = 2,
        filterBoxOffset = 3,
        rangeCanvasOffset = 4,
        fromLabelOffset = 5,
        toLabelOffset = 6,
        fromSpinOffset = 7,
        toSpinOffset = 8,
        buttonCanvasOffset = 9,
        okOffset = 10,
        cancelOffset = 11,
        // The frame's information area: the long help of the control under the pointer.
        informationAreaOffset = 12
    };

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // lastBar: the bar that holds the track's last event (lastRangeBar), where To starts. One
    // layout for every screen width.
    ICopy(int lastBar, const IMidiTrack* track, Scrap* scrap, const EditServices& services, int screenWidth,
          unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect = defaultFramingSpec(),
          Qt::WindowFlags style = defaultStyle(), const QString& title = defaultTitle());
    ~ICopy() override;

    // Ok: copies, reports the number of events and closes with 1. A number typed outside a spin's
    // range is told instead, and the scrap is left alone.
    void copyProcedure();

    QCheckBox* filterBox() const { return m_FilterBox; }
    QSpinBox* toSpin() const { return m_ToSpin; }

  private:
    void okClicked() override { copyProcedure(); }

    QCheckBox* m_FilterBox;
    QWidget* m_RangeCanvas;
    INumericSpinButton* m_ToSpin;
    Scrap* m_Scrap;
};
