/*
 * Turns a spin box into a wrapping chooser over a list of texts, where the value is an index into
 * the list. textFromValue and valueFromText map between index and text, and validate accepts list
 * entries and prefixes of them, plus numeric entries when numbers are refused. A typed number that
 * matches no item is kept by fixup as the refused entry. The start of editing records the value
 * from before typing, and the end of editing either forgets it or restores it. tellRefusedEntry
 * reports the items' numeric range and puts the old item back.
 */
#include "platform/ui/IListSpinButton.h"

#include "platform/ui/IMessageBox.h"

#include <QLineEdit>

#include <algorithm>

namespace
{

// The number a text writes: an optional minus sign and one to ten digits, nothing else.
std::optional<long long> numberOf(const QString& text)
{
    // A leading minus is not counted as a digit: "-42" has two digits, and a lone "-" has none and
    // is rejected. Ten digits at most keeps toLongLong within range.
    const qsizetype digits = text.startsWith(QLatin1Char('-')) ? text.size() - 1 : text.size();
    if (digits < 1 || digits > 10)
        return std::nullopt;
    for (qsizetype i = text.size() - digits; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    return text.toLongLong();
}

} // namespace

IListSpinButton::IListSpinButton(QWidget* parent) : QSpinBox(parent)
{
    setWrapping(true);
    // An empty list still has the range 0..0, and value 0 then maps to an empty text.
    setRange(0, 0);
    // The editor tells an edit before the spin takes the edited text: value() is still the item
    // from before the keystroke.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        m_Refused.clear();
        // Only the first edit of a typing session records the value, so later keystrokes keep the
        // item from before any typing.
        if (!m_BeforeTyping.has_value())
            m_BeforeTyping = value();
    });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        // With a refused entry, the item from before typing comes back instead of whatever the
        // spin settled on.
        if (m_Refused.isEmpty())
            m_BeforeTyping.reset();
        else
            restoreValue();
    });
}

void IListSpinButton::setItems(const QStringList& items)
{
    forgetRefusedEntry();
    m_Items = items;
    // Five items give the range 0..4; an empty list keeps the range 0..0.
    setRange(0, m_Items.isEmpty() ? 0 : static_cast<int>(m_Items.size()) - 1);
    setValue(0);
    // The range may not have changed, so the text is put right whatever the value did.
    lineEdit()->setText(textFromValue(value()));
}

QString IListSpinButton::currentItem() const
{
    return textFromValue(value());
}

bool IListSpinButton::spinTo(const QString& item)
{
    const qsizetype index = m_Items.indexOf(item);
    if (index < 0)
        return false;
    setValue(static_cast<int>(index));
    return true;
}

QString IListSpinButton::textFromValue(int value) const
{
    return value >= 0 && value < m_Items.size() ? m_Items.at(value) : QString();
}

int IListSpinButton::itemOfNumber(const QString& text) const
{
    const std::optional<long long> number = numberOf(text);
    if (!number.has_value())
        return -1;
    for (qsizetype i = 0; i < m_Items.size(); ++i)
        if (numberOf(m_Items.at(i)) == number)
            return static_cast<int>(i);
    return -1;
}

std::optional<std::pair<long long, long long>> IListSpinButton::numberRange() const
{
    std::optional<std::pair<long long, long long>> range;
    for (const QString& item : m_Items)
        if (const std::optional<long long> number = numberOf(item))
            range = range.has_value()
                        ? std::pair(std::min(range->first, *number), std::max(range->second, *number))
                        : std::pair(*number, *number);
    return range;
}

bool IListSpinButton::refusesNumbers() const
{
    // Numbers are refused only when the flag is set and at least one item is a number.
    return m_RefusesNumbers && numberRange().has_value();
}

bool IListSpinButton::isOtherNumber(const QString& text) const
{
    const QString typed = text.trimmed();
    return refusesNumbers() && numberOf(typed).has_value() && itemOfNumber(typed) < 0;
}

int IListSpinButton::valueFromText(const QString& text) const
{
    const QString typed = text.trimmed();
    const qsizetype index = m_Items.indexOf(typed);
    if (index >= 0)
        return static_cast<int>(index);
    // A text that names no item and matches none by number leaves the value as it is.
    const int numbered = refusesNumbers() ? itemOfNumber(typed) : -1;
    return numbered >= 0 ? numbered : value();
}

QValidator::State IListSpinButton::validate(QString& input, int& /*position*/) const
{
    const QString text = input.trimmed();
    if (m_Items.contains(text))
        return QValidator::Acceptable;
    // A number that matches no item stays Intermediate rather than Invalid, so it can be typed in
    // full and then reported as refused.
    if (refusesNumbers() && numberOf(text).has_value())
        return itemOfNumber(text) >= 0 ? QValidator::Acceptable : QValidator::Intermediate;
    // Otherwise a prefix of some item can still be completed; an empty text is a prefix of every
    // item.
    for (const QString& item : m_Items)
        if (item.startsWith(text))
            return QValidator::Intermediate;
    return QValidator::Invalid;
}

void IListSpinButton::fixup(QString& input) const
{
    if (isOtherNumber(input))
        m_Refused = input.trimmed();
    QSpinBox::fixup(input);
}

QString IListSpinButton::refusedEntry() const
{
    const QString shown = lineEdit()->text();
    // A refused number still in the editor counts even before fixup has run on it.
    return isOtherNumber(shown) ? shown.trimmed() : m_Refused;
}

void IListSpinButton::restoreValue()
{
    // Without a recorded value, the current value is set again.
    setValue(m_BeforeTyping.value_or(value()));
    m_BeforeTyping.reset();
}

bool IListSpinButton::tellRefusedEntry(QWidget* owner)
{
    const std::optional<std::pair<long long, long long>> range = numberRange();
    if (refusedEntry().isEmpty() || !range.has_value())
        return false;
    // Cleared so the same entry is reported only once.
    m_Refused.clear();
    showMessageBox(owner, QStringLiteral("Invalid number"),
                   QStringLiteral("Range must be between %1 and %2").arg(range->first).arg(range->second),
                   IMessageBoxKind::error);
    // The spin shows its item again, ready to be typed over.
    restoreValue();
    setFocus();
    selectAll();
    return true;
}
