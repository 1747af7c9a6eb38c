#pragma once
// The Paste dialog: pastes the scrap into one track at a bar, a number of times, either merged
// with the track's events or into a gap opened for it. The scrap is only read, so the same
// material can be pasted again; a scrap from a sequence of another division is rescaled.
// "~Events" and "~Tempo Changes" are shown but every scrap event is pasted, tempo changes
// included.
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

class IPaste : public QDialog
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
    static constexpr unsigned long clientId = 32776;

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // The bar spin runs 1..the track's bar count (1..1 for a track without bars).
    IPaste(IMidiTrack* track, const Scrap* scrap, const EditServices& services, int screenWidth,
           unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect = defaultFramingSpec(),
           Qt::WindowFlags style = defaultStyle(), const QString& title = defaultTitle());
    ~IPaste() override;

    void initializePart();
    // Ok: pastes, reports the number of events and closes with 1.
    void pasteProcedure();

    QSpinBox* repetitionsSpin() const { return m_RepetitionsSpin; }
    QRadioButton* mergeButton() const { return m_Merge; }
    QRadioButton* gapButton() const { return m_Gap; }
    QCheckBox* eventsBox() const { return m_EventsBox; }
    QCheckBox* tempoBox() const { return m_TempoBox; }
    QSpinBox* fromSpin() const { return m_FromSpin; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }
    QLabel* informationArea() const { return m_InformationArea; }

  signals:
    void ready();

  private:
    using IPasteConnection = IPartConnection<IPaste>;
    void makeConnections();
    void cancelClicked();

    unsigned long m_Id;
    QWidget* m_Client;
    QSpinBox* m_RepetitionsSpin;
    QGroupBox* m_OptionsGroup;
    QRadioButton* m_Merge;
    QRadioButton* m_Gap;
    QCheckBox* m_EventsBox;
    QCheckBox* m_TempoBox;
    QSpinBox* m_FromSpin;
    QWidget* m_ButtonCanvas;
    QPushButton* m_Ok;
    QPushButton* m_Cancel;
    QLabel* m_InformationArea;
    std::vector<std::unique_ptr<IPasteConnection>> m_Connections;

    IMidiTrack* m_Track;
    const Scrap* m_Scrap;
    EditServices m_Services;
    int m_ScreenWidth;
};
