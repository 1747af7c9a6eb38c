#pragma once
// What the tempo map and the meter map share: a modal frame with a two-column list of rows (bar and
// value), Apply and Cancel below it and Add, Edit and Delete beside it. Apply answers 1 and Cancel 0
// from the modal loop; each button runs its action inside a handler that drops the library's
// exceptions and leaves the window open.
//
// The rows are read from the song's conductor track when the window opens; Add, Edit and Delete
// change only the rows, and Apply writes them into the song in one edit.
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>
#include <QTreeWidgetItem>

#include <memory>
#include <vector>

class IMidiTrack;
class ISongEditor;
class QPushButton;
class QTreeWidget;

class IMapListWindow : public QDialog
{
    Q_OBJECT

  public:
    enum ChildOffset {
        containerOffset = 1,
        buttonCanvasOffset = 2,
        applyOffset = 3,
        cancelOffset = 5,
        addOffset = 6,
        editOffset = 7,
        deleteOffset = 8
    };

    // Both maps open at the same place with the same style.
    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();

    ~IMapListWindow() override;

    // Runs makeConnections, announces the part, then fills the list from the conductor track.
    void initializePart();

    QTreeWidget* container() const { return m_Container; }
    QPushButton* applyButton() const { return m_Apply; }
    QPushButton* cancelButton() const { return m_Cancel; }
    QPushButton* addButton() const { return m_Add; }
    QPushButton* editButton() const { return m_Edit; }
    QPushButton* deleteButton() const { return m_Delete; }
    // The conductor track (position 1 of the song); null for a song without tracks.
    const IMidiTrack* conductor() const { return m_Conductor; }
    int division() const { return m_Division; }

    // Opens the first selected row's editor; nothing when no row is selected.
    void editSelected();
    // Removes every selected row.
    void deleteSelected();

  signals:
    void ready();

  protected:
    IMapListWindow(unsigned long id, QWidget* parent, QWidget* owner, ISongEditor& song, int division,
                   const QString& valueColumn, const IRectangle& rect, Qt::WindowFlags style,
                   const QString& title);

    virtual void fillList() = 0;
    virtual void addRow() = 0;
    virtual void apply() = 0;
    virtual void openRow(QTreeWidgetItem* row) = 0;
    // After rows were deleted; the lowest bar among them.
    virtual void rowsDeleted(int lowestBar) { (void)lowestBar; }

    // "%4d": the bar right-aligned in four characters.
    static QString barText(int bar);
    ISongEditor& song() const { return m_Song; }

  private:
    class IMapConnection;
    void makeConnections();

    unsigned long m_Id;
    ISongEditor& m_Song;
    const IMidiTrack* m_Conductor = nullptr;
    int m_Division;
    QTreeWidget* m_Container;
    QPushButton* m_Apply;
    QPushButton* m_Cancel;
    QPushButton* m_Add;
    QPushButton* m_Edit;
    QPushButton* m_Delete;
    std::vector<std::unique_ptr<IMapConnection>> m_Connections;
};
