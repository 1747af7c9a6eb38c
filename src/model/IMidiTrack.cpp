/*
 * Keeps a track's event list, in delta or absolute times as m_Absolute says, together with its
 * byte count m_TrackLength. Each add and removal adjusts that count by the event's contribution,
 * and computeLength recounts it with running status. Other methods set or read the program and
 * bank events at the track's start, find meta events, and play single events. They also build the
 * meter and tempo maps in the SongState that copies of a track share. Editing by 1-based position
 * (insertEvent, removeEvents, deleteEvent) refuses with -1 unless the track is in absolute mode.
 */
#include "model/IMidiTrack.h"

#include "model/EventEdit.h"
#include "model/MessageSender.h"
#include "model/MidiUtil.h"

#include <algorithm>
#include <cassert>
#include <climits>

namespace
{

// Lengths saturate at INT_MAX so they still fit an int where callers convert them.
constexpr std::uint32_t kMaxTrackLength = INT_MAX;

bool isMetaOfType(const CEvent& event, int type)
{
    // For a meta event the first stored byte is its type byte.
    return event.kind() == CEvent::Meta && event.size() >= 1 && event.firstByte() == type;
}

// The data of a meta event when it holds at least `minimum` bytes (declared and present), else
// null: events shorter than their type needs are passed over.
const unsigned char* metaData(const CEvent& event, std::size_t minimum)
{
    if (event.metaDataLength() < minimum)
        return nullptr;
    return event.data() + event.metaDataOffset();
}

// A time signature the maps can use: numerator 1 or more, a denominator exponent that stays a
// number (0..30).
bool validTimeSignature(const CEvent& event, int& numerator, int& denominator)
{
    // Needs four data bytes: a zero numerator or an exponent above 30 rejects the event. The
    // exponent is passed through powerOfTwo in place before it is handed back as the denominator.
    const unsigned char* data = metaData(event, 4);
    if (data == nullptr || data[0] == 0 || data[1] > 30)
        return false;
    numerator = data[0];
    denominator = data[1];
    powerOfTwo(denominator);
    return true;
}

// Microseconds per quarter note of a usable tempo event; 0 when it is short or 0.
std::uint32_t validTempo(const CEvent& event)
{
    const unsigned char* data = metaData(event, 3);
    if (data == nullptr)
        return 0;
    // The three data bytes form a big-endian number. For example, 0x07 0xA1 0x20 gives 500000,
    // which findTempo turns into 120 bpm.
    return (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2];
}

std::uint32_t saturate(std::uint64_t value)
{
    return value > kMaxTrackLength ? kMaxTrackLength : static_cast<std::uint32_t>(value);
}

} // namespace

// ---- construction ------------------------------------------------------------------------------

IMidiTrack::IMidiTrack(int number, int division)
    : m_Number(number), m_Division(division), m_Song(std::make_shared<SongState>())
{
}

IMidiTrack::~IMidiTrack() = default;

// The atomic mute, volume and echo are read through their accessors. The copy shares m_Song with
// the original, so both see one meter map and one tempo map.
IMidiTrack::IMidiTrack(const IMidiTrack& other)
    : m_Number(other.m_Number), m_TrackLength(other.m_TrackLength), m_Events(other.m_Events),
      m_Absolute(other.m_Absolute), m_Text(other.m_Text), m_NameBytes(other.m_NameBytes),
      m_Name(other.m_Name), m_Transposition(other.m_Transposition), m_EndTime(other.m_EndTime),
      m_Mute(other.isMuted()), m_Volume(other.volume()), m_Loop(other.m_Loop), m_Echo(other.echo()),
      m_Division(other.m_Division), m_Channel(other.m_Channel), m_LoopCount(other.m_LoopCount),
      m_Port(other.m_Port), m_Song(other.m_Song)
{
    assert(other.m_TrackLength <= INT_MAX && "track.m_TrackLength <= INT_MAX");
}

// Unlike the copy constructor, assignment takes over only the events, length, mode, end time,
// mute, loop settings and channel. The target keeps its number, names, text, division, port and
// song. Clearing a non-empty target also resets its cursor, volume and echo first.
IMidiTrack& IMidiTrack::operator=(const IMidiTrack& other)
{
    if (this == &other)
        return *this;
    assert(other.m_TrackLength <= INT_MAX && "track.m_TrackLength <= INT_MAX");
    if (!m_Events.isEmpty())
        clear();
    m_TrackLength = other.m_TrackLength;
    m_Events = other.m_Events;
    m_Absolute = other.m_Absolute;
    m_EndTime = other.m_EndTime;
    setMute(other.isMuted());
    m_Loop = other.m_Loop;
    m_Channel = other.m_Channel;
    m_LoopCount = other.m_LoopCount;
    return *this;
}

// Equality looks only at the byte count and the events, not at names or settings.
bool IMidiTrack::operator==(const IMidiTrack& other) const
{
    return this == &other || (m_TrackLength == other.m_TrackLength && m_Events == other.m_Events);
}

// ---- settings ----------------------------------------------------------------------------------

void IMidiTrack::setLoopCount(int count)
{
    m_LoopCount = count;
    // The loop flag follows the count: any positive count turns looping on.
    m_Loop = count > 0 ? 1 : 0;
}

void IMidiTrack::setVolume(int percent)
{
    // Relaxed store: the atomic value is visible to other threads, but it orders no other field.
    m_Volume.store(percent, std::memory_order_relaxed);
}

void IMidiTrack::rechannel(int channel)
{
    // m_Channel is updated too, because the program and bank events created later take their
    // channel from it.
    for (CEvent& event : m_Events)
        event.rechannel(channel);
    m_Channel = channel;
}

void IMidiTrack::transpose(int semitones)
{
    for (CEvent& event : m_Events)
        event.transpose(semitones);
}

// Compacts in one pass. For example, delta times 10, 5 (removed) and 7 become 10 and 12. The
// removed events' contributions are subtracted from the length once, at the end.
void IMidiTrack::removeWhere(bool (*match)(const CEvent&))
{
    // One pass: in delta mode a removed event's delta moves to the next kept event, so every
    // other event keeps its place in time.
    std::vector<CEvent>& events = m_Events.elements();
    std::size_t kept = 0;
    std::uint32_t carry = 0;
    std::uint64_t removedBytes = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (match(events[i])) {
            if (!m_Absolute)
                carry += events[i].utime();
            removedBytes += contribution(events[i]);
            continue;
        }
        if (carry != 0) {
            events[i].setTime(static_cast<int>(events[i].utime() + carry));
            carry = 0;
        }
        if (kept != i)
            events[kept] = std::move(events[i]);
        ++kept;
    }
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(kept), events.end());
    subtractLength(removedBytes);
}

void IMidiTrack::insertFirst(const CEvent& event)
{
    // The event goes to the front with its own time, and its contribution is added to the length.
    m_Events.addAsFirst(event);
    addLength(contribution(event));
}

// Removes every program change, then adds one at tick 0 at the front, on the track's channel. A
// program of -1 leaves the track with none.
void IMidiTrack::setProgram(int program)
{
    removeWhere(isProgramChange);
    if (program == -1)
        return;
    insertFirst(CEvent(
        0, CEvent::Channel,
        {static_cast<unsigned char>(0xC0 | (m_Channel & 0x0F)), static_cast<unsigned char>(program & 0x7F)}));
}

void IMidiTrack::setBank(int bank)
{
    removeWhere(isBankSelect);
    if (bank == -1)
        return;
    // A bank select is written here as controller 0 carrying the bank value, on the track's
    // channel.
    insertFirst(CEvent(
        0, CEvent::Channel,
        {static_cast<unsigned char>(0xB0 | (m_Channel & 0x0F)), 0, static_cast<unsigned char>(bank & 0x7F)}));
}

int IMidiTrack::program() const
{
    for (const CEvent& event : m_Events) {
        // byteAt and setByteAt number bytes from 1 here: byte 1 is the status, so byte 2 is the
        // program.
        if (isProgramChange(event))
            return event.size() >= 2 ? event.byteAt(2) : -1;
    }
    return -1;
}

int IMidiTrack::bank() const
{
    for (const CEvent& event : m_Events) {
        // For a bank select, byte 3 is the controller value, which is the bank.
        if (isBankSelect(event))
            return event.size() >= 3 ? event.byteAt(3) : -1;
    }
    return -1;
}

// Looks only before the first sounding note-on, meaning status 0x9n with a nonzero byte 3. A match
// after that does not count as a start setting. Returns a 0-based index, or noEvent.
std::size_t IMidiTrack::startEvent(bool (*match)(const CEvent&)) const
{
    const std::vector<CEvent>& events = m_Events.elements();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const CEvent& event = events[i];
        if (event.kind() == CEvent::Channel && (event.firstByte() & 0xF0) == 0x90 && event.size() >= 3 &&
            event.byteAt(3) != 0)
            break;
        if (match(event))
            return i;
    }
    return noEvent;
}

// Takes a 0-based index. In delta mode the removed event's delta is added to the next event, so
// later events keep their place in time.
void IMidiTrack::removeAt(std::size_t index)
{
    std::vector<CEvent>& events = m_Events.elements();
    if (!m_Absolute && index + 1 < events.size())
        events[index + 1].setTime(static_cast<int>(events[index + 1].utime() + events[index].utime()));
    subtractLength(contribution(events[index]));
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(index));
}

int IMidiTrack::startProgram() const
{
    const std::size_t at = startEvent(isProgramChange);
    if (at == noEvent)
        return -1;
    const CEvent& event = m_Events.elements()[at];
    return event.size() >= 2 ? event.byteAt(2) : -1;
}

int IMidiTrack::startBank() const
{
    const std::size_t at = startEvent(isBankSelect);
    if (at == noEvent)
        return -1;
    const CEvent& event = m_Events.elements()[at];
    return event.size() >= 3 ? event.byteAt(3) : -1;
}

// An existing start program change with its data byte present is edited in place. Otherwise any
// old one is removed and, unless the program is -1, a new one is inserted.
void IMidiTrack::setStartProgram(int program)
{
    const std::size_t at = startEvent(isProgramChange);
    if (at != noEvent && program != -1 && m_Events.elements()[at].size() >= 2) {
        CEvent& change = m_Events.elements()[at];
        change.setByteAt(1, static_cast<unsigned char>(0xC0 | (m_Channel & 0x0F)));
        change.setByteAt(2, static_cast<unsigned char>(program & 0x7F));
        return;
    }
    if (at != noEvent)
        removeAt(at);
    if (program == -1)
        return;
    const CEvent change(
        0, CEvent::Channel,
        {static_cast<unsigned char>(0xC0 | (m_Channel & 0x0F)), static_cast<unsigned char>(program & 0x7F)});
    // A bank select at time 0 must reach the device first: the program change goes right after it.
    std::vector<CEvent>& events = m_Events.elements();
    // The bank is searched again because removeAt may have shifted the indices. It counts as "at
    // zero" only when every event up to and including it has time 0. For bank, text, note at tick
    // 0, the change goes in at index 1.
    const std::size_t bank = startEvent(isBankSelect);
    bool bankAtZero = bank != noEvent;
    for (std::size_t i = 0; bankAtZero && i <= bank; ++i)
        bankAtZero = events[i].time() == 0;
    if (bankAtZero) {
        events.insert(events.begin() + static_cast<std::ptrdiff_t>(bank + 1), change);
        addLength(contribution(change));
    } else {
        insertFirst(change);
    }
}

// The same rules as setStartProgram, except that a new bank select always goes first, ahead of any
// program change at the start.
void IMidiTrack::setStartBank(int bank)
{
    const std::size_t at = startEvent(isBankSelect);
    if (at != noEvent && bank != -1 && m_Events.elements()[at].size() >= 3) {
        CEvent& select = m_Events.elements()[at];
        select.setByteAt(1, static_cast<unsigned char>(0xB0 | (m_Channel & 0x0F)));
        select.setByteAt(3, static_cast<unsigned char>(bank & 0x7F));
        return;
    }
    if (at != noEvent)
        removeAt(at);
    if (bank == -1)
        return;
    insertFirst(CEvent(
        0, CEvent::Channel,
        {static_cast<unsigned char>(0xB0 | (m_Channel & 0x0F)), 0, static_cast<unsigned char>(bank & 0x7F)}));
}

void IMidiTrack::addText(const std::string& text)
{
    CEvent event(0, CEvent::Meta, {0x01});
    unsigned char length[4];
    // The length is written as a variable-length number, and the returned count says how many of
    // the four bytes were used. A 200-byte text gets 0x81 0x48.
    const int lengthBytes = encodeVarLen(static_cast<std::uint32_t>(text.size()), length);
    event.appendBytes(length, static_cast<std::size_t>(lengthBytes));
    event.appendBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    insertFirst(event);
}

void IMidiTrack::addKeySignature(int sf, int minor)
{
    // Only -7..7 sharps or flats and a minor flag of 0 or 1 are accepted; anything else adds
    // nothing.
    if (sf < -7 || sf > 7 || (minor != 0 && minor != 1))
        return;
    insertFirst(
        CEvent(0, CEvent::Meta, {0x59, 0x02, sharpsFlatsByte(sf), static_cast<unsigned char>(minor)}));
}

// ---- event list --------------------------------------------------------------------------------

std::uint32_t IMidiTrack::contribution(const CEvent& event)
{
    // Counts the bytes an event adds to the length: the variable-length delta plus its stored
    // bytes. A meta event adds one more byte, and a SysEx event adds the variable-length size of
    // its remaining bytes. Running status is not taken into account, unlike in computeLength. For
    // example, a 3-byte note at delta 200 gives 2 + 3 = 5.
    std::uint64_t bytes = static_cast<std::uint64_t>(varLenSize(event.utime())) + event.size();
    if (event.kind() == CEvent::Meta)
        bytes += 1;
    else if ((event.kind() == CEvent::SysEx || event.kind() == CEvent::SysExEscape) && event.size() >= 1)
        bytes += static_cast<std::uint64_t>(varLenSize(static_cast<std::uint32_t>(event.size() - 1)));
    return saturate(bytes);
}

void IMidiTrack::addLength(std::uint64_t bytes)
{
    m_TrackLength = saturate(m_TrackLength + bytes);
}

void IMidiTrack::subtractLength(std::uint64_t bytes)
{
    // Clamped at 0 so the unsigned length cannot wrap below zero.
    m_TrackLength = bytes >= m_TrackLength ? 0 : static_cast<std::uint32_t>(m_TrackLength - bytes);
}

void IMidiTrack::addEvent(const CEvent& event)
{
    m_Events.add(event);
    addLength(contribution(event));
}

void IMidiTrack::addMessage(const MidiMessage& message, unsigned char& runningStatus)
{
    CEvent event;
    // fromMessage returns how many bytes it used and updates runningStatus for the next message.
    // The length then grows by those bytes plus the delta's size.
    const int used = event.fromMessage(message, runningStatus);
    // A system message stores nothing; an empty event would only be dropped again on writing.
    if (event.isEmpty())
        return;
    addLength(static_cast<std::uint64_t>(used) + static_cast<std::uint64_t>(varLenSize(event.utime())));
    m_Events.add(std::move(event));
}

int IMidiTrack::insertEvent(const CEvent& event, int time)
{
    // The binary search needs times that never decrease, which only absolute mode provides.
    if (!m_Absolute)
        return -1;
    CEvent copy(event);
    copy.setTime(time);
    // After the events already at that tick: a run of insertions at one tick keeps its order.
    const auto at = std::upper_bound(m_Events.begin(), m_Events.end(), copy.utime(),
                                     [](std::uint32_t t, const CEvent& e) { return t < e.utime(); });
    // Returns a 1-based position. For times 0, 10, 10, 20, an insert at 10 lands after both tens,
    // at position 4.
    const auto position = static_cast<std::size_t>(at - m_Events.begin()) + 1;
    addLength(contribution(copy));
    m_Events.elements().insert(at, std::move(copy));
    return static_cast<int>(position);
}

int IMidiTrack::removeEvents(int firstByte, int kind)
{
    if (!m_Absolute)
        return -1;
    std::uint64_t removedBytes = 0;
    // The kind is compared as an int against the CEvent kind value, together with the first byte.
    const std::size_t removed = m_Events.removeAll([&](const CEvent& event) {
        const bool match = event.size() >= 1 && event.firstByte() == firstByte && event.kind() == kind;
        if (match)
            removedBytes += contribution(event);
        return match;
    });
    subtractLength(removedBytes);
    return static_cast<int>(removed);
}

int IMidiTrack::deleteEvent(std::size_t position, int closeGap)
{
    const std::size_t count = m_Events.numberOfElements();
    if (!m_Absolute || position < 1 || position > count)
        return -1;
    const CEvent& removed = m_Events.elementAtPosition(position);
    subtractLength(contribution(removed));
    // Closing the gap applies only to events strictly inside the list. The gap is the next event's
    // time minus the removed event's time. With times 0, 10, 25, 40, deleting position 2 makes a
    // gap of 15, so the times become 0, 10, 25.
    if (closeGap != 0 && position > 1 && position < count) {
        const std::uint32_t gap = m_Events.elementAtPosition(position + 1).utime() - removed.utime();
        for (std::size_t later = position + 1; later <= count; ++later) {
            CEvent& event = m_Events.elementAtPosition(later);
            event.setTime(static_cast<int>(event.utime() - gap));
        }
    }
    m_Events.removeAtPosition(position);
    return 0;
}

int IMidiTrack::currentEvent(CEvent& event) const
{
    // The cursor is 1-based, and 0 means no current event. On failure the event passed in is left
    // untouched.
    if (m_EventCursor < 1 || m_EventCursor > m_Events.numberOfElements())
        return 0;
    event = m_Events.elementAtPosition(m_EventCursor);
    return 1;
}

// Only time signature (0x58) and key signature (0x59) are searched. The first usable event of that
// type wins, and short or invalid ones are skipped. For 0x58, a and b are numerator and
// denominator. For 0x59, a is sharpsFlats of the first data byte and b is the mode byte.
int IMidiTrack::findMeta(int type, int& a, int& b) const
{
    if (type != 0x58 && type != 0x59)
        return -1;
    for (const CEvent& event : m_Events) {
        if (!isMetaOfType(event, type))
            continue;
        if (type == 0x58) {
            int numerator = 0;
            int denominator = 0;
            if (!validTimeSignature(event, numerator, denominator))
                continue;
            a = numerator;
            b = denominator;
            return 0;
        }
        const unsigned char* data = metaData(event, 2);
        if (data == nullptr)
            continue;
        a = sharpsFlats(data[0]);
        b = data[1];
        return 0;
    }
    return -1;
}

// Type 7 returns 0 and leaves bpm as it was. Any other type except 0x51 returns -1 at its first
// event. bpm is a whole number: 60,000,000 divided by microseconds per quarter.
int IMidiTrack::findTempo(int type, int& bpm) const
{
    if (type == 7)
        return 0;
    for (const CEvent& event : m_Events) {
        if (!isMetaOfType(event, type))
            continue;
        if (type != 0x51)
            return -1;
        const std::uint32_t tempo = validTempo(event);
        if (tempo == 0)
            continue;
        bpm = static_cast<int>(60000000u / tempo);
        return 0;
    }
    return -1;
}

int IMidiTrack::repeat()
{
    const int bars = barCount();
    // The copy starts at the first bar after the last one, which is ticks before bar bars + 1. A
    // track with no bars is copied onto itself at offset 0.
    const std::uint64_t offset = bars == 0 ? 0 : ticksBeforeBar(m_Song->meterMap, bars + 1, m_Division);
    if (bars > 0)
        ticksInBar(bars);
    makeAbsolute();
    const std::size_t count = m_Events.numberOfElements();
    // Reserving for twice the count keeps add from reallocating while the original events are read
    // by index.
    m_Events.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        CEvent copy = m_Events.elements()[i];
        copy.setTime(static_cast<int>(copy.utime() + static_cast<std::uint32_t>(offset)));
        m_Events.add(std::move(copy));
    }
    // The track always ends in delta mode, and its length is recounted from scratch. The return
    // value is the number of events added.
    makeDelta();
    computeLength();
    return static_cast<int>(count);
}

void IMidiTrack::clear()
{
    m_Events.removeAll();
    m_EventCursor = 0;
    m_TrackLength = 0;
    m_EndTime = 0;
    m_Absolute = 0;
    m_LoopCount = 0;
    // Volume goes back to 100 and mute and echo to 0, on top of emptying the list.
    m_Volume.store(100, std::memory_order_relaxed);
    m_Mute.store(0, std::memory_order_relaxed);
    m_Echo.store(0, std::memory_order_relaxed);
}

std::uint32_t IMidiTrack::lastEventTime() const
{
    std::uint32_t sum = 0;
    // Absolute mode gives the latest time and delta mode gives the sum of the deltas. Both are in
    // ticks from the track start.
    for (const CEvent& event : m_Events)
        sum = m_Absolute ? std::max(sum, event.utime()) : sum + event.utime();
    return sum;
}

void IMidiTrack::makeAbsolute()
{
    if (m_Absolute)
        return;
    std::uint32_t sum = 0;
    for (CEvent& event : m_Events) {
        sum += event.utime();
        event.setTime(static_cast<int>(sum));
    }
    m_Absolute = 1;
}

// The first event keeps its absolute time as its delta. For example, 5, 12, 12 becomes 5, 7, 0.
void IMidiTrack::makeDelta()
{
    if (!m_Absolute)
        return;
    std::uint32_t previous = 0;
    bool first = true;
    for (CEvent& event : m_Events) {
        const std::uint32_t absolute = event.utime();
        if (!first)
            event.setTime(static_cast<int>(absolute - previous));
        previous = absolute;
        first = false;
    }
    m_Absolute = 0;
}

// Recounts the bytes the track will write. A channel event with the same status as the previous
// written channel event is written without it, saving a byte: two 0x90 notes in a row count 3 + 2
// plus their deltas. Meta and SysEx events break the running status.
void IMidiTrack::computeLength()
{
    std::uint64_t total = 0;
    int lastStatus = -1;
    // An empty event is not written: its delta time goes to the next event written.
    std::uint32_t carry = 0;
    for (const CEvent& event : m_Events) {
        if (event.kind() == CEvent::Empty || event.isEmpty()) {
            carry += event.utime();
            continue;
        }
        const std::uint32_t time = event.utime() + carry;
        carry = 0;
        total += static_cast<std::uint64_t>(varLenSize(time)) + event.size();
        switch (event.kind()) {
        case CEvent::Channel:
            if (event.firstByte() == lastStatus)
                total -= 1;
            else
                lastStatus = event.firstByte();
            break;
        case CEvent::Meta:
            total += 1;
            lastStatus = -1;
            break;
        case CEvent::SysEx:
        case CEvent::SysExEscape:
            // Both are written as their first byte, the size of the rest as a variable-length
            // number, then the rest.
            total += static_cast<std::uint64_t>(varLenSize(static_cast<std::uint32_t>(event.size() - 1)));
            lastStatus = -1;
            break;
        default:
            lastStatus = -1;
            break;
        }
    }
    m_TrackLength = saturate(total);
}

int IMidiTrack::varLenSize(unsigned value)
{
    return ::varLenSize(value);
}

MidiMessage IMidiTrack::messageOf(const CEvent& event) const
{
    MidiMessage message;
    message.instance = 0;
    message.time = event.utime();
    message.flags = 0;
    const unsigned char* bytes = event.data();
    std::size_t count = event.size();
    const unsigned char type = event.firstByte();
    // For tempo, time and key signature events, the status is the meta type and up to three data
    // bytes are taken from after the length field. Every other event copies up to its first four
    // stored bytes.
    if (event.kind() == CEvent::Meta && (type == 0x51 || type == 0x58 || type == 0x59)) {
        message.status = type;
        const std::size_t offset = event.metaDataOffset();
        bytes += offset;
        count -= offset;
        unsigned char* data[3] = {&message.data1, &message.data2, &message.data3};
        for (std::size_t i = 0; i < 3 && i < count; ++i)
            *data[i] = bytes[i];
        return message;
    }
    unsigned char* fields[4] = {&message.status, &message.data1, &message.data2, &message.data3};
    for (std::size_t i = 0; i < 4 && i < count; ++i)
        *fields[i] = bytes[i];
    return message;
}

void IMidiTrack::playEvent(int position, IMessageSender& sender) const
{
    // Positions are 1-based, and a position outside the list sends nothing.
    if (position < 1 || static_cast<std::size_t>(position) > m_Events.numberOfElements())
        return;
    sender.send(messageOf(m_Events.elementAtPosition(static_cast<std::size_t>(position))), m_Port);
}

// ---- musical time ------------------------------------------------------------------------------

void IMidiTrack::setSong(std::shared_ptr<SongState> song)
{
    // A null song is ignored, so m_Song keeps the one made by the constructor and is never null.
    if (song != nullptr)
        m_Song = std::move(song);
}

int IMidiTrack::ticksInBar(const MeterMap& map, int bar) const
{
    return ::ticksPerBar(meterAt(map, bar), m_Division);
}

void IMidiTrack::meterAtBar(int bar, int& numerator, int& denominator) const
{
    const Meter meter = meterAt(m_Song->meterMap, bar);
    numerator = meter.numerator;
    denominator = meter.denominator;
}

int IMidiTrack::tempoAtBar(int bar, CEvent& tempo) const
{
    for (const TempoMapEntry& entry : m_Song->tempoMap) {
        if (entry.bar == bar) {
            tempo = entry.tempo;
            return 0;
        }
    }
    return -1;
}

// Counts bars over the deltas in the meter of the last time signature seen. Before the first one
// it uses meterBeforeFirstSignature. Each valid signature is recorded at the bar its event falls
// in. With 1920-tick bars and 4000 ticks gone, 2 bars pass, 160 ticks remain and the bar becomes
// 3.
int IMidiTrack::buildMeterMap()
{
    SongState& globals = *m_Song;
    globals.meterMap.removeAll();
    // Events before the first time signature are counted in the meter every window counts them in.
    std::uint64_t barTicks =
        static_cast<std::uint64_t>(::ticksPerBar(meterBeforeFirstSignature(), m_Division));
    std::int64_t bar = 1;
    std::uint64_t sum = 0;
    for (const CEvent& event : m_Events) {
        sum += event.utime();
        if (sum >= barTicks) {
            const std::uint64_t bars = sum / barTicks;
            sum -= bars * barTicks;
            // The bar number is clamped at INT_MAX so a huge delta cannot overflow it.
            bar = std::min<std::int64_t>(
                bar + static_cast<std::int64_t>(std::min<std::uint64_t>(bars, INT_MAX)), INT_MAX);
        }
        int numerator = 0;
        int denominator = 0;
        if (!isMetaOfType(event, 0x58) || !validTimeSignature(event, numerator, denominator))
            continue;
        barTicks = static_cast<std::uint64_t>(::ticksPerBar(numerator, denominator, m_Division));
        globals.meterMap.add(MeterMapEntry{numerator, denominator, static_cast<int>(bar)});
    }
    return static_cast<int>(globals.meterMap.numberOfElements());
}

int IMidiTrack::buildTempoMap()
{
    SongState& globals = *m_Song;
    globals.tempoMap.removeAll();
    // Bars are counted with the shared meter map, so buildMeterMap has to run first for the tempo
    // entries to land on the right bars.
    BarWalker walker(globals.meterMap, m_Division);
    for (const CEvent& event : m_Events) {
        walker.advance(event.utime());
        if (isMetaOfType(event, 0x51) && validTempo(event) != 0)
            globals.tempoMap.add(TempoMapEntry{event, walker.bar()});
    }
    return static_cast<int>(globals.tempoMap.numberOfElements());
}

int IMidiTrack::barCount(const MeterMap& map) const
{
    BarWalker walker(map, m_Division);
    if (m_Events.isEmpty())
        return 0;
    if (m_Absolute) {
        // In absolute mode the last event's time is the end. In delta mode the walker advances by
        // each delta in turn.
        walker.advanceStrict(m_Events.lastElement().utime());
    } else {
        for (const CEvent& event : m_Events)
            walker.advance(event.utime());
    }
    const std::int64_t fullBars = walker.bar64() - 1;
    // A track whose events all fall in the first bar counts as one bar. Beyond that, a bar that
    // has begun counts: ending at bar 3 offset 0 gives 2, and at offset 100 gives 3.
    if (fullBars == 0)
        return 1;
    const std::int64_t bars = fullBars + (walker.offset() != 0 ? 1 : 0);
    return bars > INT_MAX ? INT_MAX : static_cast<int>(bars);
}
