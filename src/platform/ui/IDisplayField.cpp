/*
 * Paints a read-only field that looks like a line edit, at little cost per update. layOut draws
 * the frame once into a cached pixmap and fixes the text area, and paintEvent reuses that pixmap
 * and draws each character from a per-character cache of prepared static text. Resize, font,
 * palette, style and enabled changes null the pixmap, so the next paint lays the field out again;
 * a font change also empties the glyph cache. setText stores the text and repaints only when the
 * shown text really changes.
 */
#include "platform/ui/IDisplayField.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace
{

// The margins a line edit keeps between its frame's contents and its text.
constexpr int horizontalMargin = 2;
constexpr int verticalMargin = 1;

QStyleOptionFrame frameOption(const QWidget* field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    // The option is set up like a read-only line edit's, so the style draws and sizes the field as
    // one.
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return option;
}

} // namespace

IDisplayField::IDisplayField(const QString& text, QWidget* parent) : QWidget(parent), m_Text(text)
{
    // Every pixel comes from the field's own paint (its background pixmap holds the frame on the
    // window's colour), so a change repaints the field alone.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void IDisplayField::setText(const QString& text)
{
    // The text is cut before it is compared, so a longer text whose first m_MaxLength characters
    // match the shown text repaints nothing.
    const QString shown = text.left(m_MaxLength);
    if (shown == m_Text)
        return;
    m_Text = shown;
    update();
}

void IDisplayField::setMaxLength(int length)
{
    m_MaxLength = qMax(0, length);
    // Applies the limit to the current text at once, so lowering it cuts and repaints. Raising it
    // cannot bring back characters that were cut earlier, because only the cut text is stored.
    setText(m_Text);
}

void IDisplayField::setAlignment(Qt::Alignment alignment)
{
    // Every other alignment, centre included, falls back to left.
    m_Alignment = alignment.testFlag(Qt::AlignRight) ? Qt::AlignRight : Qt::AlignLeft;
    update();
}

QSize IDisplayField::sizeHint() const
{
    // As a line edit of the same font: room for about 17 characters and one line.
    QStyleOptionFrame option = frameOption(this);
    const QFontMetrics metrics = fontMetrics();
    const int frame = 2 * option.lineWidth;
    // The line height is never taken as less than 14 pixels, even for small fonts.
    const int height = qMax(metrics.height(), 14) + 2 * verticalMargin + frame;
    const int width = metrics.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * horizontalMargin + frame;
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize IDisplayField::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // The smallest width fits one widest character of the font plus the margins, at the preferred
    // height.
    return {fontMetrics().maxWidth() + 2 * horizontalMargin, hint.height()};
}

void IDisplayField::resizeEvent(QResizeEvent* event)
{
    // Nulling the pixmap puts off redrawing the frame until the next paint, which draws it at the
    // new size.
    m_Background = QPixmap();
    QWidget::resizeEvent(event);
}

void IDisplayField::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
        m_Glyphs.clear();
        m_Background = QPixmap();
        updateGeometry();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
        m_Background = QPixmap();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

const IDisplayField::Glyph& IDisplayField::glyph(QChar c)
{
    auto found = m_Glyphs.find(c);
    if (found == m_Glyphs.end()) {
        Glyph made;
        made.run.setText(QString(c));
        made.run.setTextFormat(Qt::PlainText);
        made.run.setPerformanceHint(QStaticText::AggressiveCaching);
        made.run.prepare(QTransform(), font());
        made.advance = QFontMetricsF(font()).horizontalAdvance(c);
        found = m_Glyphs.insert(c, made);
    }
    return found.value();
}

void IDisplayField::layOut()
{
    const QStyleOptionFrame option = frameOption(this);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    m_TextArea = contents.adjusted(horizontalMargin, verticalMargin, -horizontalMargin, -verticalMargin);
    m_TextTop = m_TextArea.y() + (m_TextArea.height() - fontMetrics().height() + 1) / 2;

    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels so the cached frame stays sharp on high-density
    // screens.
    m_Background = QPixmap(size() * ratio);
    m_Background.setDevicePixelRatio(ratio);
    // The window's colour first: the frame's rounded corners show it, as they would show the
    // tool bar beneath a line edit.
    m_Background.fill(palette().color(QPalette::Window));
    QPainter painter(&m_Background);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
}

void IDisplayField::paintEvent(QPaintEvent*)
{
    if (m_Background.isNull())
        layOut();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_Background);

    // The full advance is summed first so right-aligned text can start at the area's right edge
    // minus its width.
    qreal width = 0;
    for (QChar c : m_Text)
        width += glyph(c).advance;
    qreal x = m_Alignment.testFlag(Qt::AlignRight) ? m_TextArea.right() + 1 - width : m_TextArea.x();
    // Clipping keeps text wider than the area from drawing over the frame.
    painter.setClipRect(m_TextArea);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.setFont(font());
    for (QChar c : m_Text) {
        const Glyph& g = glyph(c);
        painter.drawStaticText(QPointF(x, m_TextTop), g.run);
        x += g.advance;
    }
}
