#pragma once
// Lends the rhythm editor's pattern to the sequence's playback engine: Play mutes every sequence
// track, appends a copy of the pattern at the song's division to the track list and starts the
// engine; Stop, or the end of the data, stops the engine before the track list changes again (the
// engine reads it while it plays), takes the copy out and gives every track back the mute it had
// when Play was pressed.
//
// The engine counts the song's ticks, and the pattern keeps its own division whatever the song's:
// the copy scales its times as Fill does, so that the pattern plays whole at any division. The
// song's division is that of its tracks (every track of a song has it); with no track the pattern
// plays at its own.
//
// Thread 1 only.
#include "platform/ISequence.h"

#include <memory>

class IEngineControl;
class IMidiTrack;

class PatternPlayback
{
  public:
    // engine may be null: the pattern then does not play.
    PatternPlayback(IEngineControl* engine, ISequence<IMidiTrack*>* tracks, IMidiTrack& pattern);
    PatternPlayback(const PatternPlayback&) = delete;
    PatternPlayback& operator=(const PatternPlayback&) = delete;
    ~PatternPlayback();

    bool canPlay() const { return m_Engine != nullptr && m_Tracks != nullptr; }
    bool isPlaying() const { return m_Playing; }
    // Nothing while playing or without an engine; true when it started.
    bool play();
    // Nothing while not playing.
    void stop();
    // The engine's end of data (it keeps posting it until it is stopped): as Stop.
    void endOfData() { stop(); }
    // The track in the track list while playing, else null.
    const IMidiTrack* lentTrack() const { return m_Playing ? m_Lent.get() : nullptr; }

  private:
    IEngineControl* m_Engine;
    ISequence<IMidiTrack*>* m_Tracks;
    IMidiTrack& m_Pattern;
    std::unique_ptr<IMidiTrack> m_Lent;
    bool m_Playing = false;
};
