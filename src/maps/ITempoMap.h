#pragma once
// The tempo map: the conductor track's tempo changes as rows of bar and tempo in beats per minute.
// Add, Edit and Delete change only the rows; Apply writes one tempo event per row in place of the
// track's tempo events, in one edit of the song, and answers 1; Cancel leaves the track alone and
// answers 0.
//
// A row keeps its tick and its exact microseconds: an Ok that changed nothing moves and changes
// nothing, and a tempo that is no whole number of beats per minute survives Apply.
#include "maps/IMapListWindow.h"
#include "maps/ITempoChange.h"
#include "model/MapRows.h"

#include <functional>

class ITempoMap;

class ITempoMapRow : public QTreeWidgetItem
{
  public:
    explicit ITempoMapRow(const TempoRow& row);
    const TempoRow& row() const { return m_Row; }
    void setRow(const TempoRow& row);
    // Opens the tempo change dialog on the row (through its window's editor).
    void openEditor(QTreeWidget* container);

  private:
    TempoRow m_Row;
};

class ITempoMap : public IMapListWindow
{
    Q_OBJECT

  public:
    static QString defaultTitle();

    ITempoMap(unsigned long id, QWidget* parent, QWidget* owner, ISongEditor& song, int division,
              const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
              const QString& title = defaultTitle());

    // The rows in list order.
    std::vector<TempoRow> rows() const;
    // Appends bar 1, 120 beats per minute, tick 0.
    void addTempo();
    // Writes the rows into the conductor track and closes with 1 (0 when the song took no edit).
    void applyTempoMap();

    // The dialog a row opens: by default the modal tempo change dialog; it answers 1 when the
    // record holds new values. Tests put their own in its place.
    using RowEditor = std::function<int(BarStruct&)>;
    void setRowEditor(RowEditor editor) { m_Editor = std::move(editor); }
    int runEditor(BarStruct& record);

  protected:
    void fillList() override;
    void addRow() override { addTempo(); }
    void apply() override { applyTempoMap(); }
    void openRow(QTreeWidgetItem* row) override;

  private:
    RowEditor m_Editor;
};
