// The main window's command table and its dispatch: every menu entry and tool-bar button with
// what it runs and when it is enabled. The menus, the tool bars and the grid's pop-up menu are
// built from the table (IArveloSequencerControls.cpp), the dispatch runs its rows, and the
// enabling follows the transport and the sequence from it.
#include "mainwindow/IArveloSequencer.h"

#include "editing/TrackToolCommands.h"
#include "engine/IMidiTimerServices.h"
#include "maps/IBarsWindow.h"
#include "platform/ui/IHelpWindow.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace
{

using Place = WindowCommand::Place;
using When = WindowCommand::When;
using W = IArveloSequencer;
// Row flags are bits, so a row can carry more than one, as the MIDI Thru row does with separated |
// checkable.
constexpr unsigned char separated = WindowCommand::separated;
constexpr unsigned char checkable = WindowCommand::checkable;
constexpr unsigned char inPopUp = WindowCommand::inPopUp;

// A submenu row has no run function, so runCommand drops its id and the submenu only opens.
constexpr WindowCommand submenuRow(unsigned long id, unsigned long parent, const char* text,
                                   When when = When::always, unsigned char flags = 0)
{
    return {id, Place::submenu, parent, text, nullptr, when, flags};
}

// The button defaults to an empty one, so an item row gets a tool-bar button only when onToolBar
// is passed. For example, New appears both as a File item and as button 1 of the tool bar.
constexpr WindowCommand itemRow(unsigned long id, unsigned long parent, const char* text,
                                WindowCommand::Run run, When when = When::always, unsigned char flags = 0,
                                WindowCommand::Button button = {})
{
    return {id, Place::item, parent, text, run, when, flags, button};
}

// A button of the tool bar, `position` from its left.
constexpr WindowCommand::Button onToolBar(unsigned long id, int position, const char* text, const char* help,
                                          bool newGroup = false)
{
    // Every button made here sits on the main tool bar; the display bar's metronome is written out
    // by hand in the table. newGroup starts a new group of buttons at this one.
    return {id, CommandIds::toolBarId, position, text, help, newGroup};
}

// A button-only row takes its id from its button and has no parent or menu text. The dispatch and
// the enabling then find it by the button's id, like any other row.
constexpr WindowCommand buttonRow(WindowCommand::Button button, WindowCommand::Run run, When when,
                                  unsigned char flags = 0)
{
    return {button.id, Place::button, 0, nullptr, run, when, flags, button};
}

// The Window menu's item of a tool window: the command that makes the window shows it again.
constexpr WindowCommand windowRow(unsigned long id, const char* text, WindowCommand::Run run, When when)
{
    // Window rows share their ids with the View, Options and Mixer rows that open the same
    // windows. findCommand returns the earlier row, so a run by id always uses the item row; the
    // window row is reached only through addWindowItem and the refresh loop.
    return {id, Place::windowItem, CommandIds::windowMenu, text, run, when, 0};
}

} // namespace

// The table is one static constexpr array, so the span and the row pointers that findCommand
// returns stay valid for the whole run. Its order matters: items come before the window rows that
// share their ids.
std::span<const WindowCommand> IArveloSequencer::commands()
{
    using namespace CommandIds;
    static constexpr WindowCommand table[] = {
        // The menu bar, depth first. Within each menu every mnemonic letter is used once, so that
        // a key press chooses one item.
        submenuRow(fileMenu, menuBarId, "~File", When::idle),
        itemRow(
            newItem, fileMenu, "~New", [](W& w, auto) { w.m_Files.newSong(); }, When::idle, 0,
            onToolBar(newButton, 1, "New Sequence", "Create a new sequence", true)),
        itemRow(
            openItem, fileMenu, "~Open", [](W& w, auto) { w.m_Files.open(); }, When::idle, 0,
            onToolBar(openButton, 2, "Open", "Open a new sequence")),
        submenuRow(convertMenu, fileMenu, "Con~vert", When::always, separated),
        itemRow(
            convertType0Item, convertMenu, "Type ~0", [](W& w, auto) { w.m_Files.convertToType0(); },
            When::format),
        itemRow(
            convertType1Item, convertMenu, "Type ~1", [](W& w, auto) { w.m_Files.convertToType1(); },
            When::format),
        itemRow(
            convertOwnItem, convertMenu, "Type ~Arvq", [](W& w, auto) { w.m_Files.convertToOwnFormat(); },
            When::format),
        itemRow(
            saveItem, fileMenu, "~Save", [](W& w, auto) { w.m_Files.save(FileCommands::SaveType::save); },
            When::idle, separated),
        itemRow(
            saveAsItem, fileMenu, "Save ~As",
            [](W& w, auto) { w.m_Files.save(FileCommands::SaveType::saveAs); }, When::idle),
        itemRow(
            closeItem, fileMenu, "~Close", [](W& w, auto) { w.m_Files.newSong(); }, When::idle, 0,
            onToolBar(closeButton, 3, "Close", "Close current sequence")),
        itemRow(
            exitItem, fileMenu, "E~xit", [](W& w, auto) { w.exitCommand(); }, When::always, separated),
        {firstHistoryItem, Place::history, fileMenu, nullptr,
         [](W& w, auto id) { w.m_Files.openHistoryItem(id - firstHistoryItem); }, When::idle, 0},

        submenuRow(editMenu, menuBarId, "~Edit", When::idle),
        itemRow(
            cutItem, editMenu, "~Cut", [](W& w, auto) { w.cutBars(); }, When::idle, 0,
            onToolBar(cutButton, 4, "Cut", "Cut part of the selected track", true)),
        itemRow(
            copyItem, editMenu, "C~opy", [](W& w, auto) { w.copyBars(); }, When::idle, 0,
            onToolBar(copyButton, 5, "Copy", "Copy part of the selected track")),
        itemRow(
            pasteItem, editMenu, "~Paste", [](W& w, auto) { w.paste(); }, When::idle, 0,
            onToolBar(pasteButton, 6, "Paste", "Paste cut or copied events into current track")),
        itemRow(
            deleteItem, editMenu, "~Delete", [](W& w, auto) { w.deleteBars(); }, When::idle),
        itemRow(
            eraseItem, editMenu, "~Erase", [](W& w, auto) { w.emptyTrack(); }, When::idle, separated),
        itemRow(
            eraseDataOnlyItem, editMenu, "Erase Data O~nly", [](W& w, auto) { w.eraseDataOnly(); },
            When::idle),
        itemRow(
            quantizeItem, editMenu, "~Quantize", [](W& w, auto) { w.quantizeTrack(); }, When::idle),
        itemRow(
            rechannelItem, editMenu, "~Rechannel", [](W& w, auto) { w.runTrackTool(rechannelSelectedTrack); },
            When::idle),

        submenuRow(trackMenu, menuBarId, "~Track", When::idle),
        itemRow(
            addTrackItem, trackMenu, "~Add", [](W& w, auto) { w.addNewTrack(); }, When::idle, inPopUp),
        itemRow(
            deleteTrackItem, trackMenu, "~Delete", [](W& w, auto) { w.deleteTrack(); }, When::idle, inPopUp),
        itemRow(
            copyTrackItem, trackMenu, "~Copy", [](W& w, auto) { w.runTrackTool(copySelectedTrack); },
            When::idle, inPopUp),
        itemRow(
            mergeTrackItem, trackMenu, "~Merge", [](W& w, auto) { w.runTrackTool(mergeSelectedTracks); },
            When::format, inPopUp),
        itemRow(
            appendItem, trackMenu, "A~ppend", [](W& w, auto) { w.appendTrack(); }, When::idle),

        submenuRow(viewMenu, menuBarId, "~View"),
        itemRow(barsItem, viewMenu, "~Bars", [](W& w, auto) { w.showBarsWindow(); }),
        itemRow(
            commentsItem, viewMenu, "~Comments", [](W& w, auto) { w.showComments(); }, When::always, 0,
            onToolBar(commentsButton, 16, "Comments", "Display and edit the comments for this sequence",
                      true)),
        itemRow(
            eventListItem, viewMenu, "~Event List", [](W& w, auto) { w.openEventList(); }, When::always,
            inPopUp),
        itemRow(
            scrapBufferItem, viewMenu, "~Scrap Buffer", [](W& w, auto) { w.showScrapViewer(); }, When::always,
            separated),

        submenuRow(optionsMenu, menuBarId, "~Options"),
        itemRow(
            tempoMapItem, optionsMenu, "~Tempo Map", [](W& w, auto id) { w.openMapWindow(id); }, When::idle),
        itemRow(
            meterMapItem, optionsMenu, "~Meter Map", [](W& w, auto id) { w.openMapWindow(id); }, When::idle),
        itemRow(dataFilterItem, optionsMenu, "Data ~Filter", [](W& w, auto) { w.openDataFilter(); }),
        itemRow(
            controllersItem, optionsMenu, "~Controllers", [](W& w, auto) { w.openControllers(); },
            When::engine),
        itemRow(
            sysExItem, optionsMenu, "System ~Exclusive", [](W& w, auto) { w.openSysExLibrary(); },
            When::engine),
        itemRow(
            stepRecordItem, optionsMenu, "Step ~Record", [](W& w, auto) { w.stepRecordCommand(); },
            When::idleWithEngine),
        itemRow(
            rhythmEditorItem, optionsMenu, "R~hythm Editor", [](W& w, auto) { w.openRhythmEditor(); },
            When::idle),
        itemRow(
            waveBankItem, optionsMenu, "~Wave Bank", [](W& w, auto id) { w.openAudioWindow(id); },
            When::idle),
        itemRow(
            midiThruItem, optionsMenu, "MIDI Thr~u", [](W& w, auto id) { w.toggleCheck(id); }, When::engine,
            separated | checkable),
        itemRow(
            endlessLoopItem, optionsMenu, "Endless ~Loop", [](W& w, auto id) { w.toggleCheck(id); },
            When::engine, checkable),
        itemRow(
            autoRewindItem, optionsMenu, "~Auto Rewind", [](W& w, auto id) { w.toggleCheck(id); },
            When::always, checkable),

        // Without MIDI the mixer still sets the tracks' volumes and echo flags.
        itemRow(
            mixerItem, menuBarId, "~Mixer", [](W& w, auto) { w.openMixer(); }, When::always, 0,
            onToolBar(mixerButton, 17, "Mixer", "Open Mixer window", true)),
        submenuRow(windowMenu, menuBarId, "~Window"),
        // Each made with its window, in the order the windows are made.
        windowRow(
            barsItem, "~Bars Window", [](W& w, auto) { w.showBarsWindow(); }, When::always),
        windowRow(
            controllersItem, "~Controllers", [](W& w, auto) { w.openControllers(); }, When::engine),
        windowRow(
            sysExItem, "System E~xclusive", [](W& w, auto) { w.openSysExLibrary(); }, When::engine),
        windowRow(
            mixerItem, "~Mixer", [](W& w, auto) { w.openMixer(); }, When::always),

        submenuRow(settingsMenu, menuBarId, "~Settings"),
        itemRow(generalSettingsItem, settingsMenu, "~General",
                [](W& w, auto) {
                    // The notebook's changes apply when it closes with Apply.
                    if (w.openSettings() == 1)
                        w.applySettings();
                }),
        itemRow(portMapItem, settingsMenu, "~Port Map", [](W& w, auto) { w.openPortMap(); }),
        itemRow(audioSettingsItem, settingsMenu, "~Audio", [](W& w, auto id) { w.openAudioWindow(id); }),

        submenuRow(helpMenu, menuBarId, "~Help"),
        itemRow(helpIndexItem, helpMenu, "Help ~Index", [](W& w, auto) { w.m_HelpWindow->showIndex(); }),
        itemRow(generalHelpItem, helpMenu, "~General Help",
                [](W& w, auto) { w.m_HelpWindow->showGeneralHelp(w.m_Id); }),
        itemRow(usingHelpItem, helpMenu, "~Using Help", [](W& w, auto) { w.m_HelpWindow->showUsingHelp(); }),
        itemRow(
            productInformationItem, helpMenu, "~Product Information", [](W& w, auto) { w.openProductInfo(); },
            When::always, separated),

        // The buttons that are no menu entry; a separator starts each group of a bar.
        buttonRow(
            onToolBar(recordButton, 7, "Record", "Start recording", true),
            [](W& w, auto) { w.startRecording(); }, When::recordable),
        buttonRow(
            onToolBar(playButton, 8, "Play", "Play sequence"), [](W& w, auto) { w.playButtonClicked(); },
            When::idleWithEngine),
        buttonRow(
            onToolBar(rewindButton, 9, "Rewind", "Rewind sequence"), [](W& w, auto) { w.rewindClicked(); },
            When::idleWithEngine),
        buttonRow(
            onToolBar(fastForwardButton, 10, "Fast Forward", "Fast Forward sequence"),
            [](W& w, auto) { w.fastForwardClicked(); }, When::idleWithEngine),
        buttonRow(
            onToolBar(stopButton, 11, "Stop ", "Stop sequence"), [](W& w, auto) { w.stopButtonClicked(); },
            When::engine),
        // Pause latches while the playback is paused.
        buttonRow(
            onToolBar(pauseButton, 12, "Pause", "Pause sequence"), [](W& w, auto) { w.pauseClicked(); },
            When::playing, checkable),
        buttonRow(
            onToolBar(backButton, 13, "Back", "Go back in sequence"), [](W& w, auto) { w.backBar(); },
            When::idleWithEngine),
        buttonRow(
            onToolBar(forwardButton, 14, "Forward", "Go forward in sequence"),
            [](W& w, auto) { w.forwardBar(); }, When::idleWithEngine),
        buttonRow(
            onToolBar(panicButton, 15, "Panic",
                      "Panic Button turns off all notes - Useful if notes get stuck", true),
            [](W& w, auto) { w.turnOffAllNotes(); }, When::notPlaying),
        // The display bar: the metronome after the displays and fields.
        buttonRow(
            {metronomeButton, displayBarId, 1, "Metronome", "Turn Metronome On/Off", true},
            [](W& w, auto) { w.toggleMetronome(); }, When::idle),
    };
    return table;
}

// A linear search through the table that returns the first match on either the row's id or its
// button's id. A tool-bar button of an item row, such as openButton, therefore resolves to the
// Open item's row.
const WindowCommand* IArveloSequencer::findCommand(unsigned long id)
{
    // Every history slot id collapses onto the single history row. Its run function still receives
    // the original id and subtracts firstHistoryItem to get the entry, so slot firstHistoryItem+2
    // opens entry 2.
    if (id >= CommandIds::firstHistoryItem && id <= CommandIds::lastHistoryItem)
        id = CommandIds::firstHistoryItem;
    for (const WindowCommand& command : commands()) {
        if (command.id == id || command.button.id == id)
            return &command;
    }
    return nullptr;
}

// This answers whether the id has a menu action of its own. The row must not be button-only, and
// the id must be the row's own id rather than its button's. For example, newButton finds the New
// row through its button id, but 'command->id == id' fails, so the answer is false.
bool IArveloSequencer::hasMenuAction(unsigned long id)
{
    const WindowCommand* command = findCommand(id);
    // The history clause is needed because findCommand normalised the id only internally. Here id
    // is still the slot's own value, which differs from the row's firstHistoryItem.
    return command != nullptr && command->place != WindowCommand::Place::button &&
           (command->id == id || command->place == WindowCommand::Place::history);
}

// The enabling combines three inputs: the transport's control states (which take into account
// whether recording is possible), whether an engine exists, and the format check for this row's
// id. isCommandEnabled then matches these against the row's When.
bool IArveloSequencer::commandEnabled(const WindowCommand& command) const
{
    CommandState state;
    state.transport = TransportController::controlStates(m_Transport.state(), m_RecordPossible);
    state.engine = m_Transport.engine() != nullptr;
    state.formatAllows = formatAllows(command.id);
    return isCommandEnabled(command.when, state);
}

// Walks every row and pushes its enabled state to the control that shows it. A row with an extra
// tool-bar button updates only its menu action, through the default branch.
void IArveloSequencer::refreshCommandStates()
{
    for (const WindowCommand& command : commands()) {
        const bool enabled = commandEnabled(command);
        switch (command.place) {
        // Only button-only rows land here; their id is their button's id, so button(command.id)
        // finds the control.
        case WindowCommand::Place::button: {
            QToolButton* control = button(command.id);
            control->setEnabled(enabled);
            // A latched button comes up when its state ends (Pause at the end of playback).
            if (!enabled && control->isCheckable())
                control->setChecked(false);
            break;
        }
        // There is one row for all history slots, so each slot id is tried. menuItem returns null
        // for slots not yet filled, and those are skipped.
        case WindowCommand::Place::history:
            for (unsigned long id = CommandIds::firstHistoryItem; id <= CommandIds::lastHistoryItem; ++id) {
                if (QAction* entry = menuItem(id))
                    entry->setEnabled(enabled);
            }
            break;
        // A window row has a menu action only after addWindowItem has made it, that is, once its
        // window exists. Rows without one are passed over.
        case WindowCommand::Place::windowItem:
            if (const auto made = m_WindowItems.find(command.id); made != m_WindowItems.end())
                made->second->setEnabled(enabled);
            break;
        default:
            // A button that shows the item's action follows it.
            menuItem(command.id)->setEnabled(enabled);
            break;
        }
    }
    // The pop-up holds the Edit and Track commands: closed to the user while the engine plays.
    if (m_GridPopUp != nullptr)
        m_GridPopUp->setEnabled(
            TransportController::controlStates(m_Transport.state(), m_RecordPossible).editing);
}

// Only the three Convert items and Merge depend on the format; every other id passes. With a type
// 0 song that is not in the own format, Own and Type 1 are enabled while Type 0 and Merge are not.
// With an own-format song of type 1, all four are enabled.
bool IArveloSequencer::formatAllows(unsigned long id) const
{
    // A type 0 song converts to type 1 or the own format and has no tracks to merge; a type 1 song
    // converts to type 0 or the own format; an own-format song converts to either type.
    const Sequence& song = m_Document.sequence();
    // Own format and type are separate: an own-format song is checked by its tag, whatever its
    // fileType.
    const bool own = song.isOwnFormat();
    const bool type0 = song.fileType == 0;
    switch (id) {
    case CommandIds::convertOwnItem:
        return !own;
    case CommandIds::convertType0Item:
        return own || !type0;
    case CommandIds::convertType1Item:
        return own || type0;
    case CommandIds::mergeTrackItem:
        return !type0;
    default:
        return true;
    }
}

// This is the single entry point for every menu, button and history id. The same enabling test as
// the refresh is applied again here, so a command queued before a state change cannot run in the
// new state.
void IArveloSequencer::runCommand(unsigned long id)
{
    const WindowCommand* command = findCommand(id);
    // A disabled control sends no command; one posted for it is dropped the same way. A submenu
    // only opens.
    if (command == nullptr || command->run == nullptr || !commandEnabled(*command))
        return;
    // The id is passed through because some run functions need it: history slots, the Tempo and
    // Meter Map pair that share openMapWindow, the Wave Bank and Audio pair, and the check
    // toggles.
    command->run(*this, id);
}

// Only the MIDI Thru, Endless Loop and Auto Rewind rows call this, so the final else branch means
// Auto Rewind. The check mark flips even when there is no engine; in that case the flag is not
// passed on, although Auto Rewind stays enabled (When::always).
void IArveloSequencer::toggleCheck(unsigned long id)
{
    QAction* item = menuItem(id);
    const bool checked = !item->isChecked();
    item->setChecked(checked);
    if (m_Transport.engine() == nullptr)
        return;
    // The engine setters take an int, so the check state is passed as 1 or 0.
    const int flag = checked ? 1 : 0;
    if (id == CommandIds::midiThruItem)
        m_Transport.engine()->setThru(flag);
    else if (id == CommandIds::endlessLoopItem)
        m_Transport.engine()->setEndlessLoop(flag);
    else
        m_Transport.engine()->setRewindAfterStop(flag);
}

// The Bars window is made on first use and kept afterwards. Later calls only show it again.
void IArveloSequencer::showBarsWindow()
{
    if (m_BarsWindow == nullptr) {
        // The window is built on the document, so it works on the same song as the main window.
        auto window = std::make_unique<IBarsWindow>(CommandIds::windowId, nullptr, nullptr, m_Document);
        window->initializePart();
        // The window is stored before addWindowItem runs so that the Window menu item appears
        // together with the window. postUpdate then comes after both.
        m_BarsWindow = std::move(window);
        addWindowItem(CommandIds::barsItem);
        m_BarsWindow->postUpdate();
    }
    // This runs on every call, including the first.
    m_BarsWindow->showCounter();
}

// Puts a tool window's entry into the Window menu once. It is then recorded in m_WindowItems,
// where refreshCommandStates keeps its enabled state current.
void IArveloSequencer::addWindowItem(unsigned long id)
{
    // This guard stops a duplicate entry if the same window's item is added again.
    if (m_WindowItems.contains(id))
        return;
    for (const WindowCommand& command : commands()) {
        // The search must insist on Place::windowItem, because the same id (for example barsItem)
        // also names a View menu row that comes earlier in the table.
        if (command.place == WindowCommand::Place::windowItem && command.id == id) {
            QAction* item = addMenuItem(m_WindowMenu, id, command.text);
            // The new entry takes its state at once instead of waiting for the next refresh.
            item->setEnabled(commandEnabled(command));
            m_WindowItems[id] = item;
            return;
        }
    }
}

// showBarsWindow stores an IBarsWindow in m_BarsWindow; a null pointer stays null through the
// cast.
IBarsWindow* IArveloSequencer::barsWindow() const
{
    return static_cast<IBarsWindow*>(m_BarsWindow.get());
}
