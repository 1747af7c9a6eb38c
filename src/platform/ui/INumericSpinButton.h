#pragma once
// A numeric spin button that does not drop a number typed outside its range without a word. The
// number stays shown while it is typed (a digit that makes it too large is not swallowed); when
// the spin takes its value (Enter, or the focus leaving it) such a number is refused: the spin
// goes back to the value it held before the typing began (not to a part of the number, 3 of a
// typed 33), and remembers the number until the user types again. The dialog's OK asks
// tellRefusedEntry before it takes the values; a spin that no OK follows tells the number itself
// once it has taken its value (tellRefusalsWhenTaken).
#include <QPointer>
#include <QSpinBox>
#include <QString>

#include <initializer_list>
#include <optional>

class INumericSpinButton : public QSpinBox
{
    Q_OBJECT
  public:
    explicit INumericSpinButton(QWidget* parent = nullptr);

    // The number typed outside the range that the spin shows now or set back since the last
    // typing; empty when none.
    QString refusedEntry() const;
    // With a refused entry: a box on `owner` gives the range, the spin takes the focus with its
    // text selected, the entry is forgotten, and the answer is true. Else false.
    bool tellRefusedEntry(QWidget* owner);
    // The first enabled spin of `spins` with a refused entry tells it; true when one did. A disabled
    // spin takes no typing, and a number refused before it was disabled is not told.
    static bool tellFirstRefusedEntry(std::initializer_list<INumericSpinButton*> spins, QWidget* owner);
    // For a spin whose value counts as soon as it changes, with no OK to ask: a refused number is
    // told on `owner` after the spin has taken its value (Enter, the focus leaving), once the key
    // or focus event that took it is over, so that the box neither runs inside that event nor
    // holds up a click that moved the focus.
    void tellRefusalsWhenTaken(QWidget* owner) { m_TellOwner = owner; }
    // Forgets a refused entry and the typing, for a dialog that loads other values into the spin.
    void forgetRefusedEntry()
    {
        m_Refused.clear();
        m_BeforeTyping.reset();
    }

  protected:
    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

  private:
    // Whether the text is a number (digits, a minus sign in front) that lies outside the range.
    bool isOutOfRange(const QString& text) const;

    // After the refusal: the value before the typing, or the spin's own value when there was none.
    void restoreValue();

    mutable QString m_Refused;
    // The value the spin held when the user began to type; none while the user does not type.
    std::optional<int> m_BeforeTyping;
    // Where a refusal is told as soon as the spin takes its value; none for a dialog's spin.
    QPointer<QWidget> m_TellOwner;
};
