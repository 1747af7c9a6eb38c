#pragma once
// The Paste dialog: pastes the scrap into one track at a bar, a number of times, either merged
// with the track's events or into a gap opened for it. The scrap is only read, so the same
// material can be pasted again; a scrap from a sequence of another division is rescaled.
// "~Events" and "~Tempo Changes" are shown but every scrap event is pasted, tempo changes
// included.
#include "editing/IBarDialog.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IRectangle.h"

#include <QString>

class IMidiTrack;
struct Scrap;
class QGroupBox;
class QRadioButton;
class QSpinBox;

class IPaste : public IBarDialog
{
    Q_OBJECT
  public:
    // Offsets of the children's ids from the dialog's id (the main window passes 15650).
    enum ChildOffset {
        repetitionsLabelOffset = 1,
        repetitionsSpinOffset = 2,
        optionsGroupOffset = 3,
        mergeOffset = 4,
        gapOffset = 5,
        eventsBoxOffset = 6,
        tempoBoxOffset = 7,
        fromLabelOffset = 8,
        fromSpinOffset = 9,
        buttonCanvasOffset = 10,
        okOffset = 11,
        cancelOffset = 12,
        // The frame's information area: the long help of the control under the pointer.
        informationAreaOffset = 13
    };

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // The bar spin runs 1..the track's bar count (1..1 for a track without bars).
    IPaste(const IMidiTrack* track, const Scrap* scrap, const EditServices& services, int screenWidth,
           unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect = defaultFramingSpec(),
           Qt::WindowFlags style = defaultStyle(), const QString& title = defaultTitle());
    ~IPaste() override;

    // Ok: pastes, reports the number of events and closes with 1. A number typed outside a
    // spin's range is told instead, and nothing is pasted.
    void pasteProcedure();

    QSpinBox* repetitionsSpin() const { return m_RepetitionsSpin; }
    QRadioButton* mergeButton() const { return m_Merge; }
    QRadioButton* gapButton() const { return m_Gap; }

  private:
    void okClicked() override { pasteProcedure(); }

    INumericSpinButton* m_RepetitionsSpin;
    QGroupBox* m_OptionsGroup;
    QRadioButton* m_Merge;
    QRadioButton* m_Gap;
    const Scrap* m_Scrap;
};
