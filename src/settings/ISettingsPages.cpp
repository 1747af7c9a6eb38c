// The six pages of the settings notebook and its button row: their controls, ids, texts, ranges
// and initial values.
#include "settings/Settings.h"

#include "model/MidiUtil.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IListSpinButton.h"
#include "platform/ui/INumericSpinButton.h"
#include "settings/IColorWheel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

// Background for the Metronome, Connections and Colors pages and the Metronome Output group; the
// MIDI, Autostart and Advanced pages get no colour or fill of their own here.
const QColor paleGrey(204, 204, 204);

// Setting the Window role alone paints nothing; autoFillBackground makes Qt fill the widget's area
// with that role before its children draw.
void paintBackground(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Gives the control its id and hands back the same pointer with its own type, so creation, id and
// storing into a typed member or layout fit in one expression.
template <class Control> Control* named(Control* control, unsigned long id)
{
    setObjectId(control, id);
    return control;
}

// The range is set before the value, so the starting value is checked against this control's own
// bounds rather than whatever range the button had on construction.
INumericSpinButton* numericSpin(QWidget* parent, unsigned long id, int low, int high, int value)
{
    auto* spin = named(new INumericSpinButton(parent), id);
    spin->setRange(low, high);
    spin->setValue(value);
    return spin;
}

// Only the text colour changes; the label's background stays its parent's.
QLabel* coloredLabel(const QString& text, QWidget* parent, unsigned long id, const QColor& color)
{
    auto* label = named(new QLabel(text, parent), id);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

QWidget* Settings::createMetronomePage()
{
    auto* page = named(new QWidget, m_Id + metronomePageOffset);
    paintBackground(page, paleGrey);
    auto* grid = new QGridLayout(page);

    auto* output = named(new QGroupBox(QStringLiteral("Metronome Output"), page), m_Id + outputGroupOffset);
    paintBackground(output, paleGrey);
    output->setMinimumSize(203, 75);
    auto* outputRows = new QVBoxLayout(output);
    m_Speakers =
        named(new QRadioButton(QStringLiteral("Use Speakers (Wave File)"), output), m_Id + speakersOffset);
    m_MidiOut = named(new QRadioButton(QStringLiteral("Use MIDI Out"), output), m_Id + midiOutOffset);
    outputRows->addWidget(m_Speakers);
    outputRows->addWidget(m_MidiOut);
    // The pair sits in one group box and is auto-exclusive, so MIDI Out starts cleared; the
    // constructor's enableMetronomeOutput then leaves only the wave field enabled until showValues
    // reads the profile.
    m_Speakers->setChecked(true);

    auto* wave = named(new QGroupBox(QStringLiteral("Wave File"), page), m_Id + waveGroupOffset);
    wave->setMinimumSize(232, 50);
    auto* waveRow = new QHBoxLayout(wave);
    // showValues replaces this text and may raise the 30-character limit so a longer stored name
    // shows whole.
    m_WaveFile = named(new QLineEdit(QStringLiteral("metnome.wav"), wave), m_Id + waveFileOffset);
    m_WaveFile->setMaxLength(30);
    waveRow->addWidget(m_WaveFile);

    auto* midiOut = named(new QGroupBox(QStringLiteral("MIDI Out"), page), m_Id + midiOutGroupOffset);
    midiOut->setMinimumSize(192, 110);
    auto* midiRows = new QGridLayout(midiOut);
    midiRows->addWidget(named(new QLabel(QStringLiteral("Channel"), midiOut), m_Id + 9), 0, 0);
    midiRows->addWidget(named(new QLabel(QStringLiteral("Note"), midiOut), m_Id + 10), 1, 0);
    midiRows->addWidget(named(new QLabel(QStringLiteral("Volume"), midiOut), m_Id + 11), 2, 0);
    // Channels show as 1–16; apply hands the engine midiChannel - 1, so 16 here reaches it as 15.
    m_Channel = numericSpin(midiOut, m_Id + channelOffset, 1, 16, 16);
    m_NoteName = named(new IListSpinButton(midiOut), m_Id + noteNameOffset);
    // One name per MIDI note number 0–127, added in number order, so the spin's items run from the
    // lowest note to the highest.
    QStringList notes;
    for (int note = 0; note <= 127; ++note)
        notes << QString::fromStdString(noteName(note));
    m_NoteName->setItems(notes);
    m_NoteName->spinTo(QStringLiteral("C#1"));
    m_Volume = numericSpin(midiOut, m_Id + volumeOffset, 0, 127, 65);
    midiRows->addWidget(m_Channel, 0, 1);
    midiRows->addWidget(m_NoteName, 1, 1);
    midiRows->addWidget(m_Volume, 2, 1);

    auto* countoff = named(new QGroupBox(QStringLiteral("Countoff"), page), m_Id + countoffGroupOffset);
    countoff->setMinimumSize(265, 50);
    auto* countoffRow = new QHBoxLayout(countoff);
    // Countoff runs 0–99 and starts at 0.
    m_Countoff = numericSpin(countoff, m_Id + countoffOffset, 0, 99, 0);
    m_Playback = named(new QCheckBox(QStringLiteral("Playback"), countoff), m_Id + playbackOffset);
    m_Recording = named(new QCheckBox(QStringLiteral("Recording"), countoff), m_Id + recordingOffset);
    countoffRow->addWidget(m_Countoff);
    countoffRow->addWidget(m_Playback);
    countoffRow->addWidget(m_Recording);

    // Wave and Countoff span both columns; the stretch on empty row 4 takes spare height so the
    // groups stay at the top.
    grid->addWidget(output, 0, 0);
    grid->addWidget(wave, 1, 0, 1, 2);
    grid->addWidget(midiOut, 2, 0);
    grid->addWidget(countoff, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* Settings::createConnectionsPage()
{
    auto* page = named(new QWidget, m_Id + connectionsPageOffset);
    paintBackground(page, paleGrey);
    auto* rows = new QVBoxLayout(page);
    // Only the minimum width depends on the screen: a desktop wider than 800 pixels gives 315, any
    // other 285.
    const int listWidth = m_ScreenWidth > 800 ? 315 : 285;
    auto* inputLabel =
        named(new QLabel(QStringLiteral("Select the default input port"), page), m_Id + inputLabelOffset);
    m_InputList = named(new QListWidget(page), m_Id + inputListOffset);
    auto* outputLabel =
        named(new QLabel(QStringLiteral("Select the default output port"), page), m_Id + outputLabelOffset);
    m_OutputList = named(new QListWidget(page), m_Id + outputListOffset);
    for (QListWidget* list : {m_InputList, m_OutputList})
        list->setMinimumSize(listWidth, 100);
    rows->addWidget(inputLabel);
    rows->addWidget(m_InputList);
    rows->addWidget(outputLabel);
    rows->addWidget(m_OutputList);
    // One port may be both: thru then keeps what comes in on it from going back out on it.
    auto* thruNote =
        new QLabel(QStringLiteral("MIDI Thru never sends a message back to the port it came in on."), page);
    // This label gets an object name rather than an id through setObjectId.
    thruNote->setObjectName(QStringLiteral("thruNote"));
    thruNote->setWordWrap(true);
    rows->addWidget(thruNote);
    return page;
}

// This page is neither painted grey nor auto-filled here.
QWidget* Settings::createMidiPage()
{
    auto* page = named(new QWidget, m_Id + midiPageOffset);
    auto* grid = new QGridLayout(page);

    auto* thru = named(new QGroupBox(QStringLiteral("MIDI Thru"), page), m_Id + thruGroupOffset);
    auto* thruRows = new QGridLayout(thru);
    thruRows->addWidget(named(new QLabel(QStringLiteral("MIDI Channel"), thru), m_Id + 78), 0, 0);
    thruRows->addWidget(named(new QLabel(QStringLiteral("Velocity"), thru), m_Id + 79), 1, 0);
    // Unlike the metronome channel (1–16), the thru channel accepts 0 as well, and both thru
    // values start at 0.
    m_ThruChannel = numericSpin(thru, m_Id + thruChannelOffset, 0, 16, 0);
    m_ThruVelocity = numericSpin(thru, m_Id + thruVelocityOffset, 0, 127, 0);
    for (QSpinBox* spin : {m_ThruChannel, m_ThruVelocity})
        spin->setMaximumWidth(70);
    thruRows->addWidget(m_ThruChannel, 0, 1);
    thruRows->addWidget(m_ThruVelocity, 1, 1);
    // Spare width goes to empty column 2, keeping the two spins narrow at the left.
    thruRows->setColumnStretch(2, 1);

    auto* label = named(new QLabel(QStringLiteral("Patch Names"), page), m_Id + 84);
    m_PatchLists = named(new QListWidget(page), m_Id + patchListsOffset);

    auto* buttons = named(new QWidget(page), m_Id + patchButtonsOffset);
    // The child buttons inherit this bold font from their parent widget.
    buttons->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
    auto* buttonRows = new QVBoxLayout(buttons);
    m_Add = named(new QPushButton(mnemonicText(QStringLiteral("~Add")), buttons), m_Id + addOffset);
    m_Edit = named(new QPushButton(mnemonicText(QStringLiteral("~Edit")), buttons), m_Id + editOffset);
    m_Delete = named(new QPushButton(mnemonicText(QStringLiteral("~Del")), buttons), m_Id + deleteOffset);
    for (QPushButton* button : {m_Add, m_Edit, m_Delete}) {
        button->setMinimumSize(35, 24);
        // Buttons in a QDialog default to autoDefault, which lets Enter press the focused one;
        // turning it off keeps Enter from adding, editing or deleting a patch list.
        button->setAutoDefault(false);
        buttonRows->addWidget(button);
    }
    // The stretch below the buttons keeps them packed at the top of their column.
    buttonRows->addStretch();

    auto* range = named(new QGroupBox(QStringLiteral("Numeric Range"), page), m_Id + rangeGroupOffset);
    auto* rangeRows = new QVBoxLayout(range);
    // The group makes the two buttons exclusive; with neither checked, values() reports no range
    // and nothing is chosen for it.
    m_Range0 = named(new QRadioButton(QStringLiteral("0-127"), range), m_Id + range0Offset);
    m_Range1 = named(new QRadioButton(QStringLiteral("1-128"), range), m_Id + range1Offset);
    // Neither is chosen until the profile chooses one.
    auto* rangeGroup = new QButtonGroup(range);
    rangeGroup->addButton(m_Range0);
    rangeGroup->addButton(m_Range1);
    rangeRows->addWidget(m_Range0);
    rangeRows->addWidget(m_Range1);
    rangeRows->addStretch();

    // Thru spans all three columns; the list, its buttons and the range group share row 2.
    grid->addWidget(thru, 0, 0, 1, 3);
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_PatchLists, 2, 0);
    grid->addWidget(buttons, 2, 1);
    grid->addWidget(range, 2, 2);
    return page;
}

QWidget* Settings::createColorsPage()
{
    auto* page = named(new QWidget, m_Id + colorsPageOffset);
    paintBackground(page, paleGrey);
    // Kept so makeConnections can install the event filter on this page and dispatchHandlerEvent
    // can recognise the wheel's colour-picked messages by the watched object.
    m_ColorsPage = page;
    auto* grid = new QGridLayout(page);

    auto* rgb = named(new QGroupBox(page), m_Id + rgbGroupOffset);
    auto* rgbRows = new QGridLayout(rgb);
    // Each spin holds one 0–255 component of the colour being edited.
    m_Red = numericSpin(rgb, m_Id + redOffset, 0, 255, 0);
    m_Green = numericSpin(rgb, m_Id + greenOffset, 0, 255, 0);
    m_Blue = numericSpin(rgb, m_Id + blueOffset, 0, 255, 0);
    rgbRows->addWidget(coloredLabel(QStringLiteral("Red  "), rgb, m_Id + 39, Qt::red), 0, 0);
    rgbRows->addWidget(coloredLabel(QStringLiteral("Green"), rgb, m_Id + 41, QColor(0, 128, 0)), 0, 1);
    rgbRows->addWidget(coloredLabel(QStringLiteral("Blue "), rgb, m_Id + 40, Qt::blue), 0, 2);
    rgbRows->addWidget(m_Red, 1, 0);
    rgbRows->addWidget(m_Green, 1, 1);
    rgbRows->addWidget(m_Blue, 1, 2);

    // The wheel's id comes from colorWheelId, not from m_Id plus an offset like the other
    // controls.
    m_Wheel = new IColorWheel(colorWheelId, page);

    m_Background = named(new QRadioButton(QStringLiteral("Background Color"), page), m_Id + backgroundOffset);
    m_Foreground = named(new QRadioButton(QStringLiteral("Foreground Color"), page), m_Id + foregroundOffset);
    m_Background->setMinimumSize(140, 20);
    m_Foreground->setMinimumSize(140, 20);
    // With Background checked, spin changes edit the item's background; spinChanged writes the
    // foreground only when Background is cleared.
    m_Background->setChecked(true);

    auto* items = named(new QGroupBox(page), m_Id + colorItemsOffset);
    auto* itemRows = new QGridLayout(items);
    // The items' ids as the page numbers them (Program before Punch).
    constexpr unsigned long itemOffsets[settingsColorItemCount] = {45, 47, 48, 49, 46, 50,
                                                                   51, 52, 53, 54, 55};
    // Four buttons per row: item i goes to row i / 4, column i % 4, so item 5 lands at row 1,
    // column 1, and eleven items fill rows 0 and 1 with three left for row 2.
    for (std::size_t i = 0; i < m_ColorItems.size(); ++i) {
        auto* button = named(new QRadioButton(QString::fromLatin1(settingsColorItems[i].text), items),
                             m_Id + itemOffsets[i]);
        button->setMinimumSize(80, 20);
        // Without autofill, the Window colour paintItem sets would not show behind the button's
        // text.
        button->setAutoFillBackground(true);
        m_ColorItems[i].button = button;
        // Until the profile names its colours an item shows the system's.
        m_ColorItems[i].fore = IColor(button->palette().color(QPalette::WindowText).red(),
                                      button->palette().color(QPalette::WindowText).green(),
                                      button->palette().color(QPalette::WindowText).blue());
        m_ColorItems[i].back = IColor(button->palette().color(QPalette::Window).red(),
                                      button->palette().color(QPalette::Window).green(),
                                      button->palette().color(QPalette::Window).blue());
        itemRows->addWidget(button, static_cast<int>(i / 4), static_cast<int>(i % 4));
    }
    // Checked before makeConnections links the toggled signals, so this selection runs no
    // colorItemSelected.
    m_ColorItems[0].button->setChecked(true);

    grid->addWidget(rgb, 0, 0);
    // The wheel spans rows 0–2 over columns 1–3; the item group below spans all four columns.
    grid->addWidget(m_Wheel, 0, 1, 3, 3);
    grid->addWidget(m_Background, 1, 0);
    grid->addWidget(m_Foreground, 2, 0);
    grid->addWidget(items, 3, 0, 1, 4);
    return page;
}

QWidget* Settings::createAutostartPage()
{
    auto* page = named(new QWidget, m_Id + autostartPageOffset);
    auto* rows = new QVBoxLayout(page);
    // Four texts in checkbox order; each id follows from mixerWindowOffset by its index, so
    // Controllers Window (i = 2) gets mixerWindowOffset + 2.
    const char* texts[] = {"Mixer Window", "Bars Window", "Controllers Window", "System Exclusive Window"};
    for (std::size_t i = 0; i < m_Autostart.size(); ++i) {
        m_Autostart[i] = named(new QCheckBox(QString::fromLatin1(texts[i]), page),
                               m_Id + mixerWindowOffset + static_cast<unsigned long>(i));
        rows->addWidget(m_Autostart[i]);
    }
    rows->addStretch();
    return page;
}

QWidget* Settings::createAdvancedPage()
{
    auto* page = named(new QWidget, m_Id + advancedPageOffset);
    auto* grid = new QGridLayout(page);
    auto* timerLabel = coloredLabel(QStringLiteral("Timer Sensitivity (ms)"), page, m_Id + 63, Qt::red);
    timerLabel->setMinimumSize(148, 16);
    // Timer sensitivity is 1–250 ms and starts at 5.
    m_Timer = numericSpin(page, m_Id + timerOffset, 1, 250, 5);
    m_Division = named(new IListSpinButton(page), m_Id + divisionOffset);
    QStringList divisions;
    // Multiples of 24 from 24 to 960, 40 items; showValues appends a stored division that is not
    // among them.
    for (int ticks = 24; ticks <= 960; ticks += 24)
        divisions << QString::number(ticks);
    m_Division->setItems(divisions);
    m_Division->spinTo(QStringLiteral("480"));
    m_Format = named(new IListSpinButton(page), m_Id + formatOffset);
    // Two formats, SMF by default until the profile names another.
    m_Format->setItems({QStringLiteral("Arvq"), QStringLiteral("SMF")});
    m_Format->spinTo(QStringLiteral("SMF"));

    grid->addWidget(timerLabel, 0, 0);
    grid->addWidget(m_Timer, 0, 1);
    grid->addWidget(coloredLabel(QStringLiteral("TimeBase"), page, m_Id + 68, Qt::red), 1, 0);
    grid->addWidget(m_Division, 1, 1);
    grid->addWidget(named(new QLabel(QStringLiteral("File Format"), page), m_Id + 65), 2, 0);
    grid->addWidget(m_Format, 2, 1);
    // Stretching empty row 3 and column 2 keeps the controls in the top-left corner.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget* Settings::createButtonRow()
{
    // Built without a parent; the constructor reparents the row to the dialog before adding it to
    // the layout.
    auto* row = named(new QWidget, m_Id + buttonRowOffset);
    row->setMinimumSize(371, 34);
    auto* buttons = new QHBoxLayout(row);
    m_Apply = named(new QPushButton(mnemonicText(QStringLiteral("~Apply")), row), m_Id + applyOffset);
    m_Cancel = named(new QPushButton(mnemonicText(QStringLiteral("~Cancel")), row), m_Id + cancelOffset);
    m_Help = named(new QPushButton(mnemonicText(QStringLiteral("~Help")), row), m_Id + helpOffset);
    // One stretch before the buttons and one after each gives four equal gaps, spreading the three
    // buttons evenly across the row.
    buttons->addStretch();
    for (QPushButton* button : {m_Apply, m_Cancel, m_Help}) {
        button->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
        button->setMinimumSize(65, 27);
        // As on the MIDI page, Enter must not press Apply, Cancel or Help by focus alone.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        buttons->addStretch();
    }
    return row;
}
