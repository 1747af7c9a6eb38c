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
// The pattern ends at the bar line after its last event. The engine's end-of-data post is no end:
// the engine posts it in every cycle whose play queue is empty, and the muted song tracks, which
// move on silently with the music, are filled only a sixteenth ahead, so the queue runs dry again
// and again while the pattern still has notes to play. The song's own end stops the engine, which
// ends the pattern too. After the end the position stays where the pattern ended.
//
// Thread 1 only.
#include "platform/ISequence.h"

#include <cstdint>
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
    // The engine has stopped at the end of the song: as Stop.
    void endOfData() { stop(); }
    // On each post of the engine (its sixteenth-note tick, its end of data): ends the pattern once
    // the engine has stopped or the song has reached the bar line after the pattern's last event.
    // True when the pattern ended here.
    bool followEngine();
    // The song tick of the bar line at which the pattern ends (while playing).
    std::uint64_t endTick() const { return m_EndTick; }
    // The track in the track list while playing, else null.
    const IMidiTrack* lentTrack() const { return m_Playing ? m_Lent.get() : nullptr; }

  private:
    IEngineControl* m_Engine;
    ISequence<IMidiTrack*>* m_Tracks;
    IMidiTrack& m_Pattern;
    std::unique_ptr<IMidiTrack> m_Lent;
    bool m_Playing = false;
    std::uint64_t m_EndTick = 0;
};
