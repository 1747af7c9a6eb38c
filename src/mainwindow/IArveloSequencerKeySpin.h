#pragma once
// The main window's key spin button: a spin button over the 30 key names, whose value is the
// index of the key shown. It wraps around at both ends and accepts only a key name typed in.
#include <QSpinBox>
#include <QStringList>

class IKeySpinButton : public QSpinBox
{
    Q_OBJECT
  public:
    IKeySpinButton(unsigned long id, const QStringList& items, QWidget* parent = nullptr);

    unsigned long id() const { return m_Id; }
    QString currentText() const { return textFromValue(value()); }
    // Shows the item with the text; false (nothing changes) when no item has it.
    bool selectText(const QString& text);
    int itemCount() const { return static_cast<int>(m_Items.size()); }

  protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& position) const override;

  private:
    unsigned long m_Id;
    QStringList m_Items;
};
