#pragma once
// The entry field that a cell grid lays over a cell for in-place editing. It filters the typed
// characters by its input style and mask, completes decimal and time entries when it loses the
// focus, and on Enter hands its text to the grid that made the most recent field.
#include "platform/ui/IRectangle.h"

#include <QLineEdit>
#include <QPointer>

class ICellGrid;

class ICellEditField : public QLineEdit
{
    Q_OBJECT
  public:
    // Style bits.
    static constexpr int digits = 0x01;
    static constexpr int upperCase = 0x02;
    static constexpr int oneDecimal = 0x10;
    static constexpr int twoDecimals = 0x20;
    static constexpr int threeDecimals = 0x40;
    static constexpr int masked = 0x80;
    static constexpr int time = 0x100;

    // parent: the grid. A mask ('#' a digit, '*' a letter, anything else a literal the field
    // places itself) is cut to the text limit and adds the mask bit to the style.
    ICellEditField(unsigned long id, QWidget* parent, QWidget* owner, unsigned long textLimit, int style,
                   const char* mask, const IRectangle& rect);
    ~ICellEditField() override;

    unsigned long id() const { return m_Id; }
    void setEditable(int on) { m_Editable = on; }
    bool isEditable() const { return m_Editable != 0; }
    void setMask(const char* mask, int style);
    int style() const { return m_Style; }
    int decimals() const { return m_Decimals; }
    unsigned long textLimit() const { return m_TextLimit; }
    const QString& mask() const { return m_Mask; }

    // Removes the trailing blanks in place.
    static void stripTrailingBlanks(char* text);
    static QString stripTrailingBlanks(const QString& text);
    // Pads with blanks on the left to the length, or keeps the last length characters.
    static QString rightJustify(const QString& text, int length);

    // The grid that made the most recent field: Enter in any field ends the edit there.
    static ICellGrid* grid();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // Returns true when the character may reach the field.
    bool acceptCharacter(QKeyEvent* event);
    // Steps of a masked field: a decimal point or a time's colon put in by the field itself (true
    // when the key is used up), and whether the mask's next slot takes the character.
    bool typeSeparator(char16_t c);
    bool maskTakes(char16_t c, bool accept);
    QChar maskAt(int position) const;
    void lostFocus();

    unsigned long m_Id;
    unsigned long m_TextLimit;
    int m_Style;
    short m_Decimals = 0;
    QString m_Mask;
    int m_Editable = 0;

    static QPointer<ICellGrid> s_Grid;
};
