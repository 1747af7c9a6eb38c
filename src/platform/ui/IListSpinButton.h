#pragma once
// A spin button over a list of texts (the dialogs' "text spin buttons"): it shows one item at a
// time, spins through the items in order and wraps around at both ends. Its value is the index
// of the item shown, so valueChanged tells that another item is shown. Typing accepts only an
// item's text, or, in a spin that refuses other numbers, any number.
#include <QSpinBox>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class IListSpinButton : public QSpinBox
{
    Q_OBJECT
  public:
    explicit IListSpinButton(QWidget* parent = nullptr);

    // Replaces the items and shows the first one (none when the list is empty).
    void setItems(const QStringList& items);
    const QStringList& items() const { return m_Items; }
    // The item shown; empty when there are no items.
    QString currentItem() const;
    // Shows the item equal to the text; false (and nothing changes) when there is none.
    bool spinTo(const QString& item);

    // For a spin whose items are numbers ("-" for none perhaps among them): a number typed that is
    // no item's stays shown while it is typed, instead of being cut to the digits that make one
    // (20 of a typed 200), and a number written another way (007) shows its item. When the spin
    // takes its value (Enter, the focus leaving) such a number is refused: the spin goes back to
    // the item it showed before the typing, and remembers the number until the user types again.
    // The dialog's OK asks tellRefusedEntry before it takes the items.
    void refuseOtherNumbers() { m_RefusesNumbers = true; }
    // The number refused that the spin shows now or set back since the last typing; empty when
    // none.
    QString refusedEntry() const;
    // With a refused entry: a box on `owner` gives the range of the items' numbers, the spin takes
    // the focus with its text selected, the entry is forgotten, and the answer is true. Else false.
    bool tellRefusedEntry(QWidget* owner);
    // Forgets a refused entry and the typing, for a dialog that loads another item into the spin.
    void forgetRefusedEntry()
    {
        m_Refused.clear();
        m_BeforeTyping.reset();
    }

  protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

  private:
    // The index of the item that is the number the text writes; -1 when the text is no number
    // (a minus sign and at most ten digits) or no item is that number.
    int itemOfNumber(const QString& text) const;
    // The lowest and the highest number among the items; none when no item is a number.
    std::optional<std::pair<long long, long long>> numberRange() const;
    // Whether the spin refuses other numbers and has numbers among its items to offer instead.
    bool refusesNumbers() const;
    // Whether the spin refuses other numbers and the text is a number that no item is.
    bool isOtherNumber(const QString& text) const;
    // After the refusal: the item shown before the typing, or the spin's own when there was none.
    void restoreValue();

    QStringList m_Items;
    bool m_RefusesNumbers = false;
    mutable QString m_Refused;
    // The value the spin held when the user began to type; none while the user does not type.
    std::optional<int> m_BeforeTyping;
};
