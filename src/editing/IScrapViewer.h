#pragma once
// The Scrap Viewer: lists the scrap's events, one row each (track "0", the time in ticks from the
// start of the range they came from, size, type, channel and data bytes), and can empty the
// scrap. The rows are formatted only when the list shows them, on the window's thread, so the
// window opens at once however long the scrap is and no other thread touches it.
#include "editing/EditServices.h"
#include "platform/ui/IRectangle.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

struct Scrap;
class QPushButton;
class QTableView;

// The scrap as the viewer's list reads it: six text columns, formatted row by row on demand.
class IScrapListModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    enum Column { trackColumn, timeColumn, sizeColumn, typeColumn, channelColumn, dataColumn, columns };

    explicit IScrapListModel(Scrap* scrap, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Empties the scrap and the list.
    void clearScrap();

  private:
    Scrap* m_Scrap;
};

class IScrapViewer : public QDialog
{
    Q_OBJECT
  public:
    // Offsets of the children's ids from the dialog's id (the main window passes 15000).
    enum ChildOffset { containerOffset = 1, buttonCanvasOffset = 2, clearOffset = 3, okOffset = 4 };
    static constexpr unsigned long clientId = 32776;

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // Wider than 800 pixels makes the frame wider.
    IScrapViewer(Scrap* scrap, int screenWidth, unsigned long id, QWidget* parent, QWidget* owner,
                 const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
                 const QString& title = defaultTitle());
    ~IScrapViewer() override;

    void initializePart();

    // "~Clear Scrap": empties the scrap and the list; the sequence is not modified by it.
    void clearScrap();
    // "~Ok": closes with 0.
    void okClicked();

    QTableView* container() const { return m_Container; }
    IScrapListModel* model() const { return m_Model; }
    QPushButton* clearButton() const { return m_Clear; }
    QPushButton* okButton() const { return m_Ok; }

  signals:
    void ready();

  private:
    using IScrapViewerConnection = IPartConnection<IScrapViewer>;
    void makeConnections();

    unsigned long m_Id;
    QWidget* m_Client;
    QTableView* m_Container;
    IScrapListModel* m_Model;
    QWidget* m_ButtonCanvas;
    QPushButton* m_Clear;
    QPushButton* m_Ok;
    std::vector<std::unique_ptr<IScrapViewerConnection>> m_Connections;
    Scrap* m_Scrap;
    int m_ScreenWidth;
};
