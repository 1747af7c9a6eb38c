#pragma once
// The rows of the main window's command table: one per menu bar entry and tool-bar button, each
// with where it sits, what it runs and when it is enabled. The menu bar, the tool bars, the grid's
// pop-up menu, the dispatch and the enabling all read the one table (IArveloSequencer::commands),
// so that a new command is one row and its action.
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
        // A button of the tool bar `parent` (CommandIds::toolBarId or displayBarId).
        button,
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
        // A separator (a new group on a tool bar) goes before the control.
        separated = 1,
        // The item carries a check mark, which its command sets.
        checkable = 2,
        // The item is also on the Track menu of the grid's pop-up menu.
        inPopUp = 4,
    };
    // `id` is the row's own id, or the history item chosen.
    using Run = void (*)(IArveloSequencer& window, unsigned long id);

    unsigned long id;
    Place place;
    unsigned long parent;
    // A menu entry's text with "~" before its mnemonic letter; a button's fly-over text.
    const char* text;
    // A button's long help for the information area; null for menu entries.
    const char* help;
    // Null for a submenu.
    Run run;
    When when;
    unsigned char flags;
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
