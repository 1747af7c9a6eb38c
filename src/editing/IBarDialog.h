#pragma once
// What the Cut, Copy and Paste dialogs share: a modal frame whose canvas holds the Events and
// Tempo Changes boxes, the bar the range starts at, the Ok and Cancel row and the information
// area; the track and the main window's services an edit goes through; and the end of an edit,
// a box that counts the events and the dialog closed with 1.
#include "editing/EditServices.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IPartConnection.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class IMidiTrack;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

class IBarDialog : public QDialog
{
    Q_OBJECT
  public:
    static constexpr unsigned long clientId = 32776;

    ~IBarDialog() override;

    // Wires the buttons and announces the part (ready()).
    void initializePart();

    QCheckBox* eventsBox() const { return m_EventsBox; }
    QCheckBox* tempoBox() const { return m_TempoBox; }
    QSpinBox* fromSpin() const { return m_FromSpin; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }
    QLabel* informationArea() const { return m_InformationArea; }

  signals:
    void ready();

  protected:
    // The text of a control and its short and long help.
    struct ControlText {
        const char* text;
        const char* shortHelp;
        const char* longHelp;
    };
    // The ids of the button row's canvas, Ok and Cancel and of the information area.
    struct FootIds {
        unsigned long canvas;
        unsigned long ok;
        unsigned long cancel;
        unsigned long informationArea;
    };

    // Sets up the frame and its canvas (m_Client).
    IBarDialog(const IMidiTrack* track, const EditServices& services, int screenWidth, unsigned long id,
               QWidget* parent, QWidget* owner, Qt::WindowFlags style, const QString& title);

    // The Events box (checked) and the Tempo Changes box, children of the canvas.
    void makeEventBoxes(unsigned long eventsId, const ControlText& events, unsigned long tempoId,
                        const ControlText& tempo);
    // The Ok and Cancel row at `row` of the canvas' grid, `columns` wide, and the information area
    // below the canvas.
    void makeFoot(QGridLayout* grid, int row, int columns, const FootIds& ids, int buttonWidth);
    // Runs the data filter dialog, then takes the focus back for the edit that follows.
    void runFilterFirst();
    // The box that tells what the edit did, then the dialog closes with 1.
    void finish(const QString& report);

    unsigned long m_Id;
    QWidget* m_Client = nullptr;
    QCheckBox* m_EventsBox = nullptr;
    QCheckBox* m_TempoBox = nullptr;
    INumericSpinButton* m_FromSpin = nullptr;
    QWidget* m_ButtonCanvas = nullptr;
    QPushButton* m_Ok = nullptr;
    QPushButton* m_Cancel = nullptr;
    QLabel* m_InformationArea = nullptr;

    const IMidiTrack* m_Track;
    EditServices m_Services;
    int m_ScreenWidth;

  private:
    using IBarDialogConnection = IPartConnection<IBarDialog>;
    void makeConnections();
    // Ok: the dialog's edit. Cancel closes the dialog with 0 (reject()).
    virtual void okClicked() = 0;

    std::vector<std::unique_ptr<IBarDialogConnection>> m_Connections;
};
