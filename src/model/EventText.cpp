/*
 * Builds the text of the event list. CEvent::describe fills the columns of one event from its kind
 * and bytes. eventText walks a track's events in order and turns each time into bar, beat and tick
 * through a BarWalker over the meter map. It joins the columns with " ~ " and hands each listed
 * line to the sink. The sink's progress moves over positions 0..49 as the walk goes on.
 */
#include "model/EventText.h"

#include "model/CEvent.h"
#include "model/FileText.h"
#include "model/IMidiTrack.h"
#include "model/MidiUtil.h"
#include "model/MusicalTime.h"

#include <cmath>
#include <cstdio>

namespace
{

// Writes each byte as "0x" and two upper-case hex digits plus a space, so 9 gives "0x09 ". Those
// five characters and the terminator fit the 8-byte buffer.
void appendHex(std::string& out, unsigned char b)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X ", b);
    out += text;
}

} // namespace

// Picks the name by the high nibble of the status. A note-on of velocity 0 is named "Note Off", so
// eventText leaves it out of the list just like a real note-off.
std::string channelTypeName(unsigned char status, unsigned char velocity)
{
    switch (status >> 4) {
    case 0x8:
        return "Note Off";
    case 0x9:
        return velocity > 0 ? "Note On" : "Note Off";
    case 0xA:
        return "Aftertouch";
    case 0xB:
        return "Controller";
    case 0xC:
        return "Program";
    case 0xD:
        return "Channel pressure";
    case 0xE:
        return "Pitchbend";
    default:
        return "Unknown event";
    }
}

std::string metaTypeName(unsigned char type)
{
    switch (type) {
    case 0x00:
        return "Sequence number";
    case 0x01:
        return "Text";
    case 0x02:
        return "Copyright";
    case 0x03:
        return "Sequence/track name";
    case 0x04:
        return "Instrument name";
    case 0x05:
        return "Lyric";
    case 0x06:
        return "Marker";
    case 0x07:
        return "Cue point";
    case 0x20:
        return "MIDI channel prefix";
    case 0x2F:
        return "End of track";
    case 0x51:
        return "Tempo change";
    case 0x54:
        return "SMPTE offset";
    case 0x58:
        return "Time signature";
    case 0x59:
        return "Key signature";
    case 0x7F:
        return "Sequencer-specific";
    default:
        return "Unknown meta event";
    }
}

// The precision pads each number with zeros to at least that many digits, so bar 3, beat 1, tick 5
// gives "03:01:005   ".
std::string positionText(int bar, int beat, int tick)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.3d   ", bar, beat, tick);
    return text;
}

// Fills the columns of one event. The channel column is written only for channel events, so a
// caller that reuses the strings must clear them first. Channel numbers are shown 1-based: status
// 0x93 gives channel 4.
void CEvent::describe(int /*trackIndex*/, std::string& time, std::string& size, std::string& type,
                      std::string& channel, std::string& data) const
{
    time = std::to_string(m_Time);
    size = std::to_string(m_Size);
    data.clear();
    const unsigned char* b = this->data();
    const unsigned char first = firstByte();
    switch (m_Kind) {
    case Channel:
        channel = std::to_string((first & 0x0F) + 1);
        // The velocity byte is read only when there are three bytes. A shorter 0x9n event counts
        // as velocity 0 and is named "Note Off".
        type = channelTypeName(first, m_Size >= 3 ? b[2] : 0);
        if (m_Size >= 2) {
            const bool note = (first >> 4) == 0x8 || (first >> 4) == 0x9;
            for (std::size_t i = 0; i < m_Size; ++i) {
                // For note-on and note-off events the key byte is shown through noteName and every
                // other byte in hex.
                if (i == 1 && note)
                    data += noteName(b[1]) + " ";
                else
                    appendHex(data, b[i]);
            }
        }
        break;
    case Meta:
        type = metaTypeName(first);
        if (m_Size >= 2) {
            // For meta types up to 0x05, the bytes after the type and the length field are decoded
            // for display through shownText. Every other meta type is shown as hex of all its
            // bytes, the type byte included.
            if (first <= 0x05) {
                // The whole text, whatever the length of its size field.
                const std::size_t offset = metaDataOffset();
                data = shownText(std::string(reinterpret_cast<const char*>(b) + offset, m_Size - offset));
            } else {
                for (std::size_t i = 0; i < m_Size; ++i)
                    appendHex(data, b[i]);
            }
        }
        break;
    case SysEx:
    case SysExEscape:
        type = "SysEx";
        for (std::size_t i = 0; i < m_Size; ++i)
            appendHex(data, b[i]);
        break;
    default:
        break;
    }
}

void IMidiTrack::eventText(IEventTextSink& sink) const
{
    ::eventText(*this, sink, song().meterMap);
}

void eventText(const IMidiTrack& track, IEventTextSink& sink, const MeterMap& map)
{
    const ILinkedSequence<CEvent>& events = track.events();
    const std::size_t count = events.numberOfElements();
    if (count == 0)
        return;
    // Progress starts at one step and grows by 50/count after each event, truncated to a position.
    // If the position would pass 49, the sink's own position moves up by one instead, stopping at
    // 49. With 4 events the positions go 25, 37, then 38 and 39.
    const double step = 50.0 / static_cast<double>(count);
    double progress = step;
    BarWalker walker(map, track.division());
    const bool absolute = track.isAbsolute() != 0;
    std::uint32_t previous = 0;
    // The track column and the describe call both use number() - 1.
    const std::string trackText = std::to_string(track.number() - 1);

    std::size_t index = 0;
    // The column strings are reused from event to event, so their capacity is kept across the
    // loop.
    std::string time, size, type, channel, data;
    for (const CEvent& e : events) {
        ++index;
        time.clear();
        size.clear();
        type.clear();
        channel.clear();
        data.clear();
        e.describe(track.number() - 1, time, size, type, channel, data);

        std::uint32_t delta = e.utime();
        // In absolute mode the walker needs deltas, so each time is taken against the previous
        // one. A time earlier than the one before it gives a delta of 0.
        if (absolute) {
            delta = e.utime() >= previous ? e.utime() - previous : 0;
            previous = e.utime();
        }
        walker.advance(delta);
        const Meter meter = meterAt(map, walker.bar());
        const std::uint64_t position = walker.offset();
        // Beats are counted for the note values 1 to 16; other meters count ticks from the bar line.
        std::int64_t beat = 1;
        std::int64_t tick = static_cast<std::int64_t>(position);
        switch (meter.denominator) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16: {
            // The beat length is the quarter length scaled by the note value. For division 480 in
            // 6/8, a beat is 240 ticks, and a bar offset of 600 gives beat 3, tick 120. The max
            // keeps the divisor at 1 or more.
            const std::int64_t beatLength = std::max<std::int64_t>(
                1, static_cast<std::int64_t>(track.division()) * 4 / meter.denominator);
            beat = 1 + static_cast<std::int64_t>(position) / beatLength;
            tick = static_cast<std::int64_t>(position) % beatLength;
            break;
        }
        default:
            break;
        }
        // A beat past the meter's numerator is shown as beat 1.
        if (beat > meter.numerator)
            beat = 1;

        // Note-offs and unknown types are left out, but index still counts them. The last column
        // is therefore the event's 1-based position in the track, even where lines are missing.
        const bool listed = type != "Note Off" && type.rfind("Unknown", 0) != 0;
        if (listed) {
            std::string line = positionText(walker.bar(), static_cast<int>(beat), static_cast<int>(tick));
            line.reserve(line.size() + data.size() + 64);
            for (const std::string* column : std::initializer_list<const std::string*>{
                     &trackText, &time, &size, &type, &channel, &data}) {
                line += " ~ ";
                line += *column;
            }
            line += " ~ ";
            line += std::to_string(index);
            sink.addLine(line);
        }

        progress += step;
        // Dropping the fraction with trunc keeps a position until a whole step has been passed.
        const auto whole = static_cast<int>(std::trunc(progress));
        if (whole <= 49)
            sink.setProgress(whole);
        else if (sink.progress() < 49)
            sink.setProgress(sink.progress() + 1);
    }
}
