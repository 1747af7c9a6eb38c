#pragma once
// The help viewer: shows the system's own help pages by help table and panel id. A help library
// such as "ARVELOHP.HLP" is the folder "<root>/ARVELOHP" of pages named "<panel>.html" (rich
// text) or "<panel>.txt" (plain text); the root is ":/help" (the application's resources) unless
// setLibraryRoot names another. A page links to another panel by its file name ("111.html" or
// "111.txt").
//
// Which panel belongs to which window and control comes from the help tables (IHelpTable.h).
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QTextBrowser;

class IHelpWindow : public QWidget
{
    Q_OBJECT
  public:
    // The viewer is a top-level window of its own; it is shown only when help is asked for.
    explicit IHelpWindow(unsigned long helpTableId, QWidget* parent = nullptr);
    ~IHelpWindow() override;

    // Names the help libraries, blank separated; the first that holds a panel shows it.
    IHelpWindow& addLibraries(const QString& names);
    IHelpWindow& setTitle(const QString& title);
    unsigned long helpTableId() const { return m_Table; }

    // Show the viewer with a panel; false (and a short notice in the viewer) when no library
    // holds it.
    bool showPanel(int panel);
    // The extended-help panel of a window, by the help table.
    bool showGeneralHelp(unsigned long windowId);
    // The panel of a control of a window (its own, else the window's extended help).
    bool showContextHelp(unsigned long windowId, unsigned long controlId);
    // A list of every panel of the libraries, by title.
    void showIndex();
    // How to use this viewer.
    void showUsingHelp();

    // The panel on view (0 for the index, the help on help and a missing panel).
    int currentPanel() const { return m_Panel; }
    QString currentPlainText() const;

    static void setLibraryRoot(const QString& folder);
    static QString libraryRoot();
    // The file of a panel in a library, when there is one.
    static std::optional<QString> pageFile(const QString& library, int panel);

  private:
    void present(const QString& pageTitle);
    void showNotice(const QString& text);

    unsigned long m_Table;
    QStringList m_Libraries;
    QString m_Title;
    QTextBrowser* m_Browser;
    int m_Panel = 0;
};
