#pragma once
// What a test or a benchmark reads of the main window (the song, its fields and controls, the
// state of the transport and the tool windows), and the few steps it takes that no menu item or
// button takes. Everything a user does goes through the window's commands instead
// (sendCommand with the command's id, or a click on its control); the window keeps all of this
// private and lets this driver alone reach it.
//
//   drive(window).tracks()      window: the window, a pointer to it or the fixture's unique_ptr
#include "engine/IMidiTimerServices.h"
#include "mainwindow/IArveloSequencer.h"

#include <functional>
#include <memory>
#include <string>

class MainWindowDriver
{
  public:
    explicit MainWindowDriver(IArveloSequencer& window) : m_Window(window) {}

    // --- The song ---
    // The song holds changes a save question must ask about (a key chosen in the key field, which
    // marks nothing itself).
    void markModified() const { m_Window.m_Document.setModified(1); }
    // The song as it was saved last: nothing to ask about.
    void markSaved() const { m_Window.m_Document.setModified(0); }
    const SongTracks& tracks() const { return m_Window.tracks(); }
    // The song's one edit call: a test arranges a song as a window changes it.
    ISongEditor& song() const { return m_Window.songEditor(); }
    // Changes the events of the track at the position as an edit does (the views, the engine and
    // the modified flag follow).
    void editTrack(std::size_t position, const std::function<void(IMidiTrack&)>& change) const
    {
        song().edit([&](SongWriter& writer) {
            change(writer.events(*tracks().elementAtPosition(position)));
            return true;
        });
    }
    unsigned division() const { return m_Window.division(); }
    unsigned short fileType() const { return m_Window.fileType(); }
    int modified() const { return m_Window.modified(); }
    // The song's file ("" for a new song) and header tag ("MThd" or "Arvq").
    const std::string& currentPath() const { return m_Window.m_Document.path(); }
    const std::string& fileFormatTag() const { return m_Window.m_Document.sequence().fileFormatTag; }
    const std::string& defaultFileTag() const { return m_Window.m_Document.defaultTag(); }
    int defaultDivision() const { return m_Window.m_Document.defaultDivision(); }
    const SequencerProfile::FileHistory& fileHistory() const { return m_Window.m_Document.history(); }
    SongChanges& songChanges() const { return m_Window.songChanges(); }
    Scrap& scrapBuffer() const { return m_Window.scrapBuffer(); }
    bool checkForValidSequence() const { return m_Window.checkForValidSequence(); }

    // --- The window's state ---
    // The grid's selected row and the row that shows the armed track (-1: none).
    int selectedRow() const { return m_Window.m_Grid->selectedRow(); }
    int armedRow() const { return m_Window.m_Grid->armedRow(); }
    int midiFailed() const { return m_Window.midiFailed(); }
    int audioAvailable() const { return m_Window.audioAvailable(); }
    int tempoEchoGuard() const { return m_Window.tempoEchoGuard(); }
    int patchNumbering() const { return m_Window.patchNumbering(); }
    const std::string& patchListTitle() const { return m_Window.patchListTitle(); }
    const SequencerSettings& settings() const { return m_Window.settings(); }
    IColor metronomeColor() const { return m_Window.metronomeColor(); }
    IRectangle frameRect() const { return m_Window.frameRect(); }

    // 1 when the engine records into the track (its row is armed), else 0.
    int recordsInto(const IMidiTrack& track) const
    {
        const IMidiTimerServices* front = m_Window.engineFront();
        return front != nullptr && front->engine().status().recordTrack == &track ? 1 : 0;
    }
    // The bars the engine counts for the track at the position (a looping track's pass).
    int playedBars(std::size_t position) const
    {
        return m_Window.engineFront()->playLists()[position - 1].barCount();
    }
    // What the engine plays of the track at the position (the engine front's play list).
    const ILinkedSequence<MidiMessage>& playListOf(std::size_t position) const
    {
        return m_Window.engineFront()->playLists()[position - 1].messages();
    }

    // --- The MIDI connection, the engine and the services the other windows get ---
    IRealTimeMidi* realTimeMidi() const { return m_Window.realTimeMidi(); }
    IMidiTimerServices* engineFront() const { return m_Window.engineFront(); }
    IEngineControl* engineControl() const { return m_Window.engineControl(); }
    IMidiPorts* midiPorts() const { return m_Window.midiPorts(); }
    IArveloSequencer::Hosts& hosts() const { return m_Window.hosts(); }
    WindowServices& windowServices() const { return m_Window.windowServices(); }
    IMapWindows& mapWindows() const { return m_Window.mapWindows(); }

    // --- Controls ---
    ICellGrid* trackGrid() const { return &m_Window.m_Grid->cells(); }
    QToolButton* button(unsigned long id) const { return m_Window.button(id); }
    QAction* menuItem(unsigned long id) const { return m_Window.menuItem(id); }
    QMenu* gridPopUp() const { return m_Window.gridPopUp(); }
    IDisplayField* positionDisplay() const { return m_Window.positionDisplay(); }
    IDisplayField* clockDisplay() const { return m_Window.clockDisplay(); }
    IMeterField* meterField() const { return m_Window.meterField(); }
    QSpinBox* tempoSpin() const { return m_Window.tempoSpin(); }
    IKeySpinButton* keySpin() const { return m_Window.keySpin(); }
    QToolBar* toolBar() const { return m_Window.toolBar(); }
    QToolBar* displayBar() const { return m_Window.displayBar(); }
    IHelpWindow* helpWindow() const { return m_Window.helpWindow(); }

    // --- The tool windows (null until made) ---
    IComments* comments() const { return m_Window.comments(); }
    IBarsWindow* barsWindow() const { return m_Window.barsWindow(); }
    ITrackEdit* trackEdit() const { return m_Window.trackEdit(); }
    QMainWindow* mixerWindow() const { return m_Window.mixerWindow(); }
    QMainWindow* controllersWindow() const { return m_Window.controllersWindow(); }
    ISysExLibrary* sysExLibrary() const { return m_Window.sysExLibrary(); }

    // --- Steps that no command takes ---
    // A file opened as a dropped file or a history item is: the save question, then the read
    // without the dialog; the history stays as it is.
    void openSequencerFile(const std::string& path) const { m_Window.m_Files.open(path); }
    // A file read or written without the dialogs and the save question: the song as it came from
    // disk, or a file to compare.
    int readSequencerFile(const std::string& path) const { return m_Window.m_Files.read(path); }
    bool writeSequencerFile(const std::string& path) const { return m_Window.m_Files.write(path); }
    // A test's song of another format, arranged as a read song is: its tracks stay, and it holds
    // nothing to save.
    void setFileType(unsigned short type) const
    {
        song().edit([type](SongWriter& writer) {
            writer.setFileType(type);
            return true;
        });
        markSaved();
    }

    // --- The command table and the texts it gives ---
    static std::span<const WindowCommand> commands() { return IArveloSequencer::commands(); }
    static const WindowCommand* findCommand(unsigned long id) { return IArveloSequencer::findCommand(id); }
    static QString shortHelpText(unsigned long id) { return IArveloSequencer::shortHelpText(id); }
    static QString longHelpText(unsigned long id) { return IArveloSequencer::longHelpText(id); }

  private:
    IArveloSequencer& m_Window;
};

inline MainWindowDriver drive(IArveloSequencer& window)
{
    return MainWindowDriver(window);
}
inline MainWindowDriver drive(IArveloSequencer* window)
{
    return MainWindowDriver(*window);
}
inline MainWindowDriver drive(const std::unique_ptr<IArveloSequencer>& window)
{
    return MainWindowDriver(*window);
}
