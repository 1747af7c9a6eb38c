#pragma once
// "Port Map": the modal dialog in which the user names the real-time MIDI instances (ports). One
// row per instance the service lists (at most ten): its number, its 32-character instance name
// (the address) and the user's name for it, which Edit (or a double click) opens for editing in
// place; the row's tooltip is the port's full name, which tells apart ports whose addresses read
// alike. Ok stores every row's name under its address in "Ports" of SEQUENCE.INI, in one write,
// and closes with 1; when the profile cannot be written it says so and stays open. Cancel and the
// close box close with 0 and write nothing. Without a MIDI service the list is empty.
#include "model/PortMap.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class IMidiPorts;
class QPushButton;
class QTableWidget;
class QWidget;

class IPortMapper : public QDialog
{
    Q_OBJECT
  public:
    // Offsets of the children's ids from the dialog's id (the main window passes 15000).
    enum ChildOffset {
        buttonCanvasOffset = 1,
        editOffset = 2,
        cancelOffset = 3,
        containerOffset = 4,
        okOffset = 6
    };
    // The container's columns.
    enum Column { numberColumn, addressColumn, nameColumn };
    // The canvas that fills the frame and holds the controls.
    static constexpr unsigned long clientId = 32776;

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // ports may be null (no MIDI service): no rows.
    IPortMapper(IMidiPorts* ports, unsigned long id, QWidget* parent, QWidget* owner, int screenWidth,
                const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
                const QString& title = defaultTitle());
    ~IPortMapper() override;

    // Wires the buttons and announces the part.
    void initializePart();

    // Edit: opens the name of the row with the cursor for editing; nothing without one.
    void editName();
    // Ok: writes the names and closes with 1 (stays open, having said why, when it cannot write).
    void saveNames();

    // The rows as they stand, an edit in progress included.
    std::vector<portmap::PortRow> rows() const;

    QTableWidget* container() const { return m_Container; }
    QPushButton* editButton() const { return m_Edit; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }

  signals:
    void ready();

  private:
    class IPortMapperConnection;
    void makeConnections();
    void finishEditing() const;

    QWidget* m_Client;
    QWidget* m_ButtonCanvas;
    QTableWidget* m_Container;
    QPushButton* m_Edit;
    QPushButton* m_Cancel;
    QPushButton* m_Ok;
    std::vector<std::unique_ptr<IPortMapperConnection>> m_Connections;
    IMidiPorts* m_Ports;
    // The full names of the rows' ports, row by row (empty where not known).
    std::vector<std::string> m_FullNames;
};
