#include "platform/ui/IListSpinButton.h"

#include <QLineEdit>

IListSpinButton::IListSpinButton(QWidget* parent) : QSpinBox(parent)
{
    setWrapping(true);
    setRange(0, 0);
}

void IListSpinButton::setItems(const QStringList& items)
{
    m_Items = items;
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

int IListSpinButton::valueFromText(const QString& text) const
{
    const qsizetype index = m_Items.indexOf(text.trimmed());
    return index >= 0 ? static_cast<int>(index) : value();
}

QValidator::State IListSpinButton::validate(QString& input, int& /*position*/) const
{
    const QString text = input.trimmed();
    if (m_Items.contains(text))
        return QValidator::Acceptable;
    for (const QString& item : m_Items)
        if (item.startsWith(text))
            return QValidator::Intermediate;
    return QValidator::Invalid;
}
