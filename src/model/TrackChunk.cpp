#include "model/TrackChunk.h"

#include "model/EventIO.h"
#include "model/FileText.h"
#include "model/MidiUtil.h"
#include "model/MusicalTime.h"
#include "platform/Prefault.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <utility>

namespace
{

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
bool isCapital(unsigned char c)
{
    return c >= 'A' && c <= 'Z';
}

// The data bytes of a meta event (after its type and length).
struct MetaData {
    const unsigned char* bytes;
    std::size_t size;
};

MetaData metaData(const CEvent& event)
{
    const std::size_t offset = event.metaDataOffset();
    return {event.data() + offset, event.size() - offset};
}

std::uint32_t tempoOf(const MetaData& d)
{
    return (std::uint32_t{d.bytes[0]} << 16) | (std::uint32_t{d.bytes[1]} << 8) | d.bytes[2];
}

// Why a tempo, time-signature or key-signature event cannot be used by the musical time, in words
// for the user; nothing for an event it can use, and for every other event.
std::optional<std::string> unusableTimeEvent(unsigned char type, const MetaData& d)
{
    const auto cutShort = [&d](const char* event, int bytes) -> std::optional<std::string> {
        if (d.size >= static_cast<std::size_t>(bytes))
            return std::nullopt;
        return std::string(event) + " of " + std::to_string(d.size) + (d.size == 1 ? " byte" : " bytes") +
               ", not " + std::to_string(bytes);
    };
    switch (type) {
    case 0x51:
        if (auto why = cutShort("a tempo event", 3))
            return why;
        if (tempoOf(d) == 0)
            return "a tempo of 0";
        return std::nullopt;
    case 0x58:
        if (auto why = cutShort("a time signature", 4))
            return why;
        if (d.bytes[0] == 0)
            return "a time signature of 0 beats";
        if (d.bytes[1] > 30)
            return "a time signature whose denominator is 2 to the power of " + std::to_string(d.bytes[1]);
        return std::nullopt;
    case 0x59:
        return cutShort("a key signature", 2);
    default:
        return std::nullopt;
    }
}

bool isEndOfTrack(const CEvent& event)
{
    return event.kind() == CEvent::Meta && event.size() >= 1 && event.firstByte() == 0x2F;
}

// Events a reader did not take into the song, counted for the user: every event but the empty
// ones (bytes that read as no event), and among them the notes.
struct EventTally {
    std::size_t events = 0;
    std::size_t notes = 0;

    void count(const CEvent& event)
    {
        if (event.kind() == CEvent::Empty)
            return;
        ++events;
        if (event.kind() == CEvent::Channel && event.size() >= 3 && (event.firstByte() & 0xF0) == 0x90 &&
            event.byteAt(3) != 0)
            ++notes;
    }
    // "3 events<where> (1 note)".
    std::string text(const std::string& where) const
    {
        std::string what = std::to_string(events) + (events == 1 ? " event" : " events") + where;
        if (notes != 0)
            what += " (" + std::to_string(notes) + (notes == 1 ? " note)" : " notes)");
        return what;
    }
};

// The events readEvent reads up to the cursor's end, an End of track (read too) or bytes that are
// no event.
EventTally tallyEvents(ByteCursor& rest, RunningStatus& status)
{
    EventTally tally;
    CEvent event;
    while (!rest.atEnd() && readEvent(rest, status, event) && !isEndOfTrack(event))
        tally.count(event);
    return tally;
}

// What follows an End of track that ends a chunk early: the events up to the chunk's end (or to a
// further End of track, or to bytes that read as no event), in words for the user; nothing when no
// event follows (a chunk padded after its End of track).
std::optional<std::string> eventsAfterEnd(ByteCursor rest, RunningStatus status)
{
    const EventTally tally = tallyEvents(rest, status);
    if (tally.events == 0)
        return std::nullopt;
    return tally.text(" after the track's End of track");
}

// Bytes that read as no event: data bytes that no channel status gives a meaning to (at the
// chunk's start, after a meta or system-exclusive event, or after a status byte 0xF1..0xFE, which
// is no message a track holds), each with the delta time before it. What they were (the running
// status of notes that a stray status byte interrupted, say) is lost, and each run of them is
// listed; a stray status byte alone, or padding after an End of track, loses nothing and is not.
class MeaninglessBytes
{
  public:
    MeaninglessBytes(int track, std::vector<LeftOut>* leftOut) : m_Track(track), m_LeftOut(leftOut) {}

    // An empty event read at `tick`, whose byte after its delta time was `lead`, with the running
    // status `before` it.
    void add(std::uint8_t lead, std::uint8_t before, std::uint32_t tick)
    {
        if (lead >= 0x80) {
            end();
            m_Run = {lead, 0, tick};
            return;
        }
        if (!m_Run)
            m_Run = {before, 0, tick};
        ++m_Run->dataBytes;
    }
    // The run ends at an event, or at the chunk's end.
    void end()
    {
        if (!m_Run)
            return;
        const Run run = *m_Run;
        m_Run.reset();
        if (run.dataBytes == 0 || m_LeftOut == nullptr)
            return;
        const std::string bytes =
            std::to_string(run.dataBytes) + (run.dataBytes == 1 ? " data byte" : " data bytes");
        std::string what;
        if (run.status >= 0xF1 && run.status <= 0xFE) {
            char status[8];
            std::snprintf(status, sizeof status, "0x%02X", run.status);
            what = "the status byte " + std::string(status) + " and " + bytes +
                   " after it, which read as no event";
        } else {
            what = bytes + (run.dataBytes == 1 ? " with no status byte before it, which reads as no event"
                                               : " with no status byte before them, which read as no event");
        }
        m_LeftOut->push_back({m_Track, run.tick, std::move(what)});
    }

  private:
    struct Run {
        std::uint8_t status; // the status byte the data bytes follow (0 for none)
        std::size_t dataBytes;
        std::uint32_t tick;
    };
    int m_Track;
    std::vector<LeftOut>* m_LeftOut;
    std::optional<Run> m_Run;
};

// A port record, FF 20 01 pp with pp 0..127: its port, else -1.
int portOfRecord(const CEvent& event)
{
    if (event.kind() != CEvent::Meta || event.firstByte() != 0x20)
        return -1;
    const MetaData d = metaData(event);
    return d.size >= 1 && d.bytes[0] <= 127 ? d.bytes[0] : -1;
}

// A settings record: seven data bytes, four identifier letters, three digits, and an identifier
// of the system's own. False (and nothing read) for any other sequencer-specific event.
bool readSettingsRecord(const MetaData& d, TrackSettings& settings, IMidiTrack& track)
{
    if (d.size != 7 || !isDigit(d.bytes[4]) || !isDigit(d.bytes[5]) || !isDigit(d.bytes[6]))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!isCapital(d.bytes[i]))
            return false;
    const std::string id(reinterpret_cast<const char*>(d.bytes), 4);
    if (id != "LOOP" && id != "VOLM" && id[0] != 'B' && id[0] != 'C' && id[0] != 'P')
        return false;
    const std::string digits(reinterpret_cast<const char*>(d.bytes) + 4, 3);
    const int value = (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
    if (id == "LOOP") {
        settings.loopCount = value;
        track.setLoopCount(value);
    } else if (id == "VOLM") {
        if (value <= 100) {
            settings.volume = value;
            track.setVolume(value);
        }
    } else if (id[0] == 'B') {
        settings.bank = value;
    } else if (id[0] == 'C') {
        if (value >= 1 && value <= 16) {
            settings.channel = value - 1;
            track.setChannel(value - 1);
        }
    } else if (id[0] == 'P') {
        settings.program = value;
    }
    return true;
}

} // namespace

bool readTrackChunk(ByteCursor& file, IMidiTrack& track, TrackSettings& settings,
                    ILinkedSequence<CEvent>& sysEx, bool library, std::vector<LeftOut>* leftOut)
{
    if (!file.skipTag(kChunkTag))
        return false;
    const auto length = file.be32();
    if (!length || *length > static_cast<std::uint32_t>(INT_MAX))
        return false;
    auto chunk = file.take(*length);
    if (!chunk)
        return false;

    auto& events = track.events();
    std::vector<CEvent>& list = events.elements();
    const std::size_t eventsBefore = list.size();
    // Room for exactly the events the chunk holds (counted from its bytes, so a length that merely
    // claims much reserves nothing), mapped in before they are written: each event is built once,
    // in its final place, in memory that takes no page fault.
    const std::size_t room = eventsBefore + countEvents(*chunk);
    if (room > list.capacity()) {
        list.reserve(room);
        prefaultForWrite(list.data() + eventsBefore, (room - eventsBefore) * sizeof(CEvent));
    }
    RunningStatus status;
    bool channelFound = false;         // a channel message gave the channel
    bool commentsFound = false;        // the conductor track's comments were taken
    bool nameFound = false;            // the grid's name was taken
    std::optional<CEvent> description; // a library description waiting for its message
    std::uint64_t carried = 0;         // delta times of events that left the track
    std::uint64_t total = 0;           // absolute time, to keep the track within int ticks
    MeaninglessBytes meaningless(track.number(), leftOut);
    while (!chunk->atEnd()) {
        // Channel messages, almost every event of a song, go straight from the bytes into their
        // place in the track.
        std::uint32_t messageDelta = 0;
        ChannelMessage message;
        switch (readChannelMessage(*chunk, status, messageDelta, message)) {
        case ChannelRead::Message: {
            total += messageDelta;
            const std::uint64_t delta = carried + messageDelta;
            if (total > static_cast<std::uint64_t>(INT_MAX))
                return false;
            if (!channelFound && !settings.channel) { // a channel record wins
                track.setChannel(message.status & 0x0F);
                channelFound = true;
            }
            list.emplace_back(static_cast<int>(delta), message);
            carried = 0;
            description.reset(); // a description whose message does not follow it describes nothing
            meaningless.end();
            continue;
        }
        case ChannelRead::Corrupt:
            return false;
        case ChannelRead::Other:
            break;
        }
        // Every other event is read into the place it takes if it stays, and given back if not.
        const ByteCursor eventStart = *chunk;
        const std::uint8_t statusBefore = status.last;
        CEvent& event = list.emplace_back();
        if (!readEvent(*chunk, status, event)) {
            list.pop_back();
            return false;
        }
        total += event.utime();
        if (total > static_cast<std::uint64_t>(INT_MAX)) {
            list.pop_back();
            return false;
        }
        const std::uint64_t delta = carried + event.utime();
        carried = delta; // unless the event stays
        // A description whose message does not follow it describes nothing.
        std::optional<CEvent> describes = std::exchange(description, std::nullopt);

        bool stays = true;
        bool descriptionLeaves = false; // the event before this one, its description, leaves too
        bool endOfTrack = false;
        if (event.kind() != CEvent::Empty)
            meaningless.end();
        switch (event.kind()) {
        case CEvent::Channel:
            if (!channelFound && !settings.channel) { // a channel record wins
                track.setChannel(event.firstByte() & 0x0F);
                channelFound = true;
            }
            break;
        case CEvent::SysEx:
            // A message of the library follows its description, which stayed in the track until
            // now: both leave it, and their time goes to the next event. Every other message is
            // part of the song and stays in its track at its time.
            if (describes && library) {
                carried = list[list.size() - 2].utime() + delta;
                sysEx.add(*describes);
                sysEx.add(event);
                stays = false;
                descriptionLeaves = true;
            }
            break;
        case CEvent::Empty:
            // The byte after its delta time, the last it read.
            meaningless.add(eventStart.rest()[chunk->position() - eventStart.position() - 1], statusBefore,
                            static_cast<std::uint32_t>(total));
            stays = false;
            break;
        case CEvent::Meta: {
            const unsigned char type = event.firstByte();
            const MetaData d = metaData(event);
            const std::string bytes(reinterpret_cast<const char*>(d.bytes), d.size);
            switch (type) {
            case 0x01:
                // The conductor track's first text at its start is the sequence's comments, which the
                // writer puts back there; every other text (an empty one too) stays where it is.
                if (track.number() == 1 && !commentsFound && total == 0 && d.size != 0) {
                    track.setText(bytes);
                    commentsFound = true;
                    stays = false;
                }
                break;
            case 0x03:
                // The first name at a track's start is the grid row's, which the writer puts back
                // there; the conductor track's name and every other name (an empty one too) stay
                // events of their own.
                if (track.number() != 1 && !nameFound && total == 0 && d.size != 0) {
                    settings.name = firstCharacters(shownText(bytes), kMaxTrackName);
                    track.setNameBytes(bytes);
                    track.setName(*settings.name);
                    nameFound = true;
                    stays = false;
                }
                break;
            case 0x20:
                // The last port record gives the track its port. The records stay where they are
                // (but for the one that ends the track, see below): other programs put them at the
                // start or in the middle (a channel prefix), and one moved to the end would mean
                // something else to them.
                if (const int port = portOfRecord(event); port != -1) {
                    settings.port = port;
                    track.setPort(port);
                }
                break;
            case 0x2F:
                stays = false;
                endOfTrack = true;
                break;
            case 0x7F:
                // The system's own records and empty fillers (which carried a long gap) leave the
                // track; another program's stay where they are. A library description stays until
                // its message follows it.
                if (library && d.size >= 4 && std::memcmp(d.bytes, "SYSX", 4) == 0)
                    description = event;
                else
                    stays = d.size != 0 && !readSettingsRecord(d, settings, track);
                break;
            default:
                if (auto why = unusableTimeEvent(type, d)) {
                    stays = false;
                    if (leftOut != nullptr)
                        leftOut->push_back(
                            {track.number(), static_cast<std::uint32_t>(total), std::move(*why)});
                }
                break;
            }
            break;
        }
        default:
            break;
        }
        if (!stays) {
            list.pop_back();
            if (descriptionLeaves)
                list.pop_back();
            if (endOfTrack) {
                if (leftOut != nullptr)
                    if (auto why = eventsAfterEnd(*chunk, status))
                        leftOut->push_back(
                            {track.number(), static_cast<std::uint32_t>(total), std::move(*why)});
                break;
            }
            continue;
        }
        event.setTime(static_cast<int>(delta));
        carried = 0;
    }
    meaningless.end();
    // A port record that ends the track, at the time of the event before it and of the End of
    // track, is where the writer puts the record of a port that the track's own records do not
    // name: when the record before it names another port (or there is none), it leaves the track,
    // and the writer puts it back there. One that repeats the port of the record before it stays,
    // as the writer would not put it back.
    if (events.numberOfElements() > eventsBefore && carried == 0 && events.lastElement().time() == 0) {
        if (const int port = portOfRecord(events.lastElement()); port != -1) {
            int earlier = -1;
            for (std::size_t i = list.size() - 1; i > eventsBefore && earlier == -1; --i)
                earlier = portOfRecord(list[i - 1]);
            if (earlier != port)
                events.removeLast();
        }
    }
    // The time of the End of track (or of the chunk's last event) is the track's end.
    track.setEndTime(static_cast<std::uint32_t>(total));
    track.computeLength();
    return true;
}

std::string trackChunkFault(ByteCursor in, const std::string& track)
{
    if (!in.skipTag(kChunkTag))
        return track + " does not begin with \"MTrk\"";
    const auto length = in.be32();
    if (!length)
        return "the file ends inside the chunk header of " + track;
    if (*length > static_cast<std::uint32_t>(INT_MAX))
        return track + " claims " + std::to_string(*length) + " bytes, more than a track can hold";
    if (*length > in.remaining())
        return track + " claims " + std::to_string(*length) + " bytes but the file holds only " +
               std::to_string(in.remaining()) + " after its header";
    // The events again, up to the one the reader stopped at.
    auto chunk = in.take(*length);
    RunningStatus status;
    CEvent event;
    std::uint64_t ticks = 0;
    while (chunk && !chunk->atEnd()) {
        const std::size_t at = chunk->position();
        if (!readEvent(*chunk, status, event))
            return track + ": the event at byte " + std::to_string(at) +
                   " of its chunk is cut short or malformed";
        ticks += event.utime();
        if (ticks > static_cast<std::uint64_t>(INT_MAX))
            return track + " lasts longer than " + std::to_string(INT_MAX) + " ticks";
        if (event.kind() == CEvent::Meta && event.size() >= 1 && event.firstByte() == 0x2F)
            break;
    }
    return track + " cannot be read";
}

namespace
{

// The events of the chunk at `start` that lie beyond where its length ends it, when they end with
// their End of track right where the file ends or the next "MTrk" begins (after it then `rest`
// stands); listed for `track` at the tick of the first of them.
void listEventsPastLength(ByteCursor start, ByteCursor& rest, int track, std::vector<LeftOut>& leftOut)
{
    if (!start.skipTag(kChunkTag))
        return;
    const auto length = start.be32();
    if (!length)
        return;
    ByteCursor events = start;
    RunningStatus status;
    CEvent event;
    EventTally past;
    std::uint64_t ticks = 0;
    std::optional<std::uint64_t> firstTick;
    for (;;) {
        const std::size_t at = events.position() - start.position();
        if (events.atEnd() || !readEvent(events, status, event))
            return;
        ticks += event.utime();
        if (isEndOfTrack(event))
            break;
        if (at >= *length && event.kind() != CEvent::Empty) {
            past.count(event);
            if (!firstTick)
                firstTick = ticks;
        }
    }
    ByteCursor next = events;
    if (past.events == 0 || !(next.atEnd() || next.skipTag(kChunkTag)) ||
        *firstTick > static_cast<std::uint64_t>(INT_MAX))
        return;
    leftOut.push_back({track, static_cast<std::uint32_t>(*firstTick),
                       past.text(" beyond the length of the track's chunk")});
    rest = events;
}

} // namespace

void listLeftAfterChunks(ByteCursor lastChunk, ByteCursor rest, int lastTrack, std::size_t chunks,
                         const std::string& beyond, std::vector<LeftOut>& leftOut)
{
    if (rest.atEnd())
        return;
    listEventsPastLength(lastChunk, rest, lastTrack, leftOut);
    std::size_t number = chunks;
    while (!rest.atEnd()) {
        const auto tag = rest.tag();
        const auto length = rest.be32();
        if (!tag || !length)
            return;
        auto chunk = rest.take(*length);
        if (!chunk)
            return;
        if (std::string_view(tag->data(), tag->size()) != kChunkTag)
            continue;
        ++number;
        RunningStatus status;
        const EventTally tally = tallyEvents(*chunk, status);
        if (tally.events != 0)
            leftOut.push_back(
                {0, 0, "track chunk " + std::to_string(number) + ", " + beyond + ": " + tally.text({})});
    }
}

std::optional<std::string> trackLengthFault(ByteCursor in, const std::string& track)
{
    if (!in.skipTag(kChunkTag))
        return std::nullopt;
    const auto length = in.be32();
    if (!length || *length >= in.remaining())
        return std::nullopt; // the chunk reaches the file's end or past it: trackChunkFault says so
    // Where the next chunk begins, or the file ends, `offset` bytes into the chunk.
    const auto nextChunkAt = [&in](std::size_t offset) {
        ByteCursor at = in;
        at.advance(offset);
        return at.atEnd() || at.skipTag(kChunkTag);
    };
    if (nextChunkAt(*length))
        return std::nullopt; // the length is right
    ByteCursor events = in;
    RunningStatus status;
    CEvent event;
    for (;;) {
        if (!readEvent(events, status, event))
            return std::nullopt;
        const std::size_t end = events.position() - in.position();
        const bool endOfTrack =
            event.kind() == CEvent::Meta && event.size() >= 1 && event.firstByte() == 0x2F;
        if (!endOfTrack)
            continue;
        // The first End of track, before or past the claimed end (a length of 0 claims none).
        if (!nextChunkAt(end))
            return std::nullopt;
        return "the length of " + track + " is wrong: it claims " + std::to_string(*length) +
               " bytes, but its End of track ends it after " + std::to_string(end) +
               (events.atEnd() ? ", where the file ends" : ", where the next \"MTrk\" begins");
    }
}

CEvent settingsRecord(const char identifier[4], int value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.3d", value);
    std::string data(identifier, 4);
    data.append(digits, 3);
    return metaEvent(0x7F, data);
}

CEvent metaEvent(unsigned char type, const std::string& data)
{
    unsigned char head[5] = {type};
    const int n = encodeVarLen(static_cast<std::uint32_t>(data.size()), head + 1);
    CEvent event(0, CEvent::Meta, head, static_cast<std::size_t>(1 + n));
    event.appendBytes(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return event;
}

std::optional<std::uint32_t> writeTrackChunk(ByteWriter& out, const IMidiTrack& track,
                                             const TrackChunkExtras& extras)
{
    out.text(kChunkTag);
    const std::size_t lengthAt = out.placeholder32();
    const std::size_t start = out.size();
    RunningStatus status;
    for (const CEvent& e : extras.leading)
        writeEvent(out, status, e, 0);

    // The track's own port records are written where they are while the last of them still
    // names the track's port; a port set since then gets a record behind the events (so it is the
    // last one read), and a track set to no port loses its records.
    int recordedPort = -1;
    for (const CEvent& e : track.events())
        if (const int port = portOfRecord(e); port != -1)
            recordedPort = port;
    const bool dropPortRecords = track.port() == -1;

    // A time longer than one delta time holds passes in empty sequencer-specific events, which
    // every reader takes as an event that means nothing (and this one drops); the rest of the time
    // goes with the event that follows.
    const CEvent filler = metaEvent(0x7F, std::string());
    auto bridge = [&](std::uint64_t delta) {
        for (; delta > kMaxVarLen; delta -= kMaxVarLen)
            writeEvent(out, status, filler, kMaxVarLen);
        return static_cast<std::uint32_t>(delta);
    };

    const bool absolute = track.isAbsolute() != 0;
    std::uint32_t previous = 0; // absolute time of the previous event
    std::uint64_t now = 0;      // absolute time of the last event
    std::uint64_t carried = 0;  // delta of events that wrote nothing
    std::size_t position = 0;
    for (const CEvent& e : track.events()) {
        ++position;
        std::uint64_t delta = e.utime();
        if (absolute) {
            delta = e.utime() >= previous ? e.utime() - previous : 0;
            previous = e.utime();
        }
        now += delta;
        delta += carried;
        const CEvent& written =
            extras.replacement && extras.replacement->first == position ? extras.replacement->second : e;
        if (dropPortRecords && portOfRecord(written) != -1) {
            carried = delta;
            continue;
        }
        // An event that writes nothing gives what is left of its time to the next one.
        const std::uint32_t rest = bridge(delta);
        carried = writeEvent(out, status, written, rest) ? 0 : rest;
    }

    for (const CEvent& e : extras.trailing)
        writeEvent(out, status, e, 0);
    if (track.port() != -1 && track.port() != recordedPort)
        writeEvent(out, status, metaEvent(0x20, std::string(1, static_cast<char>(track.port() & 0x7F))), 0);
    // The End of track keeps the track's end time; events written after it end the track at once.
    const std::uint64_t end = std::max<std::uint64_t>(now, track.endTime());
    writeEvent(out, status, metaEvent(0x2F, std::string()), bridge(end - now + carried));
    const std::size_t length = out.size() - start;
    out.patchBe32(lengthAt, static_cast<std::uint32_t>(length));
    if (length > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    return static_cast<std::uint32_t>(length);
}

// ---- the stream forms, for files of one chunk (drum patterns) ----------------------------------

int IMidiTrack::read(std::istream& in, TrackSettings* shown)
{
    if (number() == 1)
        sysExList().removeAll();
    // The chunk's tag and length, then what the stream holds of the chunk: a false length never
    // allocates more than the file has.
    std::vector<std::uint8_t> bytes;
    if (appendStreamBytes(in, 8, bytes) != 8)
        return -1;
    ByteCursor head(bytes);
    const auto length = head.skipTag(kChunkTag) ? head.be32() : std::nullopt;
    if (!length || appendStreamBytes(in, *length, bytes) != *length)
        return -1;
    ByteCursor cursor(bytes);
    TrackSettings settings;
    ILinkedSequence<CEvent> sysEx;
    clear();
    if (!readTrackChunk(cursor, *this, settings, sysEx, false)) {
        clear();
        return -1;
    }
    for (CEvent& e : sysEx)
        sysExList().add(e);
    if (shown != nullptr)
        *shown = std::move(settings);
    return 0;
}

void IMidiTrack::write(std::ostream& out)
{
    ByteWriter bytes;
    writeTrackChunk(bytes, *this, {});
    out.write(reinterpret_cast<const char*>(bytes.data().data()), static_cast<std::streamsize>(bytes.size()));
}
