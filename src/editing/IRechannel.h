#pragma once
// "Rechannel": the small modal dialog that shows a track's current channel and asks for the new
// one (1..16). Ok writes the chosen channel into the caller's variable and closes with 1 (a number
// typed outside 1..16 is told instead, and the dialog stays); Cancel closes with 0 and writes
// nothing.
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

class IRechannel : public QDialog
{
    Q_OBJECT
  public:
    // Offsets of the children's ids from the dialog's id (the main window passes 15000).
    enum ChildOffset {
        promptOffset = 1,
        channelSpinOffset = 2,
        buttonSetOffset = 3,
        okOffset = 4,
        cancelOffset = 5
    };
    static constexpr unsigned long clientId = 32776;

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // currentChannel (1..16) is only shown; the spin starts at 1 whatever it is.
    IRechannel(unsigned long id, QWidget* parent, QWidget* owner, int currentChannel, int& newChannel,
               const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
               const QString& title = defaultTitle());
    ~IRechannel() override;

    void initializePart();

    // Ok: newChannel := the spin's value (1..16), closed with 1; a number typed outside the range
    // is told instead.
    void accept() override;
    // Cancel (and Escape, the close box): closed with 0.
    void reject() override;

    QLabel* prompt() const { return m_Prompt; }
    QSpinBox* channelSpin() const { return m_ChannelSpin; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }

  signals:
    void ready();

  private:
    using IRechannelConnection = IPartConnection<IRechannel>;
    void makeConnections();
    void okClicked() { accept(); }
    void cancelClicked() { reject(); }

    QWidget* m_Client;
    QLabel* m_Prompt;
    INumericSpinButton* m_ChannelSpin;
    QWidget* m_ButtonSet;
    QPushButton* m_Ok;
    QPushButton* m_Cancel;
    std::vector<std::unique_ptr<IRechannelConnection>> m_Connections;
    int& m_NewChannel;
};
