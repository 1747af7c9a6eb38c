#pragma once
// The Copy dialog: copies bars From..To of one track into the scrap (emptied first); the track
// keeps its events. "~Use Data Filter" is a choice of its own here. Copying does not count as a
// change of the sequence.
#include "editing/EditServices.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class IMidiTrack;
struct Scrap;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

class ICopy : public QDialog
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
    static constexpr unsigned long clientId = 32776;

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // lastBar: the bar that holds the track's last event (lastRangeBar), where To starts. One
    // layout for every screen width.
    ICopy(int lastBar, IMidiTrack* track, Scrap* scrap, const EditServices& services, int screenWidth,
          unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect = defaultFramingSpec(),
          Qt::WindowFlags style = defaultStyle(), const QString& title = defaultTitle());
    ~ICopy() override;

    void initializePart();
    // Ok: copies, reports the number of events and closes with 1.
    void copyProcedure();

    QCheckBox* eventsBox() const { return m_EventsBox; }
    QCheckBox* tempoBox() const { return m_TempoBox; }
    QCheckBox* filterBox() const { return m_FilterBox; }
    QSpinBox* fromSpin() const { return m_FromSpin; }
    QSpinBox* toSpin() const { return m_ToSpin; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }
    QLabel* informationArea() const { return m_InformationArea; }

  signals:
    void ready();

  private:
    using ICopyConnection = IPartConnection<ICopy>;
    void makeConnections();
    void cancelClicked();

    unsigned long m_Id;
    QWidget* m_Client;
    QCheckBox* m_EventsBox;
    QCheckBox* m_TempoBox;
    QCheckBox* m_FilterBox;
    QWidget* m_RangeCanvas;
    QSpinBox* m_FromSpin;
    QSpinBox* m_ToSpin;
    QWidget* m_ButtonCanvas;
    QPushButton* m_Ok;
    QPushButton* m_Cancel;
    QLabel* m_InformationArea;
    std::vector<std::unique_ptr<ICopyConnection>> m_Connections;

    IMidiTrack* m_Track;
    Scrap* m_Scrap;
    EditServices m_Services;
    int m_ScreenWidth;
};
