#pragma once
// The rows of the main window's command table: one per command, each with where it sits (a menu
// entry, a tool-bar button, or both), what it runs and when it is enabled. The menu bar, the tool
// bars, the grid's pop-up menu, the Window menu, the dispatch and the enabling all read the one
// table (IArveloSequencer::commands), so that a new command is one row and its action. A command
// that is both a menu item and a button is one action, which the button shows: the two cannot be
// enabled differently.
#include "mainwindow/TransportController.h"

class IArveloSequencer;

struct WindowCommand {
    enum class Place : unsigned char {
        // A menu of `parent` (CommandIds::menuBarId: the menu bar); it only opens.
        submenu,
        // An item of the menu `parent`, or of the menu bar itself.
        item,
        // The file history's items of the File menu, firstHistoryItem to lastHistoryItem; the
        // history makes them as it fills.
        history,
        // A tool-bar button only (its place in `button`).
        button,
        // An item of the Window menu that carries the id of the command that makes a tool window;
        // it is added when the window is made, and shows the window again.
        windowItem,
    };
    enum class When : unsigned char {
        always,
        // While the transport is stopped: nothing may edit what the engine plays or records.
        idle,
        // With an engine front (MIDI started).
        engine,
        idleWithEngine,
        // Pause: during playback.
        playing,
        // Panic: with an engine front, except during playback.
        notPlaying,
        // Record: with an engine front that can record, stopped or recording.
        recordable,
        // While stopped, and when the sequence's format allows it (the conversions, Track > Merge).
        format,
    };
    enum Flag : unsigned char {
        // A separator goes before the menu entry.
        separated = 1,
        // The item carries a check mark, which its command sets; a button latches.
        checkable = 2,
        // The item is also on the Track menu of the grid's pop-up menu.
        inPopUp = 4,
    };
    // `id` is the row's own id, or the history item chosen.
    using Run = void (*)(IArveloSequencer& window, unsigned long id);

    // Where a command's tool-bar button sits; id 0 for a command without one.
    struct Button {
        unsigned long id = 0;
        // CommandIds::toolBarId or displayBarId.
        unsigned long bar = 0;
        // From the left of its bar.
        int position = 0;
        // The fly-over text and the long help for the information area.
        const char* text = nullptr;
        const char* help = nullptr;
        // A separator (a new group) goes before the button.
        bool separated = false;
    };

    unsigned long id;
    Place place;
    // The menu of an entry; nothing for a button only.
    unsigned long parent;
    // A menu entry's text with "~" before its mnemonic letter.
    const char* text;
    // Null for a submenu.
    Run run;
    When when;
    unsigned char flags;
    Button button = {};
};

// What the enabling reads of the transport and the sequence.
struct CommandState {
    TransportController::ControlStates transport;
    // MIDI started and the engine front exists.
    bool engine = false;
    // The sequence's format allows the command (for When::format).
    bool formatAllows = true;
};

bool isCommandEnabled(WindowCommand::When when, const CommandState& state);
