/*
 * Maps each command's When condition onto the transport's control flags and the engine and format
 * flags; a value outside the enum answers false.
 */
#include "mainwindow/WindowCommands.h"

bool isCommandEnabled(WindowCommand::When when, const CommandState& state)
{
    using When = WindowCommand::When;
    switch (when) {
    case When::always:
        return true;
    case When::idle:
        return state.transport.editing;
    case When::engine:
        return state.engine;
    case When::idleWithEngine:
        // Both must hold, so MIDI started but playing gives false.
        return state.engine && state.transport.editing;
    case When::playing:
        return state.engine && state.transport.pause;
    case When::notPlaying:
        return state.engine && state.transport.panic;
    case When::recordable:
        return state.engine && state.transport.record;
    case When::format:
        return state.transport.editing && state.formatAllows;
    }
    return false;
}
