#pragma once
// "Merge Tracks": the modal dialog that merges the events of two tracks into a third, empty one,
// each event at its own time; the two sources keep their events and the target its settings.
// Tracks are chosen by the numbers the grid shows (n is the track at list position n + 1). Ok
// merges in one edit of the song and closes with 1, or says why it refuses and stays open; Cancel
// closes with 0.
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IPartConnection.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class ISongEditor;
class QLabel;
class QPushButton;
class QWidget;

class IMergeTracks : public QDialog
{
    Q_OBJECT
  public:
    enum ChildOffset {
        firstLabelOffset = 1,
        firstTrackOffset = 2,
        secondLabelOffset = 3,
        secondTrackOffset = 4,
        joiningWordOffset = 5,
        targetLabelOffset = 6,
        targetTrackOffset = 7,
        okOffset = 8,
        cancelOffset = 9
    };
    static constexpr unsigned long clientId = 0x8008;

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // The song stays the caller's; the spins offer 1 .. (tracks - 1).
    IMergeTracks(unsigned long id, QWidget* parent, QWidget* owner, ISongEditor* song, int screenWidth,
                 const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
                 const QString& title = defaultTitle());
    ~IMergeTracks() override;

    void initializePart();

    // The Ok action without closing: 1 when the tracks were merged, 0 after a refusal (shown in a
    // message box owned by the dialog), a number typed outside the spins' range among them.
    int mergeProcedure();
    // Ok: merges and closes with 1, or stays open after a refusal.
    void accept() override;
    // Cancel (and Escape, the close box): closed with 0.
    void reject() override;

    QSpinBox* firstTrack() const { return m_FirstTrack; }
    QSpinBox* secondTrack() const { return m_SecondTrack; }
    QSpinBox* targetTrack() const { return m_TargetTrack; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }
    int screenWidth() const { return m_ScreenWidth; }

  signals:
    void ready();

  private:
    using IMergeTracksConnection = IPartConnection<IMergeTracks>;
    void makeConnections();
    void okClicked() { accept(); }
    void cancelClicked() { reject(); }

    QWidget* m_Client;
    QLabel* m_FirstLabel;
    INumericSpinButton* m_FirstTrack;
    QLabel* m_SecondLabel;
    INumericSpinButton* m_SecondTrack;
    QLabel* m_JoiningWord;
    QLabel* m_TargetLabel;
    INumericSpinButton* m_TargetTrack;
    QPushButton* m_Ok;
    QPushButton* m_Cancel;
    std::vector<std::unique_ptr<IMergeTracksConnection>> m_Connections;
    ISongEditor* m_Song;
    int m_ScreenWidth;
};
