#pragma once
// The meter map: the conductor track's time signatures as rows of bar and meter. Add, Edit and
// Delete change only the rows; Apply writes one time signature per row in place of the track's, in
// one edit of the song (which rebuilds the meter map and then the tempo map, whose bars depend on
// it), and answers 1; Cancel leaves the track alone and answers 0.
//
// Rows keep their ticks unless a change of meter before them moves their bar lines.
#include "maps/IMapListWindow.h"
#include "maps/IMeterChange.h"
#include "model/MapRows.h"

#include <functional>

class IMeterMapRow : public QTreeWidgetItem
{
  public:
    explicit IMeterMapRow(const MeterRow& row);
    const MeterRow& row() const { return m_Row; }
    void setRow(const MeterRow& row);
    // Opens the meter change dialog on the row (through its window's editor).
    void openEditor(QTreeWidget* container);

  private:
    MeterRow m_Row;
};

class IMeterMap : public IMapListWindow
{
    Q_OBJECT

  public:
    static QString defaultTitle();

    IMeterMap(unsigned long id, QWidget* parent, QWidget* owner, ISongEditor& song, int division,
              const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
              const QString& title = defaultTitle());

    std::vector<MeterRow> rows() const;
    // Appends bar 1, 4/4, tick 0.
    void addMeter();
    // Writes the rows into the conductor track and closes with 1 (0 when the song took no edit).
    void applyMeterMap();

    using RowEditor = std::function<int(MeterStruct&)>;
    void setRowEditor(RowEditor editor) { m_Editor = std::move(editor); }
    int runEditor(MeterStruct& record);
    // Rows edited as a whole (a change of meter moves the bars after it).
    void setRows(const std::vector<MeterRow>& rows);

  protected:
    void fillList() override;
    void addRow() override { addMeter(); }
    void apply() override { applyMeterMap(); }
    void openRow(QTreeWidgetItem* row) override;
    void rowsDeleted(int lowestBar) override;

  private:
    RowEditor m_Editor;
};
