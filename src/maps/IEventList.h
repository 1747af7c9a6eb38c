#pragma once
// The event list: the events of one track, one line per event split into columns (time, track,
// delta time, data size, type, channel, data and the event's index), with Add, Edit, Delete,
// Transmit and Silence.
//
// Loading. The lines come from a copy of the track taken on the window's thread, so the loader
// thread never reads a track that other code may change. The loader sends its lines in batches
// to the window's thread, which alone touches the controls; it stops when asked and is joined
// before a new load starts and before the window goes away. The buttons stay disabled while a load
// runs, so every edit happens between loads.
//
// The list reads the track as the song holds it and changes it only through the song: Delete is one
// edit, and Add and Edit open the event dialog, whose OK is one edit. The song refuses them while
// the transport runs (the list then says why and opens nothing), and after each it brings the
// track's play list up to date and tells every view, this list among them: like every other view
// of the track (another list, the bar counter, the maps), the list loads again when its track or
// the maps change, and closes when its track goes.
#include "platform/ui/IRectangle.h"
#include "services/SongChanges.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class IColumnListBox;
class IMidiPorts;
class IMidiTrack;
class ISongEditor;
class ITransportState;
class QLabel;
class QProgressBar;
class QPushButton;

class IEventList : public QWidget, private ISongObserver
{
    Q_OBJECT

  public:
    enum ChildOffset {
        listOffset = 1,
        headingOffset = 2,
        buttonCanvasOffset = 3,
        addOffset = 4,
        editOffset = 5,
        deleteOffset = 6,
        transmitOffset = 7,
        silenceOffset = 8,
        progressOffset = 9
    };

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // midi and transport may be null (no sending; the edits always offered). The song outlives
    // the window, which follows its changes from the start.
    IEventList(unsigned long id, QWidget* parent, QWidget* owner, IMidiPorts* midi, int screenWidth,
               ISongEditor& song, ITransportState* transport = nullptr,
               const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
               const QString& title = defaultTitle());
    ~IEventList() override;

    void initializePart();
    // Shows the track of the song and starts loading it.
    void setTracks(const IMidiTrack* track);
    // Stops a running load and forgets the track: for a track that is about to go.
    void detach();
    const IMidiTrack* track() const { return m_Source; }
    bool isLoading() const { return m_Loading.load() != 0; }

    // The actions of the buttons.
    void addEvent();
    void editEvent(bool edit, char eventType);
    void deleteEvent();
    void transmitEvent();
    void silence();

    // What Add and Edit open: the event type dialog (answers 1 with the chosen type) and the event
    // dialog on the track (answers 1 after its OK has edited the song). Tests put their own in
    // their place; without them the two buttons are disabled.
    using TypeChooser = std::function<int(char& eventType)>;
    using EventEditor = std::function<int(const IMidiTrack& track, int index, const QString& time, bool edit,
                                          char eventType)>;
    void setEditors(TypeChooser chooser, EventEditor editor);

    IColumnListBox* listBox() const { return m_List; }
    QProgressBar* progress() const { return m_Progress; }
    QWidget* buttonCanvas() const { return m_Buttons; }
    QPushButton* button(ChildOffset offset) const;

    // The index (last field) and the time (first field) of a list line.
    static int indexOfLine(const QString& line);
    static QString timeOfLine(const QString& line);

  signals:
    void ready();
    // A load ended (also a stopped one).
    void loaded();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void tracksReplaced() override;
    void trackDeleting(const IMidiTrack& track) override;
    void trackChanged(const IMidiTrack& track) override;
    // The track's number is in every line: a track deleted before it renumbers them all.
    void trackSettingsChanged(const IMidiTrack& track) override;
    void mapsChanged() override;
    // Stops a running load and loads the track again.
    void reload();
    // Lets go of the track and closes the window.
    void closeOnTrack();

    class IEventListConnection;
    class LineSink;
    class Heading;
    static constexpr std::size_t dataColumn = 6;
    // A column's title and the longest texts it must show whole.
    struct ColumnText {
        QString title;
        QStringList widest;
    };
    static std::vector<ColumnText> columnTexts();
    void makeConnections();
    void startLoad();
    void stopLoad();
    void addLines(const QStringList& lines, int generation);
    void loadEnded(int generation);
    // The selected line's index; 0 when none is selected.
    int selectedIndex() const;
    // A track is shown and loaded.
    bool mayEdit() const;
    // True, after telling the user, while the transport runs: the song takes no edit then.
    bool refusedWhileRunning();

    unsigned long m_Id;
    IMidiPorts* m_Midi;
    ISongEditor& m_SongEditor;
    ITransportState* m_Transport;
    const IMidiTrack* m_Source = nullptr;
    // The track's number when its lines were last loaded.
    int m_LoadedNumber = 0;
    IColumnListBox* m_List;
    Heading* m_Heading;
    QWidget* m_Buttons;
    std::vector<QPushButton*> m_ButtonList;
    QProgressBar* m_Progress;
    std::thread m_Loader;
    std::atomic<int> m_Loading{0};
    std::atomic<int> m_Stop{0};
    // Counts the loads on the window's thread; what a stopped load still sends is dropped.
    int m_Generation = 0;
    TypeChooser m_Chooser;
    EventEditor m_Editor;
    std::vector<std::unique_ptr<IEventListConnection>> m_Connections;
    SongSubscription m_Song;
};
