#pragma once
// The rhythm editor: a drum pattern on a step grid, two bars at a time, one row per instrument of
// the default drum list and one column per sixteenth note. A double click on a step opens a
// three-digit field for the velocity; the pop-up menu adds, edits and deletes notes; the tool bar
// keeps the pattern in .dpf files, plays it through the sequence's engine, fills it into a
// sequence track and opens the drum map editor.
//
// The pattern is a track of its own, kept apart from the song in absolute times, with a modified
// flag of its own; while it plays a copy at the song's division is lent to the song's engine
// (PatternPlayback), and the commands that would rewrite it or a song track (New, Open, Clear,
// Fill) are disabled. A Fill is one edit of the song, which marks the song modified and tells
// every view of the filled track.
//
// The grid's bars are the pattern's bars under the song's meter: a bar shorter than 4/4 greys the
// steps beyond its end. A velocity typed into the open field counts as entered before any tool-bar
// command acts (so New, Open, Close and Play see it); an unsaved pattern is asked about, with
// Cancel, before New, Clear, Open or Close replaces it.
#include "drums/PatternPlayback.h"
#include "model/DrumPattern.h"
#include "model/DrumPatternFile.h"
#include "platform/ui/ICommandHandler.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class ICellGrid;
class IEngineControl;
class IMidiPorts;
class IMidiTrack;
class IProfile;
class ISongEditor;
class QLabel;
class QMenu;
class QScrollArea;
class QToolBar;
class QToolButton;

class IDrumGridEditor : public QDialog, public ICommandHandler
{
    Q_OBJECT

  public:
    enum ChildOffset {
        toolBarOffset = 1,
        newOffset = 2,
        openOffset = 3,
        closeOffset = 4,
        clearOffset = 5,
        fillOffset = 6,
        playOffset = 8,
        stopOffset = 9,
        gridOffset = 10,
        viewPortOffset = 11,
        forwardOffset = 12,
        backwardOffset = 13,
        drumMapOffset = 14,
        popUpOffset = 15,
        addEditOffset = 16,
        deleteOffset = 17,
        barLabelOffset = 19,
    };
    static constexpr unsigned long defaultId = 16100;
    static constexpr unsigned long popUpMenuId = 16115;
    static constexpr unsigned long addEditItem = 16116;
    static constexpr unsigned long deleteItem = 16117;
    static constexpr unsigned long fillDialogId = 16250;
    static constexpr unsigned long drumMapId = 16200;

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // engine, song and ports may be null: without a song Fill does nothing, without an engine or a
    // song Play does nothing, without ports the audition sends nothing.
    // Everything given outlives the editor.
    IDrumGridEditor(unsigned long id, QWidget* parent, QWidget* owner, IEngineControl* engine,
                    ISongEditor* song, IMidiPorts* ports, int screenWidth,
                    const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
                    const QString& title = defaultTitle());
    ~IDrumGridEditor() override;

    void makeConnections();
    // Runs makeConnections, then announces the part (ready).
    void initializePart();

    // --- Actions (the tool bar, the pop-up menu and the grid's commands call these) ---
    // Empties the pattern after saving it when it changed (the save question); false, with the
    // pattern kept, when the user cancelled the question or wanted it saved and it was not.
    bool closePattern();
    void saveAndClose() { closePattern(); }
    void clearGrid();
    void setupGrid(int firstBar);
    void deleteEvent();
    void openDrumPattern();
    // Asks whether to save, with Cancel. False when the question was cancelled, or the pattern was
    // to be saved and was not (the dialog cancelled, a failed write).
    bool savePattern();
    // 1 when the file is now the pattern; 0 after saying why not (the pattern is then empty). What
    // the pattern could not use and left out goes into `leftOut`, when given, for the open to tell.
    int readPattern(const std::string& path, std::string* leftOut = nullptr);
    void cellDoubleClicked();
    void popUpCommand(unsigned long id);
    void previousBars();
    void nextBars();
    void playPattern();
    void stopPattern();
    void openDrumFill();
    void fillTrack(DrumFillRange* range);
    void openDrumMap();
    // The note entry that ends an in-place edit of the current cell.
    void enterNote();
    // Ends an open in-place edit at once and enters its velocity (the grid's later notice of the
    // end is then passed over).
    void finishEdit();

    // --- State ---
    ICellGrid* grid() const { return m_Grid; }
    IMidiTrack& pattern() const { return *m_Pattern; }
    QToolButton* button(int offset) const;
    QMenu* popUpMenu() const { return m_PopUp; }
    QLabel* barLabel() const { return m_BarLabel; }
    const std::string& fileName() const { return m_FileName; }
    int isModified() const { return m_ModifiedFlag; }
    int isPlaying() const { return m_Playback && m_Playback->isPlaying() ? 1 : 0; }
    int firstBar() const { return m_FirstBar; }
    const DrumPatternHeader& header() const { return m_Header; }
    // The cell the last double click, pop-up request or Add/Edit chose.
    int currentRow() const { return m_CurrentRow; }
    int currentColumn() const { return m_CurrentColumn; }
    void setCurrentCell(int row, int column);

    // Tests answer the file dialogs, the fill dialog and the drum map here. The file chooser gets
    // the dialog's title and answers the path ("" for Cancel).
    using FileChooser = std::function<std::string(const QString& title)>;
    void setFileChooser(FileChooser chooser) { m_ChooseFile = std::move(chooser); }
    using FillDialog = std::function<int(DrumFillRange& range)>;
    void setFillDialog(FillDialog dialog) { m_FillDialog = std::move(dialog); }

  signals:
    void ready();

  protected:
    bool command(const ICommand& command) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    class EngineNotices;
    // The bar label's text for the two bars from `firstBar`.
    static QString barText(int firstBar);
    void createToolBar();
    void layOutGrid();
    void fillInstrumentRows();
    void makePopUpMenu(const QPoint& position);
    void showMessage(const QString& text, const QString& title = QStringLiteral("Rhythm Editor"));
    void showBars();
    // Greys the steps beyond the end of either bar shown and numbers the beats within them.
    void markBars(int firstBar);
    void openEdit();
    // What New, Clear, Close and Open leave: an empty new pattern.
    void emptyPattern();
    void enableCommands();
    std::string chooseFile(const QString& title);
    void runAction(const std::function<void()>& action);

    unsigned long m_Id;
    ICellGrid* m_Grid = nullptr;
    QScrollArea* m_ViewPort = nullptr;
    QToolBar* m_ToolBar = nullptr;
    QMenu* m_PopUp = nullptr;
    std::string m_FileName;
    int m_ModifiedFlag = 0;
    std::unique_ptr<IMidiTrack> m_Pattern;
    IEngineControl* m_Engine;
    ISongEditor* m_Song;
    IMidiPorts* m_Ports;
    int m_ScreenWidth;
    std::unique_ptr<IProfile> m_Drums;
    DrumPatternHeader m_Header;
    QLabel* m_BarLabel = nullptr;
    int m_FirstBar = 1;
    int m_CurrentRow = 0;
    int m_CurrentColumn = 0;
    // The editor opened the grid's field and has not yet entered what it holds.
    bool m_EditOpen = false;
    std::unique_ptr<PatternPlayback> m_Playback;
    std::unique_ptr<EngineNotices> m_Notices;
    FileChooser m_ChooseFile;
    FillDialog m_FillDialog;
};
