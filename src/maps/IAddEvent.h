#pragma once
// The event type dialog: which kind of channel event Add makes. OK writes the chosen type (0 note,
// 1 aftertouch, 2 controller, 3 pitch bend, 4 program change, 5 channel pressure) into the
// caller's byte and answers 1; Cancel answers 0 with the byte at 0.
#include "maps/IMapDialog.h"
#include "platform/ui/IRectangle.h"

#include <QString>

#include <utility>
#include <vector>

class QRadioButton;

class IAddEvent : public IMapDialog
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

    void accept() override;

    QRadioButton* radio(ChildOffset offset) const;

  private:
    char* m_EventType;
    std::vector<std::pair<ChildOffset, QRadioButton*>> m_Radios;
};
