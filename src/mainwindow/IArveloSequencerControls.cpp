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

namespace
{

enum class Entry { item, submenu, separator, end };

struct MenuEntry {
    Entry kind;
    unsigned long id;
    const char* text;
};

// The menu bar, depth first: a submenu's entries follow it up to its end marker. Within each menu
// every mnemonic letter is used once, so that a key press chooses one item.
constexpr MenuEntry menuBarEntries[] = {
    {Entry::submenu, CommandIds::fileMenu, "~File"},
    {Entry::item, CommandIds::newItem, "~New"},
    {Entry::item, CommandIds::openItem, "~Open"},
    {Entry::separator, 0, nullptr},
    {Entry::submenu, CommandIds::convertMenu, "Con~vert"},
    {Entry::item, CommandIds::convertType0Item, "Type ~0"},
    {Entry::item, CommandIds::convertType1Item, "Type ~1"},
    {Entry::item, CommandIds::convertOwnItem, "Type ~Arvq"},
    {Entry::end, 0, nullptr},
    {Entry::separator, 0, nullptr},
    {Entry::item, CommandIds::saveItem, "~Save"},
    {Entry::item, CommandIds::saveAsItem, "Save ~As"},
    {Entry::item, CommandIds::closeItem, "~Close"},
    {Entry::separator, 0, nullptr},
    {Entry::item, CommandIds::exitItem, "E~xit"},
    {Entry::end, 0, nullptr},
    {Entry::submenu, CommandIds::editMenu, "~Edit"},
    {Entry::item, CommandIds::cutItem, "~Cut"},
    {Entry::item, CommandIds::copyItem, "C~opy"},
    {Entry::item, CommandIds::pasteItem, "~Paste"},
    {Entry::item, CommandIds::deleteItem, "~Delete"},
    {Entry::separator, 0, nullptr},
    {Entry::item, CommandIds::eraseItem, "~Erase"},
    {Entry::item, CommandIds::eraseDataOnlyItem, "Erase Data O~nly"},
    {Entry::item, CommandIds::quantizeItem, "~Quantize"},
    {Entry::item, CommandIds::rechannelItem, "~Rechannel"},
    {Entry::end, 0, nullptr},
    {Entry::submenu, CommandIds::trackMenu, "~Track"},
    {Entry::item, CommandIds::addTrackItem, "~Add"},
    {Entry::item, CommandIds::deleteTrackItem, "~Delete"},
    {Entry::item, CommandIds::copyTrackItem, "~Copy"},
    {Entry::item, CommandIds::mergeTrackItem, "~Merge"},
    {Entry::item, CommandIds::appendItem, "A~ppend"},
    {Entry::end, 0, nullptr},
    {Entry::submenu, CommandIds::viewMenu, "~View"},
    {Entry::item, CommandIds::barsItem, "~Bars"},
    {Entry::item, CommandIds::commentsItem, "~Comments"},
    {Entry::item, CommandIds::eventListItem, "~Event List"},
    {Entry::separator, 0, nullptr},
    {Entry::item, CommandIds::scrapBufferItem, "~Scrap Buffer"},
    {Entry::end, 0, nullptr},
    {Entry::submenu, CommandIds::optionsMenu, "~Options"},
    {Entry::item, CommandIds::tempoMapItem, "~Tempo Map"},
    {Entry::item, CommandIds::meterMapItem, "~Meter Map"},
    {Entry::item, CommandIds::dataFilterItem, "Data ~Filter"},
    {Entry::item, CommandIds::controllersItem, "~Controllers"},
    {Entry::item, CommandIds::sysExItem, "System ~Exclusive"},
    {Entry::item, CommandIds::stepRecordItem, "Step ~Record"},
    {Entry::item, CommandIds::rhythmEditorItem, "R~hythm Editor"},
    {Entry::item, CommandIds::waveBankItem, "~Wave Bank"},
    {Entry::separator, 0, nullptr},
    {Entry::item, CommandIds::midiThruItem, "MIDI Thr~u"},
    {Entry::item, CommandIds::endlessLoopItem, "Endless ~Loop"},
    {Entry::item, CommandIds::autoRewindItem, "~Auto Rewind"},
    {Entry::end, 0, nullptr},
    {Entry::item, CommandIds::mixerItem, "~Mixer"},
    {Entry::submenu, CommandIds::windowMenu, "~Window"},
    {Entry::end, 0, nullptr},
    {Entry::submenu, CommandIds::settingsMenu, "~Settings"},
    {Entry::item, CommandIds::generalSettingsItem, "~General"},
    {Entry::item, CommandIds::portMapItem, "~Port Map"},
    {Entry::item, CommandIds::audioSettingsItem, "~Audio"},
    {Entry::end, 0, nullptr},
    {Entry::submenu, CommandIds::helpMenu, "~Help"},
    {Entry::item, CommandIds::helpIndexItem, "Help ~Index"},
    {Entry::item, CommandIds::generalHelpItem, "~General Help"},
    {Entry::item, CommandIds::usingHelpItem, "~Using Help"},
    {Entry::separator, 0, nullptr},
    {Entry::item, CommandIds::productInformationItem, "~Product Information"},
    {Entry::end, 0, nullptr},
};

// The track grid's pop-up menu.
constexpr MenuEntry popUpEntries[] = {
    {Entry::submenu, CommandIds::editMenu, "~Edit"},
    {Entry::item, CommandIds::cutItem, "~Cut"},
    {Entry::item, CommandIds::copyItem, "C~opy"},
    {Entry::item, CommandIds::pasteItem, "~Paste"},
    {Entry::item, CommandIds::deleteItem, "~Delete"},
    {Entry::separator, 0, nullptr},
    {Entry::item, CommandIds::eraseItem, "~Erase"},
    {Entry::item, CommandIds::eraseDataOnlyItem, "Erase Data O~nly"},
    {Entry::item, CommandIds::quantizeItem, "~Quantize"},
    {Entry::item, CommandIds::rechannelItem, "~Rechannel"},
    {Entry::end, 0, nullptr},
    {Entry::submenu, CommandIds::trackMenu, "~Track"},
    {Entry::item, CommandIds::addTrackItem, "~Add"},
    {Entry::item, CommandIds::deleteTrackItem, "~Delete"},
    {Entry::item, CommandIds::copyTrackItem, "~Copy"},
    {Entry::item, CommandIds::mergeTrackItem, "~Merge"},
    {Entry::item, CommandIds::eventListItem, "~Event List"},
    {Entry::end, 0, nullptr},
};

struct FlyOver {
    unsigned long id;
    const char* shortText;
    const char* longText;
};

constexpr FlyOver flyOverTexts[] = {
    {CommandIds::newButton, "New Sequence", "Create a new sequence"},
    {CommandIds::openButton, "Open", "Open a new sequence"},
    {CommandIds::closeButton, "Close", "Close current sequence"},
    {CommandIds::cutButton, "Cut", "Cut part of the selected track"},
    {CommandIds::copyButton, "Copy", "Copy part of the selected track"},
    {CommandIds::pasteButton, "Paste", "Paste cut or copied events into current track"},
    {CommandIds::recordButton, "Record", "Start recording"},
    {CommandIds::playButton, "Play", "Play sequence"},
    {CommandIds::rewindButton, "Rewind", "Rewind sequence"},
    {CommandIds::fastForwardButton, "Fast Forward", "Fast Forward sequence"},
    {CommandIds::stopButton, "Stop ", "Stop sequence"},
    {CommandIds::pauseButton, "Pause", "Pause sequence"},
    {CommandIds::backButton, "Back", "Go back in sequence"},
    {CommandIds::forwardButton, "Forward", "Go forward in sequence"},
    {CommandIds::panicButton, "Panic", "Panic Button turns off all notes - Useful if notes get stuck"},
    {CommandIds::commentsButton, "Comments", "Display and edit the comments for this sequence"},
    {CommandIds::mixerButton, "Mixer", "Open Mixer window"},
    {CommandIds::meterFieldId, "Time signature", "Double click window to set the time signature"},
    {CommandIds::keySpinId, "Key", "Set the key sequence is in"},
    {CommandIds::tempoSpinId, "Tempo", "Set the tempo in beats per minute"},
    {CommandIds::metronomeButton, "Metronome", "Turn Metronome On/Off"},
};

const FlyOver* findFlyOver(unsigned long id)
{
    for (const FlyOver& entry : flyOverTexts) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

constexpr std::array<const char*, 30> keyItems = {
    "C+ ", "G+ ", "D+ ", "A+ ", "E+ ", "B+ ", "F#+", "C#+", "F+ ", "Bb+", "Eb+", "Ab+", "Db+", "Gb+", "Cb+",
    "A- ", "E- ", "B- ", "F#-", "C#-", "G#-", "D#-", "A#-", "D- ", "G- ", "C- ", "F- ", "Bb-", "Eb-", "Ab-",
};

// Text of the displays: cyan on black.
void styleDisplay(QLineEdit* field, int limit)
{
    field->setFont(windowFont(QStringLiteral("WarpSans"), 9));
    field->setMaxLength(limit);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, QColor(0, 255, 255));
    palette.setColor(QPalette::Base, QColor(0, 0, 0));
    field->setPalette(palette);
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
    const FlyOver* entry = findFlyOver(id);
    return entry != nullptr ? QString::fromLatin1(entry->shortText) : QString();
}

QString IArveloSequencer::longHelpText(unsigned long id)
{
    const FlyOver* entry = findFlyOver(id);
    return entry != nullptr ? QString::fromLatin1(entry->longText) : QString();
}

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

QAction* IArveloSequencer::addMenuItem(QMenu* menu, unsigned long id, const char* text)
{
    QAction* action = menu->addAction(mnemonicText(QString::fromLatin1(text)));
    action->setData(QVariant::fromValue(static_cast<qulonglong>(id)));
    // A menu selection is a command of the frame, like every other command. The command sets a
    // check mark itself, so the toolkit's own toggle is taken back first.
    connect(action, &QAction::triggered, this, [this, action, id] {
        if (action->isCheckable())
            action->setChecked(!action->isChecked());
        sendCommand(this, ICommand::plain(static_cast<std::uint32_t>(id)));
    });
    return action;
}

QMenu* IArveloSequencer::addSubmenu(QMenu* parent, unsigned long id, const char* text)
{
    const QString title = mnemonicText(QString::fromLatin1(text));
    QMenu* menu = parent != nullptr ? parent->addMenu(title) : m_MenuBar->addMenu(title);
    menu->menuAction()->setData(QVariant::fromValue(static_cast<qulonglong>(id)));
    return menu;
}

void IArveloSequencer::createMenuBar()
{
    m_MenuBar = new QMenuBar(this);
    m_MenuBar->setObjectName(QStringLiteral("menuBar15086"));
    std::vector<QMenu*> open;
    for (const MenuEntry& entry : menuBarEntries) {
        QMenu* current = open.empty() ? nullptr : open.back();
        switch (entry.kind) {
        case Entry::submenu: {
            QMenu* menu = addSubmenu(current, entry.id, entry.text);
            m_MenuItems[entry.id] = menu->menuAction();
            open.push_back(menu);
            break;
        }
        case Entry::item:
            if (current == nullptr) {
                // "~Mixer" sits on the menu bar itself.
                QAction* action = m_MenuBar->addAction(mnemonicText(QString::fromLatin1(entry.text)));
                const unsigned long id = entry.id;
                connect(action, &QAction::triggered, this,
                        [this, id] { sendCommand(this, ICommand::plain(static_cast<std::uint32_t>(id))); });
                m_MenuItems[entry.id] = action;
            } else {
                m_MenuItems[entry.id] = addMenuItem(current, entry.id, entry.text);
            }
            break;
        case Entry::separator:
            current->addSeparator();
            break;
        case Entry::end:
            open.pop_back();
            break;
        }
    }
    m_FileMenu = m_MenuItems[fileMenu]->menu();
    m_WindowMenu = m_MenuItems[windowMenu]->menu();
    for (unsigned long id : {midiThruItem, endlessLoopItem, autoRewindItem})
        m_MenuItems[id]->setCheckable(true);
    m_MenuItems[midiThruItem]->setChecked(true);
    // Every item starts as the transport wants it: enabled where its command exists.
    for (const auto& [id, action] : m_MenuItems)
        enableMenuItem(id, true);
    setMenuBar(m_MenuBar);
}

void IArveloSequencer::createGridPopUp()
{
    m_GridPopUp = new QMenu(m_TrackGrid);
    m_GridPopUp->setObjectName(QStringLiteral("gridPopUp15115"));
    m_GridPopUp->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
    std::vector<QMenu*> open{m_GridPopUp};
    for (const MenuEntry& entry : popUpEntries) {
        switch (entry.kind) {
        case Entry::submenu:
            open.push_back(addSubmenu(open.back(), entry.id, entry.text));
            break;
        case Entry::item: {
            QAction* action = addMenuItem(open.back(), entry.id, entry.text);
            action->setEnabled(hasMenuAction(entry.id));
            break;
        }
        case Entry::separator:
            open.back()->addSeparator();
            break;
        case Entry::end:
            open.pop_back();
            break;
        }
    }
    m_TrackGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_TrackGrid, &QWidget::customContextMenuRequested, this, &IArveloSequencer::makePopUpMenu);
}

void IArveloSequencer::makePopUpMenu(const QPoint& position)
{
    if (m_GridPopUp->isEnabled())
        m_GridPopUp->popup(m_TrackGrid->mapToGlobal(position));
}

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

void IArveloSequencer::createToolBars()
{
    m_ToolBar = new QToolBar(QStringLiteral("Arvelo Sequencer Controls"), this);
    m_ToolBar->setObjectName(QStringLiteral("toolBar15001"));
    m_DisplayBar = new QToolBar(this);
    m_DisplayBar->setObjectName(QStringLiteral("toolBar15124"));
    for (unsigned long id :
         {newButton, openButton, closeButton, recordButton, playButton, rewindButton, fastForwardButton,
          stopButton, pauseButton, panicButton, cutButton, copyButton, pasteButton, mixerButton,
          commentsButton, metronomeButton, forwardButton, backButton})
        addButton(id);
    for (const auto& [id, control] : m_Buttons)
        enableButton(id, true);
    // The Pause button latches while the play is paused.
    button(pauseButton)->setCheckable(true);
    button(pauseButton)->setEnabled(false);
    button(metronomeButton)->setAutoRaise(false);
    setMetronomeColor(IColor(255, 0, 0));

    m_InfoArea = new QStatusBar(this);
    m_InfoArea->setObjectName(QStringLiteral("infoArea15107"));
    m_InfoArea->setMinimumSize(100, 15);
    m_InfoArea->setFont(windowFont(QStringLiteral("WarpSans"), 9));
    m_InfoArea->setAutoFillBackground(true);
    QPalette info = m_InfoArea->palette();
    info.setColor(QPalette::Window, QColor(204, 204, 204));
    info.setColor(QPalette::WindowText, QColor(0, 0, 0));
    m_InfoArea->setPalette(info);
    setStatusBar(m_InfoArea);
    // The fly text: the short texts in yellow tips.
    setStyleSheet(QStringLiteral("QToolTip { background-color: rgb(255, 255, 0); color: black; }"));

    m_HelpWindow = new IHelpWindow(helpTableId);
    // A window of its own that goes with the frame.
    m_HelpWindow->setParent(this, Qt::Window);
    m_HelpWindow->addLibraries(QStringLiteral("ARVELOHP.HLP"));
    m_HelpWindow->setTitle(QStringLiteral("Arvelo Sequencer"));
    // F1 asks for the help of the control that has the focus, else of the window.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] {
        unsigned long control = 0;
        for (const auto& [id, widget] : m_Buttons) {
            if (widget->hasFocus())
                control = id;
        }
        if (m_TempoSpin->hasFocus())
            control = tempoSpinId;
        else if (m_KeySpin->hasFocus())
            control = keySpinId;
        if (control != 0)
            m_HelpWindow->showContextHelp(m_Id, control);
        else
            m_HelpWindow->showGeneralHelp(m_Id);
    });
}

void IArveloSequencer::createDisplays()
{
    m_PositionDisplay = new QLineEdit(QStringLiteral("001:01:000"), this);
    m_PositionDisplay->setObjectName(QStringLiteral("display15105"));
    m_ClockDisplay = new QLineEdit(QStringLiteral("000:00:00:00"), this);
    m_ClockDisplay->setObjectName(QStringLiteral("display15104"));
    for (QLineEdit* display : {m_PositionDisplay, m_ClockDisplay}) {
        display->setReadOnly(true);
        display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        display->setFocusPolicy(Qt::NoFocus);
    }

    QStringList keys;
    for (const char* key : keyItems)
        keys << QString::fromLatin1(key);
    m_KeySpin = new IKeySpinButton(keySpinId, keys, this);
    m_KeySpin->setObjectName(QStringLiteral("keySpin15016"));

    m_TempoSpin = new QSpinBox(this);
    m_TempoSpin->setObjectName(QStringLiteral("tempoSpin15013"));
    m_TempoSpin->setRange(8, 500);
    m_TempoSpin->setValue(120);
    m_TempoSpin->setAccelerated(true);
    m_TempoSpin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The arrows change the tempo; the text cannot be typed over.
    if (auto* entry = m_TempoSpin->findChild<QLineEdit*>())
        entry->setReadOnly(true);

    m_MeterField = new IMeterField(meterFieldId, this);
    m_MeterField->setObjectName(QStringLiteral("meterField15096"));
    m_MeterField->setOwner(this);

    for (unsigned long id : {keySpinId, tempoSpinId, meterFieldId}) {
        QWidget* control = id == keySpinId     ? static_cast<QWidget*>(m_KeySpin)
                           : id == tempoSpinId ? static_cast<QWidget*>(m_TempoSpin)
                                               : static_cast<QWidget*>(m_MeterField);
        control->setToolTip(shortHelpText(id));
        control->setStatusTip(longHelpText(id));
    }
}

void IArveloSequencer::createClientArea()
{
    m_SplitCanvas = new QSplitter(Qt::Vertical, this);
    m_SplitCanvas->setObjectName(QStringLiteral("splitCanvas"));
    m_SpareCanvas = new QWidget(m_SplitCanvas);
    m_SpareCanvas->setObjectName(QStringLiteral("canvas15007"));
    m_SpareCanvas->setMinimumSize(100, 90);
    m_SpareCanvas->setAutoFillBackground(true);
    QPalette spare = m_SpareCanvas->palette();
    spare.setColor(QPalette::Window, QColor(204, 204, 204));
    m_SpareCanvas->setPalette(spare);
    m_ViewPort = new QScrollArea(m_SplitCanvas);
    m_ViewPort->setObjectName(QStringLiteral("viewPort15087"));
    m_SplitCanvas->addWidget(m_SpareCanvas);
    m_SplitCanvas->addWidget(m_ViewPort);
}

void IArveloSequencer::placeOnBar(QToolBar* bar, QWidget* control, bool group)
{
    if (group && !bar->actions().isEmpty())
        bar->addSeparator();
    bar->addWidget(control);
}

void IArveloSequencer::placeControls()
{
    struct Placement {
        unsigned long id;
        bool group;
    };
    static constexpr Placement controls[] = {
        {newButton, true},     {openButton, false},        {closeButton, false}, {cutButton, true},
        {copyButton, false},   {pasteButton, false},       {recordButton, true}, {playButton, false},
        {rewindButton, false}, {fastForwardButton, false}, {stopButton, false},  {pauseButton, false},
        {backButton, false},   {forwardButton, false},     {panicButton, true},  {commentsButton, true},
        {mixerButton, true},
    };
    for (const Placement& place : controls)
        placeOnBar(m_ToolBar, button(place.id), place.group);
    placeOnBar(m_DisplayBar, m_PositionDisplay, true);
    placeOnBar(m_DisplayBar, m_ClockDisplay, false);
    placeOnBar(m_DisplayBar, m_MeterField, false);
    placeOnBar(m_DisplayBar, m_KeySpin, false);
    placeOnBar(m_DisplayBar, m_TempoSpin, false);
    placeOnBar(m_DisplayBar, button(metronomeButton), true);
    // The display bar follows the button bar, on a row of its own so that neither is cut short
    // in a narrow frame.
    addToolBar(Qt::TopToolBarArea, m_ToolBar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_DisplayBar);

    m_SplitCanvas->setStretchFactor(0, 0);
    m_SplitCanvas->setStretchFactor(1, 1);
    m_SplitCanvas->setSizes({0, 1});

    styleDisplay(m_PositionDisplay, 11);
    styleDisplay(m_ClockDisplay, 12);
    styleDisplay(m_MeterField, 5);
    m_MeterField->setText(QStringLiteral("4/4"));
}

void IArveloSequencer::defineHelp()
{
    IHelpTable::defineTable(helpTableId, {{windowId, {controlsHelpTableId, 1}},
                                          {trackEditWindowId, {0, 122}},
                                          {commentsWindowId, {0, 132}},
                                          {15625, {0, 141}},
                                          {15200, {0, 161}}});
    IHelpTable::defineSubtable(controlsHelpTableId, {{recordButton, 111},
                                                     {rewindButton, 111},
                                                     {fastForwardButton, 111},
                                                     {stopButton, 111},
                                                     {meterFieldId, 111},
                                                     {keySpinId, 111},
                                                     {tempoSpinId, 111}});
}

void IArveloSequencer::enableMenuItem(unsigned long id, bool enabled)
{
    m_MenuWanted[id] = enabled;
    if (QAction* action = menuItem(id))
        action->setEnabled(enabled && hasMenuAction(id));
}

void IArveloSequencer::enableButton(unsigned long id, bool enabled)
{
    if (QToolButton* control = button(id))
        control->setEnabled(enabled && hasButtonAction(id));
}

void IArveloSequencer::setMetronomeColor(const IColor& color)
{
    m_MetronomeColor = color;
    button(metronomeButton)
        ->setStyleSheet(QStringLiteral("QToolButton { background-color: rgb(%1, %2, %3); }")
                            .arg(color.redMix())
                            .arg(color.greenMix())
                            .arg(color.blueMix()));
}
