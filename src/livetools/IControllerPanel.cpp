/*
 * Builds and runs a window for sending single MIDI control changes. A fixed table of controller
 * numbers, names and value-field rules fills the list, and a second table maps each number to its
 * help text. Selecting a row looks up the table entry at the same index, sets the Value field by
 * that entry's rule and shows the help text. Transmit reads the same row, checks both spin fields
 * and builds and sends one control change through the MIDI ports. initializePart must run before
 * the buttons act and before a close only hides the window.
 */
#include "livetools/IControllerPanel.h"

#include "livetools/LiveMidiCalls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/INumericSpinButton.h"
#include "services/IMidiPorts.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <map>

namespace
{

using Field = IMIDIControllers::ValueField;

// Added to the window id to form each child's object name, so every child gets a distinct,
// predictable name.
enum Offset : unsigned long {
    listOffset = 1,
    valueCanvasOffset = 2,
    valueOffset = 3,
    valueLabelOffset = 4,
    channelLabelOffset = 5,
    channelOffset = 6,
    transmitOffset = 7,
    helpOffset = 9,
};

// Appended to "client" to form the central widget's object name; it does not depend on the window
// id.
constexpr unsigned long clientId = 32776;

const char* const expressionHelp =
    "Expression is used for doing crescendos and decrescendos. Instead of having to adjust each volume for "
    "each "
    "message "
    "you can control the overall volume of a part.  When Expression is at the maximum then the volume "
    "represents "
    "the true "
    "volume of the part whereas lower expression values begin to subtract from the volume";

// Built once, on first call, by the static lambda, and shared afterwards. Keys are controller
// numbers. Every number in controllerNumbers has an entry. Several numbers share one text, such as
// 6 and 38 for Data Entry.
const std::map<int, QString>& helpTexts()
{
    static const std::map<int, QString> texts = [] {
        const QString dataEntry = QStringLiteral(
            "The value of some Registered or Non-Registered parameter. On some devices you can use this "
            "value to control a parameter directly.");
        const QString volume = QStringLiteral("The device's volume level. If the device is multi-timbral "
                                              "then the master volume may be controlled "
                                              "by a System Exclusive volume message.");
        const QString slider = QStringLiteral(
            "Whatever the musician sets this controller to affect is what this value will control");
        const QString button =
            QStringLiteral("These buttons control whatever the musician sets them to. These are "
                           "on/off buttons. Value (0-63) is off (64-127) is on");
        const QString parameter = QStringLiteral(
            "Which parameter the Data Button Increment or Decrement or Data Entry controllers will affect. ");
        const QString expression = QString::fromLatin1(expressionHelp);
        std::map<int, QString> t;
        t[0] = QStringLiteral("Bank Select is to switch between groups of 128 programs. Range: (0-127)");
        t[1] =
            QStringLiteral("Usually the MOD wheel introduces some sort of vibrato effect - coarse control");
        t[2] =
            QStringLiteral("Often this is used to control a parameter such as Aftertouch - coarse control");
        t[4] = QStringLiteral(
            "Often this is used to control Aftertouch.  Foot Pedal is a continuous controller");
        t[5] = QStringLiteral("The rate at which portamento slides the pitch between 2 notes");
        t[6] = dataEntry;
        t[38] = dataEntry;
        t[7] = volume;
        t[39] = volume;
        t[8] = QStringLiteral("The device's stereo balance (assuming the device has stereo outputs)");
        t[10] = QStringLiteral("Where within the stereo field the sound will be placed (assuming the device "
                               "has stereo outputs)");
        t[11] = expression;
        // The four general-purpose sliders, 16 to 19, share one text, as buttons 80 to 83 and
        // parameters 98 to 101 do below.
        for (int number : {16, 17, 18, 19})
            t[number] = slider;
        t[33] = QStringLiteral("Usually the MOD wheel introduces some sort of vibrato effect - fine control");
        t[34] = QStringLiteral("Often this is used to control a parameter such as Aftertouch - fine control");
        t[36] = QStringLiteral("Often this is used to control Aftertouch.  Foot Pedal is a continuous "
                               "controller - fine control");
        t[37] =
            QStringLiteral("The rate at which portamento slides the pitch between 2 notes - fine control");
        t[40] = QStringLiteral(
            "The device's stereo balance (assuming the device has stereo outputs) - fine control");
        t[42] =
            QStringLiteral("Where within the stereo field the sound will be placed (assuming the device has "
                           "stereo outputs) - fine control");
        // The fine Expression controller reuses the coarse text with a suffix, so the two stay in
        // step.
        t[43] = expression + QStringLiteral(" - fine control");
        t[64] = QStringLiteral(
            "When on, this holds (ie, sustains) notes that are playing, even if the musician releases the "
            "notes. "
            "The Note-Off effect "
            "is postponed until this parameter is switched off  Value (0-63) is off (64-127) is on");
        t[65] = QStringLiteral("Whether the portamento is on or off. Value (0-63) is off (64-127) is on");
        t[66] = QStringLiteral(
            "Similar to the hold pedal controller, except that this sustains notes that are already on "
            "when the pedal is turned on.  After the pedal is on it continues to hold these initial notes "
            "all the while the pedal is on but during that time all other notes played (Note Ons) are not "
            "held Value (0-63) is off (64-127) is on");
        t[67] = QStringLiteral(
            "When on this lowers the volumes of any notes played. Value (0-63) is off (64-127) is on");
        t[69] =
            QStringLiteral("When on this lengthens the release time (ie, makes the notes take longer to fade "
                           "out). Value (0-63) is off (64-127) is on");
        for (int number : {80, 81, 82, 83})
            t[number] = button;
        t[91] =
            QStringLiteral("The effects amount (ie, level) for the device. Often this is the reverb or delay "
                           "level. Value(0-127) with 0 being no effect");
        t[92] = QStringLiteral(
            "The tremulo amount (ie, level) for the device. Value(0-127) with 0 being no tremulo at all");
        t[93] = QStringLiteral(
            "The chorus effect (ie, level) for the device.  Value(0-127) with 0 being no chorus at all");
        t[94] =
            QStringLiteral("The celeste(detune) amount (ie, level) for the device. Value(0-127) with 0 being "
                           "no celete at all");
        t[95] = QStringLiteral("The phaser amount (ie, level).  Value(0-127) with 0 being no phaser at all");
        t[96] = QStringLiteral("Causes a data button to increment its current value. Usually this data "
                               "button is being used to set "
                               "some "
                               "Registered (RPN) or Non-Registered(NRPN) parameter. There is no value");
        t[97] = QStringLiteral("Causes a data button to decrement its current value. Usually this data "
                               "button is being used to set "
                               "some "
                               "Registered (RPN) or Non-Registered(NRPN) parameter. There is no value");
        for (int number : {98, 99, 100, 101})
            t[number] = parameter;
        t[120] = QStringLiteral("Mutes all sounding notes that were turned on by received Note On messages.");
        t[121] = QStringLiteral("Resets all controllers to its default states");
        t[122] = QStringLiteral(
            "Turns the devices' keyboard on or off locally. Value (0-63) is off (64-127) is on");
        t[123] = QStringLiteral(
            "Turns off all notes that were turned on by Note On messages which haven't been turned off yet");
        t[124] = QStringLiteral("Turns Omni Off");
        t[125] = QStringLiteral("Turns Omni On");
        t[126] = QStringLiteral("Enable Monophonic Operation thereby disabling Polyphonic operation");
        t[127] = QStringLiteral("Enable Polyphonic Operation thereby disabling Monphonic operation");
        return t;
    }();
    return texts;
}

// Sets both the Window and Button roles so the same call colours labels and buttons. Without
// setAutoFillBackground the background colour would not be painted.
void colour(QWidget* widget, const QColor& text, const QColor& background)
{
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::Button, background);
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::ButtonText, text);
    widget->setPalette(colours);
}

} // namespace

// A row's index in this table is its row in the list, so the list order and this order must stay
// the same. Each entry's field decides how controllerSelected treats the Value field and whether
// transmit sends the field's value or 0. With 51 entries, adding one requires raising
// controllerCount, or the initializer no longer fits the array.
const std::array<IMIDIControllers::Controller, IMIDIControllers::controllerCount>&
IMIDIControllers::controllerNumbers()
{
    static const std::array<Controller, controllerCount> table = {{
        {0, "Bank Select", Field::reset},
        {1, "Modulation Wheel (coarse)", Field::reset},
        {2, "Breath controller (coarse)", Field::reset},
        {4, "Foot Pedal (coarse)", Field::reset},
        {5, "Portamento Time (coarse)", Field::reset},
        {6, "Data Entry (coarse)", Field::reset},
        {7, "Volume (coarse)", Field::reset},
        {8, "Balance (coarse)", Field::reset},
        {10, "Pan position (coarse)", Field::reset},
        {11, "Expression (coarse)", Field::reset},
        {16, "General Purpose Slider 1", Field::reset},
        {17, "General Purpose Slider 2", Field::reset},
        {18, "General Purpose Slider 3", Field::reset},
        {19, "General Purpose Slider 4", Field::reset},
        {33, "Modulation Wheel (fine)", Field::keep},
        {34, "Breath controller (fine)", Field::reset},
        {36, "Foot Pedal (fine)", Field::keep},
        {37, "Portamento Time (fine)", Field::keep},
        {38, "Data Entry (fine)", Field::keep},
        {39, "Volume (fine)", Field::keep},
        {40, "Balance (fine)", Field::keep},
        {42, "Pan position (fine)", Field::keep},
        {43, "Expression (fine)", Field::keep},
        {64, "Hold Pedal (on/off)", Field::reset},
        {65, "Portamento (on/off)", Field::reset},
        {66, "Sustenuto Pedal (on/off)", Field::reset},
        {67, "Soft Pedal (on/off)", Field::reset},
        {69, "Hold 2 Pedal (on/off)", Field::reset},
        {80, "General Purpose Button 1 (on/off)", Field::reset},
        {81, "General Purpose Button 2 (on/off)", Field::reset},
        {82, "General Purpose Button 3 (on/off)", Field::reset},
        {83, "General Purpose Button 4 (on/off)", Field::reset},
        {91, "Effects Level", Field::reset},
        {92, "Tremulo Level", Field::reset},
        {93, "Chorus Level", Field::reset},
        {94, "Celeste Level", Field::reset},
        {95, "Phaser Level", Field::reset},
        {96, "Data Button increment", Field::disable},
        {97, "Data Button decrement", Field::disable},
        {98, "Non-registered Parameter (fine)", Field::keep},
        {99, "Non-registered Parameter (coarse)", Field::reset},
        {100, "Registered Parameter (fine)", Field::keep},
        {101, "Registered Parameter (coarse)", Field::reset},
        {120, "All Sound Off", Field::disable},
        {121, "All Controllers Off", Field::disable},
        {122, "Local Keyboard (on/off)", Field::reset},
        {123, "All Notes Off", Field::disable},
        {124, "Omni Mode Off", Field::disable},
        {125, "Omni Mode On", Field::disable},
        {126, "Mono Operation", Field::reset},
        {127, "Poly Operation", Field::disable},
    }};
    return table;
}

// A number with no text, such as 3, gives an empty string, which the help field then shows as
// blank.
QString IMIDIControllers::helpText(int number)
{
    const auto& texts = helpTexts();
    const auto found = texts.find(number);
    return found != texts.end() ? found->second : QString();
}

IRectangle IMIDIControllers::defaultFramingSpec()
{
    // 380 x 570 at x = 5, its top 30 pixels below the top of the desktop.
    return IRectangle::fromSize(5, desktop::height() - 30 - 570, 380, 570);
}

Qt::WindowFlags IMIDIControllers::defaultStyle()
{
    // A dialog border: no sizing, no maximize.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

QString IMIDIControllers::defaultTitle()
{
    return QStringLiteral("Controllers");
}

// The owner, when given, becomes the Qt parent instead of parent. The id is the base for every
// child's object name.
IMIDIControllers::IMIDIControllers(unsigned long id, QWidget* parent, QWidget* owner, IMidiPorts* midi,
                                   int screenWidth, const IRectangle& rect, Qt::WindowFlags style,
                                   const QString& title)
    : QMainWindow(owner != nullptr ? owner : parent, style | Qt::Window), m_Id(id), m_Midi(midi),
      m_ScreenWidth(screenWidth)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("IMIDIControllers"));
    const QFont font = windowFont(QStringLiteral("WarpSans"), 9);
    // Object names are the text followed by id + offset: with id 400, the list is named "list401".
    const auto name = [id](const char* what, unsigned long offset) {
        return QStringLiteral("%1%2").arg(QLatin1String(what)).arg(id + offset);
    };

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client%1").arg(clientId));
    client->setFont(font);
    auto* grid = new QGridLayout(client);

    m_List = new QListWidget(client);
    m_List->setObjectName(name("list", listOffset));
    m_List->setFont(font);
    m_List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_List->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const Controller& controller : controllerNumbers())
        m_List->addItem(QString::fromLatin1(controller.name));
    // The list starts with no current row and no selection, so Transmit sends nothing until the
    // user picks a controller.
    m_List->setCurrentRow(-1);
    m_List->clearSelection();
    m_List->setMinimumSize(222, 298);
    m_List->setToolTip(QStringLiteral("Select the controller to control"));

    auto* valueCanvas = new QWidget(client);
    valueCanvas->setObjectName(name("valueCanvas", valueCanvasOffset));
    // The value column is 83 pixels wide on screens up to 800 pixels and 92 on wider ones.
    valueCanvas->setMinimumSize(m_ScreenWidth <= 800 ? 83 : 92, 296);
    auto* values = new QGridLayout(valueCanvas);
    values->setContentsMargins(0, 0, 0, 0);
    const auto caption = [&](const char* text, unsigned long offset) {
        auto* label = new QLabel(QString::fromLatin1(text), valueCanvas);
        label->setObjectName(name("label", offset));
        label->setFont(font);
        colour(label, Qt::green, Qt::black);
        return label;
    };
    QLabel* channelLabel = caption("MIDI Channel", channelLabelOffset);
    m_Channel = new INumericSpinButton(valueCanvas);
    m_Channel->setObjectName(name("channel", channelOffset));
    // The channel is shown as 1 to 16; transmit subtracts one before sending.
    m_Channel->setRange(1, 16);
    m_Channel->setValue(1);
    m_Channel->setAccelerated(true);
    m_Channel->setFont(font);
    m_Channel->setToolTip(QStringLiteral("Select the MIDI Channel"));
    QLabel* valueLabel = caption("Value", valueLabelOffset);
    valueLabel->setMinimumSize(46, 16);
    m_Value = new INumericSpinButton(valueCanvas);
    m_Value->setObjectName(name("value", valueOffset));
    m_Value->setRange(0, 127);
    m_Value->setValue(0);
    m_Value->setAccelerated(true);
    m_Value->setFont(font);
    m_Value->setToolTip(QStringLiteral("Select the value to send"));
    m_Transmit = new QPushButton(QStringLiteral("Transmit"), valueCanvas);
    m_Transmit->setObjectName(name("transmit", transmitOffset));
    m_Transmit->setFont(font);
    m_Transmit->setMinimumSize(60, 28);
    m_Transmit->setStyleSheet(QStringLiteral("QPushButton { color: yellow; background-color: red; }"));
    m_Transmit->setToolTip(QStringLiteral("Transmit the controller message"));
    values->addWidget(channelLabel, 3, 1);
    values->addWidget(m_Channel, 4, 1);
    values->addWidget(valueLabel, 6, 1);
    values->addWidget(m_Value, 7, 1);
    values->addWidget(m_Transmit, 9, 1);
    // The stretch rows sit between the widgets, so extra height is spread evenly around them
    // rather than pushed to one end.
    for (int row : {0, 2, 5, 8, 10})
        values->setRowStretch(row, 1);

    m_Help = new QPlainTextEdit(QStringLiteral("Controllers"), client);
    m_Help->setObjectName(name("help", helpOffset));
    m_Help->setFont(font);
    m_Help->setReadOnly(true);
    m_Help->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_Help->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_Help->setMinimumSize(318, 50);
    QPalette helpColours = m_Help->palette();
    helpColours.setColor(QPalette::Text, Qt::blue);
    m_Help->setPalette(helpColours);

    // The list spans rows 2 to 4 and columns 1 and 2, and the help field runs under the list and
    // value column across columns 1 to 4.
    grid->addWidget(m_List, 2, 1, 3, 2);
    grid->addWidget(valueCanvas, 2, 4, 1, 1);
    grid->addWidget(m_Help, 6, 1, 1, 4);
    grid->setRowStretch(2, 1);
    setCentralWidget(client);
    desktop::placeFrame(this, rect);
}

// Dropping the connections here runs before QObject's destructor deletes the child widgets they
// link.
IMIDIControllers::~IMIDIControllers()
{
    m_Connections.clear();
}

// Connections come first, so whatever answers ready() finds the list and the button working. It
// returns the panel, so calls can be chained.
IMIDIControllers& IMIDIControllers::initializePart()
{
    makeConnections();
    emit ready();
    return *this;
}

// A second call changes nothing and adds no duplicate connections. Setting m_HandlesClose here
// means a close before this point closes the window normally.
bool IMIDIControllers::makeConnections()
{
    if (!m_Connections.empty())
        return true;
    m_Connections.push_back(std::make_unique<IMIDIControllersConnection>(
        m_List, &QListWidget::itemSelectionChanged, this, &IMIDIControllers::controllerSelected));
    m_Connections.push_back(std::make_unique<IMIDIControllersConnection>(m_Transmit, &QPushButton::clicked,
                                                                         this, &IMIDIControllers::transmit));
    m_HandlesClose = true;
    return true;
}

namespace
{

// The list position of the selected controller; -1 when nothing is selected.
int selectedPosition(const QListWidget& list)
{
    // The list allows single selection only, so the first selected item is the only one.
    const QList<QListWidgetItem*> selected = list.selectedItems();
    if (selected.isEmpty())
        return -1;
    const int row = list.row(selected.front());
    // The row is checked against controllerCount, so the caller can index the table with it
    // without a further check.
    return row >= 0 && row < IMIDIControllers::controllerCount ? row : -1;
}

} // namespace

// Example: selecting Volume (coarse), number 7 with reset, sets the value to 63. Then selecting
// Volume (fine), number 39 with keep, leaves the 63 in place.
void IMIDIControllers::controllerSelected()
{
    const int position = selectedPosition(*m_List);
    if (position < 0)
        return;
    const Controller& controller = controllerNumbers()[static_cast<std::size_t>(position)];
    switch (controller.field) {
    case Field::keep:
        m_Value->setRange(0, 127);
        m_Value->setEnabled(true);
        break;
    case Field::reset:
        // The field's number now comes from the controller, not from what was typed in it.
        m_Value->forgetRefusedEntry();
        m_Value->setRange(0, 127);
        m_Value->setValue(63);
        m_Value->setEnabled(true);
        break;
    case Field::disable:
        m_Value->forgetRefusedEntry();
        // A disabled Value field keeps its number, but transmit sends 0 for these controllers.
        m_Value->setEnabled(false);
        break;
    }
    m_Help->setPlainText(helpText(controller.number));
}

void IMIDIControllers::transmit()
{
    // Nothing chosen, nothing sent: a guess of a controller could change the device's mode.
    const int position = selectedPosition(*m_List);
    if (position < 0 || m_Midi == nullptr)
        return;
    // The channel is checked before the value. When either holds a refused entry, the user is told
    // and nothing is sent.
    if (INumericSpinButton::tellFirstRefusedEntry({m_Channel, m_Value}, this))
        return;
    const Controller& controller = controllerNumbers()[static_cast<std::size_t>(position)];
    // Example: channel field 10 and Volume (coarse) at 63 send controller 7, value 63, on channel
    // index 9.
    const int value = controller.field == Field::disable ? 0 : m_Value->value();
    // A message is sent only when controlChange gives one. When it gives none, the button does
    // nothing.
    if (auto message = livemidi::controlChange(m_Midi->outputInstance(), m_Channel->value() - 1,
                                               controller.number, value))
        livemidi::sendNow(m_Midi, *message);
}

void IMIDIControllers::closeEvent(QCloseEvent* event)
{
    // Until makeConnections has run, the window closes the ordinary Qt way.
    if (!m_HandlesClose) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The panel lives as long as the main window: closing only puts it away, settings and all.
    hide();
    // Ignoring the event keeps the window and its widgets alive, so reopening shows the last
    // controller, channel and value.
    event->ignore();
}
