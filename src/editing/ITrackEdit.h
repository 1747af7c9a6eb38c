#pragma once
// The track properties dialog ("Track Edit"): the modeless window in which the user edits one
// track of a type 1 sequence (name, channel, program, bank, transposition, mute, loop count and
// output port). The main window creates it once, hidden; a double click on a track row calls
// setParams and shows it.
//
// The track is the dialog's source of truth: the row's number (column 1) names the track, and the
// controls show the track's own name, channel, program and bank (those it starts with: the first
// program change and bank select before its first note), transposition (a setting only: the notes
// never change here), mute, loop count and port. Apply writes them back into the track, the
// program and bank only when the user changed them, so that every program change and bank select
// later in the song stays. The grid row is a view of the track that follows the song's notices;
// the dialog writes no cell. While the dialog is open a change of bank or program is heard at once
// (a bank select or program change on the chosen port), and a change of channel or port goes to
// the track at once (while the transport runs the song takes no such change: the dialog says so
// and shows the track's own again). Cancel, the close box and Escape put the track back as it was
// when the dialog was filled. The port spin offers only the ports that can play; a track on a port
// that is not offered (one a file names but this machine lacks) shows "-" and keeps its port until
// the user chooses another. Likewise a setting whose control the user leaves as it was filled keeps
// the track's own value, exactly, when the control cannot show it (a loop count past 999, a track
// without a channel): Apply writes back what the user changed, and Cancel gives back the track's
// own values. A number typed outside the range of the channel, transpose or loop spin, or one that
// the program or bank spin does not offer, is told by Apply, which then changes nothing and leaves
// the dialog open.
//
// Every change of the track (an Apply, a live change of channel or port, the Cancel that puts them
// back) is one edit of the song, whose document rebuilds what the engine plays, marks the song
// modified (only an Apply: what is only tried marks nothing) and tells the other windows. The
// dialog follows the song's notices itself, and no caller resets it. It hides and lets go of its
// track when the track is deleted or the track list replaced, and also when another window moves
// the track (a deletion before it) or rewrites what the dialog shows of it (Erase empties it, a
// copy onto it or a rechannel change its settings): a channel or port tried that still stands on
// the track is then given back as soon as that window's edit is done. Its program and bank follow
// the track's events when another window changes only those (a merge, a paste, an event list),
// and its mute box follows the track when another window (the grid's mute column) mutes it.
#include "platform/ui/IColor.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IRectangle.h"
#include "services/ITrackPropertiesWindow.h"
#include "services/SongChanges.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ICellGrid;
class IHelpWindow;
class IMidiTrack;
class IMidiPorts;
class ISongEditor;
class ITransportState;
class IListSpinButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TrackPreviewWriter;

class ITrackEdit : public QDialog, public ITrackPropertiesWindow, private ISongObserver
{
    Q_OBJECT
  public:
    // Offsets of the children's ids from the dialog's id (the main window passes 15375).
    enum ChildOffset {
        nameLabelOffset = 1,
        channelLabelOffset = 2,
        nameFieldOffset = 3,
        channelSpinOffset = 4,
        programLabelOffset = 5,
        programSpinOffset = 6,
        programListOffset = 7,
        bankSpinOffset = 8,
        bankLabelOffset = 9,
        transposeLabelOffset = 10,
        transposeSpinOffset = 11,
        muteLabelOffset = 12,
        muteBoxOffset = 13,
        loopLabelOffset = 14,
        loopSpinOffset = 15,
        buttonCanvasOffset = 16,
        applyOffset = 17,
        cancelOffset = 18,
        helpOffset = 19,
        portSpinOffset = 22,
        portLabelOffset = 23,
        portNameOffset = 24
    };
    static constexpr unsigned long clientId = 32776;
    static constexpr unsigned long helpTableId = 15395;
    static constexpr int helpPanel = 122;
    // The system command of the close box.
    static constexpr unsigned long closeCommand = 0x8004;

    // Desktop coordinates (origin at the desktop's lower left).
    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // The main window passes its track grid, its MIDI ports (null without MIDI: nothing is then
    // sent and only the default port is offered), the song (which must outlive the dialog) and the
    // screen width; wider than 800 pixels makes the frame larger.
    ITrackEdit(ICellGrid* grid, IMidiPorts* ports, ISongEditor& song, int screenWidth, unsigned long id,
               QWidget* parent, QWidget* owner, const IRectangle& rect = defaultFramingSpec(),
               Qt::WindowFlags style = defaultStyle(), const QString& title = defaultTitle());
    ~ITrackEdit() override;

    unsigned long id() const { return m_Id; }

    // Wires the controls to the dialog's actions and announces the part (ready()).
    void initializePart();

    // The background and foreground of the eight labels.
    void setColors(const IColor& background, const IColor& foreground);
    // Fills the program spin and the program list: oneBased non-zero shows programs as 1..128,
    // else as 0..127; names come from the list of PATCHES.INI (current directory) with that
    // title, "General MIDI" when it has none, no names for "Numeric".
    void setRangeType(int oneBased, const std::string& listName) override;
    // Fills the dialog from the grid row (track number in column 1); column is the cell that was
    // double-clicked. Filling sends nothing and changes no track. When the dialog was still open
    // on another track, that track first gets back the channel and port it had.
    void setParams(int row, int column) override;
    // Writes the controls into the track in one edit of the song (without the checks Apply makes);
    // the program, bank and port only when the user changed them.
    void updateTrack();
    // The close box (closeCommand) cancels like the Cancel button; true when handled.
    bool systemCommand(unsigned long command);

    // Apply is refused while the transport runs (playing, recording or paused), and so is every
    // edit of the song; a track's channel and port are then not changed live either (the engine
    // reads the record track's channel, and plays the port its play list was built with): the
    // dialog says so. Null: the transport never runs.
    void setTransportState(const ITransportState* transport);

    // The dialog as the main window sees it.
    void showDialog() override;
    bool isDialogShown() const override;
    void setLabelColors(unsigned long background, unsigned long foreground) override;

    int rangeType() const { return m_RangeType; }
    const std::string& patchListName() const { return m_PatchListName; }
    int row() const override { return m_Row; }
    int column() const override { return m_Column; }
    const IMidiTrack* track() const override { return m_Track; }
    // The names shown for ports 1..portCount.
    const std::vector<std::string>& portNames() const { return m_PortNames; }

    // Children, for the main window's focus handling and for tests.
    QLineEdit* nameField() const { return m_NameField; }
    QSpinBox* channelSpin() const { return m_ChannelSpin; }
    IListSpinButton* programSpin() const { return m_ProgramSpin; }
    QComboBox* programList() const { return m_ProgramList; }
    IListSpinButton* bankSpin() const { return m_BankSpin; }
    QSpinBox* transposeSpin() const { return m_TransposeSpin; }
    QCheckBox* muteBox() const { return m_MuteBox; }
    QSpinBox* loopSpin() const { return m_LoopSpin; }
    IListSpinButton* portSpin() const { return m_PortSpin; }
    QLabel* portName() const { return m_PortName; }
    QPushButton* applyButton() const { return m_Apply; }
    QPushButton* cancelButton() const { return m_Cancel; }
    QPushButton* helpButton() const { return m_Help; }
    const std::vector<QLabel*>& labels() const { return m_Labels; }
    IHelpWindow* helpWindow() const { return m_HelpWindow.get(); }

  signals:
    void ready();

  protected:
    // The close box and Escape end up here.
    void reject() override;

  private:
    // One link from a control's notification to an action of the dialog; the action runs inside
    // a handler that drops the library's exceptions.
    class ITrackEditConnection;

    // The tracks go in an edit of the song: there is nothing to put back, and no edit to put it
    // with. The dialog hides and forgets its row and track, and its actions change no track until
    // setParams fills it again.
    void tracksReplaced() override;
    void trackDeleting(const IMidiTrack& track) override;
    void trackChanged(const IMidiTrack& track) override;
    void trackSettingsChanged(const IMidiTrack& track) override;
    // Gives back what letGoOfChangedTrack kept to give back.
    void editDone() override;
    // Whether another window moved the track (a deletion before it) or rewrote what the dialog
    // holds of it: its name, channel, port, transposition or loop count.
    bool movedOrRewritten(const IMidiTrack& track) const;
    // Lets go of such a track, keeping the channel and port tried on it that still stand there to
    // give back once the edit that changed it is done (no edit can start inside its notices).
    void letGoOfChangedTrack();

    void makeConnections();
    QLabel* addLabel(ChildOffset offset, const char* text, QWidget* canvas);

    // Actions.
    void apply();
    // Whether a tried channel or port (with `loopCount`, a loop count) still stands on the track.
    bool previewStands(bool loopCount) const;
    // False, after telling the user, while the transport runs and a tried setting stands: it
    // cannot be given back until the transport stops.
    bool mayGiveBack(bool loopCount);
    void revert();
    void showHelp();
    void programListSelected();
    // Selects the program list's entry of the program the spin shows.
    void showProgramInList();
    void sendProgramPreview();
    void sendBankPreview();
    void channelChanged();
    void portChanged();
    // The name of the port the port spin shows, beside it.
    void showPortName();
    // True, after telling the user, while the transport runs: the track's `setting` ("channel" or
    // "port") cannot change live then.
    bool refusedLive(const char* setting);

    bool transportRunning() const;
    // The instance that sends for the port the spin shows.
    std::uint32_t previewInstance() const;
    // The number a text spin shows, or -1 for "-".
    static int shownNumber(const IListSpinButton& spin);
    // One edit of a setting the dialog lets the musician hear before Apply, or gives back: it marks
    // nothing (only Apply does), and the dialog, which shows it already, is not told.
    bool changeSettings(const std::function<void(TrackPreviewWriter)>& change);
    // Gives the track back, in one edit, the channel and port it had when the dialog was filled
    // (and its loop count too when asked); nothing when it has them.
    void restoreLiveSettings(bool loopCount);
    // Hides and forgets the row and the track, which is going: nothing is put back.
    void letGo();
    // The 0-based port the spin stands for: the captured one while it shows what it showed when
    // filled (which is "-" for a port it does not offer), else the port it shows.
    int chosenPort() const;
    // Likewise the name, the 0-based channel, the transposition and the loop count.
    std::string chosenName() const;
    int chosenChannel() const;
    int chosenTransposition() const;
    int chosenLoopCount() const;
    // A control filled with the track's own value, which is captured, and what the control shows
    // of it remembered.
    void showName(const std::string& name);
    void showChannel(int channel);
    void showTransposition(int semitones);
    void showLoopCount(int count);
    void showPort(int port);

    // What a track another window changed under the dialog gets back once that edit is done.
    struct GiveBack {
        const IMidiTrack* track;
        std::optional<int> channel;
        std::optional<int> port;
    };
    // The steps of setParams: the title and the track of a row, then the controls from its cells.
    void findTrackOfRow(int row);
    void fillSoundFields(int row);
    // The program and bank spins (and what they captured) from what the track starts with.
    void fillProgramAndBank();
    void fillPlaybackFields(int row);
    void fillPortFields(int row);
    // The port spin's items: "-" and the numbers of the ports that can play.
    void offerPorts();
    void send(std::uint32_t instance, bool bank, int number, int channel);

    unsigned long m_Id;
    QWidget* m_Client;
    QLineEdit* m_NameField;
    INumericSpinButton* m_ChannelSpin;
    IListSpinButton* m_ProgramSpin;
    QComboBox* m_ProgramList;
    IListSpinButton* m_BankSpin;
    INumericSpinButton* m_TransposeSpin;
    QCheckBox* m_MuteBox;
    INumericSpinButton* m_LoopSpin;
    IListSpinButton* m_PortSpin;
    QLabel* m_PortName;
    QWidget* m_ButtonCanvas;
    QPushButton* m_Apply;
    QPushButton* m_Cancel;
    QPushButton* m_Help;
    std::vector<QLabel*> m_Labels;

    ICellGrid* m_Grid;
    std::vector<std::unique_ptr<ITrackEditConnection>> m_Connections;
    // The track's own settings when the dialog was filled or last applied: the program and bank
    // as their spins show them, the others exactly as the track has them.
    int m_CapturedProgram = -1;
    int m_CapturedBank = -1;
    int m_CapturedTransposition = 0;
    int m_CapturedChannel = 0;
    int m_CapturedLoopCount = 0;
    int m_CapturedPort = -1;
    std::string m_CapturedName;
    // What the controls showed of them; the port spin's number -1 for "-".
    int m_FilledPortItem = -1;
    int m_FilledChannelItem = 1;
    int m_FilledTransposition = 0;
    int m_FilledLoopCount = 0;
    QString m_FilledName;
    std::unique_ptr<IHelpWindow> m_HelpWindow;
    ISongEditor& m_Song;
    const IMidiTrack* m_Track = nullptr;
    // The track's position when the dialog was filled: a deletion before it moves it.
    std::size_t m_FilledPosition = 0;
    std::optional<GiveBack> m_GiveBack;
    IMidiPorts* m_Ports;
    int m_Row = -1;
    int m_Column = -1;
    int m_RangeType = -1;
    std::string m_PatchListName;
    std::vector<std::string> m_PortNames;

    const ITransportState* m_Transport = nullptr;
    // Set while the dialog fills its own controls: their notifications then do nothing.
    bool m_Filling = false;
    SongSubscription m_Subscription;
};
