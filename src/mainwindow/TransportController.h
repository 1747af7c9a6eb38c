#pragma once
// The transport side of the main window: the engine front with the object window and the two
// displays it writes into, which controls each transport state leaves enabled, and the track a
// recording goes into. The window's buttons and menu items call it; it owns nothing of the
// sequence.
#include "model/SongTracks.h"

#include <memory>

class IArveloFrontWindow;
class IArveloTextDisplay;
class IFrontOwner;
class IMidiTimerServices;
class IMidiTrack;
class IRealTimeMidi;
class IDisplayField;

class TransportController
{
  public:
    enum class State { idle, playing, recording };

    // What the transport leaves enabled in a state.
    struct ControlStates {
        // The file, edit and track menus, the positioning, file and bar-range buttons and the
        // grid's pop-up: nothing may edit what the engine is playing or recording.
        bool editing = true;
        bool pause = false;
        // Panic talks to the ports the engine is playing to.
        bool panic = true;
        // Recording rewinds and empties the armed track, so not while playing.
        bool record = true;
    };
    static ControlStates controlStates(State state, bool recordPossible);

    TransportController();
    TransportController(const TransportController&) = delete;
    TransportController& operator=(const TransportController&) = delete;
    ~TransportController();

    // Starts the engine front over the tracks and the connection; its clock and position texts
    // go to the two fields.
    void startEngine(const SongTracks& tracks, IRealTimeMidi& connection, IFrontOwner& owner,
                     IDisplayField* positionField, IDisplayField* clockField);
    // Stops the engine front and joins its threads, then drops its window and displays; the
    // tracks and the connection may go after this.
    void stopEngine();
    // Null when MIDI failed to start (or after stopEngine).
    IMidiTimerServices* engine() const { return m_Engine.get(); }
    // The track a recording goes into (null: none). It is the engine's record track, which the
    // engine keeps; without an engine (MIDI did not start) it is kept here in the engine's place,
    // so that arming a track still shows. The grid, which arms, sets it to none before its track
    // leaves the song.
    const IMidiTrack* recordTrack() const;
    void setRecordTrack(const IMidiTrack* track);
    // What the transport does, as the window's buttons and the engine's end of data left it.
    State state() const { return m_State; }
    void setState(State state) { m_State = state; }

  private:
    State m_State = State::idle;
    // The record track while there is no engine.
    const IMidiTrack* m_RecordTrackWithoutEngine = nullptr;
    // Declared before the front so that they outlive it.
    std::unique_ptr<IArveloFrontWindow> m_FrontWindow;
    std::unique_ptr<IArveloTextDisplay> m_PositionSink;
    std::unique_ptr<IArveloTextDisplay> m_ClockSink;
    std::unique_ptr<IMidiTimerServices> m_Engine;
};
