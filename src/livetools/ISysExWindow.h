#pragma once
// The modeless tool window "System Exclusive Librarian": a numbered list of system-exclusive
// messages with descriptions, sent one or all at once to the output port, read from and written
// to `.syx` files, and lent to the sequence files (see SysExLibrary.h for the library messages,
// stored in the conductor track, and the song's own messages, which stay in their tracks).
//
// The list shows the song's messages as the tracks hold them: it reads them anew whenever the
// window is shown or becomes active, and whenever the song tells of a change to the tracks (an
// edit elsewhere, a deleted track, a sequence read or replaced). A change to song messages is one
// edit of the song (refused while the transport holds the tracks), which the other views of the
// track follow. The library's messages and its modified flag are the librarian's own; the library
// is saved with the song, so a change of it also counts as an unsaved change of the song.
#include "model/SysExLibrary.h"
#include "platform/ui/IRectangle.h"
#include "services/ISongEditor.h"
#include "services/ISysExLibrary.h"
#include "services/SongChanges.h"

#include <QAbstractTableModel>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IRealTimeMidi;
class ITransportState;
class QAction;
class QPushButton;
class QTreeView;
template <class Part> class IPartConnection;

// The library as the librarian's list reads it: number, description and size, formatted row by
// row when the list shows them, so that a library of millions of messages opens at once.
class ISysExListModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    enum Column { numberColumn, descriptionColumn, sizeColumn, columns };

    explicit ISysExListModel(const SysExLibrary& library, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The library changed: the list reads it anew.
    void reload();

  private:
    const SysExLibrary& m_Library;
};

class ISysExWindow : public QMainWindow, public ISysExLibrary, private ISongObserver
{
    Q_OBJECT

  public:
    enum ChildOffset {
        buttonCanvasOffset = 1,
        transmitOffset = 2,
        editOffset = 3,
        deleteOffset = 4,
        addOffset = 5,
        containerOffset = 6,
        fileMenuOffset = 8,
        openOffset = 11,
        saveOffset = 12,
        exitOffset = 14,
        sendAllOffset = 19,
    };
    static constexpr unsigned long editorId = 15800;

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    ISysExWindow(unsigned long id, QWidget* parent, QWidget* owner, IRealTimeMidi* midi, int screenWidth,
                 const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
                 const QString& title = defaultTitle());
    ~ISysExWindow() override;

    ISysExWindow& initializePart();

    // The song whose messages the list shows and follows, and the transport that must be stopped
    // before a song message changes (each may be null; the song must outlive the window or be
    // unset first).
    void setSong(ISongEditor* song, ITransportState* transport);

    // ISysExLibrary.
    int libraryModified() const override { return m_Library.modified(); }
    void storeToTrack(ILinkedSequence<CEvent>& events, int descriptions) override;
    void clearAll() override;
    void loadFromTrack(ILinkedSequence<CEvent>& list) override;

    // The actions of the buttons and the menu.
    void transmit();
    void addMessage();
    void editMessage();
    void deleteMessages();
    void sendAll();
    void openFile();
    void saveFile();
    void exitCommand() { hide(); }
    // The editor on the message at the index (a double click or Enter on it).
    void openMessage(std::size_t index);
    // Reads the song's messages from the tracks anew.
    void refreshSong();

    const SysExLibrary& library() const { return m_Library; }
    QTreeView* container() const { return m_Container; }
    QPushButton* button(unsigned long offset) const;
    QAction* menuItem(unsigned long offset) const;

    // The file dialogs: (save, title) -> the chosen path, or nothing for Cancel. Tests replace it;
    // an empty chooser restores Qt's dialog. Returns the one it replaces.
    using FileChooser = std::function<std::optional<QString>(bool save, const QString& title)>;
    static FileChooser setFileChooser(FileChooser chooser);

  signals:
    void ready();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void tracksReplaced() override;
    void trackDeleting(const IMidiTrack& track) override;
    void trackChanged(const IMidiTrack& track) override;
    // Reads the song's messages once the event loop runs again: the tracks may still be changing
    // when the notice comes, and one read serves a run of notices.
    void refreshSoon();
    // Runs `change` on the library inside one edit of the song, giving it the song's tracks for
    // writing; the song then does the rest. Then shows the list, or says why nothing changed: the
    // song refused the edit (the transport runs) or `change` found the song's messages moved.
    void editSong(const std::function<bool(const SongTracks&, const SysExLibrary::TrackForWriting&)>& change);
    // The library alone changed: the song it is saved with counts as modified, at once, also
    // while the transport runs.
    void libraryChanged();

    void makeConnections();
    void showMessages();
    void sendMessage(const SysExBytes& bytes);
    std::vector<std::size_t> selectedIndices() const;
    // False (after saying so) while the transport holds the tracks and a song message would change.
    bool songMayChange(const std::vector<std::size_t>& indices);
    void sayTransportRuns();
    void songChangedMeanwhile();
    std::optional<QString> chooseFile(bool save, const QString& title);

    unsigned long m_Id;
    IRealTimeMidi* m_Midi;
    int m_ScreenWidth;
    SysExLibrary m_Library;
    ISongEditor* m_Song = nullptr;
    ITransportState* m_Transport = nullptr;
    ISysExListModel* m_List = nullptr;
    QTreeView* m_Container = nullptr;
    QPushButton* m_Transmit = nullptr;
    QPushButton* m_Add = nullptr;
    QPushButton* m_Edit = nullptr;
    QPushButton* m_Delete = nullptr;
    QPushButton* m_SendAll = nullptr;
    QAction* m_Open = nullptr;
    QAction* m_Save = nullptr;
    QAction* m_Exit = nullptr;
    std::vector<std::unique_ptr<QObject>> m_Connections;
    SongSubscription m_Subscription;
    bool m_RefreshPosted = false;
};
