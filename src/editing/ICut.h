#pragma once
// The Cut dialog: cuts bars From..Thru of one track into the scrap, or, in its delete mode (the
// Delete dialog), deletes them and leaves the scrap alone. "Keep Gap", "Close Gap" and "Use Data
// Filter" are one choice: a filtered cut leaves the gap open, and closing the gap cuts without the
// filter. The work is cutBars in one edit of the song on thread 1; the dialog is modal and the edit
// is refused while the transport runs.
#include "editing/IBarDialog.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IRectangle.h"

#include <QString>

class IMidiTrack;
struct Scrap;
class QGroupBox;
class QRadioButton;
class QSpinBox;

class ICut : public IBarDialog
{
    Q_OBJECT
  public:
    // Offsets of the children's ids from the dialog's id (the main window passes 15450).
    enum ChildOffset {
        eventsBoxOffset = 1,
        tempoBoxOffset = 2,
        optionsGroupOffset = 3,
        keepGapOffset = 4,
        closeGapOffset = 5,
        useFilterOffset = 6,
        rangeGroupOffset = 7,
        fromLabelOffset = 8,
        thruLabelOffset = 9,
        fromSpinOffset = 10,
        thruSpinOffset = 11,
        buttonCanvasOffset = 12,
        okOffset = 13,
        cancelOffset = 14,
        // The frame's information area: the long help of the control under the pointer.
        informationAreaOffset = 15
    };

    // Desktop coordinates (origin at the desktop's lower left).
    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // lastBar: the bar that holds the track's last event (lastRangeBar; the range spins run
    // 1..lastBar and Thru starts there, so Ok takes the whole track). The scrap may be null in
    // delete mode. Wider than 800 pixels makes the frame wider.
    ICut(int lastBar, const IMidiTrack* track, Scrap* scrap, const EditServices& services, int screenWidth,
         unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect = defaultFramingSpec(),
         Qt::WindowFlags style = defaultStyle(), const QString& title = defaultTitle());
    ~ICut() override;

    // The Delete dialog: title "Delete", the events and tempo boxes hidden (events stays selected,
    // tempo changes not), and the scrap left alone.
    void setDeleteMode();
    int deleteMode() const { return m_DeleteMode; }

    // Ok: cuts or deletes, reports the number of events and closes with 1. A number typed outside
    // a spin's range is told instead, and nothing is cut.
    void cutProcedure();

    QRadioButton* keepGapButton() const { return m_KeepGap; }
    QRadioButton* closeGapButton() const { return m_CloseGap; }
    QRadioButton* useFilterButton() const { return m_UseFilter; }
    QSpinBox* thruSpin() const { return m_ThruSpin; }

  private:
    void okClicked() override { cutProcedure(); }

    QGroupBox* m_OptionsGroup;
    QRadioButton* m_KeepGap;
    QRadioButton* m_CloseGap;
    QRadioButton* m_UseFilter;
    QGroupBox* m_RangeGroup;
    INumericSpinButton* m_ThruSpin;
    Scrap* m_Scrap;
    int m_DeleteMode = 0;
};
