#pragma once
// The notebook's text spin buttons (the note name, the division, the file format): one item of a
// list shown at a time, spinning through the items in order and wrapping at both ends. Typing
// accepts only an item's text.
#include <QSpinBox>
#include <QString>
#include <QStringList>

class ISettingsTextSpin : public QSpinBox
{
    Q_OBJECT
  public:
    explicit ISettingsTextSpin(QWidget* parent = nullptr);

    // Replaces the items and shows the first one.
    void setItems(const QStringList& items);
    const QStringList& items() const { return m_Items; }
    QString currentItem() const { return textFromValue(value()); }
    // Shows the item equal to the text; false (and nothing changes) when there is none.
    bool spinTo(const QString& item);

  protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& position) const override;

  private:
    QStringList m_Items;
};
