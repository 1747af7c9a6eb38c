/*
 * Decides which transport controls each state leaves enabled and owns the engine front with its
 * window and two text displays, creating them together in startEngine and dropping them together
 * in stopEngine.
 */
#include "mainwindow/TransportController.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/IArveloSequencerConnection.h"

TransportController::ControlStates TransportController::controlStates(State state, bool recordPossible)
{
    switch (state) {
    case State::playing:
        return {false, true, false, false};
    case State::recording:
        return {false, false, true, recordPossible};
    case State::idle:
        break;
    }
    // Idle, and any value outside the enum, leaves editing and panic on, and record on only when
    // it is possible.
    return {true, false, true, recordPossible};
}

TransportController::TransportController() = default;

TransportController::~TransportController()
{
    stopEngine();
}

void TransportController::startEngine(const SongTracks& tracks, IRealTimeMidi& connection, IFrontOwner& owner,
                                      IDisplayField* positionField, IDisplayField* clockField)
{
    m_FrontWindow = std::make_unique<IArveloFrontWindow>();
    m_PositionSink = std::make_unique<IArveloTextDisplay>(positionField);
    m_ClockSink = std::make_unique<IArveloTextDisplay>(clockField);
    m_Engine = std::make_unique<IMidiTimerServices>(tracks, connection, owner, *m_FrontWindow);
    m_FrontWindow->setServices(m_Engine.get());
    m_Engine->setTimeDisplay(m_ClockSink.get());
    m_Engine->setBarsDisplay(m_PositionSink.get());
}

void TransportController::stopEngine()
{
    // The engine goes first because it was built over the front window and the displays, so they
    // must still exist while it is torn down.
    m_Engine.reset();
    m_FrontWindow.reset();
    m_ClockSink.reset();
    m_PositionSink.reset();
}

const IMidiTrack* TransportController::recordTrack() const
{
    // While an engine exists, its value is used and the field here is neither read nor updated.
    return m_Engine != nullptr ? m_Engine->recordTrack() : m_RecordTrackWithoutEngine;
}

void TransportController::setRecordTrack(const IMidiTrack* track)
{
    if (m_Engine != nullptr)
        m_Engine->setRecordTrack(track);
    else
        m_RecordTrackWithoutEngine = track;
}
