#pragma once
// The event type dialog: which kind of channel event Add makes. OK writes the chosen type (0 note,
// 1 aftertouch, 2 controller, 3 pitch bend, 4 program change, 5 channel pressure) into the
// caller's byte and answers 1; Cancel answers 0 with the byte at 0.
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QPushButton;
class QRadioButton;

class IAddEvent : public QDialog
{
    Q_OBJECT

  public:
    enum ChildOffset {
        noteOffset = 1,
        aftertouchOffset = 2,
        controllerOffset = 3,
        channelPressureOffset = 4,
        programOffset = 5,
        buttonCanvasOffset = 6,
        okOffset = 7,
        cancelOffset = 8,
        pitchBendOffset = 9
    };

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    IAddEvent(unsigned long id, QWidget* parent, QWidget* owner, char* eventType, int screenWidth,
              const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
              const QString& title = defaultTitle());
    ~IAddEvent() override;

    void initializePart();
    void accept() override;

    QRadioButton* radio(ChildOffset offset) const;
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }

  signals:
    void ready();

  private:
    class IAddEventConnection;
    void makeConnections();

    char* m_EventType;
    std::vector<std::pair<ChildOffset, QRadioButton*>> m_Radios;
    QPushButton* m_Ok;
    QPushButton* m_Cancel;
    std::vector<std::unique_ptr<IAddEventConnection>> m_Connections;
};
