#pragma once
// Lends the rhythm editor's pattern to the song's playback engine: Play lends the engine a copy of
// the pattern at the song's division, which it plays alone in place of the song, and starts it;
// Stop, or the end of the data, stops the engine before the copy is taken back (the engine reads
// the lent track while it plays). The song and its tracks' settings stay as they are.
//
// The engine counts the song's ticks, and the pattern keeps its own division whatever the song's:
// the copy scales its times as Fill does, so that the pattern plays whole at any division. The
// song's division is that of its tracks (every track of a song has it); with no track the pattern
// plays at its own.
//
// The pattern plays from bar 1 (the position display counts its bars). It ends at the bar line
// after its last event, or when the engine stops at the end of its data, whichever comes first.
// Taken back, the song stands where it stood before Play: its position, tempo and meter, and the
// main window's Play goes on from there.
//
// Thread 1 only.
#include <cstdint>
#include <memory>

class IEngineControl;
class IMidiTrack;
class ISongEditor;

class PatternPlayback
{
  public:
    // engine and song may be null: the pattern then does not play. Both outlive the playback.
    PatternPlayback(IEngineControl* engine, ISongEditor* song, IMidiTrack& pattern);
    PatternPlayback(const PatternPlayback&) = delete;
    PatternPlayback& operator=(const PatternPlayback&) = delete;
    ~PatternPlayback();

    bool canPlay() const { return m_Engine != nullptr && m_Song != nullptr; }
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
    // The track lent to the engine while playing, else null.
    const IMidiTrack* lentTrack() const { return m_Playing ? m_Lent.get() : nullptr; }

  private:
    IEngineControl* m_Engine;
    ISongEditor* m_Song;
    IMidiTrack& m_Pattern;
    std::unique_ptr<IMidiTrack> m_Lent;
    bool m_Playing = false;
    std::uint64_t m_EndTick = 0;
};
