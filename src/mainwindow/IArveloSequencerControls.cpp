// The main window's controls: menu bar, tool bars, displays, client area, grid pop-up menu, help.
#include "mainwindow/IArveloSequencer.h"
#include "mainwindow/IArveloSequencerKeySpin.h"
#include "mainwindow/IMeterField.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IHelpTable.h"
#include "platform/ui/IHelpWindow.h"

#include <QAction>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <vector>

namespace
{

// One control's fly-over: shortText becomes its tool tip and longText its status-bar text, and
// both are null when the control has none.
struct FlyOver {
    unsigned long id;
    const char* shortText;
    const char* longText;
};

// The fly-over texts of the fields; the buttons have theirs in the command table.
constexpr FlyOver fieldFlyOvers[] = {
    {CommandIds::meterFieldId, "Time signature", "Double click window to set the time signature"},
    {CommandIds::keySpinId, "Key", "Set the key sequence is in"},
    {CommandIds::tempoSpinId, "Tempo", "Set the tempo in beats per minute"},
};

// `command`: the command table's row of the id, if any.
FlyOver findFlyOver(unsigned long id, const WindowCommand* command)
{
    // The field table is searched before the command table, so a field id always takes its texts
    // from here.
    for (const FlyOver& entry : fieldFlyOvers) {
        if (entry.id == id)
            return entry;
    }
    // Command texts count only when the given id is that row's button id; otherwise both texts are
    // null and the help calls below give an empty QString.
    if (command != nullptr && command->button.id == id)
        return {id, command->button.text, command->button.help};
    return {id, nullptr, nullptr};
}

// Thirty key names, 15 with "+" and then 15 with "-", each padded to three characters; the key
// spin lists them in this order, so reordering them changes which name each spin position shows.
constexpr std::array<const char*, 30> keyItems = {
    "C+ ", "G+ ", "D+ ", "A+ ", "E+ ", "B+ ", "F#+", "C#+", "F+ ", "Bb+", "Eb+", "Ab+", "Db+", "Gb+", "Cb+",
    "A- ", "E- ", "B- ", "F#-", "C#-", "G#-", "D#-", "A#-", "D- ", "G- ", "C- ", "F- ", "Bb-", "Eb-", "Ab-",
};

// Text of the displays: cyan on black.
// The position and clock displays and the meter field share one look.
template <typename Field> void styleDisplay(Field* field, int limit)
{
    // Shared by the position and clock displays and the meter field; limit is both the maximum
    // text length and the basis for the fixed width.
    field->setFont(windowFont(QStringLiteral("WarpSans"), 9));
    field->setMaxLength(limit);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, QColor(0, 255, 255));
    palette.setColor(QPalette::Base, QColor(0, 0, 0));
    field->setPalette(palette);
    // Width of limit + 1 zero glyphs plus 12 pixels; for the clock display, limit 12 gives the
    // width of 13 zeros, plus 12.
    const int width = field->fontMetrics().horizontalAdvance(QString(limit + 1, QLatin1Char('0')));
    field->setFixedWidth(width + 12);
}

} // namespace

const std::array<const char*, 30>& IArveloSequencer::keyNames()
{
    return keyItems;
}

QString IArveloSequencer::shortHelpText(unsigned long id)
{
    return QString::fromLatin1(findFlyOver(id, findCommand(id)).shortText);
}

QString IArveloSequencer::longHelpText(unsigned long id)
{
    return QString::fromLatin1(findFlyOver(id, findCommand(id)).longText);
}

// Null for an id that has no button; callers such as setMetronomeColor and cleanUp dereference the
// result directly, so those buttons must have been made by createToolBars.
QToolButton* IArveloSequencer::button(unsigned long id) const
{
    const auto found = m_Buttons.find(id);
    return found != m_Buttons.end() ? found->second : nullptr;
}

QAction* IArveloSequencer::menuItem(unsigned long id) const
{
    const auto found = m_MenuItems.find(id);
    return found != m_MenuItems.end() ? found->second : nullptr;
}

QAction* IArveloSequencer::addMenuItem(QWidget* menu, unsigned long id, const char* text)
{
    // The id travels in the action's data as a qulonglong; the menu text goes through mnemonicText
    // first.
    auto* action = new QAction(mnemonicText(QString::fromLatin1(text)), menu);
    action->setData(QVariant::fromValue(static_cast<qulonglong>(id)));
    menu->addAction(action);
    // A menu selection is a command of the frame, like every other command. The command sets a
    // check mark itself, so the toolkit's own toggle is taken back first.
    connect(action, &QAction::triggered, this, [this, action, id] {
        // Undoes the toggle Qt applied on the click, so the handler of the command alone decides
        // the final check state.
        if (action->isCheckable())
            action->setChecked(!action->isChecked());
        sendCommand(this, ICommand::plain(static_cast<std::uint32_t>(id)));
    });
    return action;
}

QMenu* IArveloSequencer::addSubmenu(QWidget* parent, unsigned long id, const char* text)
{
    const QString title = mnemonicText(QString::fromLatin1(text));
    auto* menu = new QMenu(title, parent);
    // The submenu's own action carries its id too, so createMenuBar can store it in m_MenuItems
    // and children can find their parent menu through it.
    menu->menuAction()->setData(QVariant::fromValue(static_cast<qulonglong>(id)));
    parent->addAction(menu->menuAction());
    return menu;
}

void IArveloSequencer::createMenuBar()
{
    m_MenuBar = new QMenuBar(this);
    m_MenuBar->setObjectName(QStringLiteral("menuBar%1").arg(CommandIds::menuBarId));
    // Rows are taken in table order, and a child looks up its parent with at(), so a parent
    // submenu must come before its items or std::out_of_range is thrown.
    for (const WindowCommand& command : commands()) {
        if (command.place != WindowCommand::Place::submenu && command.place != WindowCommand::Place::item)
            continue;
        QWidget* parent = command.parent == CommandIds::menuBarId
                              ? static_cast<QWidget*>(m_MenuBar)
                              : static_cast<QWidget*>(m_MenuItems.at(command.parent)->menu());
        // Separators go only into drop-down menus, never onto the menu bar itself.
        if (auto* menu = qobject_cast<QMenu*>(parent);
            menu != nullptr && (command.flags & WindowCommand::separated) != 0)
            menu->addSeparator();
        QAction* action = command.place == WindowCommand::Place::submenu
                              ? addSubmenu(parent, command.id, command.text)->menuAction()
                              : addMenuItem(parent, command.id, command.text);
        action->setCheckable((command.flags & WindowCommand::checkable) != 0);
        // A command that also has a button gets the button's icon and fly-over texts on its
        // action; the icon is hidden in the menu so that it shows only on the tool button.
        if (command.button.id != 0) {
            // The button shows this action: its bitmap and fly-over texts go with it.
            action->setIcon(QIcon(QStringLiteral(":/bitmaps/%1.svg").arg(command.button.id)));
            action->setIconVisibleInMenu(false);
            action->setToolTip(QString::fromLatin1(command.button.text));
            action->setStatusTip(QString::fromLatin1(command.button.help));
        }
        m_MenuItems[command.id] = action;
    }
    // Both ids must be present in the command table as submenus, or at() throws and ->menu() has
    // nothing to give.
    m_FileMenu = m_MenuItems.at(CommandIds::fileMenu)->menu();
    m_WindowMenu = m_MenuItems.at(CommandIds::windowMenu)->menu();
    // MIDI thru starts checked; this sets the state directly, without sending a command.
    m_MenuItems.at(CommandIds::midiThruItem)->setChecked(true);
    setMenuBar(m_MenuBar);
}

void IArveloSequencer::createGridPopUp()
{
    // Needs createMenuBar to have filled m_MenuItems, and the grid to exist.
    ICellGrid& grid = m_Grid->cells();
    m_GridPopUp = new QMenu(&grid);
    m_GridPopUp->setObjectName(QStringLiteral("gridPopUp%1").arg(CommandIds::gridPopUpId));
    m_GridPopUp->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
    // The Edit menu itself, and a Track menu with the track commands marked for it: the pop-up's
    // items are the menu bar's, in the same states.
    m_GridPopUp->addMenu(m_MenuItems.at(CommandIds::editMenu)->menu());
    // A new Track submenu that holds only the rows flagged inPopUp, reusing the menu bar's QAction
    // objects, so a state change shows in both places.
    QMenu* track = addSubmenu(m_GridPopUp, CommandIds::trackMenu, findCommand(CommandIds::trackMenu)->text);
    for (const WindowCommand& command : commands()) {
        if ((command.flags & WindowCommand::inPopUp) != 0)
            track->addAction(m_MenuItems.at(command.id));
    }
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&grid, &QWidget::customContextMenuRequested, this, &IArveloSequencer::makePopUpMenu);
}

void IArveloSequencer::makePopUpMenu(const QPoint& position)
{
    // The request position is in grid coordinates and is mapped to the screen; a disabled pop-up
    // simply shows nothing.
    if (m_GridPopUp->isEnabled())
        m_GridPopUp->popup(m_Grid->cells().mapToGlobal(position));
}

// The icon, object name and m_Buttons key all come from the button id; the texts come from
// findFlyOver through the help functions.
QToolButton* IArveloSequencer::addButton(unsigned long id)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    button->setIcon(QIcon(QStringLiteral(":/bitmaps/%1.svg").arg(id)));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(shortHelpText(id));
    button->setStatusTip(longHelpText(id));
    button->setAutoRaise(true);
    m_Buttons[id] = button;
    return button;
}

// Must run after createMenuBar: buttons for rows that are not Place::button take the matching menu
// action as their default action, and so they share its state and trigger it.
void IArveloSequencer::createToolBars()
{
    m_ToolBar = new QToolBar(QStringLiteral("Arvelo Sequencer Controls"), this);
    m_ToolBar->setObjectName(QStringLiteral("toolBar%1").arg(CommandIds::toolBarId));
    m_DisplayBar = new QToolBar(this);
    m_DisplayBar->setObjectName(QStringLiteral("toolBar%1").arg(CommandIds::displayBarId));
    for (const WindowCommand& command : commands()) {
        if (command.button.id == 0)
            continue;
        QToolButton* made = addButton(command.button.id);
        if (command.place == WindowCommand::Place::button)
            made->setCheckable((command.flags & WindowCommand::checkable) != 0);
        else
            made->setDefaultAction(menuItem(command.id));
    }
    // Auto-raise stays off so the colour set by setMetronomeColor is always visible, not only
    // under the mouse.
    button(CommandIds::metronomeButton)->setAutoRaise(false);
    setMetronomeColor(IColor(255, 0, 0));

    m_InfoArea = new QStatusBar(this);
    m_InfoArea->setObjectName(QStringLiteral("infoArea%1").arg(CommandIds::infoAreaId));
    m_InfoArea->setMinimumSize(100, 15);
    m_InfoArea->setFont(windowFont(QStringLiteral("WarpSans"), 9));
    m_InfoArea->setAutoFillBackground(true);
    QPalette info = m_InfoArea->palette();
    info.setColor(QPalette::Window, QColor(204, 204, 204));
    info.setColor(QPalette::WindowText, QColor(0, 0, 0));
    m_InfoArea->setPalette(info);
    setStatusBar(m_InfoArea);
    // The fly text: the short texts in yellow tips. Set through the tips' palette: a style sheet
    // on the window would make every widget in it paint through the style-sheet style, which
    // costs on each repaint and makes no widget opaque (a changed display would repaint the tool
    // bar beneath it too).
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(255, 255, 0));
    tips.setColor(QPalette::ToolTipText, QColor(0, 0, 0));
    QToolTip::setPalette(tips);

    // Created here, since these are the controls that carry context help, then made a top-level
    // window that still belongs to the frame and goes with it.
    m_HelpWindow = new IHelpWindow(CommandIds::helpTableId);
    // A window of its own that goes with the frame.
    m_HelpWindow->setParent(this, Qt::Window);
    m_HelpWindow->addLibraries(QStringLiteral("ARVELOHP.HLP"));
    m_HelpWindow->setTitle(QStringLiteral("Arvelo Sequencer"));
    // F1 asks for the help of the control that has the focus, else of the window.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] {
        unsigned long control = 0;
        // A focused tool button is noted first; focus on the tempo or key spin then overrides it.
        // Any other focus, such as the grid or the meter field, leaves 0 and opens general help.
        for (const auto& [id, widget] : m_Buttons) {
            if (widget->hasFocus())
                control = id;
        }
        if (m_TempoSpin->hasFocus())
            control = CommandIds::tempoSpinId;
        else if (m_KeySpin->hasFocus())
            control = CommandIds::keySpinId;
        if (control != 0)
            m_HelpWindow->showContextHelp(m_Id, control);
        else
            m_HelpWindow->showGeneralHelp(m_Id);
    });
}

void IArveloSequencer::createDisplays()
{
    // Both change several times a second while a song plays: fields made for that rate.
    m_PositionDisplay = new IDisplayField(QStringLiteral("001:01:000"), this);
    m_PositionDisplay->setObjectName(QStringLiteral("display%1").arg(CommandIds::positionDisplayId));
    m_ClockDisplay = new IDisplayField(QStringLiteral("000:00:00:00"), this);
    m_ClockDisplay->setObjectName(QStringLiteral("display%1").arg(CommandIds::clockDisplayId));
    for (IDisplayField* display : {m_PositionDisplay, m_ClockDisplay})
        display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The key spin is built from keyItems directly, so its positions match the indexes of
    // keyNames().
    QStringList keys;
    for (const char* key : keyItems)
        keys << QString::fromLatin1(key);
    m_KeySpin = new IKeySpinButton(CommandIds::keySpinId, keys, this);
    m_KeySpin->setObjectName(QStringLiteral("keySpin%1").arg(CommandIds::keySpinId));

    m_TempoSpin = new QSpinBox(this);
    m_TempoSpin->setObjectName(QStringLiteral("tempoSpin%1").arg(CommandIds::tempoSpinId));
    // The spin allows 8 to 500 and starts at 120; with the text read-only, a value outside that
    // range cannot be typed in.
    m_TempoSpin->setRange(8, 500);
    m_TempoSpin->setValue(120);
    m_TempoSpin->setAccelerated(true);
    m_TempoSpin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The arrows change the tempo; the text cannot be typed over.
    if (auto* entry = m_TempoSpin->findChild<QLineEdit*>())
        entry->setReadOnly(true);

    m_MeterField = new IMeterField(CommandIds::meterFieldId, this);
    m_MeterField->setObjectName(QStringLiteral("meterField%1").arg(CommandIds::meterFieldId));
    m_MeterField->setOwner(this);

    // These three fields take their fly-overs from fieldFlyOvers, because none of them has a
    // button in the command table.
    for (unsigned long id : {CommandIds::keySpinId, CommandIds::tempoSpinId, CommandIds::meterFieldId}) {
        QWidget* control = id == CommandIds::keySpinId     ? static_cast<QWidget*>(m_KeySpin)
                           : id == CommandIds::tempoSpinId ? static_cast<QWidget*>(m_TempoSpin)
                                                           : static_cast<QWidget*>(m_MeterField);
        control->setToolTip(shortHelpText(id));
        control->setStatusTip(longHelpText(id));
    }
}

void IArveloSequencer::createClientArea()
{
    // The splitter places the grey spare canvas above the scroll area that later holds the grid.
    m_SplitCanvas = new QSplitter(Qt::Vertical, this);
    m_SplitCanvas->setObjectName(QStringLiteral("splitCanvas"));
    m_SpareCanvas = new QWidget(m_SplitCanvas);
    m_SpareCanvas->setObjectName(QStringLiteral("canvas%1").arg(CommandIds::spareCanvasId));
    m_SpareCanvas->setMinimumSize(100, 90);
    m_SpareCanvas->setAutoFillBackground(true);
    QPalette spare = m_SpareCanvas->palette();
    spare.setColor(QPalette::Window, QColor(204, 204, 204));
    m_SpareCanvas->setPalette(spare);
    m_ViewPort = new QScrollArea(m_SplitCanvas);
    m_ViewPort->setObjectName(QStringLiteral("viewPort%1").arg(CommandIds::viewPortId));
    m_SplitCanvas->addWidget(m_SpareCanvas);
    m_SplitCanvas->addWidget(m_ViewPort);
}

void IArveloSequencer::placeOnBar(QToolBar* bar, QWidget* control, bool group)
{
    // A separator is added only when there is already something on the bar, so a group that starts
    // the bar has no leading separator.
    if (group && !bar->actions().isEmpty())
        bar->addSeparator();
    bar->addWidget(control);
}

void IArveloSequencer::placeControls()
{
    // Each bar's buttons in their order from the left.
    const auto placeButtons = [this](QToolBar* bar, unsigned long barId) {
        // Gathers this bar's buttons from the command table and orders them by position; std::sort
        // is not stable, so two buttons with the same position may come out in either order.
        std::vector<WindowCommand::Button> buttons;
        for (const WindowCommand& command : commands()) {
            if (command.button.id != 0 && command.button.bar == barId)
                buttons.push_back(command.button);
        }
        std::sort(buttons.begin(), buttons.end(),
                  [](const auto& a, const auto& b) { return a.position < b.position; });
        for (const WindowCommand::Button& place : buttons)
            placeOnBar(bar, button(place.id), place.separated);
    };
    placeButtons(m_ToolBar, CommandIds::toolBarId);
    // The display bar holds, from the left, the position, clock, meter, key and tempo controls,
    // then its own buttons.
    placeOnBar(m_DisplayBar, m_PositionDisplay, true);
    placeOnBar(m_DisplayBar, m_ClockDisplay, false);
    placeOnBar(m_DisplayBar, m_MeterField, false);
    placeOnBar(m_DisplayBar, m_KeySpin, false);
    placeOnBar(m_DisplayBar, m_TempoSpin, false);
    placeButtons(m_DisplayBar, CommandIds::displayBarId);
    // The display bar follows the button bar, on a row of its own so that neither is cut short
    // in a narrow frame.
    addToolBar(Qt::TopToolBarArea, m_ToolBar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_DisplayBar);

    // Only the view port stretches, and the initial sizes give it all the height beyond the spare
    // canvas's minimum.
    m_SplitCanvas->setStretchFactor(0, 0);
    m_SplitCanvas->setStretchFactor(1, 1);
    m_SplitCanvas->setSizes({0, 1});

    // The limits leave one character beyond the initial texts: 10 characters for the position
    // display and 12 for the clock display.
    styleDisplay(m_PositionDisplay, 11);
    styleDisplay(m_ClockDisplay, 12);
    styleDisplay(m_MeterField, 5);
    m_MeterField->setText(QStringLiteral("4/4"));
}

void IArveloSequencer::defineHelp()
{
    // Besides the main window, the table gives entries for the track edit and comments windows and
    // for two numeric ids; the controls' entries live in a subtable of their own.
    IHelpTable::defineTable(CommandIds::helpTableId,
                            {{CommandIds::windowId, {CommandIds::controlsHelpTableId, 1}},
                             {CommandIds::trackEditWindowId, {0, 122}},
                             {CommandIds::commentsWindowId, {0, 132}},
                             {15625, {0, 141}},
                             {15200, {0, 161}}});
    // All seven listed controls map to the same value, 111, so context help for any of them leads
    // to the same place.
    IHelpTable::defineSubtable(CommandIds::controlsHelpTableId, {{CommandIds::recordButton, 111},
                                                                 {CommandIds::rewindButton, 111},
                                                                 {CommandIds::fastForwardButton, 111},
                                                                 {CommandIds::stopButton, 111},
                                                                 {CommandIds::meterFieldId, 111},
                                                                 {CommandIds::keySpinId, 111},
                                                                 {CommandIds::tempoSpinId, 111}});
}

// The colour is kept in m_MetronomeColor and painted through a style sheet set on this one button
// only, which leaves the other widgets on the palette path.
void IArveloSequencer::setMetronomeColor(const IColor& color)
{
    m_MetronomeColor = color;
    button(CommandIds::metronomeButton)
        ->setStyleSheet(QStringLiteral("QToolButton { background-color: rgb(%1, %2, %3); }")
                            .arg(color.redMix())
                            .arg(color.greenMix())
                            .arg(color.blueMix()));
}
