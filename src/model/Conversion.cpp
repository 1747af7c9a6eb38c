#include "model/Conversion.h"

#include <algorithm>
#include <array>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

namespace
{

bool isTimeMeta(const CEvent& e)
{
    if (e.kind() != CEvent::Meta)
        return false;
    const unsigned char type = e.firstByte();
    return type == 0x51 || type == 0x58 || type == 0x59;
}

std::unique_ptr<IMidiTrack> newTrack(int number, int channel, const Sequence& sequence)
{
    auto track = std::make_unique<IMidiTrack>(number, static_cast<int>(sequence.division));
    track->setChannel(channel);
    track->makeAbsolute(); // filled with absolute times
    return track;
}

void finishTrack(IMidiTrack& track)
{
    track.makeDelta();
    track.computeLength();
}

} // namespace

std::string replaceExtension(const std::string& path, const std::string& from,
                             const std::string& fromCapitals, const std::string& to)
{
    // Only the file name's own extension: folders and the rest of the name stay as they are.
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        return path;
    const std::string extension = path.substr(dot);
    if (extension != from && extension != fromCapitals)
        return path;
    return path.substr(0, dot) + to;
}

Conversion convertToType0(Sequence& sequence)
{
    if (!sequence.hasEvents())
        return Conversion::Empty;

    auto merged = newTrack(1, -1, sequence);
    const std::size_t count = sequence.trackCount();
    std::size_t total = 0;
    // The merged track keeps the comments and lasts as long as the longest track.
    merged->setText(sequence.track(1).text());
    std::uint32_t end = 0;
    for (IMidiTrack* t : sequence.tracks()) {
        t->makeAbsolute();
        total += t->eventCount();
        end = std::max(end, t->endTime());
    }
    merged->setEndTime(end);
    merged->events().reserve(total);

    // Smallest time first; on equal times the track nearest the front of the list.
    using Head = std::pair<std::uint32_t, std::size_t>; // time, track index (0-based)
    std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
    std::vector<std::size_t> next(count, 1);
    for (std::size_t i = 0; i < count; ++i)
        if (sequence.track(i + 1).eventCount() != 0)
            heads.emplace(sequence.track(i + 1).events().firstElement().utime(), i);
    while (!heads.empty()) {
        const std::size_t i = heads.top().second;
        heads.pop();
        auto& events = sequence.track(i + 1).events();
        CEvent& e = events.elementAtPosition(next[i]);
        const bool keep = e.kind() == CEvent::Channel || e.kind() == CEvent::SysEx ||
                          e.kind() == CEvent::SysExEscape || isTimeMeta(e);
        if (keep)
            merged->events().add(std::move(e));
        if (++next[i] <= events.numberOfElements())
            heads.emplace(events.elementAtPosition(next[i]).utime(), i);
    }
    finishTrack(*merged);

    sequence.removeAllTracks();
    sequence.addTrack(std::move(merged));
    sequence.fileType = 0;
    sequence.fileFormatTag = Sequence::kMidiTag;
    // The track's channel is that of its first channel message, as when the song is read from its
    // file: the grid shows it, and a take into the track records it (none: -1).
    int channel = -1;
    for (const CEvent& e : sequence.track(1).events()) {
        if (e.kind() == CEvent::Channel && e.size() >= 1) {
            channel = e.firstByte() & 0x0F;
            break;
        }
    }
    sequence.track(1).setChannel(channel);
    return Conversion::Done;
}

Conversion convertToType1(Sequence& sequence)
{
    if (!sequence.hasEvents())
        return Conversion::Empty;
    if (sequence.isOwnFormat()) {
        // The tracks stay; the sequence is now one that saves as a Standard MIDI File.
        sequence.fileFormatTag = Sequence::kMidiTag;
        return Conversion::TagOnly;
    }
    // Only the one track of a type 0 sequence is distributed; the others would be lost.
    if (sequence.trackCount() != 1)
        return Conversion::Refused;

    IMidiTrack& source = sequence.track(1);
    source.makeAbsolute();
    Sequence result;
    result.division = sequence.division;
    result.addTrack(newTrack(1, -1, sequence));
    // The conductor track keeps the comments and the song's length.
    result.track(1).setText(source.text());
    result.track(1).setEndTime(source.endTime());
    std::array<IMidiTrack*, 16> byChannel{};
    for (CEvent& e : source.events()) {
        IMidiTrack* target = nullptr;
        if (isTimeMeta(e)) {
            target = &result.track(1);
        } else {
            const std::size_t c = e.firstByte() & 0x0Fu;
            if (byChannel[c] == nullptr) {
                const int number = static_cast<int>(result.trackCount()) + 1;
                result.addTrack(newTrack(number, static_cast<int>(c), sequence));
                byChannel[c] = &result.track(result.trackCount());
            }
            target = byChannel[c];
        }
        target->events().add(std::move(e));
    }

    sequence.removeAllTracks();
    for (IMidiTrack*& t : result.tracks()) {
        sequence.addTrack(std::unique_ptr<IMidiTrack>(t));
        t = nullptr;
    }
    result.tracks().removeAll();
    sequence.fileType = 1;
    sequence.track(1).setChannel(-1);
    for (IMidiTrack* t : sequence.tracks())
        finishTrack(*t);
    return Conversion::Done;
}

Conversion convertToOwnFormat(Sequence& sequence)
{
    if (!sequence.hasEvents())
        return Conversion::Empty;
    if (sequence.fileType == 0)
        convertToType1(sequence);
    sequence.fileFormatTag = Sequence::kOwnTag;
    return Conversion::Done;
}
