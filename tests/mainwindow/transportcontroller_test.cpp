// What each transport state leaves enabled: nothing edits what the engine plays or records, Panic
// is off only while playing, and recording cannot start under a playing engine.
#include "mainwindow/TransportController.h"

#include <gtest/gtest.h>

namespace
{

using State = TransportController::State;

TEST(TransportController, ControlStatesFollowTheTransport)
{
    struct Case {
        State state;
        bool recordPossible;
        bool editing, pause, panic, record;
    };
    const Case cases[] = {
        {State::idle, true, true, false, true, true},
        {State::idle, false, true, false, true, false},
        {State::playing, true, false, true, false, false},
        {State::recording, true, false, false, true, true},
        {State::recording, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        const TransportController::ControlStates states =
            TransportController::controlStates(c.state, c.recordPossible);
        SCOPED_TRACE(static_cast<int>(c.state));
        EXPECT_EQ(states.editing, c.editing);
        EXPECT_EQ(states.pause, c.pause);
        EXPECT_EQ(states.panic, c.panic);
        EXPECT_EQ(states.record, c.record);
    }
}

TEST(TransportController, WithoutAStartedEngineThereIsNoFrontAndStoppingIsHarmless)
{
    TransportController transport;
    EXPECT_EQ(transport.engine(), nullptr);
    transport.stopEngine();
    transport.stopEngine();
    EXPECT_EQ(transport.engine(), nullptr);
}

} // namespace
