#pragma once
// The sequencer's main window: the menu bar, the two tool bars with the transport, the position
// and clock displays, the key, tempo and time-signature controls, and the track grid. It owns the
// real-time MIDI connection, the engine front (only when MIDI started), the audio device object,
// the song's document (SequenceDocument.h, the song's only writer) and the windows that live as
// long as it does (comments, bar counter). Its grid and its tempo, time-signature and key fields
// are views of the song like any other: they follow the document's notices. The grid is a class of
// its own (TrackGrid.h), which owns its rows, the selection the track commands act on and the mark
// of the engine's record track, and opens the track properties dialog on a double-clicked row: the
// window creates it, hands it its clicks and the settings, and asks it for the selected track. The fields are
// the window's (SongFields).
//
// Its commands are one table (commands(), IArveloSequencerDispatch.cpp): each menu entry and
// tool-bar button with what it runs and when the transport and the sequence allow it. The menu
// bar, the tool bars and the grid's pop-up menu are made from it, and refreshCommandStates
// enables them from it. A menu selection, and every id that the track grid, the time-signature
// field or the engine front posts, arrives as an ICommand on the frame; one connection object
// hands the menu ids to runCommand, another every id to handleGridAndEngineCommand, which passes
// the grid's clicks to the grid. Each button and the tempo spin button have a connection object of
// their own.
//
// The constructor is split by concern over several files: IArveloSequencer.cpp (construction and
// start-up), IArveloSequencerControls.cpp (menus, tool bars, displays), IArveloSequencerGrid.cpp
// (the commands the grid and the engine front post), IArveloSequencerTransport.cpp (transport and
// the MIDI start-up check), IArveloSequencerTracks.cpp (track commands and the track properties
// dialog), IArveloSequencerTrackTools.cpp (the editing commands of src/editing) and
// IArveloSequencerClosing.cpp (close and teardown); the grid file also takes over the settings
// the settings notebook applied. Two jobs are classes of their own, which the window makes and
// routes its commands to: the file commands (FileCommands.h: new, open, save, the save question,
// File > Convert and the file history) and the choice of the MIDI ports (PortChoice.h: the ports
// the settings chose, and the ports that go away).
// IArveloSequencerServices.cpp hands out the services that the other windows call
// (src/services); those windows never include this header, and the window holds theirs as
// service pointers (WindowServices), null until the window exists. The window implements none of
// the interfaces others call it through: small adapters do, IArveloSequencerHosts.h for the engine
// front, the other windows and the file commands, IArveloSequencerProfileHost.h for the profile
// code.
#include "mainwindow/FileCommands.h"
#include "mainwindow/IArveloSequencerConnection.h"
#include "mainwindow/PortChoice.h"
#include "mainwindow/SequenceDocument.h"
#include "mainwindow/SequencerProfile.h"
#include "mainwindow/TrackGrid.h"
#include "mainwindow/TransportController.h"
#include "mainwindow/WindowCommands.h"
#include "mainwindow/WindowServices.h"
#include "model/BarRange.h"
#include "model/CEvent.h"
#include "model/FilterSettings.h"
#include "model/IMidiTrack.h"
#include "platform/ISequence.h"
#include "platform/ui/IColor.h"
#include "platform/ui/ICommandHandler.h"
#include "platform/ui/ICommandPort.h"
#include "platform/ui/IDisplayField.h"
#include "platform/ui/IRectangle.h"
#include "services/CommandIds.h"
#include "services/EngineFrontControl.h"
#include "services/EnginePlayLists.h"
#include "services/GridColumns.h"
#include "services/IBarCounter.h"
#include "services/ICommentsText.h"
#include "services/ITrackPropertiesWindow.h"
#include "services/RealTimeMidiPorts.h"
#include "services/SequencerSettings.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

class IBarsWindow;
class IComments;
class IError;
class IHelpWindow;
class IMeterField;
class IMidiTimerServices;
class IRealTimeMidi;
class ISoundControl;
class ISysExWindow;
class IArveloFrontWindow;
class IArveloTextDisplay;
class ITrackEdit;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;
class IKeySpinButton;
struct BarToolContext;
struct TrackToolContext;

class IArveloSequencer : public QMainWindow, public ICommandHandler
{
    Q_OBJECT
  public:
    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // parent null: the desktop; owner null: none.
    IArveloSequencer(unsigned long id, QWidget* parent, QWidget* owner,
                     const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
                     const QString& title = defaultTitle());
    ~IArveloSequencer() override;

    // Runs makeConnections and announces the part (ready()).
    virtual IArveloSequencer& initializePart();

    // Builds the window and runs initializePart; when either throws an IException, shows its
    // text with Retry and Cancel. Retry repairs the profile and builds a
    // fresh window; Cancel returns null.
    static IArveloSequencer* startUp();

    // --- What the application's other code calls ---
    // Playing, paused or recording: the engine holds the tracks.
    bool transportRunning() const;
    // Whether the id is one of the table's menu entries.
    static bool hasMenuAction(unsigned long id);

  signals:
    // The part is wired and ready to be shown.
    void ready();
    // Every command that reaches the frame (menu items and posted ids).
    void frameCommand(const ICommand& command);

  protected:
    bool command(const ICommand& command) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Tests and benchmarks look at the window's state, and reach what no menu item or button
    // reaches, through their driver.
    friend class MainWindowDriver;

    static constexpr int trackRows = 32;
    static constexpr int startDivision = SequenceDocument::startDivision;

    bool makeConnections();

    // --- The song and the window's state ---
    unsigned division() const { return m_Document.sequence().division; }
    unsigned short fileType() const { return static_cast<unsigned short>(m_Document.sequence().fileType); }
    int midiFailed() const { return m_MidiFailed; }
    int modified() const { return m_Document.isModified(); }
    int audioAvailable() const { return m_AudioAvailable; }
    int screenWidth() const { return m_ScreenWidth; }
    // 1 while the tempo field sends the user's changes to the engine, 0 while the window shows a
    // tempo that came from elsewhere.
    int tempoEchoGuard() const;
    const SequencerSettings& settings() const { return m_Settings; }
    const SongTracks& tracks() const { return m_Document.tracks(); }
    IRealTimeMidi* realTimeMidi() const { return m_RealTimeMidi.get(); }
    // The engine front; null while MIDI has not started.
    IMidiTimerServices* engineFront() const { return m_Transport.engine(); }
    // The cut or copied material with the division it came from.
    Scrap& scrapBuffer() { return scrap; }
    int patchNumbering() const { return m_PatchRangeType; }
    const std::string& patchListTitle() const { return m_PatchListTitle; }

    // --- Controls ---
    QToolButton* button(unsigned long id) const;
    QAction* menuItem(unsigned long id) const;
    QMenu* gridPopUp() const { return m_GridPopUp; }
    IDisplayField* positionDisplay() const { return m_PositionDisplay; }
    IDisplayField* clockDisplay() const { return m_ClockDisplay; }
    IMeterField* meterField() const { return m_MeterField; }
    QSpinBox* tempoSpin() const { return m_TempoSpin; }
    IKeySpinButton* keySpin() const { return m_KeySpin; }
    QToolBar* toolBar() const { return m_ToolBar; }
    QToolBar* displayBar() const { return m_DisplayBar; }
    QStatusBar* infoArea() const { return m_InfoArea; }
    IHelpWindow* helpWindow() const { return m_HelpWindow; }
    IComments* comments() const;
    IBarsWindow* barsWindow() const;
    // The Metronome button's background: red off, green on.
    IColor metronomeColor() const { return m_MetronomeColor; }
    // The command table: every menu entry and tool-bar button with what it runs and when it is
    // enabled (IArveloSequencerDispatch.cpp).
    static std::span<const WindowCommand> commands();
    // The row of a command id (any history item finds the history row); null when none.
    static const WindowCommand* findCommand(unsigned long id);
    // The fly-over texts of a control, from the table of the display fields and the command table's
    // buttons: the short one (the tool tip) and the long one (the information area); empty when
    // none.
    static QString shortHelpText(unsigned long id);
    static QString longHelpText(unsigned long id);
    // The key spin button's items.
    static const std::array<const char*, 30>& keyNames();

    // --- Actions (the connections call these) ---
    void startRecording();
    void playButtonClicked();
    void turnOffAllNotes();
    void toggleMetronome();
    void forwardBar();
    void backBar();
    // The tempo and meter maps (IArveloSequencerMaps.cpp): the command opens the map modally.
    void openMapWindow(unsigned long id);
    // View > Event List: a new event list on the selected track.
    void openEventList();
    IMapWindows& mapWindows();
    // View > Rhythm Editor (IArveloSequencerDrums.cpp): the modal rhythm editor.
    void openRhythmEditor();
    // The librarian, null until it is first opened.
    ISysExLibrary* sysExLibrary() const;
    void showComments();
    // The bar-range commands that have a tool-bar button too.
    void cutBars();
    void copyBars();
    void paste();
    // The live MIDI tools (IArveloSequencerLiveTools.cpp): the mixer and the controller panel are
    // made once, on their first command or at start-up, and then only shown and hidden.
    IVolumeList* openMixer();
    void openControllers();
    ISysExLibrary* openSysExLibrary();
    int openStepRecorder(const IMidiTrack& track);
    QMainWindow* mixerWindow() const { return m_Mixer.get(); }
    QMainWindow* controllersWindow() const { return m_Controllers.get(); }
    // The bar-range, quantize and scrap commands on the selected track, and Options > Data
    // Filter (IArveloSequencerTrackTools.cpp).
    void deleteBars();
    void quantizeTrack();
    void openDataFilter();

    // --- Start-up pieces ---
    // The MIDI start-up's steps, each checked, then the ports the settings chose.
    void initializeMIDISystem();
    // --- Track commands (IArveloSequencerTracks.cpp) ---
    void addNewTrack();
    void deleteTrack();
    // Edit > Erase: empties the track and blanks its name; it is no longer armed.
    void emptyTrack();
    // True when at least one track holds an event.
    bool checkForValidSequence() const;

    // --- The track properties dialog and the patch lists ---
    ITrackEdit* trackEdit() const;
    // Settings > General: the settings notebook, modal; 1 after Apply (IArveloSequencerSettings.cpp).
    int openSettings();
    // Settings > Port Map and Help > Product Information (IArveloSequencerLists.cpp): each opens
    // its dialog modally, also without a MIDI service.
    void openPortMap();
    void openProductInfo();

    // --- Services for the other windows (IArveloSequencerServices.cpp) ---
    // The window as the engine front and those windows see it: the front owner, the settings host,
    // the modified flag, the transport state and the audio device (IArveloSequencerHosts.h).
    class Hosts;
    Hosts& hosts() { return *m_Hosts; }
    // The window as its profile code sees it (IArveloSequencerProfileHost.h); made for each use.
    class ProfileHost;
    // The real-time MIDI connection as the windows use it; null when MIDI failed.
    IMidiPorts* midiPorts();
    // The engine front as the windows use it; null without an engine.
    IEngineControl* engineControl();
    // Where every change of the song is told, and where the windows that show it subscribe.
    SongChanges& songChanges() { return m_Document.changes(); }
    // The song's one edit call, for the windows that change it.
    ISongEditor& songEditor() { return m_Document; }
    // The other windows' services, each filled in when its window exists.
    WindowServices& windowServices() { return m_WindowServices; }
    const WindowServices& windowServices() const { return m_WindowServices; }

    // The close command of the close box or the system menu; true stops the close.
    bool systemCommand(unsigned long command);
    // File > Exit.
    void exitCommand();

    // The frame's rectangle in desktop coordinates: where it is while shown, else where it goes.
    IRectangle frameRect() const;

    // --- The window's own work ---
    // Runs the command of a menu entry or button when the transport and the sequence allow it;
    // ids without a row, and submenus, do nothing.
    void runCommand(unsigned long id);
    // Enables every menu entry, button and the grid's pop-up menu as the table says for the
    // transport and the sequence as they are now.
    void refreshCommandStates();
    void stopButtonClicked();
    void pauseClicked();
    void rewindClicked();
    void fastForwardClicked();
    // A tempo typed or stepped in the tempo field is the engine's to play; the song keeps its own
    // (the engine puts it into track 1 only while it records).
    void tempoSpinChanged();
    IDrumWindows& drumWindows();
    // The wave bank and the master audio settings (IArveloSequencerAudio.cpp).
    void openAudioWindow(unsigned long id);
    IAudioWindows& audioWindows();
    // Options > Step Record (IArveloSequencerStepRecorder.cpp): the step recorder on the armed
    // track; 1 when its Ok put notes into the track.
    void stepRecordCommand();
    void showScrapViewer();
    // Grid clicks (4246, 4247), the engine front's notifications (4302, 4303, 4305) and the
    // ports' comings and goings (PortChoice::portsChangedCommand).
    void handleGridAndEngineCommand(const ICommand& command);
    int checkMidiError(int code);
    // Edit > Erase Data Only: empties the track and keeps its settings.
    void eraseDataOnly();
    // Track > Append: the selected track repeated after its last bar.
    void appendTrack();
    // Closing: true vetoes the close.
    bool cleanUp();
    // Construction steps (IArveloSequencer.cpp and IArveloSequencerControls.cpp).
    void createControls();
    void createMenuBar();
    void createToolBars();
    void createDisplays();
    void createClientArea();
    void createGridPopUp();
    void defineHelp();
    void createConnections();
    void placeControls();
    void createEngineFront();
    // A menu entry (`menu` a menu or the menu bar) whose selection sends its id to the frame.
    QAction* addMenuItem(QWidget* menu, unsigned long id, const char* text);
    QMenu* addSubmenu(QWidget* parent, unsigned long id, const char* text);
    QToolButton* addButton(unsigned long id);
    // A bar's controls after each other; `group` starts a new group before the control.
    void placeOnBar(QToolBar* bar, QWidget* control, bool group);

    // Whether the transport and the sequence allow a command now.
    bool commandEnabled(const WindowCommand& command) const;
    // Whether the song's format allows a convert item or Track > Merge (any other command: yes).
    bool formatAllows(unsigned long id) const;
    void setMetronomeColor(const IColor& color);
    // The idle state of the transport's controls (Stop and the end of playback).
    void restoreIdleControls();
    // Records the transport's state and enables the controls as it leaves them.
    void showTransportState(TransportController::State state);
    // A recording ended (Stop, or the end of the data): the armed track holds the take when it was
    // kept, and track 1 the tempo and meter the take started with; both are told.
    void recordingEnded();
    // The tempo and time-signature fields show the engine's tempo and meter (the song's document
    // has the engine follow the song's maps), or without an engine the song's opening ones; each
    // change of the song's maps brings them up to date, while the transport is stopped.
    void showSongTempoAndMeter();
    // The key field shows the song's key (its conductor's first key signature) after an edit of it
    // elsewhere, unless the user chose another key in the field, which a save then writes.
    void followSongKey();
    // The window's fields as a view of the song: they follow its change notice like any other view.
    class SongFields final : public ISongObserver
    {
      public:
        explicit SongFields(IArveloSequencer& window) : m_Window(window) {}
        // A new song starts at its beginning: the position and the clock, its tempo, meter and key,
        // and the commands its format allows.
        void songReplaced() override;
        void mapsChanged() override
        {
            m_Window.showSongTempoAndMeter();
            m_Window.followSongKey();
        }
        // The frame tells the window system whether the song has unsaved changes; its title's
        // text stays as it is.
        void modifiedChanged(int modified) override;

      private:
        IArveloSequencer& m_Window;
    };

    // Start-up: the track properties dialog and the patch lists.
    void createTrackEdit();

    void showBarsWindow();
    // The Window menu's item of a tool window just made (its row's text), once.
    void addWindowItem(unsigned long id);
    // The librarian, made on first use and kept.
    ISysExWindow* librarian();
    // Shows the librarian for messages a file brought, beside this window (see showBesideMainWindow).
    ISysExLibrary* openSysExLibraryBeside();
    // A tool window that opens by itself (at start-up, or for what a file holds) is placed beside
    // this window, clear of its tool bar and grid and of the other tool windows as far as the
    // screen allows, and shown without taking the focus from this window.
    void showBesideMainWindow(QWidget* tool);
    void toggleCheck(unsigned long id);
    // The grid's selected track; null, after showing `refusal`, when no row is selected.
    const IMidiTrack* selectedTrackOrRefuse(const char* refusal);
    // What the editing commands of src/editing reach of the window.
    BarToolContext barToolContext();
    TrackToolContext trackToolContext();
    // Runs a bar command on the selected track (or refuses without one).
    void runBarTool(const char* refusal, bool (*tool)(const BarToolContext&, const IMidiTrack&));
    // Runs a track command.
    void runTrackTool(bool (*tool)(const TrackToolContext&));
    void makePopUpMenu(const QPoint& position);

    // Takes over what the settings notebook applied into the settings block: the grid's colours
    // and the defaults for new sequences, and the program numbering of the track properties dialog.
    void applySettings();
    // Writes the default patch lists into PATCHES.INI when it holds none.
    void buildPatchFile();

    // Teardown (IArveloSequencerClosing.cpp).
    void shutDownMidi();

    unsigned long m_Id;
    std::unique_ptr<IRealTimeMidi> m_RealTimeMidi;
    SequencerSettings m_Settings;
    QMenuBar* m_MenuBar = nullptr;
    QSplitter* m_SplitCanvas = nullptr;
    QWidget* m_SpareCanvas = nullptr;
    QScrollArea* m_ViewPort = nullptr;
    QToolBar* m_ToolBar = nullptr;
    QToolBar* m_DisplayBar = nullptr;
    std::map<unsigned long, QToolButton*> m_Buttons;
    QSpinBox* m_TempoSpin = nullptr;
    IKeySpinButton* m_KeySpin = nullptr;
    // The song's key as the key field last showed it from the song (a read, or an edit elsewhere).
    std::string m_SongKey = "C+ ";
    IDisplayField* m_PositionDisplay = nullptr;
    IDisplayField* m_ClockDisplay = nullptr;
    IMeterField* m_MeterField = nullptr;
    QStatusBar* m_InfoArea = nullptr;
    IHelpWindow* m_HelpWindow = nullptr;
    QMenu* m_GridPopUp = nullptr;
    Scrap scrap;
    int m_MidiFailed = 0;
    // The window as others see it; it goes after the engine front, which posts to it.
    std::unique_ptr<Hosts> m_Hosts;
    // The sequence: path, format, modified flag, the tracks and the file history. It goes after
    // everything that reads the tracks (the engine front, the bar counter).
    SequenceDocument m_Document;
    // The data filter's two filters, for the whole run: Options > Data Filter edits them, and the
    // bar-range and quantize dialogs take a copy as their edit starts.
    EditFilters m_EditFilters;
    // The engine front and what the transport leaves enabled; after the document, so the front
    // stops before the tracks it reads go.
    TransportController m_Transport;
    // The tempo and meter fields' subscription to the song; after the document and the engine
    // front that it reads, so it leaves before they go.
    SongFields m_SongFields{*this};
    SongSubscription m_SongFieldsSubscription;
    // New, open, save, the save question, the conversions and the file history; after the
    // document and the window as they see it.
    FileCommands m_Files;
    IError* m_ErrorDialog = nullptr;
    // The ports the settings chose, and those that went away while the program runs; made with
    // the real-time MIDI connection, and told by the profile which ports were chosen.
    std::unique_ptr<PortChoice> m_Ports;
    // The track grid, a view of the song; it goes before the document it follows.
    std::unique_ptr<TrackGrid> m_Grid;
    std::unique_ptr<IBarCounter> m_BarsWindow;
    std::unique_ptr<IMapWindows> m_MapOpener;
    std::unique_ptr<IDrumWindows> m_DrumOpener;
    std::unique_ptr<IAudioWindows> m_AudioOpener;
    // The system-exclusive librarian; it lists the messages of the tracks above.
    std::unique_ptr<ISysExLibrary> m_SysExWindow;
    ICommentsText* m_Comments = nullptr;
    IRectangle m_MixerRect;
    std::unique_ptr<ISoundControl> m_SoundControl;
    int m_AudioAvailable = 0;
    // The start-up told the user that SEQUENCE.INI cannot be written; closing does not say it again.
    bool m_ProfileUnsavedTold = false;
    int m_ScreenWidth = 0;
    std::vector<std::unique_ptr<IArveloSequencerConnection>> m_Connections;

    // The menu bar's entries by id (the pop-up menu and the buttons of the same commands share
    // them).
    std::map<unsigned long, QAction*> m_MenuItems;
    // The Window menu's items, by the id of the command that made their window.
    std::map<unsigned long, QAction*> m_WindowItems;
    QMenu* m_FileMenu = nullptr;
    QMenu* m_WindowMenu = nullptr;
    IColor m_MetronomeColor;
    // Record stays off for good when the driver can only send (kCanOnlyReceive).
    bool m_RecordPossible = true;
    IRectangle m_FrameRect;
    int m_PatchRangeType = 0;
    std::string m_PatchListTitle;
    std::shared_ptr<ICommandPort> m_CommandPort;
    // Set by File > Exit, which has done the closing work itself.
    bool m_ExitClose = false;
    // The track properties dialog, created hidden at start-up; a child of the frame.
    ITrackPropertiesWindow* m_TrackEdit = nullptr;
    // The services handed to the windows, made when first asked for.
    std::unique_ptr<RealTimeMidiPorts> m_MidiPorts;
    std::unique_ptr<EngineFrontControl> m_EngineControl;
    IMidiTimerServices* m_EngineControlFront = nullptr;
    // The song's document's link to the engine front, made with the front.
    std::unique_ptr<EnginePlayLists> m_EnginePlayLists;
    WindowServices m_WindowServices;
    // The live MIDI tools, last: they use the ports, the engine control and the tracks above.
    std::unique_ptr<QMainWindow> m_Mixer;
    std::unique_ptr<QMainWindow> m_Controllers;
};
