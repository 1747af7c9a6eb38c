#pragma once
// "Patch List": the modal editor of one list of PATCHES.INI. Opened with an empty title it starts
// a new list (entries are added one by one, the title typed, and saving under the title of an
// existing list asks first); opened with a list's title it shows that list's 128 entries, each
// "n - name", and saving writes them back. Renaming an opened list to the title of another one
// asks before that list is replaced; the list under the old title stays. Nothing is written before
// Save, and a save reaches the file whole or not at all: when it cannot be written the editor says
// so and stays open with its contents.
//
// The settings notebook runs it through edit(), which gives 1 when a list was saved.
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

class IPatchList : public QDialog
{
    Q_OBJECT
  public:
    // Offsets of the children's ids from the editor's id (the notebook passes 15000).
    enum ChildOffset {
        titleLabelOffset = 1,
        titleFieldOffset = 2,
        patchFieldOffset = 3,
        buttonCanvasOffset = 4,
        addOffset = 5,
        editOffset = 6,
        saveOffset = 7,
        cancelOffset = 8,
        patchLabelOffset = 9,
        entryListOffset = 10
    };
    static constexpr unsigned long editorId = 15000;
    // The canvas that fills the frame and holds the controls.
    static constexpr unsigned long clientId = 32776;

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // Runs the editor modally on the list of that title (empty: a new list) over the owner and
    // returns 1 when it saved a list, 0 otherwise. A list that cannot be read (the profile is
    // spoilt, the list lacks a key, or there is no such list, as for "Numeric") is refused with an
    // error box on the owner naming what is wrong, and no editor opens.
    static int edit(QWidget* owner, const std::string& listTitle, int screenWidth);

    // Throws IAccessError when the list of a non-empty title cannot be read (see edit()).
    IPatchList(unsigned long id, QWidget* parent, QWidget* owner, const std::string& listTitle,
               int screenWidth, const IRectangle& rect = defaultFramingSpec(),
               Qt::WindowFlags style = defaultStyle(), const QString& title = defaultTitle());
    ~IPatchList() override;

    // Wires the buttons and the list and announces the part.
    void initializePart();

    // The actions of the list selection and the buttons.
    void showSelectedPatch();
    void addPatch();
    void editPatch();
    void savePatchList();

    // 1 while the editor works on a new list.
    int isNewList() const { return m_NewList; }
    // The entries' texts, in order.
    std::vector<std::string> entries() const;

    QLineEdit* titleField() const { return m_TitleField; }
    QLineEdit* patchField() const { return m_PatchField; }
    QListWidget* entryList() const { return m_EntryList; }
    QPushButton* addButton() const { return m_Add; }
    QPushButton* editButton() const { return m_Edit; }
    QPushButton* saveButton() const { return m_Save; }
    QPushButton* cancelButton() const { return m_Cancel; }

  signals:
    void ready();

  private:
    class IPatchListConnection;
    void makeConnections();
    void showError(const QString& text);

    QWidget* m_Client;
    QLabel* m_TitleLabel;
    QLineEdit* m_TitleField;
    QLineEdit* m_PatchField;
    QWidget* m_ButtonCanvas;
    QPushButton* m_Add;
    QPushButton* m_Edit;
    QPushButton* m_Save;
    QPushButton* m_Cancel;
    QLabel* m_PatchLabel;
    QListWidget* m_EntryList;
    std::vector<std::unique_ptr<IPatchListConnection>> m_Connections;
    int m_NewList = 1;
    // The title the list was opened under; empty for a new list.
    std::string m_OpenedTitle;
    bool m_ShowingPatch = false;
};
