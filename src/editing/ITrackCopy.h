#pragma once
// "Track Copy": the small modal dialog that asks for the number of the track that the selected
// track is copied to. Ok writes the chosen number into the caller's variable and closes with 1
// (a number typed outside the range is told instead, and the dialog stays); Cancel closes with 0
// and writes nothing.
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IPartConnection.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

class ITrackCopy : public QDialog
{
    Q_OBJECT
  public:
    // Offsets of the children's ids from the dialog's id (the main window passes 15000).
    enum ChildOffset {
        labelOffset = 1,
        trackSpinOffset = 2,
        buttonSetOffset = 5,
        okOffset = 6,
        cancelOffset = 7
    };
    static constexpr unsigned long clientId = 32776;

    // Desktop coordinates (origin at the desktop's lower left).
    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // The spin offers the track numbers 1 .. lastTrack.
    ITrackCopy(unsigned long id, QWidget* parent, QWidget* owner, int lastTrack, int& destination,
               const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
               const QString& title = defaultTitle());
    ~ITrackCopy() override;

    // Wires the buttons and announces the part (ready()).
    void initializePart();

    // Ok: destination := the spin's value, closed with 1; a number typed outside the range is
    // told instead.
    void accept() override;
    // Cancel (and Escape, the close box): closed with 0.
    void reject() override;

    QSpinBox* trackSpin() const { return m_TrackSpin; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }

  signals:
    void ready();

  private:
    using ITrackCopyConnection = IPartConnection<ITrackCopy>;
    void makeConnections();
    void okClicked() { accept(); }
    void cancelClicked() { reject(); }

    QWidget* m_Client;
    QLabel* m_Label;
    INumericSpinButton* m_TrackSpin;
    QWidget* m_ButtonSet;
    QPushButton* m_Ok;
    QPushButton* m_Cancel;
    std::vector<std::unique_ptr<ITrackCopyConnection>> m_Connections;
    int& m_Destination;
};
