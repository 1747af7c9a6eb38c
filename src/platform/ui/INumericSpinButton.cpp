#include "platform/ui/INumericSpinButton.h"

#include "platform/ui/IMessageBox.h"

#include <QLineEdit>

INumericSpinButton::INumericSpinButton(QWidget* parent) : QSpinBox(parent)
{
    // The editor tells an edit before the spin takes the edited text: value() is still the
    // value from before the keystroke.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        m_Refused.clear();
        if (!m_BeforeTyping.has_value())
            m_BeforeTyping = value();
    });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        if (m_Refused.isEmpty()) {
            m_BeforeTyping.reset();
            return;
        }
        restoreValue();
        if (m_TellOwner != nullptr)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The owner may have gone meanwhile; a refusal told or typed over meanwhile
                    // is not told again (tellRefusedEntry finds none).
                    if (m_TellOwner != nullptr)
                        tellRefusedEntry(m_TellOwner);
                },
                Qt::QueuedConnection);
    });
}

void INumericSpinButton::restoreValue()
{
    setValue(m_BeforeTyping.value_or(value()));
    m_BeforeTyping.reset();
}

bool INumericSpinButton::isOutOfRange(const QString& text) const
{
    QString number = text.trimmed();
    if (number.startsWith(prefix()))
        number.remove(0, prefix().size());
    if (number.endsWith(suffix()))
        number.chop(suffix().size());
    bool ok = false;
    const long long value = number.trimmed().toLongLong(&ok);
    return ok && (value < minimum() || value > maximum());
}

QValidator::State INumericSpinButton::validate(QString& input, int& position) const
{
    const QValidator::State state = QSpinBox::validate(input, position);
    // Ten digits at most: what the user types is shown, not a number of any length.
    if (state == QValidator::Invalid && input.trimmed().size() <= 10 && isOutOfRange(input))
        return QValidator::Intermediate;
    return state;
}

void INumericSpinButton::fixup(QString& input) const
{
    if (isOutOfRange(input))
        m_Refused = input.trimmed();
    QSpinBox::fixup(input);
}

QString INumericSpinButton::refusedEntry() const
{
    const QString shown = lineEdit()->text();
    return isOutOfRange(shown) ? shown.trimmed() : m_Refused;
}

bool INumericSpinButton::tellFirstRefusedEntry(std::initializer_list<INumericSpinButton*> spins,
                                               QWidget* owner)
{
    for (INumericSpinButton* spin : spins)
        if (spin->isEnabled() && spin->tellRefusedEntry(owner))
            return true;
    return false;
}

bool INumericSpinButton::tellRefusedEntry(QWidget* owner)
{
    if (refusedEntry().isEmpty())
        return false;
    m_Refused.clear();
    showMessageBox(owner, QStringLiteral("Invalid number"),
                   QStringLiteral("Range must be between %1 and %2").arg(minimum()).arg(maximum()),
                   IMessageBoxKind::error);
    // The spin shows its value in range again, ready to be typed over.
    restoreValue();
    setFocus();
    selectAll();
    return true;
}
