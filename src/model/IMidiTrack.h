#pragma once
// One track of the sequence: its events in time order, its settings (channel, port, volume, mute,
// loop, echo, text) and the chunk length the file writer puts in front of its events. Track 1 is
// the conductor track (channel -1). What the engine keeps while it plays the track (its play list,
// cursor and loop passes) is the engine's own (model/PlayList.h).
// A track shows nothing and sends nothing by itself: the windows show its settings, and an event
// played at once goes through the sender its caller gives.
//
// Event times are delta ticks at rest (a new, cleared or read track) or absolute ticks between
// makeAbsolute and makeDelta; the edits by time (insertEvent, removeEvents, deleteEvent) refuse
// with -1 on a delta track.
//
// Threads. The engine's fill thread reads the track through its play list while the engine plays:
// the rule that keeps this race-free:
//   - mute, volume and echo are atomic words: thread 1 may change them at any time (the mixer and
//     the grid's mute cell, through the song document's playSettings) and the change applies to
//     the next message handed out;
//   - thread 1 edits events only while the engine is stopped (the song's document refuses edits
//     while the transport runs), and the engine's start and stop hand the track over with a
//     happens-before edge (its gate semaphore);
//   - eventText reads events on the event list's loader thread while the list window, which
//     started it, offers no editing.
// No operation takes a lock.
#include "midi/MidiMessage.h"
#include "model/CEvent.h"
#include "model/MusicalTime.h"
#include "platform/ISequence.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class IEventTextSink;
class IMessageSender;
struct TrackSettings;

class IMidiTrack
{
  public:
    IMidiTrack(int number, int division);
    virtual ~IMidiTrack();
    // A copy holds the other's events and chunk length; its settings are the other's too.
    IMidiTrack(const IMidiTrack& other);
    // Copies the chunk length, the events with their time mode, mute, loop flag, channel and loop
    // count (a target with events is cleared first).
    IMidiTrack& operator=(const IMidiTrack& other);
    // Same chunk length and equal events.
    bool operator==(const IMidiTrack& other) const;

    // Plain accessors.
    int number() const { return m_Number; }
    void setNumber(int number) { m_Number = number; }
    std::uint32_t trackLength() const { return m_TrackLength; }
    ILinkedSequence<CEvent>& events() { return m_Events; }
    const ILinkedSequence<CEvent>& events() const { return m_Events; }
    std::size_t eventCount() const { return m_Events.numberOfElements(); }
    const std::string& text() const { return m_Text; }
    void setText(const std::string& text) { m_Text = text; }
    // The track's name as the file held it (the grid row shows it decoded): written back as it
    // was while the row still shows it.
    const std::string& nameBytes() const { return m_NameBytes; }
    void setNameBytes(const std::string& bytes) { m_NameBytes = bytes; }
    // The name its grid row shows and a save writes (nameBytes keeps the bytes the file held).
    const std::string& name() const { return m_Name; }
    void setName(const std::string& name) { m_Name = name; }
    // The transposition in semitones that the row shows: a setting of the track, which never
    // changes its notes.
    int transposition() const { return m_Transposition; }
    void setTransposition(int semitones) { m_Transposition = semitones; }
    // The absolute tick of the track's end as a file gave it (its End of track), so that a save
    // keeps the time after the last event; 0 when none. Events later than it end the track
    // themselves.
    std::uint32_t endTime() const { return m_EndTime; }
    void setEndTime(std::uint32_t tick) { m_EndTime = tick; }
    // The absolute tick of the last event.
    std::uint32_t lastEventTime() const;
    int channel() const { return m_Channel; }
    void setChannel(int channel) { m_Channel = channel; }
    // The 0-based port (-1: the default output), kept as it was set or read: a file may carry any
    // number. Who sends for the track names the instance behind it where the connection is known
    // (the engine's play list, the sender playEvent is given).
    int port() const { return m_Port; }
    void setPort(int port) { m_Port = port; }
    int volume() const { return m_Volume.load(std::memory_order_relaxed); }
    int isMuted() const { return m_Mute.load(std::memory_order_relaxed); }
    void setMute(int mute) { m_Mute.store(mute, std::memory_order_relaxed); }
    // Read by the fill thread with each message it takes, so a change counts from the next note on.
    int echo() const { return m_Echo.load(std::memory_order_relaxed); }
    void setEcho(int echo) { m_Echo.store(echo, std::memory_order_relaxed); }
    // loop count := n; loop := n > 0.
    void setLoopCount(int count);
    int loopCount() const { return m_LoopCount; }
    int isLooping() const { return m_Loop; }
    int division() const { return m_Division; }
    int isAbsolute() const { return m_Absolute; }

    // Settings with side effects.
    // volume := percent. No range check.
    void setVolume(int percent);
    // Every channel event gets the channel (0..15); channel := channel.
    void rechannel(int channel);
    void transpose(int semitones);
    // Removes every program change; unless program is -1, one program change (0xC0 + channel,
    // program) becomes the first event at time 0.
    void setProgram(int program);
    // The same for bank selects (controller 0).
    void setBank(int bank);
    // Data byte of the first program change, value of the first bank select; -1 when none.
    int program() const;
    int bank() const;
    // The program and bank the track starts with: those of the first program change and the first
    // bank select that come before its first note (in event order); -1 when none does.
    int startProgram() const;
    int startBank() const;
    // Sets what the track starts with and leaves every later program change and bank select as it
    // is. The one at the start changes its value in place, keeping its time and taking the
    // track's channel; -1 removes it (the events after it keep their times). A track that starts
    // with none gets one at time 0 on its channel: a bank select as its first event, a program
    // change right after a bank select at time 0 or else first.
    void setStartProgram(int program);
    void setStartBank(int bank);
    // A Text meta event with the string as the first event at time 0.
    void addText(const std::string& text);
    // 0x59 0x02 sf minor as the first event at time 0, when sf is -7..7 and minor 0 or 1.
    void addKeySignature(int sf, int minor);

    // Event list.
    // Appends a copy; the chunk length grows by the event's contribution.
    void addEvent(const CEvent& event);
    void append(const CEvent& event) { addEvent(event); }
    // Appends CEvent::fromMessage of the message (a system message is left out: it would be an
    // empty event); `runningStatus` is the stream's, as there.
    void addMessage(const MidiMessage& message, unsigned char& runningStatus);
    // Absolute mode only (else -1): inserts a copy at `time` after the events already at that
    // time, so a run of insertions keeps its order; returns its 1-based position.
    int insertEvent(const CEvent& event, int time);
    // Absolute mode only (else -1): removes every event whose first byte and kind match; returns
    // the number removed.
    int removeEvents(int firstByte, int kind);
    // Absolute mode only, position 1..count (else -1): removes the event; with closeGap set and the
    // event neither first nor last, every later event moves earlier by the distance from the
    // removed event to the next one. Returns 0.
    int deleteEvent(std::size_t position, int closeGap);
    // Copies the event under the event cursor: 1, or 0 when the cursor is on no event.
    int currentEvent(CEvent& event) const;
    void setEventCursor(std::size_t position) { m_EventCursor = position; }
    // First meta event of the type: 0x58 gives numerator and denominator (2^exponent), 0x59 sf and
    // minor flag; 0, or -1 when none (and for every other type, type 7 included). A meta event too
    // short for its type is passed over.
    int findMeta(int type, int& a, int& b) const;
    // First meta event of the type: 0x51 gives the beats per minute; type 7 gives 0 with nothing
    // set; -1 otherwise. A tempo event too short, or of tempo 0, is passed over.
    int findTempo(int type, int& bpm) const;
    // Appends a copy of the whole track after its last bar; returns the number appended.
    int repeat();
    // Removes all events and the end time; back to delta mode with the defaults (number, channel,
    // port, loop flag, text, name and division stay).
    void clear();
    void makeAbsolute();
    void makeDelta();
    // Recomputes the chunk length from the events, with the running-status rebate; equal to the
    // bytes the file writer writes for them (system-exclusive sizes as variable-length numbers,
    // empty events left out with their delta time moved to the next event).
    void computeLength();
    // Sends the event at the position (1..count; else nothing) at once through the sender, for
    // the track's port.
    void playEvent(int position, IMessageSender& sender) const;
    static int varLenSize(unsigned value);

    // The song the track belongs to: its maps and system-exclusive list (see MusicalTime.h). A
    // sequence points its tracks at its own; a track outside one carries one of its own, so this
    // is never null. A const track hands it out const.
    SongState& song() { return *m_Song; }
    const SongState& song() const { return *m_Song; }
    const std::shared_ptr<SongState>& songState() const { return m_Song; }
    void setSong(std::shared_ptr<SongState> song);

    // Musical time. The forms without a map work under the song's map, on thread 1 (or a worker
    // while no one edits the song); the engine passes the copy it plays from.
    // Ticks of the bar under the meter in force there.
    int ticksInBar(const MeterMap& map, int bar) const;
    int ticksInBar(int bar) const { return ticksInBar(m_Song->meterMap, bar); }
    // The meter in force at the bar; changes nothing.
    void meterAtBar(int bar, int& numerator, int& denominator) const;
    // Copies the first tempo-map entry of the bar: 0, or -1 when the bar has none.
    int tempoAtBar(int bar, CEvent& tempo) const;
    // Rebuild the song's maps from this (conductor, delta-mode) track: meter map first.
    // Time signatures with numerator 0, an exponent above 30 or fewer than 4 data bytes and tempo
    // events with fewer than 3 data bytes or tempo 0 are left out. Return the number of entries.
    int buildMeterMap();
    int buildTempoMap();
    // Bars of the track; an event exactly on a bar line counts in the bar before it.
    int barCount(const MeterMap& map) const;
    int barCount() const { return barCount(m_Song->meterMap); }
    ILinkedSequence<CEvent>& sysExList() { return m_Song->sysExList; }
    const ILinkedSequence<CEvent>& sysExList() const { return m_Song->sysExList; }

    // Defined with the file reader and writer: one "MTrk" chunk from or to a stream, and the event
    // list text. read gives what the chunk's records and name said to `shown` when it is not null.
    int read(std::istream& in, TrackSettings* shown = nullptr);
    void write(std::ostream& out);
    void eventText(IEventTextSink& sink) const;

    // The event-to-message rule shared by playEvent, the engine's play list and the event list's
    // Transmit; the message names instance 0: each caller sets the instance it sends from.
    MidiMessage messageOf(const CEvent& event) const;
    // An event's share of the chunk length without the running-status rebate.
    static std::uint32_t contribution(const CEvent& event);

  private:
    void addLength(std::uint64_t bytes);
    void subtractLength(std::uint64_t bytes);
    void removeWhere(bool (*match)(const CEvent&));
    static constexpr std::size_t noEvent = static_cast<std::size_t>(-1);
    // Position (0-based) of the first event that matches before the first note, or noEvent.
    std::size_t startEvent(bool (*match)(const CEvent&)) const;
    void removeAt(std::size_t index);
    void insertFirst(const CEvent& event);

    int m_Number;
    std::uint32_t m_TrackLength = 0;
    ILinkedSequence<CEvent> m_Events;
    std::size_t m_EventCursor = 0;
    int m_Absolute = 0;
    std::string m_Text;
    std::string m_NameBytes;
    std::string m_Name;
    int m_Transposition = 0;
    std::uint32_t m_EndTime = 0;
    std::atomic<int> m_Mute{0};
    std::atomic<int> m_Volume{100};
    int m_Loop = 0;
    std::atomic<int> m_Echo{0};
    int m_Division;
    int m_Channel = 1;
    int m_LoopCount = 0;
    int m_Port = -1;
    std::shared_ptr<SongState> m_Song;
};
