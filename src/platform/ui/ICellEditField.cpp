/*
 * Provides a line edit for a grid cell that filters each typed character through its style bits
 * (upper case, mask, digits, decimals, time). keyPressEvent hands typed characters to
 * acceptCharacter, which uses typeSeparator and maskTakes. Losing focus completes the text with
 * missing decimals or minutes. All fields share one grid pointer, which Enter uses to end the
 * edit.
 */
#include "platform/ui/ICellEditField.h"

#include "platform/ui/ICellGrid.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <cstring>

// Shared by every field. The last field constructed sets it (to null when its parent is not an
// ICellGrid), and QPointer clears it when that grid is destroyed.
QPointer<ICellGrid> ICellEditField::s_Grid;

namespace
{

// When several decimal bits are set, the largest count wins.
short decimalsOf(int style)
{
    if ((style & ICellEditField::threeDecimals) != 0)
        return 3;
    if ((style & ICellEditField::twoDecimals) != 0)
        return 2;
    if ((style & ICellEditField::oneDecimal) != 0)
        return 1;
    return 0;
}

// Keys that the field handles as keys rather than as typed characters.
bool isVirtualKey(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return true;
    // Control characters such as Tab ("\t") and Escape count as keys; keys without text, such as
    // the arrows, are caught by the empty check.
    const char16_t c = text.front().unicode();
    return c < 0x20 || c == 0x7F;
}

} // namespace

ICellEditField::ICellEditField(unsigned long id, QWidget* parent, QWidget* /*owner*/, unsigned long textLimit,
                               int style, const char* mask, const IRectangle& rect)
    : QLineEdit(parent), m_Id(id), m_TextLimit(textLimit), m_Style(style), m_Decimals(decimalsOf(style))
{
    if (mask != nullptr)
        setMask(mask, style);
    s_Grid = qobject_cast<ICellGrid*>(parent);
    // Qt's maximum length is an int, so the limit is capped at 32767.
    if (textLimit > 0)
        setMaxLength(static_cast<int>(std::min<unsigned long>(textLimit, 32767)));
    setFrame(false);
    // rect is in bottom-up coordinates. With a parent 200 pixels high and rect.top 150, the
    // field's top lands at y = 50.
    if (!rect.isEmpty())
        setGeometry(rect.left, parent != nullptr ? parent->height() - rect.top : 0, rect.width(),
                    rect.height());
}

ICellEditField::~ICellEditField() = default;

ICellGrid* ICellEditField::grid()
{
    return s_Grid.data();
}

void ICellEditField::setMask(const char* mask, int style)
{
    // Relies on m_TextLimit already being set in the initializer list. The mask is cut to the text
    // limit, and a null mask gives an empty one.
    m_Mask = QString::fromLatin1(mask != nullptr ? mask : "").left(static_cast<int>(m_TextLimit));
    m_Style = style | masked;
    m_Decimals = decimalsOf(m_Style);
}

void ICellEditField::stripTrailingBlanks(char* text)
{
    if (text == nullptr)
        return;
    std::size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ')
        text[--length] = '\0';
}

QString ICellEditField::stripTrailingBlanks(const QString& text)
{
    qsizetype length = text.size();
    while (length > 0 && text.at(length - 1) == QLatin1Char(' '))
        --length;
    return text.left(length);
}

QString ICellEditField::rightJustify(const QString& text, int length)
{
    if (length <= 0)
        return QString();
    // An over-long text keeps its last characters: "12345" at length 3 gives "345", and "7" gives
    // "  7".
    if (text.size() >= length)
        return text.right(length);
    return QString(length - text.size(), QLatin1Char(' ')) + text;
}

QChar ICellEditField::maskAt(int position) const
{
    return position >= 0 && position < m_Mask.size() ? m_Mask.at(position) : QChar();
}

void ICellEditField::keyPressEvent(QKeyEvent* event)
{
    // A field that is not editable swallows every key, including Enter.
    if (m_Editable == 0) {
        event->accept();
        return;
    }
    if (isVirtualKey(event)) {
        // Ends the edit on the grid and still passes the key to QLineEdit, so the line edit's own
        // return handling runs as well.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (ICellGrid* target = grid())
                target->endEdit();
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (acceptCharacter(event))
        QLineEdit::keyPressEvent(event);
    else
        event->accept();
}

bool ICellEditField::acceptCharacter(QKeyEvent* event)
{
    const QString typed = event->text();
    // One character of the 8-bit range, as the field's texts are.
    if (typed.size() != 1 || typed.front().unicode() > 0xFF)
        return false;
    const char16_t c = typed.front().unicode();
    if (c == 8 || c == 9)
        return true;
    // A field with no style bits accepts any such character.
    if (m_Style == 0)
        return true;

    bool accept = false;
    if ((m_Style & upperCase) != 0) {
        if (c >= u'a' && c <= u'z') {
            // Re-sends the key as its upper-case letter. That event passes through keyPressEvent
            // again, and the lower-case original is dropped.
            const QString upper(QChar(c - (u'a' - u'A')));
            QKeyEvent replacement(QEvent::KeyPress, event->key(), event->modifiers(), upper);
            QCoreApplication::sendEvent(this, &replacement);
            return false;
        }
        accept = true;
    }
    if ((m_Style & masked) != 0) {
        // typeSeparator has already written the separator into the text, so the key itself is
        // dropped.
        if (typeSeparator(c))
            return false;
        accept = maskTakes(c, accept);
    }
    if ((m_Style & digits) != 0 && c >= u'0' && c <= u'9')
        accept = true;
    if (m_Decimals != 0) {
        // When exactly m_Decimals characters follow the cursor, a '.' is appended before the key
        // is handled.
        if (text().size() - cursorPosition() == m_Decimals) {
            setText(text() + QLatin1Char('.'));
        }
        // Codes 45 to 57 are '-', '.', '/' and the digits.
        if (c >= 45 && c <= 57)
            accept = true;
    }
    return accept;
}

bool ICellEditField::typeSeparator(char16_t c)
{
    if (m_Decimals != 0) {
        // Typing at the start replaces the number.
        if (cursorPosition() == 0)
            clear();
        if (c == u'.') {
            // Right-justifies the integer part. With a limit of 8 and two decimals, "12" becomes "
            // 12." (six characters).
            if (!text().contains(QLatin1Char('.')))
                setText(rightJustify(text() + QLatin1Char('.'), static_cast<int>(m_TextLimit) - m_Decimals));
            return true;
        }
    }
    if ((m_Style & time) != 0 && c == u':') {
        // "9" becomes " 9:", and "12" becomes "12:".
        setText(rightJustify(text() + QLatin1Char(':'), 3));
        return true;
    }
    return false;
}

bool ICellEditField::maskTakes(char16_t c, bool accept)
{
    // A fixed character of the mask is filled in before the typed one goes to the next slot.
    int position = cursorPosition();
    QChar slot = maskAt(position);
    if (!slot.isNull() && slot != QLatin1Char('#') && slot != QLatin1Char('*')) {
        // Everything after the cursor is dropped when the fixed character is written.
        setText(text().left(position) + slot);
        position = cursorPosition();
        slot = maskAt(position);
    }
    if (slot == QLatin1Char('#'))
        accept = c >= u'0' && c <= u'9';
    else if (slot == QLatin1Char('*'))
        accept = c >= 65 && c <= 122;
    // The first digit after a time's colon stops at 5.
    if ((m_Style & time) != 0 && slot == QLatin1Char('#') && text().contains(QLatin1Char(':')) &&
        text().size() == 3 && c >= u'6')
        accept = false;
    return accept;
}

void ICellEditField::lostFocus()
{
    const QString current = text();
    // With two decimals and a limit of 8, "12" becomes "   12.00". A time field turns "9" into "
    // 9:00".
    if (m_Decimals != 0 && !current.isEmpty() && !current.contains(QLatin1Char('.'))) {
        const QString zeros = m_Decimals == 3
                                  ? QStringLiteral(".000")
                                  : (m_Decimals == 2 ? QStringLiteral(".00") : QStringLiteral(".0"));
        setText(rightJustify(stripTrailingBlanks(current + zeros), static_cast<int>(m_TextLimit)));
    } else if ((m_Style & time) != 0 && !current.isEmpty() && !current.contains(QLatin1Char(':'))) {
        setText(rightJustify(stripTrailingBlanks(current + QStringLiteral(":00")), 5));
    }
}

void ICellEditField::focusOutEvent(QFocusEvent* event)
{
    // Completes the text before the base handler runs, so QLineEdit's own focus-out handling sees
    // the final value.
    lostFocus();
    QLineEdit::focusOutEvent(event);
}
