/*
 * Shows a fixed list of item texts through a spin box whose value is an index into that list.
 * Display, parsing, selection and validation all look texts up in that one list, so they agree on
 * which texts exist.
 */
#include "mainwindow/IArveloSequencerKeySpin.h"

IKeySpinButton::IKeySpinButton(unsigned long id, const QStringList& items, QWidget* parent)
    : QSpinBox(parent), m_Id(id), m_Items(items)
{
    setRange(0, static_cast<int>(m_Items.size()) - 1);
    setWrapping(true);
    setValue(0);
}

bool IKeySpinButton::selectText(const QString& text)
{
    const auto index = m_Items.indexOf(text);
    if (index < 0)
        return false;
    setValue(static_cast<int>(index));
    return true;
}

QString IKeySpinButton::textFromValue(int value) const
{
    return value >= 0 && value < m_Items.size() ? m_Items.at(value) : QString();
}

int IKeySpinButton::valueFromText(const QString& text) const
{
    const auto index = m_Items.indexOf(text);
    // Text that matches no item keeps the current value instead of jumping to index 0.
    return index < 0 ? value() : static_cast<int>(index);
}

QValidator::State IKeySpinButton::validate(QString& text, int&) const
{
    if (m_Items.contains(text))
        return QValidator::Acceptable;
    for (const QString& item : m_Items) {
        if (item.startsWith(text))
            return QValidator::Intermediate;
    }
    return QValidator::Invalid;
}
