#pragma once
// A list box that shows each item's text in columns: a separator character divides an item into
// fields, and the i-th field is drawn in the i-th column at a fixed horizontal position. A doubled
// separator stands for one literal separator inside a field; a field keeps its leading blanks and
// loses its trailing white space. A column of width 0 keeps its field in the item's text without
// ever drawing it (a key the owner reads back, say); the last drawn column may take the rest of
// the list's width. A field longer than its column ends in an ellipsis and shows whole as the tip
// of its place.
#include <QListWidget>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class IColumnListBox : public QListWidget
{
    Q_OBJECT

  public:
    struct Column {
        std::uint16_t x = 0;
        std::uint16_t width = 0;
        int drawFlags = 0; // Qt::Alignment flags; 0 = left aligned, one line
        std::uint16_t rightBoundary = 0;
    };
    enum Style : unsigned { plain = 1, columnLines = 2, itemLines = 4 };

    IColumnListBox(unsigned long id, QWidget* parent);
    ~IColumnListBox() override;

    // Appends a column; the right boundaries lie halfway between a column's end and the next start.
    // A column of width 0 is never drawn and leaves the boundaries of the others alone.
    void addColumn(std::uint16_t x, std::uint16_t width, int drawFlags = 0);
    const std::vector<Column>& columns() const { return m_Columns; }
    // The last column that is drawn widens to the right edge of the list (never narrower than
    // its own width), so that long texts use the room a wide window gives them.
    void setLastColumnStretches(bool stretches);
    // Where the field of `column` is drawn in an item occupying `item`: empty for a column that
    // is never drawn or does not exist.
    QRect fieldRect(std::size_t column, const QRect& item) const;

    // The separator is shared by every column list box (a tab until set).
    static void setSeparator(char separator);
    static char separator();

    void setLinesPerItem(std::uint16_t lines);
    std::uint16_t linesPerItem() const { return m_LinesPerItem; }
    unsigned style() const { return m_Style; }
    void setStyle(unsigned style);
    static unsigned defaultStyle();
    static void setDefaultStyle(unsigned style);

    // The fields of an item text, one per column (empty for missing ones; extra fields dropped).
    static QStringList fieldsOf(const QString& text, std::size_t columnCount);

  protected:
    // The tip of a field too long for its column shows the whole field.
    bool viewportEvent(QEvent* event) override;

  private:
    class Painter;

    std::vector<Column> m_Columns;
    std::uint16_t m_LinesPerItem = 1;
    bool m_LastStretches = false;
    unsigned m_Style;
};
