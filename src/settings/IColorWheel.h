#pragma once
// The colour wheel of the settings notebook's Colors page: hue around the circle, saturation from
// the centre outward, and the brightness on a bar beside the circle. It talks to its owner (the
// widget it is created in) with two window messages, each carrying a colour 0x00RRGGBB in its
// first parameter:
//   colorPickedMessage (0x0601) the wheel sends to its owner when the user picks a colour;
//   showColorMessage   (0x0602) the owner sends to the wheel to show a colour (second parameter 0).
// Showing a colour never sends colorPickedMessage back.
#include <QEvent>
#include <QImage>
#include <QWidget>

// A window message as an event: its number and two parameters.
class IWindowMessage : public QEvent
{
  public:
    IWindowMessage(unsigned long message, unsigned long first, unsigned long second)
        : QEvent(eventType()), m_Message(message), m_First(first), m_Second(second)
    {
    }
    static QEvent::Type eventType();

    unsigned long message() const { return m_Message; }
    unsigned long first() const { return m_First; }
    unsigned long second() const { return m_Second; }

  private:
    unsigned long m_Message;
    unsigned long m_First;
    unsigned long m_Second;
};

class IColorWheel : public QWidget
{
    Q_OBJECT
  public:
    static constexpr unsigned long colorPickedMessage = 0x0601;
    static constexpr unsigned long showColorMessage = 0x0602;

    // The parent is also the owner that receives colorPickedMessage.
    IColorWheel(unsigned long id, QWidget* parentAndOwner);

    // The colour shown, 0x00RRGGBB.
    unsigned long color() const { return m_Color; }
    // A pick as the user makes it with the mouse: shows the colour and tells the owner.
    void pick(unsigned long rgb);
    // The colour under a point of the widget, or -1 outside the circle and the bar.
    long colorAt(const QPoint& point) const;

    QSize sizeHint() const override { return {225, 175}; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void show(unsigned long rgb);
    QRect circleRect() const;
    QRect barRect() const;
    void renderCircle();

    unsigned long m_Color = 0;
    // Hue (0..359, -1 for a grey), saturation and value (0..255) of the colour shown; kept apart
    // from the colour so that a grey or black keeps the hue the user had.
    int m_Hue = 0;
    int m_Saturation = 0;
    int m_Value = 0;
    QImage m_Circle;
    int m_CircleValue = -1;
};
