#pragma once
// The engine front: the transport and the song's timing, through which the main window and the
// other windows drive playback and recording. It owns the engine, keeps the musical position (bar,
// beat, tick) and the song's time, handles the command ids that the engine posts, forwards tempo
// and time-signature changes to its owner, and hands a kept take to the song's owner. Its
// metronome (Metronome.h) clicks on the engine's quarter notes, and its displays
// (TransportDisplays.h) show the position and the clock.
//
// Everything here runs on thread 1; the metronome's click runs on the engine's cycle thread. The
// front's object window (its command queue and 100 ms clock timer) and its owner are interfaces
// (EngineNotifier.h), so the front itself knows no window system.
#include "engine/EngineNotifier.h"
#include "engine/IMidiTimerEngine.h"
#include "engine/Metronome.h"
#include "engine/TransportDisplays.h"
#include "midi/MidiMessage.h"
#include "model/MusicalTime.h"
#include "model/PlayList.h"
#include "model/SongTracks.h"
#include "model/Take.h"
#include "platform/ISequence.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IRealTimeMidi;
class IMidiTrack;

class IMidiTimerServices
{
  public:
    static constexpr const char* kKeepTakeQuestion = "Do you want to keep the take?";
    static constexpr const char* kNothingRecordedText = "Nothing was recorded. The track is as it was.";
    static constexpr const char* kNoInputPortText =
        "Nothing was recorded: no input port is selected. Choose one on the Connections page of "
        "Settings > General. The track is as it was.";

    // `window` delivers posted ids to command() and clock expiries to timerTick() on thread 1;
    // `owner` receives the forwarded commands and the keep-the-take question. Both, the track list
    // and the connection must outlive the front. `threads` is
    // Threads::manual only in tests that drive the engine's cycle and fill themselves.
    IMidiTimerServices(SongTracks trackList, IRealTimeMidi& connection, IFrontOwner& owner,
                       IFrontWindow& window,
                       IMidiTimerEngine::Threads threads = IMidiTimerEngine::Threads::started);
    // Stops playing and recording, deletes the metronome and the engine (joining its threads).
    ~IMidiTimerServices();
    IMidiTimerServices(const IMidiTimerServices&) = delete;
    IMidiTimerServices& operator=(const IMidiTimerServices&) = delete;

    // Transport.
    void play();
    void record();
    void stop();
    // Ends a recording and asks the owner whether to keep the take. A kept take ends every note
    // still held where the recording stopped; a take not kept takes the tempos set while it
    // recorded with it, and the song's tempo where the position stands is in force again.
    void stopRecording();
    // The take of the last recording when the user kept it, once: the song's owner puts it into
    // the song (model/Take.h). A take that was dropped, or that brought nothing, gives nothing,
    // and the song stays as it was.
    std::optional<Take> keptTake();
    void pause();
    void rewind();
    // Forward (1) and Back (-1) by one bar: 0, or -1 when it rewound or no track has that bar.
    int moveBars(int n);
    void goToEnd();
    // For a new or opened sequence: the play lists built afresh, every cursor at the start (a
    // track still lent is taken back first, and the old song's place is forgotten).
    void reset();
    // What the engine plays follows the song (thread 1, while the transport is stopped; the song's
    // document has them called after its edits, followTracks first when tracks came or went). The
    // track's play list is built again from its events and settings and its bar count recounted.
    // After each of them the lists stand where the song stands, as they are now: nothing stays
    // queued of what they were, and each cursor is on the first message the playback has not
    // played yet (at the position after a move or rewind, after it where a playback stopped), so
    // that Play goes on from there with each message at its own time. (While a track is lent, what
    // these and followSong are told reaches the song when it is taken back.)
    void rebuild(const IMidiTrack& track);
    // Tracks came or went: every track has its play list, in track order (a new track's built),
    // and the lists of tracks that went are gone.
    void followTracks();
    // The play lists, one per track in track order.
    const std::vector<PlayList>& playLists() const { return m_PlayLists; }
    // A track that is no track of the song (the rhythm editor's pattern) plays alone, in place of
    // the song, until it is taken back: the engine plays its list only, from its start (bar 1, in
    // the tempo and meter the song begins in), and the song's tracks and their settings stay as
    // they are. Meanwhile the transport and the position display are the lent track's. Thread 1,
    // while the transport is stopped (a paused playback ends, as at a move).
    void lend(const IMidiTrack& track);
    // Stops the lent track if it plays and gives the engine the song back where the song stood
    // when the track was lent: the position and clock shown, what the engine had queued of it,
    // and the tempo and meter then in force (the owner is told of each that the lent track left
    // changed). Play then goes on from there, each message at its own time.
    void takeBack();
    // The song's tempo or meter map changed while the transport is stopped: the front takes the
    // song's opening tempo and meter (its first tempo and time signature; 120 and 4/4 without) as
    // its own, as a file read gives them, plays under the new meters from where the song stands
    // (its lists placed as after rebuild), shows that place in the song's bars as they are now, and
    // enters the tempo and meter in force there, so that neither a tempo typed earlier nor a meter
    // the song no longer has outlives the change. Does nothing while playing, paused or recording.
    void followSong();

    // Settings.
    void setRewindAfterStop(int flag) { m_RewindAfterStop = flag != 0 ? 1 : 0; }
    // Whether playback and recording count in and click.
    void setMetronomeModes(int playback, int record);
    void setBarsDisplay(ITextDisplay* window) { m_Displays.setPositionDisplay(window); }
    void setTimeDisplay(ITextDisplay* window) { m_Displays.setTimeDisplay(window); }
    void setCountoff(int n);
    void setTimerSensitivity(int milliseconds);
    void setDivision(int ticksPerQuarter);
    void setMeter(int numerator, int denominator);
    void setTempo(int beatsPerMinute);
    void setThruFilter(int channel, int velocity);
    void setThru(int n);
    void setEcho(int flag);
    void setEndlessLoop(int flag);
    // The track a recording goes into: the track at the position, or the track itself, when it is
    // one of the song's; anything else (-1, null) records into none.
    void setRecordTrack(int position);
    void setRecordTrack(const IMidiTrack* track);

    // Queries.
    int beatsPerMinute() const;
    void meter(int& numerator, int& denominator) const;
    int division() const;
    int tempo() const { return m_TempoBpm; }
    // The track a recording goes into; null for none (also once the track left the song).
    const IMidiTrack* recordTrack() const { return m_RecordTrack; }
    int allTracksEnded();

    void resetPosition();
    void resetDisplays();
    // One note-off per sounding note (on the instance it sounds on), each in its own send. Does
    // nothing while the engine plays.
    void allNotesOff();

    // The object window's command handler: every id is reported as handled.
    bool command(int id);
    // Every 100 ms while playing (the clock timer).
    void timerTick();
    void sixteenthTick();
    // Shows on the clock the time the song takes to the start of `bar`.
    void showTimeAtBar(int bar);

    IMidiTimerEngine& engine() { return *m_Engine; }
    const IMidiTimerEngine& engine() const { return *m_Engine; }
    Metronome& metronome() { return *m_Metronome; }
    const Metronome& metronome() const { return *m_Metronome; }
    std::string positionText() const { return TransportDisplays::positionText(m_Bar, m_Beat, m_Tick); }
    std::string timeText() const { return m_Displays.timeText(); }

    // What the front stands at (thread 1).
    struct Status {
        bool playing = false;
        bool recording = false;
        // The position shown: bar, beat and the sixteenth within the beat (from 1).
        int bar = 1;
        int beat = 1;
        int tick = 0;
        // The metronome: on, and whether it clicks as a MIDI note or as a wave.
        bool metronomeOn = false;
        bool midiClick = false;
        bool waveClick = false;
        // Quarter notes counted in, and whether playback and recording count in and click.
        int countoff = 0;
        bool metronomeInPlayback = false;
        bool metronomeInRecord = false;
        bool rewindAfterStop = false;
        // No take with input has been kept since the sequence was made or opened.
        bool freshSequence = true;
    };
    Status status() const;

  private:
    void setUp(IMidiTimerEngine::Threads threads);
    void writePosition() { m_Displays.showPosition(m_Bar, m_Beat, m_Tick); }
    // Gives the engine a copy of the song's meter map (the conductor track's song) to play and
    // count bars under, after parking its threads: at every start, rewind and move.
    void takeMeters();
    // Musical time of the song: the meter of a bar is the copy of the conductor's meter map the
    // engine plays under, or while it is empty the meter set through setMeter; bar starts are
    // counted from it.
    Meter meterOfBar(int bar) const;
    std::uint64_t ticksBeforeBar(int bar) const;
    // The song's time in microseconds at `tick` and the tempo in force just before it: from the
    // tempo set through setTempo, through every tempo event of the conductor before `tick`.
    std::uint32_t songTimeAt(std::uint64_t tick, double& microseconds) const;
    // Puts the tempo and meter in force at a position (the start of `bar`, at `tick`) into the
    // engine and tells the owner when they change, so that the playback from there starts as the
    // song has it there.
    void enterTempoAndMeterAt(int bar, std::uint64_t tick);
    // The meter part of it: the front's and the engine's meter become that of `bar`, or `meter`.
    void enterMeterOf(int bar);
    void enterMeter(const Meter& meter);
    // Puts this tempo and meter into the engine, telling the owner of each that changes.
    void enterTempoAndMeter(std::uint32_t tempoMicroseconds, const Meter& meter);
    // The lists the engine plays: the lent track's while one is lent, else the song's.
    std::vector<PlayList>& playedLists() { return m_Lent.empty() ? m_PlayLists : m_Lent; }
    // The song's lists changed: the engine goes on over them from the first tick it has not played
    // (see rebuild). A paused playback ends, as at a move.
    void placeAtSong();
    // The position shown after the meters changed: that of the song tick the engine stands at, in
    // the song's bars as they are now (nothing changes while the shown bar still begins where it
    // did).
    void showPositionOfSong();
    // Beat and tick shown for `offset` ticks into a bar of `meter`.
    void showOffset(const Meter& meter, std::uint64_t offset);

    // The transport (thread 1 writes them; atomics, so that any thread may ask).
    std::atomic<int> m_Recording{0};
    std::atomic<int> m_Playing{0};
    // Settings (thread 1).
    int m_MetronomeInPlayback = 0;
    int m_MetronomeInRecord = 0;
    int m_Countoff = 0;
    int m_RewindAfterStop = 0;
    int m_TempoBpm = 120;
    // The tempo set through setTempo when the take began: a take that is not kept takes the
    // tempos set while it recorded with it.
    int m_TempoBeforeTake = 120;
    // Recording (thread 1): the end of the data seen, whether a take with input was kept, the take
    // being recorded (its meter, tempo and tempo changes) and the last one kept.
    int m_EndReached = 0;
    int m_FreshSequence = 1;
    Take m_Take;
    std::optional<Take> m_KeptTake;
    // The position shown (thread 1), and the displays it and the clock are written to.
    TransportDisplays m_Displays;
    int m_Bar = 1;
    int m_Beat = 1;
    int m_Tick = 0;
    // The meter in force: that of the time signatures played, or setMeter's.
    int m_MeterNumerator = 4;
    int m_MeterDenominator = 4;

    const SongTracks m_Tracks;
    IRealTimeMidi& m_Connection;
    const IMidiTrack* m_RecordTrack = nullptr;
    // What the engine plays of each track, handed to the engine while its threads are parked, or
    // the one list of a lent track, which it plays instead while it is lent.
    std::vector<PlayList> m_PlayLists;
    std::vector<PlayList> m_Lent;
    // Where the song stood when a track was lent (the engine keeps what it had queued of it).
    struct SongPlace {
        int bar = 1;
        int beat = 1;
        int tick = 0;
        std::uint64_t barStartTick = 0;
        long long clockMs = 0;
        std::uint32_t tempoMicroseconds = 500000;
        Meter meter;
    };
    SongPlace m_SongPlace;
    // What the song's document told while a track was lent: its lists or its maps changed.
    bool m_SongListsChangedWhileLent = false;
    bool m_SongMapsChangedWhileLent = false;
    IFrontOwner& m_Owner;
    IFrontWindow& m_Window;
    std::unique_ptr<IMidiTimerEngine> m_Engine;
    // Made with the engine, which sends its clicks; it goes before the engine.
    std::unique_ptr<Metronome> m_Metronome;
    bool m_Paused = false;
    // The song tick at which the shown bar began.
    std::uint64_t m_BarStartTick = 0;
    // The meter set through setMeter (the meter field); m_MeterNumerator and m_MeterDenominator
    // follow the time signatures played.
    Meter m_FieldMeter;
};
