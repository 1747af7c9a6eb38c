#pragma once
// The Cut dialog: cuts bars From..Thru of one track into the scrap, or, in its delete mode (the
// Delete dialog), deletes them and leaves the scrap alone. "Keep Gap", "Close Gap" and "Use Data
// Filter" are one choice: a filtered cut leaves the gap open, and closing the gap cuts without the
// filter. The work is cutBars on thread 1; the dialog is modal and the edit is refused while the
// transport runs.
#include "editing/EditServices.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class IMidiTrack;
struct Scrap;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class ICut : public QDialog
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
    static constexpr unsigned long clientId = 32776;

    // Desktop coordinates (origin at the desktop's lower left).
    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // lastBar: the bar that holds the track's last event (lastRangeBar; the range spins run
    // 1..lastBar and Thru starts there, so Ok takes the whole track). The scrap may be null in
    // delete mode. Wider than 800 pixels makes the frame wider.
    ICut(int lastBar, IMidiTrack* track, Scrap* scrap, const EditServices& services, int screenWidth,
         unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect = defaultFramingSpec(),
         Qt::WindowFlags style = defaultStyle(), const QString& title = defaultTitle());
    ~ICut() override;

    // Wires the buttons and announces the part (ready()).
    void initializePart();
    // The Delete dialog: title "Delete", the events and tempo boxes hidden (events stays selected,
    // tempo changes not), and the scrap left alone.
    void setDeleteMode();
    int deleteMode() const { return m_DeleteMode; }

    // Ok: cuts or deletes, reports the number of events and closes with 1.
    void cutProcedure();

    QCheckBox* eventsBox() const { return m_EventsBox; }
    QCheckBox* tempoBox() const { return m_TempoBox; }
    QRadioButton* keepGapButton() const { return m_KeepGap; }
    QRadioButton* closeGapButton() const { return m_CloseGap; }
    QRadioButton* useFilterButton() const { return m_UseFilter; }
    QSpinBox* fromSpin() const { return m_FromSpin; }
    QSpinBox* thruSpin() const { return m_ThruSpin; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }
    QLabel* informationArea() const { return m_InformationArea; }

  signals:
    void ready();

  private:
    using ICutConnection = IPartConnection<ICut>;
    void makeConnections();
    void cancelClicked();

    unsigned long m_Id;
    QWidget* m_Client;
    QCheckBox* m_EventsBox;
    QCheckBox* m_TempoBox;
    QGroupBox* m_OptionsGroup;
    QRadioButton* m_KeepGap;
    QRadioButton* m_CloseGap;
    QRadioButton* m_UseFilter;
    QGroupBox* m_RangeGroup;
    QSpinBox* m_FromSpin;
    QSpinBox* m_ThruSpin;
    QWidget* m_ButtonCanvas;
    QPushButton* m_Ok;
    QPushButton* m_Cancel;
    QLabel* m_InformationArea;
    std::vector<std::unique_ptr<ICutConnection>> m_Connections;

    IMidiTrack* m_Track;
    Scrap* m_Scrap;
    EditServices m_Services;
    int m_DeleteMode = 0;
    int m_ScreenWidth;
};
