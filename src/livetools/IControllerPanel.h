#pragma once
// The controller panel: sends one MIDI control change at a time to the selected output. The user
// picks one of 51 named MIDI 1.0 controllers, reads its help text, sets a value (0 to 127) and a
// MIDI channel and presses "Transmit". Without a selection "Transmit" sends nothing; with a number
// typed outside a field's range it says the field's range and sends nothing. The main window makes
// the panel once and only hides it on close.
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IPartConnection.h"
#include "platform/ui/IRectangle.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <vector>

class IMidiPorts;
class QCloseEvent;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class IMIDIControllers;
using IMIDIControllersConnection = IPartConnection<IMIDIControllers>;

class IMIDIControllers : public QMainWindow
{
    Q_OBJECT

  public:
    // What a controller does to the Value field and what it sends.
    enum class ValueField {
        keep,    // enabled, the value kept; the value is sent
        reset,   // enabled, the value set to 63; the value is sent
        disable, // disabled; 0 is sent
    };
    struct Controller {
        int number;
        const char* name;
        ValueField field;
    };
    static constexpr int controllerCount = 51;
    // The controllers in list order.
    static const std::array<Controller, controllerCount>& controllerNumbers();
    // The help text shown for a controller number ("" for a number not in the list).
    static QString helpText(int number);

    // Desktop coordinates (origin at the desktop's lower left).
    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // midi may be null (no MIDI): "Transmit" then sends nothing.
    IMIDIControllers(unsigned long id, QWidget* parent, QWidget* owner, IMidiPorts* midi, int screenWidth,
                     const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
                     const QString& title = defaultTitle());
    ~IMIDIControllers() override;

    IMIDIControllers& initializePart();
    bool makeConnections();

    // The list's selection action and the "Transmit" action.
    void controllerSelected();
    void transmit();

    unsigned long id() const { return m_Id; }
    QListWidget* controllerList() const { return m_List; }
    QSpinBox* valueSpin() const { return m_Value; }
    QSpinBox* channelSpin() const { return m_Channel; }
    QPushButton* transmitButton() const { return m_Transmit; }
    QPlainTextEdit* helpField() const { return m_Help; }

  signals:
    void ready();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    unsigned long m_Id;
    IMidiPorts* m_Midi;
    int m_ScreenWidth;
    bool m_HandlesClose = false;
    QListWidget* m_List = nullptr;
    INumericSpinButton* m_Value = nullptr;
    INumericSpinButton* m_Channel = nullptr;
    QPushButton* m_Transmit = nullptr;
    QPlainTextEdit* m_Help = nullptr;
    std::vector<std::unique_ptr<IMIDIControllersConnection>> m_Connections;
};
