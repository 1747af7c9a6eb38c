/*
 * A colour-picking widget: a hue and saturation disc beside a brightness bar. It picks colours by
 * mouse click, drag and arrow keys, and reports each pick to its parent as a window message
 * carrying the colour packed as 24-bit RGB. show() only updates what is displayed, while pick()
 * shows the colour and then notifies the parent. An incoming showColorMessage goes through show(),
 * so it never echoes back. The disc is rendered into a cached image that is redrawn only when its
 * size or the brightness changes.
 */
#include "settings/IColorWheel.h"
#include "platform/ui/DialogFrame.h"

#include <QColor>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

QEvent::Type IWindowMessage::eventType()
{
    // The type is registered once, on the first call, and every later call returns that same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace
{

constexpr int barWidth = 18;
constexpr int gap = 8;

unsigned long rgbOf(const QColor& color)
{
    // Red goes in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so pure red packs as
    // 0xFF0000.
    return (static_cast<unsigned long>(color.red()) << 16) |
           (static_cast<unsigned long>(color.green()) << 8) | static_cast<unsigned long>(color.blue());
}

QColor colorOf(unsigned long rgb)
{
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

} // namespace

IColorWheel::IColorWheel(unsigned long id, QWidget* parentAndOwner) : QWidget(parentAndOwner)
{
    setObjectId(this, id);
    setMinimumSize(225, 175);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
}

QRect IColorWheel::circleRect() const
{
    // The disc takes the smaller of the width left after bar and gap and the height, less a
    // 4-pixel margin, and never less than 10. A 225 by 175 widget gives min(199, 175) - 4 = 171,
    // centred 2 pixels down.
    const int side = std::max(10, std::min(width() - barWidth - gap, height()) - 4);
    return QRect(2, (height() - side) / 2, side, side);
}

QRect IColorWheel::barRect() const
{
    const QRect circle = circleRect();
    return QRect(circle.right() + gap, circle.top(), barWidth, circle.height());
}

void IColorWheel::renderCircle()
{
    const QRect circle = circleRect();
    // The cached disc is reused while its size and brightness match.
    if (m_Circle.size() == circle.size() && m_CircleValue == m_Value)
        return;
    m_Circle = QImage(circle.size(), QImage::Format_ARGB32_Premultiplied);
    m_Circle.fill(Qt::transparent);
    const double radius = circle.width() / 2.0;
    for (int y = 0; y < circle.height(); ++y) {
        for (int x = 0; x < circle.width(); ++x) {
            // Offsets are measured from pixel centres with y flipped, so hue 0 lies to the right
            // and 90 at the top.
            const double dx = x + 0.5 - radius;
            const double dy = radius - (y + 0.5);
            const double distance = std::hypot(dx, dy);
            if (distance > radius)
                continue;
            int hue = static_cast<int>(std::lround(std::atan2(dy, dx) * 180.0 / std::numbers::pi));
            // atan2 spans -180 to 180 degrees; this maps it to 0..359, so the bottom point at -90
            // becomes 270.
            hue = (hue + 360) % 360;
            const int saturation = std::clamp(static_cast<int>(distance / radius * 255.0), 0, 255);
            m_Circle.setPixelColor(x, y, QColor::fromHsv(hue, saturation, m_Value));
        }
    }
    m_CircleValue = m_Value;
}

long IColorWheel::colorAt(const QPoint& point) const
{
    const QRect circle = circleRect();
    const QRect bar = barRect();
    if (bar.contains(point)) {
        // The bar's top row is brightness 255 and its bottom row 0. For a 171-pixel bar, a point
        // 85 rows down gives 255 - 85*255/170 = 128; max(1, ...) keeps a one-row bar from dividing
        // by zero.
        const int value =
            std::clamp(255 - (point.y() - bar.top()) * 255 / std::max(1, bar.height() - 1), 0, 255);
        return static_cast<long>(rgbOf(QColor::fromHsv(std::max(0, m_Hue), m_Saturation, value)));
    }
    const double radius = circle.width() / 2.0;
    const double dx = point.x() - circle.left() - radius;
    const double dy = circle.top() + radius - point.y();
    const double distance = std::hypot(dx, dy);
    // -1 marks a point outside both the disc and the bar; the mouse handlers ignore it.
    if (distance > radius)
        return -1;
    const int hue =
        (static_cast<int>(std::lround(std::atan2(dy, dx) * 180.0 / std::numbers::pi)) + 360) % 360;
    const int saturation = std::clamp(static_cast<int>(distance / radius * 255.0), 0, 255);
    // A pick on the circle keeps the brightness, except that a black wheel would pick only black.
    return static_cast<long>(rgbOf(QColor::fromHsv(hue, saturation, m_Value == 0 ? 255 : m_Value)));
}

void IColorWheel::show(unsigned long rgb)
{
    m_Color = rgb & 0xFFFFFF;
    const QColor color = colorOf(m_Color);
    // A grey has hue -1, so the previous hue is kept and the bar's ramp and the arrow keys go on
    // from it.
    if (color.hsvHue() >= 0)
        m_Hue = color.hsvHue();
    m_Saturation = color.hsvSaturation();
    m_Value = color.value();
    update();
}

void IColorWheel::pick(unsigned long rgb)
{
    show(rgb);
    // The packed colour travels as the message's first value and is sent synchronously; without a
    // parent, a pick only changes the display.
    IWindowMessage message(colorPickedMessage, m_Color, 0);
    if (parentWidget() != nullptr)
        QCoreApplication::sendEvent(parentWidget(), &message);
}

bool IColorWheel::event(QEvent* event)
{
    // Every message of this event type is consumed here, but only showColorMessage acts on it.
    if (event->type() == IWindowMessage::eventType()) {
        const auto* message = static_cast<IWindowMessage*>(event);
        if (message->message() == showColorMessage)
            show(message->first());
        return true;
    }
    return QWidget::event(event);
}

void IColorWheel::paintEvent(QPaintEvent*)
{
    renderCircle();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect circle = circleRect();
    painter.drawImage(circle.topLeft(), m_Circle);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);

    const QRect bar = barRect();
    QLinearGradient ramp(bar.topLeft(), bar.bottomLeft());
    ramp.setColorAt(0, QColor::fromHsv(std::max(0, m_Hue), m_Saturation, 255));
    ramp.setColorAt(1, Qt::black);
    painter.fillRect(bar, ramp);
    painter.drawRect(bar);

    // Where the colour shown lies: a ring on the circle and a line across the bar.
    const double radius = circle.width() / 2.0;
    const double angle = m_Hue * std::numbers::pi / 180.0;
    const double reach = m_Saturation / 255.0 * radius;
    // The marker follows the same mapping as the disc: hue gives the angle, saturation the
    // distance from the centre, and y is subtracted because screen y grows downward.
    const QPointF mark(circle.left() + radius + std::cos(angle) * reach,
                       circle.top() + radius - std::sin(angle) * reach);
    const QColor contrast = m_Value > 128 ? Qt::black : Qt::white;
    painter.setPen(QPen(contrast, 2));
    painter.drawEllipse(mark, 4, 4);
    const int y = bar.top() + (255 - m_Value) * (bar.height() - 1) / 255;
    // A wide white stroke under a thin black one keeps the line visible on both bright and dark
    // parts of the ramp.
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(bar.left() - 3, y, bar.right() + 3, y);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(bar.left() - 3, y, bar.right() + 3, y);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void IColorWheel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const long rgb = colorAt(event->position().toPoint()); rgb >= 0)
        pick(static_cast<unsigned long>(rgb));
}

void IColorWheel::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) == 0)
        return;
    // While dragging, a pick is sent only when the colour under the pointer differs from the
    // current one.
    if (const long rgb = colorAt(event->position().toPoint());
        rgb >= 0 && static_cast<unsigned long>(rgb) != m_Color)
        pick(static_cast<unsigned long>(rgb));
}

void IColorWheel::keyPressEvent(QKeyEvent* event)
{
    // The arrows turn the hue (left, right) and the brightness (up, down).
    int hue = std::max(0, m_Hue);
    int value = m_Value;
    switch (event->key()) {
    case Qt::Key_Left:
        // Adding 355 steps back 5 degrees without going negative, so hue 0 becomes 355.
        hue = (hue + 355) % 360;
        break;
    case Qt::Key_Right:
        hue = (hue + 5) % 360;
        break;
    case Qt::Key_Up:
        value = std::min(255, value + 8);
        break;
    case Qt::Key_Down:
        value = std::max(0, value - 8);
        break;
    default:
        // Keys other than the arrows go to the base class handling.
        QWidget::keyPressEvent(event);
        return;
    }
    pick(rgbOf(QColor::fromHsv(hue, m_Saturation, value)));
}

void IColorWheel::resizeEvent(QResizeEvent* event)
{
    // -1 never matches a brightness in 0..255, so the next paint re-renders the disc.
    m_CircleValue = -1;
    QWidget::resizeEvent(event);
}
