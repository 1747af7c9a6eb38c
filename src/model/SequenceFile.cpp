#include "model/SequenceFile.h"

#include "model/ByteCursor.h"
#include "model/ByteWriter.h"
#include "model/FileText.h"
#include "model/MidiUtil.h"
#include "model/MusicalTime.h"
#include "model/TrackChunk.h"
#include "platform/FileRead.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

// The conductor track's first key signature: its position (0 when there is none) and the key
// field's text for it ("C+ " when there is none or it names no key).
struct ConductorKey {
    std::size_t position = 0;
    std::string shown = "C+ ";
};

ConductorKey conductorKey(const IMidiTrack& conductor)
{
    ConductorKey key;
    std::size_t position = 0;
    for (const CEvent& e : conductor.events()) {
        ++position;
        if (e.kind() != CEvent::Meta || e.firstByte() != 0x59)
            continue;
        const std::size_t offset = e.metaDataOffset();
        if (e.size() < offset + 2)
            continue;
        key.position = position;
        const int sf = sharpsFlats(e.data()[offset]);
        const int minor = e.data()[offset + 1];
        const std::string name = keyName(sf, minor);
        if (name != "Err" && (minor == 0 || minor == 1))
            key.shown = name;
        break;
    }
    return key;
}

// Whether the reader would find the track's channel without a channel record: its first channel
// message gives it.
bool channelShownByEvents(const IMidiTrack& track)
{
    for (const CEvent& e : track.events())
        if (e.kind() == CEvent::Channel && e.size() >= 1)
            return (e.firstByte() & 0x0F) == track.channel();
    return false;
}

// Preset channels of a track read from a file: -1 for the conductor track, 0..14 for tracks 2..16
// and 0 beyond.
int presetChannel(int number)
{
    if (number == 1)
        return -1;
    return number <= 16 ? number - 2 : 0;
}

constexpr std::string_view kHeaderCutShort = "the file ends inside its header";

// Why track `number` of `count` could not be read from the chunk at `start`, the chunk before it
// (when there is one) starting at `previous`. A length one byte too long leaves the next chunk
// without its "MTrk", one too short cuts the chunk's End of track: either way the track whose
// length is wrong is named, not the one whose chunk the reader then could not read.
std::string trackFault(const ByteCursor* previous, const ByteCursor& start, int number, int count)
{
    if (start.atEnd())
        return "the file ends after " + std::to_string(number - 1) + " of its " + std::to_string(count) +
               " tracks";
    if (previous != nullptr)
        if (auto why = trackLengthFault(*previous, "track " + std::to_string(number - 1)))
            return *why;
    const std::string track = "track " + std::to_string(number);
    if (auto why = trackLengthFault(start, track))
        return *why;
    return trackChunkFault(start, track);
}

FileStatus parse(ByteCursor& in, SequenceReadResult& out)
{
    Sequence& seq = out.sequence;
    const auto tag = in.tag();
    if (!tag)
        return refusal(FileRefusal::NotSequenceFile);
    const std::string tagText(tag->data(), tag->size());
    if (tagText != Sequence::kMidiTag && tagText != Sequence::kOwnTag)
        return refusal(FileRefusal::NotSequenceFile);
    seq.fileFormatTag = tagText;

    const auto headerLength = in.be32();
    if (!headerLength)
        return refusal(FileRefusal::HeaderLength, {}, kHeaderCutShort);
    if (*headerLength != 6)
        return refusal(FileRefusal::HeaderLength, {},
                       "the header says " + std::to_string(*headerLength) + " bytes, not 6");
    seq.headerLength = *headerLength;

    const auto format = in.be16();
    if (!format)
        return refusal(FileRefusal::ReadError, {}, kHeaderCutShort);
    if (*format == 2)
        return refusal(FileRefusal::Type2);
    if (*format > 2)
        return refusal(FileRefusal::InvalidFormat, {},
                       "the header says format " + std::to_string(*format) + "; formats 0 and 1 are read");
    seq.fileType = *format;

    const auto trackCount = in.be16();
    if (!trackCount)
        return refusal(FileRefusal::ReadError, {}, kHeaderCutShort);
    if (*trackCount == 0)
        return refusal(FileRefusal::NoTracks);

    const auto division = in.be16();
    if (!division)
        return refusal(FileRefusal::ReadError, {}, kHeaderCutShort);
    if (*division & 0x8000)
        return refusal(FileRefusal::SmpteTiming);
    if (*division == 0)
        return refusal(FileRefusal::ReadError, {}, "the division is 0 ticks per quarter note");
    seq.division = *division;

    // Tracks are made as their chunks are found, so a header that promises more chunks than the
    // file holds costs nothing before it is refused.
    std::optional<ByteCursor> previousChunk;
    for (int number = 1; number <= *trackCount; ++number) {
        auto track = std::make_unique<IMidiTrack>(number, static_cast<int>(seq.division));
        track->setChannel(presetChannel(number));
        TrackSettings settings;
        const ByteCursor chunkStart = in;
        if (!readTrackChunk(in, *track, settings, out.sysEx, seq.isOwnFormat(), &out.leftOut))
            return refusal(
                FileRefusal::ReadError, {},
                trackFault(previousChunk ? &*previousChunk : nullptr, chunkStart, number, *trackCount));
        seq.addTrack(std::move(track));
        out.settings.push_back(std::move(settings));
        previousChunk = chunkStart;
    }
    listLeftAfterChunks(*previousChunk, in, *trackCount, *trackCount,
                        "beyond the " + std::to_string(*trackCount) + " the file's header counts",
                        out.leftOut);

    const IMidiTrack& conductor = seq.track(1);
    int bpm = 0;
    if (conductor.findTempo(0x51, bpm) == 0 && bpm != 0)
        out.tempo = bpm;
    out.comments = shownText(conductor.text());
    int numerator = 4;
    int denominator = 4;
    if (conductor.findMeta(0x58, numerator, denominator) == 0) {
        out.meterNumerator = numerator;
        out.meterDenominator = denominator;
    }
    out.key = conductorKey(conductor).shown;
    return {};
}

} // namespace

SequenceReadResult readSequence(std::span<const std::uint8_t> bytes)
{
    SequenceReadResult result;
    ByteCursor in(bytes);
    result.status = parse(in, result);
    return result;
}

SequenceReadResult readSequenceFile(const std::string& path)
{
    // The file's bytes go into room kept from the song read before, up to a size most songs stay
    // under; a larger one's room is given back once it is read.
    constexpr std::size_t kKeptRoom = std::size_t{16} << 20;
    thread_local FileBuffer buffer;
    std::string reason;
    const FileReadStatus status =
        readRegularFileInto(path, static_cast<std::size_t>(kMaxSequenceFileBytes), buffer, reason);
    SequenceReadResult result;
    if (status == FileReadStatus::tooLarge)
        result.status = refusal(FileRefusal::ReadError, {}, "the file is " + reason);
    else if (status != FileReadStatus::ok)
        result.status = refusal(FileRefusal::CannotOpen, path, reason);
    else
        result = readSequence(buffer.bytes());
    if (buffer.capacity() > kKeptRoom)
        buffer.release();
    return result;
}

bool writeSequence(const Sequence& sequence, const SequenceTexts& texts, std::vector<std::uint8_t>& out,
                   std::string* why)
{
    out.clear();
    auto refuse = [why](std::string reason) {
        if (why != nullptr)
            *why = std::move(reason);
        return false;
    };
    const std::size_t count = sequence.trackCount();
    if (count == 0)
        return refuse("the song has no tracks");
    if (count > 0xFFFF)
        return refuse("the song has " + std::to_string(count) + " tracks; a file holds at most 65535");
    if (sequence.division == 0 || sequence.division > 0x7FFF)
        return refuse("a division of " + std::to_string(sequence.division) +
                      " ticks per quarter note does not fit a file (1 to 32767)");
    // A header the reader would refuse, or one whose tag or length would shift every later byte.
    if (sequence.fileFormatTag != Sequence::kMidiTag && sequence.fileFormatTag != Sequence::kOwnTag)
        return refuse("the file tag \"" + sequence.fileFormatTag + "\" is neither \"MThd\" nor \"Arvq\"");
    if (sequence.headerLength != 6)
        return refuse("a header length of " + std::to_string(sequence.headerLength) + " is not 6");
    if (sequence.fileType > 1)
        return refuse("a file of type " + std::to_string(sequence.fileType) +
                      " is neither type 0 nor type 1");

    ByteWriter w;
    std::size_t events = 0;
    for (const IMidiTrack* t : sequence.tracks())
        events += t->eventCount();
    w.reserve(64 + count * 64 + events * 4);
    w.text(sequence.fileFormatTag.substr(0, 4));
    w.be32(sequence.headerLength);
    w.be16(static_cast<std::uint16_t>(sequence.fileType));
    w.be16(static_cast<std::uint16_t>(count));
    w.be16(static_cast<std::uint16_t>(sequence.division));

    for (std::size_t n = 1; n <= count; ++n) {
        const IMidiTrack& track = sequence.track(n);
        TrackChunkExtras extras;
        if (n == 1) {
            // The key signature the key field shows stays where it is; a key the user chose
            // replaces it there, or goes first when the track has none.
            const ConductorKey key = conductorKey(track);
            const std::string& field = texts.key;
            const int sf = parseKeyName(field);
            if (field != key.shown && sf >= -7 && sf <= 7) {
                const char bytes[2] = {static_cast<char>(sf),
                                       field.find('-') != std::string::npos ? '\1' : '\0'};
                CEvent signature = metaEvent(0x59, std::string(bytes, 2));
                if (key.position != 0)
                    extras.replacement.emplace(key.position, std::move(signature));
                else
                    extras.leading.push_back(std::move(signature));
            }
            const std::string comments = fileText(texts.comments, track.text());
            if (!comments.empty())
                extras.leading.push_back(metaEvent(0x01, comments));
            // Messages of the library go first, ahead of the track's events.
            for (const CEvent& e : texts.library)
                extras.leading.push_back(e);
        } else if (texts.trackRecords) {
            extras.leading.push_back(settingsRecord("LOOP", track.loopCount()));
            extras.leading.push_back(settingsRecord("VOLM", track.volume()));
            // A channel no channel message of the track tells (an empty track's) is written as a
            // record of its own.
            if (track.channel() >= 0 && track.channel() <= 15 && !channelShownByEvents(track))
                extras.leading.push_back(settingsRecord("CHAN", track.channel() + 1));
            const std::string name = fileText(track.name(), track.nameBytes(), kMaxTrackName);
            if (!name.empty())
                extras.leading.push_back(metaEvent(0x03, name));
        }
        if (!writeTrackChunk(w, track, extras))
            return refuse("track " + std::to_string(n) + " is longer than a file's track can be");
        // A file the reader would refuse is not written: the song could never be opened again.
        if (w.size() > kMaxSequenceFileBytes)
            return refuse("the file would be larger than " + std::to_string(kMaxSequenceFileBytes) +
                          " bytes, more than a sequence file may hold");
    }
    out = w.release();
    return true;
}

std::string conductorKeyText(const IMidiTrack& conductor)
{
    return conductorKey(conductor).shown;
}

std::string leftOutNotice(const std::vector<LeftOut>& leftOut, const Sequence& song)
{
    if (leftOut.empty())
        return {};
    std::string notice = "Parts of the file the song cannot use were left out, and a save writes the song "
                         "without them:";
    for (std::size_t i = 0; i < leftOut.size() && i < kMaxLeftOutLines; ++i) {
        const LeftOut& item = leftOut[i];
        if (item.track == 0) {
            notice += "\nAfter the song's tracks: " + item.what;
            continue;
        }
        // Tracks as the grid and the event list number them: a type 1 song's conductor has no row.
        std::string where;
        if (song.fileType != 0 && item.track == 1) {
            where = "Conductor track";
        } else {
            where = "Track " + std::to_string(song.fileType != 0 ? item.track - 1 : item.track);
            const std::size_t position = static_cast<std::size_t>(item.track);
            if (position >= 1 && position <= song.trackCount() && !song.track(position).name().empty())
                where += " (" + song.track(position).name() + ")";
        }
        BarWalker walker(song.song().meterMap, static_cast<int>(song.division));
        walker.advance(item.tick);
        notice += "\n" + where + ", bar " + std::to_string(walker.bar()) + " (tick " +
                  std::to_string(item.tick) + "): " + item.what;
    }
    if (leftOut.size() > kMaxLeftOutLines)
        notice += "\nand " + std::to_string(leftOut.size() - kMaxLeftOutLines) + " more";
    return notice;
}
