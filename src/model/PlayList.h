#pragma once
// What the engine keeps while it plays one track: the play list (one MidiMessage per event, in
// absolute ticks, naming the instance the track's port sends on), the play cursor walking it, the
// passes a looping track has made and its bar count. The track itself (its events, loop count,
// volume, mute and echo) is only read. The engine owns one per track of the song and rebuilds it
// when the song's document says the track changed.
//
// Threads. The engine's fill thread walks the cursor (nextMessage, advance, isFinished) while the
// engine plays; thread 1 builds, rewinds and moves it only while the engine is parked, and the
// engine's start and stop hand it over with a happens-before edge. The volume, mute and echo it
// reads from the track are atomic words that thread 1 may change at any time: a change applies to
// the next message handed out.
#include "midi/MidiMessage.h"
#include "model/MusicalTime.h"
#include "platform/ISequence.h"

#include <cstddef>
#include <cstdint>

class IMidiTrack;

class PlayList
{
  public:
    explicit PlayList(const IMidiTrack& track) : m_Track(&track) {}

    const IMidiTrack& track() const { return *m_Track; }

    // One message per event of the track (IMidiTrack::messageOf), at its absolute tick, with the
    // track's echo flag; `instance` is the instance the track's port sends on (0: the engine sends
    // to the output selected when the message goes out). The cursor keeps its index.
    void build(std::uint32_t instance);
    const ILinkedSequence<MidiMessage>& messages() const { return m_Messages; }
    // The 1-based index of the next message (beyond the last: the track has played out).
    int playIndex() const { return m_PlayIndex; }
    int loopsDone() const { return m_LoopsDone; }
    // The track's bars, as startAt last counted them.
    int barCount() const { return m_BarCount; }

    // Index 1, cursor on the first message, no passes done.
    void rewind();
    // Cursor on the message of the play index, and the bar count under the map.
    void startAt(const MeterMap& map);
    // Cursor on the first message in the bar or later: 0, or -1 (no events, or none that late).
    int seekBar(const MeterMap& map, int bar);
    // Cursor on the first message at `tick` or later (beyond the last when none is that late), with
    // `passesDone` passes of a looping track done.
    void placeAt(std::uint64_t tick, int passesDone);
    // 1 with the current message (note-on velocity scaled by the track's volume, the echo flag as
    // the track has it now); 0 when past the end or muted (a muted track still advances).
    int nextMessage(MidiMessage& out);
    void advance();
    // 1 when the track has nothing more to play at the playback's current bar; moves a looping
    // track back to its start.
    int isFinished(int currentBar);

  private:
    const IMidiTrack* m_Track;
    ILinkedSequence<MidiMessage> m_Messages;
    std::size_t m_Cursor = 0; // 0: on no message
    int m_PlayIndex = 1;
    int m_LoopsDone = 0;
    int m_BarCount = 0;
};
