#pragma once
// The settings notebook: a modal frame with six pages (Metronome, Connections, MIDI, Colors,
// Autostart, Advanced) and Apply, Cancel and Help. It shows what SEQUENCE.INI holds (each missing
// key at the page's own default, a value out of its range as the start-up takes it; each port item
// with its port's full name as its tooltip) and Apply writes, in one change of the file, the
// settings the user changed and the keys the file lacks (the rest stays as the file spells it),
// fills the main window's settings block, hands the timer period and the metronome to the engine
// and selects the default ports. Apply ends the dialog with 1, Cancel with 0. A number typed
// outside a spin's range is told by Apply, which shows the spin's page, writes nothing and stays.
//
// The pages are built in ISettingsPages.cpp; the colour wheel of the Colors page is IColorWheel.
#include "model/SettingsProfile.h"
#include "platform/ui/IColor.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IColorWheel;
class IEngineControl;
class IHelpWindow;
class IMidiPorts;
class IProfile;
class IListSpinButton;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
struct SequencerSettings;

class Settings : public QDialog
{
    Q_OBJECT
  public:
    // Control ids are the notebook's id plus these.
    enum ChildOffset {
        notebookOffset = 1,
        metronomePageOffset = 2,
        outputGroupOffset = 3,
        speakersOffset = 4,
        midiOutOffset = 5,
        waveGroupOffset = 6,
        waveFileOffset = 7,
        midiOutGroupOffset = 8,
        channelOffset = 12,
        noteNameOffset = 13,
        volumeOffset = 14,
        connectionsPageOffset = 15,
        inputListOffset = 16,
        inputLabelOffset = 17,
        colorsPageOffset = 18,
        colorItemsOffset = 19,
        countoffOffset = 20,
        buttonRowOffset = 21,
        applyOffset = 22,
        cancelOffset = 23,
        helpOffset = 24,
        redOffset = 36,
        blueOffset = 37,
        greenOffset = 38,
        backgroundOffset = 42,
        foregroundOffset = 43,
        countoffGroupOffset = 44,
        rgbGroupOffset = 56,
        playbackOffset = 57,
        recordingOffset = 58,
        advancedPageOffset = 62,
        timerOffset = 64,
        formatOffset = 66,
        divisionOffset = 67,
        autostartPageOffset = 69,
        mixerWindowOffset = 70,
        thruGroupOffset = 75,
        thruChannelOffset = 76,
        thruVelocityOffset = 77,
        outputListOffset = 80,
        outputLabelOffset = 81,
        midiPageOffset = 82,
        patchListsOffset = 83,
        rangeGroupOffset = 85,
        range0Offset = 86,
        range1Offset = 87,
        patchButtonsOffset = 88,
        addOffset = 89,
        editOffset = 90,
        deleteOffset = 91,
    };
    static constexpr unsigned long colorWheelId = 15244;
    static constexpr int helpPanel = 211;

    // The patch list editor, run modally on a list name ("" for a new list); 1 when it saved a
    // list. The notebook reaches the editor only through this; without one, Add and Edit stay
    // disabled.
    using PatchListEditor = std::function<int(QWidget* owner, const std::string& listName, int screenWidth)>;
    static void setPatchListEditor(PatchListEditor editor);
    static bool hasPatchListEditor();

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // midi null: no port lists; engine null: Apply hands nothing to an engine. The block must
    // outlive the notebook. Throws IAccessError when SEQUENCE.INI cannot be read. A PATCHES.INI that
    // cannot be read is named with its reason when the notebook opens; the MIDI page then offers
    // the built-in patch lists and changes none until the file can be read.
    Settings(IMidiPorts* midi, IEngineControl* engine, SequencerSettings* block, unsigned long id,
             QWidget* parent, QWidget* owner, const IRectangle& rect = defaultFramingSpec(),
             Qt::WindowFlags style = defaultStyle(), const QString& title = defaultTitle());
    ~Settings() override;

    Settings& initializePart();

    // Apply: see the file comment. A profile that cannot be written is reported and nothing is
    // applied; a key that cannot be written for want of a selection is left out and reported.
    void apply();
    void cancel();
    void showHelp();

    // The MIDI page's list of patch lists and its buttons.
    void fillPatchLists();
    void addPatchList();
    void editPatchList();
    void deletePatchList();

    // The colour of the three spins onto the selected colour item.
    void applyColor(bool foreground);
    // The handler of the Colors page canvas: the wheel's picks.
    bool dispatchHandlerEvent(QObject* watched, QEvent* event);

    // What the pages show now, as Apply would write it.
    NotebookValues values() const;

    // --- Controls (tests reach them here) ---
    QTabWidget* notebook() const { return m_Notebook; }
    QPushButton* applyButton() const { return m_Apply; }
    QPushButton* cancelButton() const { return m_Cancel; }
    QPushButton* helpButton() const { return m_Help; }
    QRadioButton* speakersButton() const { return m_Speakers; }
    QRadioButton* midiOutButton() const { return m_MidiOut; }
    QLineEdit* waveFileField() const { return m_WaveFile; }
    QSpinBox* channelSpin() const { return m_Channel; }
    IListSpinButton* noteNameSpin() const { return m_NoteName; }
    QSpinBox* volumeSpin() const { return m_Volume; }
    QSpinBox* countoffSpin() const { return m_Countoff; }
    QCheckBox* playbackBox() const { return m_Playback; }
    QCheckBox* recordingBox() const { return m_Recording; }
    QListWidget* inputList() const { return m_InputList; }
    QListWidget* outputList() const { return m_OutputList; }
    QSpinBox* thruChannelSpin() const { return m_ThruChannel; }
    QSpinBox* thruVelocitySpin() const { return m_ThruVelocity; }
    QListWidget* patchLists() const { return m_PatchLists; }
    QPushButton* addButton() const { return m_Add; }
    QPushButton* editButton() const { return m_Edit; }
    QPushButton* deleteButton() const { return m_Delete; }
    QRadioButton* range0Button() const { return m_Range0; }
    QRadioButton* range1Button() const { return m_Range1; }
    QSpinBox* redSpin() const { return m_Red; }
    QSpinBox* greenSpin() const { return m_Green; }
    QSpinBox* blueSpin() const { return m_Blue; }
    IColorWheel* colorWheel() const { return m_Wheel; }
    QRadioButton* backgroundButton() const { return m_Background; }
    QRadioButton* foregroundButton() const { return m_Foreground; }
    // The colour items in the page's order (settingsColorItems).
    QRadioButton* colorItem(std::size_t index) const { return m_ColorItems[index].button; }
    IColor itemForeground(std::size_t index) const { return m_ColorItems[index].fore; }
    IColor itemBackground(std::size_t index) const { return m_ColorItems[index].back; }
    // The colour the notebook keeps for the wheel, 0x00RRGGBB.
    unsigned long wheelColor() const { return m_WheelColor; }
    QCheckBox* autostartBox(std::size_t index) const { return m_Autostart[index]; }
    QSpinBox* timerSpin() const { return m_Timer; }
    IListSpinButton* divisionSpin() const { return m_Division; }
    IListSpinButton* formatSpin() const { return m_Format; }
    IHelpWindow* helpWindow() const { return m_HelpWindow; }

  signals:
    void ready();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class SettingsConnection;
    struct ColorItem {
        QRadioButton* button = nullptr;
        IColor fore;
        IColor back;
    };

    void makeConnections();
    // Before Apply: the first spin that takes input and holds a refused number tells it, with its
    // page in front; true when one did.
    bool tellRefusedEntry();
    // Construction (ISettingsPages.cpp).
    QWidget* createMetronomePage();
    QWidget* createConnectionsPage();
    QWidget* createMidiPage();
    QWidget* createColorsPage();
    QWidget* createAutostartPage();
    QWidget* createAdvancedPage();
    QWidget* createButtonRow();
    void readProfile();
    void showValues(const NotebookValues& values);

    // The Metronome page's output choice enables the controls of that output.
    void enableMetronomeOutput();
    // The Colors page.
    void paintItem(ColorItem& item);
    void colorItemSelected(std::size_t index);
    void colorSideSelected();
    void showColor(IColor color);
    void spinChanged(int shift, int value);
    void sendToWheel(unsigned long rgb);
    int selectedColorItem() const;
    // Add and Edit need the editor; Edit and Del a selected list, Edit one that is not "Numeric".
    void enablePatchButtons();
    void runPatchListEditor(const std::string& listName);

    unsigned long m_Id;
    IMidiPorts* m_Midi;
    IEngineControl* m_Engine;
    SequencerSettings* m_Block;
    std::unique_ptr<IProfile> m_Profile;
    int m_ScreenWidth = 0;
    unsigned long m_WheelColor = 0;
    std::size_t m_CurrentColorItem = 0;

    QTabWidget* m_Notebook = nullptr;
    QPushButton* m_Apply = nullptr;
    QPushButton* m_Cancel = nullptr;
    QPushButton* m_Help = nullptr;
    // Metronome.
    QRadioButton* m_Speakers = nullptr;
    QRadioButton* m_MidiOut = nullptr;
    QLineEdit* m_WaveFile = nullptr;
    INumericSpinButton* m_Channel = nullptr;
    IListSpinButton* m_NoteName = nullptr;
    INumericSpinButton* m_Volume = nullptr;
    INumericSpinButton* m_Countoff = nullptr;
    QCheckBox* m_Playback = nullptr;
    QCheckBox* m_Recording = nullptr;
    // Connections.
    QListWidget* m_InputList = nullptr;
    QListWidget* m_OutputList = nullptr;
    // The full names of the ports of the lists' items, item by item.
    std::vector<std::string> m_InputFullNames;
    std::vector<std::string> m_OutputFullNames;
    // The Connections page has been the current page.
    bool m_ConnectionsShown = false;
    // MIDI.
    INumericSpinButton* m_ThruChannel = nullptr;
    INumericSpinButton* m_ThruVelocity = nullptr;
    QListWidget* m_PatchLists = nullptr;
    QPushButton* m_Add = nullptr;
    QPushButton* m_Edit = nullptr;
    QPushButton* m_Delete = nullptr;
    QRadioButton* m_Range0 = nullptr;
    QRadioButton* m_Range1 = nullptr;
    // Why PATCHES.INI could not be read when the list was last filled; empty when it could.
    std::string m_PatchProblem;
    // What the pages showed when the notebook opened, as Apply would write it.
    NotebookValues m_Shown;
    // Colors.
    QWidget* m_ColorsPage = nullptr;
    INumericSpinButton* m_Red = nullptr;
    INumericSpinButton* m_Green = nullptr;
    INumericSpinButton* m_Blue = nullptr;
    IColorWheel* m_Wheel = nullptr;
    QRadioButton* m_Background = nullptr;
    QRadioButton* m_Foreground = nullptr;
    std::array<ColorItem, settingsColorItemCount> m_ColorItems{};
    // Autostart and Advanced.
    std::array<QCheckBox*, 4> m_Autostart{};
    INumericSpinButton* m_Timer = nullptr;
    IListSpinButton* m_Division = nullptr;
    IListSpinButton* m_Format = nullptr;

    IHelpWindow* m_HelpWindow = nullptr;
    std::vector<std::unique_ptr<SettingsConnection>> m_Connections;
};
