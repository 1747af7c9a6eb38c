#include "engine/IMidiTimerServices.h"

#include "engine/ConnectionPorts.h"
#include "midi/IRealTimeMidi.h"
#include "model/CEvent.h"
#include "model/IMidiTrack.h"
#include "model/MidiUtil.h"
#include "model/PlayList.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

IMidiTimerServices::IMidiTimerServices(SongTracks trackList, IRealTimeMidi& connection, IFrontOwner& owner,
                                       IFrontWindow& window, IMidiTimerEngine::Threads threads)
    : m_Tracks(trackList), m_Connection(connection), m_Owner(owner), m_Window(window)
{
    setUp(threads);
}

void IMidiTimerServices::setUp(IMidiTimerEngine::Threads threads)
{
    m_Tick = 0;
    m_Engine = std::make_unique<IMidiTimerEngine>(m_Connection, 1, threads);
    m_Metronome = std::make_unique<Metronome>(m_Connection, *m_Engine);
    m_EndReached = 0;
    m_MeterNumerator = 4;
    m_MeterDenominator = 4;
    setTempo(120);
    setTimerSensitivity(5);
    m_Recording = 0;
    m_Playing = 0;
    resetPosition();
    m_FreshSequence = 1;
    m_Engine->addListener(&m_Window);
    m_Engine->setQuarterClick(m_Metronome.get());
    m_Engine->setPlayLists(&m_PlayLists);
    followTracks();
    for (PlayList& list : m_PlayLists)
        list.rewind();
}

IMidiTimerServices::~IMidiTimerServices()
{
    stop();
    stopRecording();
    m_Engine->halt();
    m_Engine->setQuarterClick(nullptr);
    m_Metronome.reset();
    m_Engine.reset();
    if (m_Window.isClockTimerStarted())
        m_Window.stopClockTimer();
}

// --- Transport ----------------------------------------------------------------------------------

void IMidiTimerServices::play()
{
    // Play while recording would turn the recording off under the user's hands.
    if (m_Playing.load() == 1 || m_Recording.load() == 1)
        return;
    m_Engine->setCountoff(m_MetronomeInPlayback == 1 ? m_Countoff : 0);
    m_Metronome->setRunning(true);
    takeMeters();
    m_Engine->start(0);
    m_Paused = false;
    m_Window.startClockTimer(100);
    m_Playing = 1;
}

void IMidiTimerServices::record()
{
    if (m_Recording.load() == 1 || m_Playing.load() == 1)
        return;
    rewind();
    m_KeptTake.reset();
    // The song changes only when the take is kept, and then by its owner: the take carries the
    // meter and tempo it is recorded in, and the tempos the user sets while it records.
    m_Take = Take{};
    m_Take.meter = Meter{m_MeterNumerator, m_MeterDenominator};
    m_Take.tempo = m_Engine->status().tempoMicroseconds;
    m_TempoBeforeTake = m_TempoBpm;
    m_Engine->setCountoff(m_MetronomeInRecord == 1 ? m_Countoff : 0);
    m_Metronome->setRunning(true);
    takeMeters();
    m_Engine->start(1);
    m_Recording = 1;
}

void IMidiTimerServices::stop()
{
    // A stop while paused ends the paused playback too: its notes still sound.
    if (m_Playing.load() == 1 || m_Paused) {
        if (m_Window.isClockTimerStarted())
            m_Window.stopClockTimer();
        m_Engine->halt();
        m_Engine->endRecording();
        m_Playing = 0;
        m_Paused = false;
        m_Metronome->stopWave();
        m_Metronome->setRunning(false);
        allNotesOff();
        if (m_RewindAfterStop == 1)
            rewind();
    }
    // Notes played through MIDI thru end too, playing or not.
    m_Engine->endThruNotes();
    m_EndReached = 0;
}

void IMidiTimerServices::stopRecording()
{
    if (m_Recording.load() == 0)
        return;
    m_Engine->halt();
    m_Engine->endRecording();
    stop();
    m_Metronome->stopWave();
    allNotesOff();
    std::vector<MidiMessage> recorded = m_Engine->recordedTake();
    const std::uint64_t end = m_Engine->takeEndTick();
    m_Engine->clearTake();
    // An empty take would only empty the armed track: there is nothing to ask about.
    bool keep = false;
    if (recorded.empty())
        m_Owner.tellNothingRecorded(m_Connection.inputInstance() == 0 ? kNoInputPortText
                                                                      : kNothingRecordedText);
    else
        keep = m_Owner.askKeepTake(kKeepTakeQuestion);
    if (keep) {
        // A key still held at Stop ends with the take.
        endSoundingNotes(recorded, end);
        m_Take.messages = std::move(recorded);
        m_KeptTake = std::move(m_Take);
        if (m_Engine->status().messagesReceived > 0)
            m_FreshSequence = 0;
    }
    m_Take = Take{};
    m_Recording = 0;
    if (!keep) {
        // The tempos set while recording went with the take: the song's tempo where the position
        // stands is in force again, and the owner shows it.
        if (m_TempoBpm != m_TempoBeforeTake) {
            m_TempoBpm = m_TempoBeforeTake;
            m_Engine->setStartTempo(static_cast<std::uint32_t>(60000000 / m_TempoBpm));
        }
        enterTempoAndMeterAt(m_Bar, m_Engine->songTick());
    }
    // The armed track was left out of the playback: its list, like the others, goes on from where
    // the recording stopped.
    placeAtSong();
}

std::optional<Take> IMidiTimerServices::keptTake()
{
    std::optional<Take> take = std::move(m_KeptTake);
    m_KeptTake.reset();
    return take;
}

void IMidiTimerServices::pause()
{
    if (m_Playing.load() == 1) {
        m_Engine->pauseCycle();
        m_Playing = 0;
        m_Paused = true;
        m_Metronome->setRunning(false);
        if (m_Window.isClockTimerStarted())
            m_Window.stopClockTimer();
        // Nothing sounds on while paused; the notes that were sounding are not sounded again.
        allNotesOff();
    } else if (m_Paused) {
        // Only a paused playback continues: a pause at rest would run the cycle without a start.
        m_Paused = false;
        m_Metronome->setRunning(true);
        m_Playing = 1;
        m_Engine->resumeCycle();
        m_Window.startClockTimer(100);
    }
}

void IMidiTimerServices::rewind()
{
    if (m_Playing.load() == 1)
        return;
    resetDisplays();
    m_Engine->halt();
    if (m_Paused) {
        allNotesOff();
        m_Paused = false;
    }
    m_Engine->resetPosition();
    takeMeters();
    for (PlayList& list : playedLists())
        list.rewind();
    resetPosition();
    // A playback that stopped after a tempo or meter change must not begin the song in it.
    enterTempoAndMeterAt(1, 0);
}

int IMidiTimerServices::moveBars(int n)
{
    if (m_Playing.load() == 1 || m_Recording.load() == 1)
        return -1;
    if (m_Bar + n <= 0) {
        rewind();
        return -1;
    }
    m_Engine->halt();
    takeMeters();
    const int target = m_Bar + n;
    // Only a bar that some track has a message in (or after) is moved to; else nothing changes,
    // and Play goes on where the song stands.
    const std::uint64_t targetTick = ticksBeforeBar(target);
    const bool accepted = std::any_of(playedLists().begin(), playedLists().end(), [&](const PlayList& list) {
        return !list.messages().isEmpty() && list.messages().lastElement().time >= targetTick;
    });
    if (!accepted)
        return -1;
    if (m_Paused) {
        allNotesOff();
        m_Paused = false;
    }
    m_Bar = target;
    m_Beat = 1;
    m_Tick = 0;
    writePosition();
    m_Engine->clearQueues();
    // Stale tick counters would send the first message of the new bar early.
    m_Engine->clearCounters();
    showTimeAtBar(m_Bar);
    m_BarStartTick = targetTick;
    m_Engine->setSongPosition(m_BarStartTick);
    // Each list from the bar's first tick on, a looping track's in the pass it plays there.
    m_Engine->placeListsAt(m_BarStartTick);
    enterTempoAndMeterAt(m_Bar, m_BarStartTick);
    return 0;
}

void IMidiTimerServices::goToEnd()
{
    if (m_Playing.load() == 1 || m_Recording.load() == 1)
        return;
    m_Engine->halt();
    if (m_Paused) {
        // As for the other moves: the paused playback ends here, and its notes with it.
        allNotesOff();
        m_Paused = false;
    }
    m_Engine->clearQueues();
    m_Engine->clearCounters();
    takeMeters();
    const MeterMap& meters = m_Engine->meters();
    int bars = 0;
    for (PlayList& list : playedLists()) {
        list.rewind();
        bars = std::max(bars, list.track().barCount(meters));
    }
    // The end of the song: the last sixteenth of its last bar, as a playback to the end shows it
    // (the start, for a sequence without events).
    m_Bar = std::max(1, bars);
    m_BarStartTick = ticksBeforeBar(m_Bar);
    if (bars > 0) {
        const Meter last = meterOfBar(m_Bar);
        showOffset(last,
                   static_cast<std::uint64_t>(ticksPerBar(last, m_Engine->status().ticksPerQuarter)) - 1);
    } else {
        m_Beat = 1;
        m_Tick = 0;
    }
    writePosition();
    // Play after a fast forward continues from the end (nothing is left to play), not from a
    // start that the position no longer shows.
    showTimeAtBar(bars + 1);
    for (PlayList& list : playedLists())
        list.seekBar(meters, bars + 1);
    m_Engine->setSongPosition(ticksBeforeBar(bars + 1));
    // A take recorded from the end clicks and counts in the song's tempo and meter there, and the
    // fields show them, as after any other move.
    enterTempoAndMeterAt(m_Bar, ticksBeforeBar(bars + 1));
}

void IMidiTimerServices::reset()
{
    if (m_Playing.load() == 1 || m_Recording.load() == 1)
        return;
    // A new song is not played from where the old one stood.
    takeBack();
    m_Engine->halt();
    m_Engine->clearQueues();
    m_Engine->setEcho(false);
    resetDisplays();
    rewind();
    m_FreshSequence = 1;
    m_EndReached = 0;
    // Every list is made afresh, once, naming the instances behind the tracks' ports as the
    // connection has them now: none is kept for a new track that happens to stand where an old
    // one stood.
    m_PlayLists.clear();
    followTracks();
}

void IMidiTimerServices::followTracks()
{
    if (m_Playing.load() == 1 || m_Recording.load() == 1)
        return;
    // The fill thread walks the lists: it is parked while they change.
    m_Engine->halt();
    std::vector<PlayList> lists;
    lists.reserve(m_Tracks.numberOfElements());
    for (const IMidiTrack* track : m_Tracks) {
        const auto kept = std::find_if(m_PlayLists.begin(), m_PlayLists.end(),
                                       [track](const PlayList& list) { return &list.track() == track; });
        if (kept != m_PlayLists.end()) {
            lists.push_back(std::move(*kept));
            continue;
        }
        PlayList& made = lists.emplace_back(*track);
        made.build(connectionports::playListInstance(m_Connection, track->port()));
        made.startAt(m_Engine->meters());
    }
    m_PlayLists = std::move(lists);
    // A deleted record track is recorded into no more.
    if (m_RecordTrack != nullptr && !m_Tracks.contains(*m_RecordTrack)) {
        m_RecordTrack = nullptr;
        m_Engine->setRecordTrack(nullptr);
    }
    placeAtSong();
}

void IMidiTimerServices::lend(const IMidiTrack& track)
{
    if (m_Playing.load() == 1 || m_Recording.load() == 1)
        return;
    m_Engine->halt();
    if (m_Paused) {
        allNotesOff();
        m_Paused = false;
    }
    if (m_Lent.empty()) {
        // The song's lists stay where they are; the engine keeps what it had queued of them.
        m_SongPlace = SongPlace{m_Bar,
                                m_Beat,
                                m_Tick,
                                m_BarStartTick,
                                m_Displays.milliseconds(),
                                m_Engine->status().tempoMicroseconds,
                                Meter{m_MeterNumerator, m_MeterDenominator}};
        m_Engine->keepPlace();
    } else {
        // Another loan in place of this one: the song's place is the one kept at the first.
        m_Engine->resetPosition();
    }
    m_Lent.clear();
    PlayList& list = m_Lent.emplace_back(track);
    list.build(connectionports::playListInstance(m_Connection, track.port()));
    list.rewind();
    list.startAt(track.song().meterMap);
    m_Engine->setPlayLists(&m_Lent);
    // The lent track plays from bar 1, and the display counts its bars.
    resetDisplays();
    resetPosition();
    takeMeters();
    enterTempoAndMeterAt(1, 0);
}

void IMidiTimerServices::takeBack()
{
    if (m_Lent.empty())
        return;
    if (m_Playing.load() == 1 || m_Paused)
        stop();
    m_Engine->halt();
    m_Engine->setPlayLists(&m_PlayLists);
    m_Lent.clear();
    m_Engine->returnToKeptPlace();
    takeMeters();
    m_EndReached = 0;
    m_Bar = m_SongPlace.bar;
    m_Beat = m_SongPlace.beat;
    m_Tick = m_SongPlace.tick;
    m_BarStartTick = m_SongPlace.barStartTick;
    writePosition();
    m_Displays.showTime(m_SongPlace.clockMs);
    enterTempoAndMeter(m_SongPlace.tempoMicroseconds, m_SongPlace.meter);
    // What the song's document told meanwhile reaches the song now.
    const bool listsChanged = std::exchange(m_SongListsChangedWhileLent, false);
    if (std::exchange(m_SongMapsChangedWhileLent, false))
        followSong();
    else if (listsChanged)
        placeAtSong();
}

void IMidiTimerServices::rebuild(const IMidiTrack& track)
{
    if (m_Playing.load() == 1 || m_Recording.load() == 1)
        return;
    // The fill thread walks the lists: it is parked while one changes.
    m_Engine->halt();
    for (PlayList& list : m_PlayLists) {
        if (&list.track() != &track)
            continue;
        list.build(connectionports::playListInstance(m_Connection, track.port()));
        // The bar count follows the edit.
        list.startAt(m_Engine->meters());
    }
    placeAtSong();
}

void IMidiTimerServices::placeAtSong()
{
    if (!m_Lent.empty()) {
        // The song is set aside: its lists are placed when it comes back.
        m_SongListsChangedWhileLent = true;
        return;
    }
    m_Engine->halt();
    if (m_Paused) {
        // As at a move: the paused playback ends here, and its notes with it.
        allNotesOff();
        m_Paused = false;
    }
    // What was queued of the lists before they changed goes; each list, as it is now, goes on
    // from the first tick the playback has not played yet, whether the song was moved there or
    // stopped there.
    takeMeters();
    m_Engine->placeListsAt(m_Engine->firstTickToPlay());
}

void IMidiTimerServices::showPositionOfSong()
{
    const std::uint64_t song = m_Engine->songTick();
    // Where the shown bar begins under the meters the engine plays now: when it still begins
    // there, the bar lines did not move.
    if (ticksBeforeBar(m_Bar) == m_BarStartTick)
        return;
    const int division = std::max(1, m_Engine->status().ticksPerQuarter);
    int bar = 1;
    std::uint64_t barStart = 0;
    const MeterMap& meters = m_Engine->meters();
    if (meters.isEmpty()) {
        const auto barTicks = static_cast<std::uint64_t>(ticksPerBar(m_FieldMeter, division));
        bar = static_cast<int>(std::min<std::uint64_t>(song / barTicks + 1, INT_MAX));
        barStart = song / barTicks * barTicks;
    } else {
        BarWalker walker(meters, division);
        walker.advance(song);
        bar = walker.bar();
        barStart = song - walker.offset();
    }
    const bool onBarLine = song == barStart && m_Tick == 0;
    m_Bar = bar;
    m_BarStartTick = barStart;
    if (onBarLine) {
        m_Beat = 1;
        m_Tick = 0;
    } else {
        showOffset(meterOfBar(bar), song - barStart);
    }
    writePosition();
}

void IMidiTimerServices::followSong()
{
    if (m_Playing.load() == 1 || m_Recording.load() == 1 || m_Paused)
        return;
    if (!m_Lent.empty()) {
        // The song is set aside: it follows its maps when it comes back.
        m_SongMapsChangedWhileLent = true;
        return;
    }
    const IMidiTrack* conductor = m_Tracks.isEmpty() ? nullptr : m_Tracks.elementAtPosition(1);
    int bpm = 0;
    if (conductor == nullptr || conductor->findTempo(0x51, bpm) != 0 || bpm < 1)
        bpm = 120;
    int numerator = 4;
    int denominator = 4;
    if (conductor == nullptr || conductor->findMeta(0x58, numerator, denominator) != 0) {
        numerator = 4;
        denominator = 4;
    }
    setMeter(numerator, denominator);
    setTempo(bpm);
    // A looping track's passes are as long as its bars under the new meters.
    m_Engine->halt();
    takeMeters();
    for (PlayList& list : m_PlayLists)
        list.startAt(m_Engine->meters());
    placeAtSong();
    // The song stands where it stood, in the bars and at the tempo the song now has there.
    showPositionOfSong();
    enterTempoAndMeterAt(m_Bar, m_Engine->firstTickToPlay());
}

// --- Settings -----------------------------------------------------------------------------------

void IMidiTimerServices::setMetronomeModes(int playback, int record)
{
    m_MetronomeInPlayback = playback;
    m_MetronomeInRecord = record;
}

void IMidiTimerServices::setCountoff(int n)
{
    m_Countoff = std::max(0, n);
    m_Engine->setCountoff(m_Countoff);
}

void IMidiTimerServices::setTimerSensitivity(int milliseconds)
{
    m_Engine->setPeriod(milliseconds);
}

void IMidiTimerServices::setDivision(int ticksPerQuarter)
{
    m_Engine->setDivision(ticksPerQuarter);
}

void IMidiTimerServices::setMeter(int numerator, int denominator)
{
    if (numerator < 1 || denominator < 1 || denominator > 64 || (denominator & (denominator - 1)) != 0)
        return;
    m_MeterNumerator = numerator;
    m_MeterDenominator = denominator;
    m_FieldMeter = Meter{numerator, denominator};
    m_Engine->setMeter(numerator, denominator);
}

void IMidiTimerServices::setTempo(int bpm)
{
    if (bpm < 1)
        return;
    m_TempoBpm = bpm;
    m_Engine->setMeter(m_MeterNumerator, m_MeterDenominator);
    m_Engine->setTempo(bpm);
    // A tempo set while recording is part of the take: it goes into track 1 if the take is kept.
    if (m_Recording.load() == 1)
        m_Take.tempoChanges.push_back(m_Engine->status().tempoMicroseconds);
    m_Engine->setStartTempo(static_cast<std::uint32_t>(60000000 / bpm));
}

void IMidiTimerServices::setThruFilter(int channel, int velocity)
{
    m_Engine->setThruFilter(channel, velocity);
}

void IMidiTimerServices::setThru(int n)
{
    m_Engine->setThru(n > 0);
}

void IMidiTimerServices::setEcho(int flag)
{
    m_Engine->setEcho(flag != 0);
}

void IMidiTimerServices::setEndlessLoop(int flag)
{
    m_Engine->setEndlessLoop(flag != 0);
}

void IMidiTimerServices::setRecordTrack(int position)
{
    const IMidiTrack* track = nullptr;
    if (position > 0 && static_cast<std::size_t>(position) <= m_Tracks.numberOfElements())
        track = m_Tracks.elementAtPosition(static_cast<std::size_t>(position));
    setRecordTrack(track);
}

void IMidiTimerServices::setRecordTrack(const IMidiTrack* track)
{
    if (track != nullptr && !m_Tracks.contains(*track))
        track = nullptr;
    m_RecordTrack = track;
    m_Engine->setRecordTrack(track);
}

// --- Queries ------------------------------------------------------------------------------------

int IMidiTimerServices::beatsPerMinute() const
{
    return static_cast<int>(60000000u / std::max<std::uint32_t>(1, m_Engine->status().tempoMicroseconds));
}

void IMidiTimerServices::meter(int& numerator, int& denominator) const
{
    numerator = m_MeterNumerator;
    denominator = m_MeterDenominator;
}

int IMidiTimerServices::division() const
{
    return m_Engine->status().ticksPerQuarter;
}

int IMidiTimerServices::allTracksEnded()
{
    // While the engine runs the play cursors are the fill thread's: ask the engine what its last
    // fill found.
    if (m_Playing.load() == 1 || m_Recording.load() == 1 || m_Paused)
        return m_Engine->allTracksExhausted() ? 1 : 0;
    for (PlayList& list : playedLists())
        if (list.isFinished(m_Bar) == 0)
            return 0;
    return 1;
}

IMidiTimerServices::Status IMidiTimerServices::status() const
{
    Status status;
    status.playing = m_Playing.load() == 1;
    status.recording = m_Recording.load() == 1;
    status.bar = m_Bar;
    status.beat = m_Beat;
    status.tick = m_Tick;
    status.metronomeOn = m_Metronome->isOn();
    status.midiClick = m_Metronome->clicksMidi();
    status.waveClick = m_Metronome->clicksWave();
    status.countoff = m_Countoff;
    status.metronomeInPlayback = m_MetronomeInPlayback == 1;
    status.metronomeInRecord = m_MetronomeInRecord == 1;
    status.rewindAfterStop = m_RewindAfterStop == 1;
    status.freshSequence = m_FreshSequence == 1;
    return status;
}

// --- Position and clock -------------------------------------------------------------------------

void IMidiTimerServices::resetPosition()
{
    m_Bar = 1;
    m_Beat = 1;
    m_Tick = 0;
    m_BarStartTick = 0;
}

void IMidiTimerServices::resetDisplays()
{
    m_Displays.reset();
}

void IMidiTimerServices::allNotesOff()
{
    if (m_Playing.load() == 1)
        return;
    // Timed after every message the engine stamped ahead, so that no note-on the service still
    // holds follows its note-off.
    const std::uint32_t after = m_Engine->afterStamps();
    for (MidiMessage off : m_Engine->takeSoundingNoteOffs()) {
        off.time = after;
        m_Engine->send(&off, 1);
    }
}

bool IMidiTimerServices::command(int id)
{
    // Ticks and ends of data posted before a stop may still be queued: they belong to no playback.
    const bool running = m_Playing.load() == 1 || m_Recording.load() == 1 || m_Paused;
    if (!running && (id == EngineCommand::sixteenthTick || id == EngineCommand::endOfData))
        return true;
    switch (id) {
    case EngineCommand::sixteenthTick:
        sixteenthTick();
        break;
    case EngineCommand::endOfData:
        if (m_Recording.load() == 0 || m_FreshSequence == 0)
            m_EndReached = 1;
        break;
    case EngineCommand::tempoPlayed:
        m_Owner.postCommand(EngineCommand::tempoPlayed);
        break;
    case EngineCommand::meterPlayed: {
        const IMidiTimerEngine::Status played = m_Engine->status();
        m_MeterNumerator = played.meterNumerator;
        m_MeterDenominator = played.meterDenominator;
        m_Owner.postCommand(EngineCommand::meterPlayed);
        break;
    }
    case EngineCommand::loopRestart:
        // The engine has already started the sequence again from its first tick, in the tempo the
        // song begins in; the meter field shows the meter of its first bar.
        resetDisplays();
        resetPosition();
        enterMeterOf(1);
        break;
    default:
        break;
    }
    return true;
}

void IMidiTimerServices::sixteenthTick()
{
    // The position is that of the music the engine has played, counted in bars of the meter of
    // each bar, so it is right whatever the meter, through tempo changes and however late this
    // tick arrives.
    const int division = std::max(1, m_Engine->status().ticksPerQuarter);
    const std::uint64_t song = m_Engine->songTick();
    Meter meter = meterOfBar(m_Bar);
    auto barTicks = static_cast<std::uint64_t>(ticksPerBar(meter, division));
    while (song >= m_BarStartTick + barTicks && m_Bar < INT_MAX) {
        // A bar line. (An Endless Loop restart is the engine's own; it arrives as 4308.) The
        // queue may have run dry for a while (a fill held back by a muted track) and been filled
        // again since: the end is only where nothing is left to play.
        if (allTracksEnded() == 0 || m_Engine->queuedCount() != 0)
            m_EndReached = 0;
        if (m_EndReached == 1) {
            m_EndReached = 0;
            // The display stays on the last sixteenth of the bar (a rewinding stop resets it).
            showOffset(meter, barTicks - 1);
            m_Owner.postCommand(EngineCommand::endOfData);
            stop();
            stopRecording();
            writePosition();
            return;
        }
        m_BarStartTick += barTicks;
        ++m_Bar;
        meter = meterOfBar(m_Bar);
        barTicks = static_cast<std::uint64_t>(ticksPerBar(meter, division));
    }
    showOffset(meter, song > m_BarStartTick ? song - m_BarStartTick : 0);
    writePosition();
}

void IMidiTimerServices::showOffset(const Meter& meter, std::uint64_t offset)
{
    const int division = std::max(1, m_Engine->status().ticksPerQuarter);
    // A beat is the meter's note value; the tick steps by sixteenth notes within it, from 1.
    const auto beatTicks =
        static_cast<std::uint64_t>(std::max<long long>(1, 4LL * division / std::max(1, meter.denominator)));
    const auto step = static_cast<std::uint64_t>(std::max(1, division / 4));
    const auto beats = static_cast<std::uint64_t>(std::max(1, meter.numerator));
    const std::uint64_t index = std::min(offset / beatTicks, beats - 1);
    m_Beat = static_cast<int>(index + 1);
    m_Tick =
        static_cast<int>(std::min<std::uint64_t>((offset - index * beatTicks) / step * step + 1, INT_MAX));
}

void IMidiTimerServices::takeMeters()
{
    // Parked threads first: the copy they play under is replaced only while they do not run.
    m_Engine->halt();
    const IMidiTrack* conductor = m_Tracks.isEmpty() ? nullptr : m_Tracks.elementAtPosition(1);
    m_Engine->setMeters(conductor != nullptr ? std::make_shared<const MeterMap>(conductor->song().meterMap)
                                             : std::make_shared<const MeterMap>());
}

Meter IMidiTimerServices::meterOfBar(int barNumber) const
{
    const MeterMap& map = m_Engine->meters();
    return map.isEmpty() ? m_FieldMeter : meterAt(map, barNumber);
}

std::uint64_t IMidiTimerServices::ticksBeforeBar(int barNumber) const
{
    const int division = std::max(1, m_Engine->status().ticksPerQuarter);
    const MeterMap& map = m_Engine->meters();
    if (!map.isEmpty())
        return ::ticksBeforeBar(map, barNumber, division);
    return barNumber <= 1 ? 0
                          : static_cast<std::uint64_t>(barNumber - 1) *
                                static_cast<std::uint64_t>(ticksPerBar(m_FieldMeter, division));
}

std::uint32_t IMidiTimerServices::songTimeAt(std::uint64_t target, double& microseconds) const
{
    const double division = std::max(1, m_Engine->status().ticksPerQuarter);
    std::uint32_t tempo = 60000000u / static_cast<std::uint32_t>(std::max(1, m_TempoBpm));
    microseconds = 0;
    std::uint64_t changedAt = 0;
    const IMidiTrack* conductor = m_Tracks.isEmpty() ? nullptr : m_Tracks.elementAtPosition(1);
    if (conductor != nullptr) {
        std::uint64_t at = 0;
        const bool absolute = conductor->isAbsolute() != 0;
        for (const CEvent& event : conductor->events()) {
            at = absolute ? event.utime() : at + event.utime();
            if (at >= target)
                break;
            if (event.kind() != CEvent::Meta || event.size() < 5 || event.byteAt(1) != 0x51)
                continue;
            const std::uint32_t value = (static_cast<std::uint32_t>(event.byteAt(3)) << 16) |
                                        (static_cast<std::uint32_t>(event.byteAt(4)) << 8) | event.byteAt(5);
            if (value == 0)
                continue; // the engine ignores it too
            microseconds += static_cast<double>(at - changedAt) * tempo / division;
            changedAt = at;
            tempo = value;
        }
    }
    microseconds += static_cast<double>(target - changedAt) * tempo / division;
    return tempo;
}

void IMidiTimerServices::enterTempoAndMeterAt(int barNumber, std::uint64_t atTick)
{
    double unused = 0;
    const std::uint32_t tempo = songTimeAt(atTick, unused);
    if (tempo != m_Engine->status().tempoMicroseconds) {
        m_Engine->setTempoMicroseconds(tempo);
        m_Owner.postCommand(EngineCommand::tempoPlayed);
    }
    enterMeterOf(barNumber);
}

void IMidiTimerServices::enterMeterOf(int barNumber)
{
    enterMeter(meterOfBar(barNumber));
}

void IMidiTimerServices::enterMeter(const Meter& meter)
{
    if (meter.numerator != m_MeterNumerator || meter.denominator != m_MeterDenominator) {
        m_MeterNumerator = meter.numerator;
        m_MeterDenominator = meter.denominator;
        m_Engine->setMeter(meter.numerator, meter.denominator);
        m_Owner.postCommand(EngineCommand::meterPlayed);
    }
}

void IMidiTimerServices::enterTempoAndMeter(std::uint32_t tempoMicroseconds, const Meter& meter)
{
    if (tempoMicroseconds != m_Engine->status().tempoMicroseconds) {
        m_Engine->setTempoMicroseconds(tempoMicroseconds);
        m_Owner.postCommand(EngineCommand::tempoPlayed);
    }
    enterMeter(meter);
}

void IMidiTimerServices::timerTick()
{
    m_Displays.tick();
}

void IMidiTimerServices::showTimeAtBar(int target)
{
    // The time the song takes to the start of the bar, through its meters and every tempo change.
    const std::uint64_t ticks = ticksBeforeBar(target);
    double microseconds = 0;
    songTimeAt(ticks, microseconds);
    m_Displays.showTime(static_cast<long long>(microseconds / 1000.0));
}
