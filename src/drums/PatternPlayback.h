#pragma once
// Lends the rhythm editor's pattern to the sequence's playback engine: Play mutes every sequence
// track, appends the pattern track to the track list and starts the engine; Stop, or the end of the
// data, stops the engine before the track list changes again (the engine reads it while it
// plays), takes the pattern out and gives every track back the mute it had when Play was pressed.
//
// Thread 1 only.
#include "platform/ISequence.h"

class IEngineControl;
class IMidiTrack;

class PatternPlayback
{
  public:
    // engine may be null: the pattern then does not play.
    PatternPlayback(IEngineControl* engine, ISequence<IMidiTrack*>* tracks, IMidiTrack& pattern);
    PatternPlayback(const PatternPlayback&) = delete;
    PatternPlayback& operator=(const PatternPlayback&) = delete;

    bool canPlay() const { return m_Engine != nullptr && m_Tracks != nullptr; }
    bool isPlaying() const { return m_Playing; }
    // Nothing while playing or without an engine; true when it started.
    bool play();
    // Nothing while not playing.
    void stop();
    // The engine's end of data (it keeps posting it until it is stopped): as Stop.
    void endOfData() { stop(); }

  private:
    IEngineControl* m_Engine;
    ISequence<IMidiTrack*>* m_Tracks;
    IMidiTrack& m_Pattern;
    bool m_Playing = false;
};
