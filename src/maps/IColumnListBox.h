#pragma once
// A list box that shows each item's text in columns: a separator character divides an item into
// fields, and the i-th field is drawn in the i-th column at a fixed horizontal position. A doubled
// separator stands for one literal separator inside a field; a field keeps its leading blanks and
// loses its trailing white space.
#include <QListWidget>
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
    void addColumn(std::uint16_t x, std::uint16_t width, int drawFlags = 0);
    const std::vector<Column>& columns() const { return m_Columns; }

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

  private:
    class Painter;

    std::vector<Column> m_Columns;
    std::uint16_t m_LinesPerItem = 1;
    unsigned m_Style;
};
