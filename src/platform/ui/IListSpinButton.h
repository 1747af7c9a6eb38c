#pragma once
// A spin button over a list of texts (the dialogs' "text spin buttons"): it shows one item at a
// time, spins through the items in order and wraps around at both ends. Its value is the index
// of the item shown, so valueChanged tells that another item is shown. Typing accepts only an
// item's text.
#include <QSpinBox>
#include <QString>
#include <QStringList>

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

  protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& position) const override;

  private:
    QStringList m_Items;
};
