#pragma once
// The comments window: a multi-line edit under a tool bar (Cut, Copy, Paste, Clear) with an Ok
// button that puts the window away. Its text is the sequence's comments: the sequence writer reads
// it, and a new or opened sequence replaces it. The main window creates it once, hidden, and only
// shows and hides it afterwards, so the text survives hiding.
//
// A text given while the window is hidden waits, as it is, until the window is shown (or its edit
// area is asked for): putting a long text in the edit area (a song's comments may run to many
// megabytes on one line) takes the window thread time, and opening a song must not wait for a
// window nobody looks at. text() is the whole text either way.
//
// The edit area lays a line out whole each time it is shown or changed, so a line of megabytes
// would hold the window thread for seconds at every keystroke. A line of more than 16384
// characters is therefore shown as several lines of the edit area, joined by breaks that only the
// display holds: text() and the clipboard leave them out, and Backspace and Delete step over them.
#include "platform/ui/IRectangle.h"
#include "services/ICommentsText.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class ISongEditor;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;

class IComments : public QMainWindow, public ICommentsText
{
    Q_OBJECT

  public:
    // Offsets of the children's ids from the window's id.
    enum ChildOffset {
        editOffset = 1,
        okOffset = 2,
        toolBarOffset = 5,
        cutOffset = 6,
        copyOffset = 7,
        pasteOffset = 8,
        clearOffset = 9,
        flyTextOffset = 10,
        infoAreaOffset = 11
    };

    // Desktop coordinates (origin at the desktop's lower left).
    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    IComments(unsigned long id, QWidget* parent, QWidget* owner,
              const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
              const QString& title = defaultTitle());
    ~IComments() override;

    unsigned long id() const { return m_Id; }

    // Wires Ok and the four tool-bar buttons and announces the part.
    void initializePart();

    // The edit area's whole text.
    QString text() const;
    void setText(const QString& text);

    // The song whose comments these are: each change the user makes to the text is a change of it,
    // which its save question must know of (null: none is told).
    void setSong(ISongEditor* song) { m_Song = song; }

    // The window as the sequence code and the main window see it.
    std::string commentText() const override;
    void setCommentText(const std::string& text) override;
    void showComments() override;

    // The fly-over help texts (short, long) of one of this window's ids; empty where none exists.
    static QString shortHelpText(unsigned long windowId);
    static QString longHelpText(unsigned long windowId);

    // Children, for the main window's focus handling and for tests. The edit area holds the whole
    // text once it is asked for (a long line as several of its lines).
    QPlainTextEdit* editArea() const;
    QPushButton* okButton() const { return m_Ok; }
    QToolBar* toolBar() const { return m_ToolBar; }
    QToolButton* toolButton(ChildOffset offset) const;

  signals:
    void ready();
    // The user changed the text (setText does not count).
    void edited();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // Puts a text that waits into the edit area.
    void loadWaitingText() const;

    // What one button does when clicked. The action runs inside a handler that drops the
    // library's exceptions, as every command of this window does.
    class ICommentsConnection;
    // The edit area, which shows a long line as several.
    class ICommentsEdit;

    void makeConnections();
    QToolButton* addToolButton(ChildOffset offset);

    unsigned long m_Id;
    ICommentsEdit* m_Edit;
    QPushButton* m_Ok;
    QToolBar* m_ToolBar;
    std::vector<QToolButton*> m_ToolButtons;
    std::vector<std::unique_ptr<ICommentsConnection>> m_Connections;
    mutable bool m_SettingText = false;
    // A text given while the window was hidden, not yet in the edit area (which is empty then).
    mutable QString m_WaitingText;
    mutable bool m_TextWaits = false;
    ISongEditor* m_Song = nullptr;
};
