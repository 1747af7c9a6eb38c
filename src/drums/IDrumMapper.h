#pragma once
// The drum map editor: keeps the drum lists of DRUMS.INI. It lists them, makes a new list of 47
// "(Empty)" rows for the keys 35 to 81, loads a list into rows of instrument name, key and key
// name for editing, saves the rows back, deletes a list, makes a list the rhythm editor's default
// (SEQUENCE.INI "Drum Grid" / "Default") and sends a row's key to the MIDI output.
//
// Save writes the rows under the name in the name field: a list being edited whose name was
// changed there is renamed (written under the new name first, then removed under the old one, so
// that a failure loses neither; the rhythm editor's default follows it, and the built-in list is
// kept as well). Editing a list leaves the name field writable or read-only as it was: Add makes
// it writable, Save and Del read-only. A list given the name of another that exists replaces it
// only when the user agrees. A list without a name (an empty name field, or one of spaces only)
// is not saved: the editor says so and keeps the rows for the user to name them.
//
// A DRUMS.INI that cannot be read is named with its reason when the editor opens; the editor then
// offers the built-in list and refuses to save or delete until the file can be read. Every write
// that fails is shown with its reason and changes nothing: the rows being edited stay.
#include "platform/ui/IRectangle.h"

#include <QDialog>

#include <memory>
#include <string>

class IMidiPorts;
class IProfile;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class IDrumMapper : public QDialog
{
    Q_OBJECT

  public:
    enum ChildOffset {
        listOffset = 1,
        labelOffset = 2,
        addOffset = 4,
        editOffset = 5,
        deleteOffset = 6,
        containerOffset = 7,
        rowEditOffset = 10,
        transmitOffset = 12,
        nameOffset = 13,
        saveOffset = 14,
        cancelOffset = 15,
        defaultOffset = 16,
    };
    enum Mode : unsigned char { idle = 0, newList = 1, editing = 2 };
    enum Column { nameColumn = 0, keyColumn = 1, keyNameColumn = 2 };

    static IRectangle defaultFramingSpec(int screenWidth);
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // ports may be null: "~Trans" then sends nothing.
    IDrumMapper(unsigned long id, QWidget* parent, QWidget* owner, IMidiPorts* ports, int screenWidth,
                const IRectangle& rect = {}, Qt::WindowFlags style = defaultStyle(),
                const QString& title = defaultTitle());
    ~IDrumMapper() override;

    void makeConnections();
    void initializePart();

    void addList();
    void editList();
    void deleteList();
    void setDefaultList();
    void saveList();
    void clearList();
    void editRow();
    void transmitKey();
    // After an in-place edit of a row: the key must be a number 0..127; its key name follows it.
    void checkKey(QTreeWidgetItem* row);

    QListWidget* listBox() const { return m_List; }
    QLineEdit* nameField() const { return m_Name; }
    QTreeWidget* container() const { return m_Container; }
    QPushButton* button(int offset) const;
    Mode mode() const { return m_Mode; }
    const std::string& editedList() const { return m_EditedList; }

  signals:
    void ready();

  private:
    void showMessage(const QString& text);
    void showError(const QString& text);
    // The open DRUMS.INI; throws IAccessError with the reason when it could not be read.
    IProfile& drums() const;
    void addRow(const std::string& name, const std::string& key);
    void enableLowerButtons(bool enabled);
    // The instrument names open for editing in place (a double click or F2); the key names never.
    void makeNamesEditable();
    // After a list was saved under a new name: the old one goes (not the built-in list), and the
    // rhythm editor's default follows it. Throws IAccessError when a file cannot be written.
    void removeRenamedList(const std::string& oldName, const std::string& newName);
    // Forgets the edited list, empties the entry field and the rows; the name field read-only.
    void resetRows();
    std::string selectedList() const;

    unsigned long m_Id;
    QListWidget* m_List;
    QLineEdit* m_Name;
    QTreeWidget* m_Container;
    std::unique_ptr<IProfile> m_Drums;
    // Why DRUMS.INI could not be read (m_Drums is then null).
    std::string m_Problem;
    IMidiPorts* m_Ports;
    std::string m_EditedList;
    Mode m_Mode = idle;
    bool m_CheckingKey = false;
};
