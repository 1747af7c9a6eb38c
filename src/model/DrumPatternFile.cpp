/*
 * Reads and writes a single-track drum pattern file: its own tag, a six-byte header, then one
 * track chunk handled by readTrackChunk and writeTrackChunk. readDrumPatternFile loads the bytes
 * with a size limit and hands them to decodeDrumPattern. That function checks the header field by
 * field, reads the chunk, lists what it dropped and brings event times to the pattern's own
 * division. Failures go through refuse, so the pattern is left empty rather than half read.
 * writeDrumPatternFile encodes with encodeDrumPattern and replaces the file atomically;
 * drumPatternMessage and drumPatternLeftOutNotice turn results into text.
 */
#include "model/DrumPatternFile.h"

#include "model/ByteCursor.h"
#include "model/ByteWriter.h"
#include "model/TrackChunk.h"
#include "platform/AtomicFile.h"
#include "platform/FileRead.h"
#include "platform/IException.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// No pattern file comes near this; a larger file is not read into memory.
constexpr std::size_t kMaxFileBytes = 64u << 20;

DrumPatternError refuse(IMidiTrack& pattern, DrumPatternError error)
{
    // Every refusal leaves an empty, nameless, absolute-time pattern, the same state a decode
    // starts from.
    pattern.clear();
    pattern.setNameBytes({});
    pattern.makeAbsolute();
    return error;
}
} // namespace

std::string drumPatternMessage(DrumPatternError error, const std::string& path, const std::string& reason)
{
    switch (error) {
    case DrumPatternError::none:
        return {};
    case DrumPatternError::cannotOpen:
        // The reason is joined with ": " only when there is one; wrongType ignores both path and
        // reason.
        return "Can't open file: " + path + (reason.empty() ? "" : ": " + reason);
    case DrumPatternError::wrongType:
        return "Wrong file type";
    case DrumPatternError::headerLength:
        return "Invalid Header Length" + (reason.empty() ? "" : ": " + reason);
    case DrumPatternError::tooManyTracks:
        return "Wrong number of tracks" + (reason.empty() ? "" : ": " + reason);
    case DrumPatternError::readFailure:
        return "Fail on read of file" + (reason.empty() ? "" : ": " + reason);
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

std::optional<std::vector<std::uint8_t>> encodeDrumPattern(const IMidiTrack& pattern, std::uint16_t format)
{
    ByteWriter out;
    for (const char c : {'M', 'D', 'r', 'm'})
        out.byte(static_cast<std::uint8_t>(c));
    // Header length 6 covers format, track count and division, two bytes each; the track count
    // written is always 1.
    out.be32(6);
    out.be16(format);
    out.be16(1);
    out.be16(static_cast<std::uint16_t>(pattern.division()));
    // A name the file gave the pattern goes back where the reader took it from.
    TrackChunkExtras extras;
    if (!pattern.nameBytes().empty())
        extras.leading.push_back(metaEvent(0x03, pattern.nameBytes()));
    // A track the chunk writer cannot encode gives no bytes at all, and writeDrumPatternFile then
    // writes nothing.
    if (!writeTrackChunk(out, pattern, extras))
        return std::nullopt;
    return out.release();
}

DrumPatternError decodeDrumPattern(std::span<const std::uint8_t> bytes, IMidiTrack& pattern,
                                   DrumPatternHeader& header, std::string* why, std::vector<LeftOut>* leftOut)
{
    // Collected locally and handed out only on success, so after any failure the caller's list
    // stays empty, as it is cleared just below.
    std::vector<LeftOut> dropped;
    if (leftOut != nullptr)
        leftOut->clear();
    auto refuseFor = [&](DrumPatternError error, std::string reason) {
        if (why != nullptr)
            *why = std::move(reason);
        return refuse(pattern, error);
    };
    auto failed = [&](std::string reason) {
        return refuseFor(DrumPatternError::readFailure, std::move(reason));
    };
    pattern.clear();
    pattern.setNameBytes({});
    ByteCursor file(bytes);
    const auto tag = file.tag();
    if (!tag || std::string_view(tag->data(), tag->size()) != "MDrm")
        return refuse(pattern, DrumPatternError::wrongType);
    const auto length = file.be32();
    if (!length)
        return refuseFor(DrumPatternError::headerLength, "the file ends inside its header");
    // A file too short for the length field and a header of another length are reported with
    // different reasons.
    if (*length != 6)
        return refuseFor(DrumPatternError::headerLength,
                         "the header says " + std::to_string(*length) + " bytes, not 6");
    const auto format = file.be16();
    const auto tracks = file.be16();
    if (!format || !tracks)
        return failed("the file ends inside its header");
    // A count of zero or one is accepted; it is checked before the division is read.
    if (*tracks >= 2)
        return refuseFor(DrumPatternError::tooManyTracks,
                         "the header says " + std::to_string(*tracks) + " tracks; a pattern file holds one");
    const auto division = file.be16();
    // 0 ticks per quarter has no steps, and a set top bit counts frames, not quarter notes.
    if (!division)
        return failed("the file ends inside its header");
    if (*division == 0)
        return failed("the division is 0 ticks per quarter note");
    if ((*division & 0x8000) != 0)
        return failed("the division counts SMPTE frames, not ticks per quarter note");

    TrackSettings settings;
    ILinkedSequence<CEvent> sysEx;
    // A copy of the cursor at the chunk's start, used to tell an empty rest of file from a faulty
    // chunk and to find what lies after the chunk.
    const ByteCursor chunkStart = file;
    if (!readTrackChunk(file, pattern, settings, sysEx, false, &dropped))
        return failed(chunkStart.atEnd() ? std::string("the file holds no track")
                                         : trackChunkFault(chunkStart, "the pattern's track"));
    listLeftAfterChunks(chunkStart, file, pattern.number(), 1, "beyond the one a pattern file holds",
                        dropped);
    // Times are made absolute before scaling, so each is scaled from the start of the track and no
    // rounding adds up from event to event.
    pattern.makeAbsolute();
    if (*division != pattern.division()) {
        // Step lengths and bar lengths are the pattern's: bring the times to its division.
        for (CEvent& e : pattern.events()) {
            // At file division 480 and pattern division 96, tick 960 becomes 960 x 96 / 480 = 192.
            const long long t = static_cast<long long>(e.utime()) * pattern.division() / *division;
            if (t > std::numeric_limits<int>::max())
                return failed("its events lie beyond the last tick a pattern can reach at " +
                              std::to_string(pattern.division()) + " ticks per quarter note");
            e.setTime(static_cast<int>(t));
        }
        // Unlike event times, the left-out ticks and the end time are clamped to the int range
        // instead of failing the read.
        for (LeftOut& item : dropped)
            item.tick = static_cast<std::uint32_t>(
                std::min<long long>(static_cast<long long>(item.tick) * pattern.division() / *division,
                                    std::numeric_limits<int>::max()));
        pattern.setEndTime(static_cast<std::uint32_t>(
            std::min<long long>(static_cast<long long>(pattern.endTime()) * pattern.division() / *division,
                                std::numeric_limits<int>::max())));
    }
    header.format = *format;
    header.tracks = *tracks;
    // The header reports the pattern's division, the one the times now use, not the file's.
    header.division = static_cast<std::uint16_t>(pattern.division());
    header.headerLength = 6;
    if (leftOut != nullptr)
        *leftOut = std::move(dropped);
    return DrumPatternError::none;
}

std::string drumPatternLeftOutNotice(const std::vector<LeftOut>& leftOut)
{
    if (leftOut.empty())
        return {};
    constexpr std::size_t kMaxLines = 10;
    std::string notice =
        "Parts of the file the pattern cannot use were left out, and a save writes the pattern without them:";
    for (std::size_t i = 0; i < leftOut.size() && i < kMaxLines; ++i) {
        const LeftOut& item = leftOut[i];
        // Items of track 0 were found after the track chunk and have no tick to show.
        notice += item.track == 0 ? "\nAfter the pattern's track: " + item.what
                                  : "\nTick " + std::to_string(item.tick) + ": " + item.what;
    }
    // Thirteen items give ten lines followed by "and 3 more".
    if (leftOut.size() > kMaxLines)
        notice += "\nand " + std::to_string(leftOut.size() - kMaxLines) + " more";
    return notice;
}

DrumPatternError readDrumPatternFile(const std::string& path, IMidiTrack& pattern, DrumPatternHeader& header,
                                     std::string& reason, std::vector<LeftOut>* leftOut)
{
    reason.clear();
    if (leftOut != nullptr)
        leftOut->clear();
    const FileReadResult file = readRegularFile(path, kMaxFileBytes);
    // A file over the size limit counts as a read failure, not an open failure, and its reason
    // gets a prefix.
    if (file.status == FileReadStatus::tooLarge) {
        reason = "the file is " + file.reason;
        return refuse(pattern, DrumPatternError::readFailure);
    }
    if (!file.ok()) {
        reason = file.reason;
        return refuse(pattern, DrumPatternError::cannotOpen);
    }
    return decodeDrumPattern(file.bytes, pattern, header, &reason, leftOut);
}

bool writeDrumPatternFile(const std::string& path, const IMidiTrack& pattern, std::uint16_t format,
                          std::string& reason)
{
    reason.clear();
    const auto bytes = encodeDrumPattern(pattern, format);
    if (!bytes) {
        reason = "the pattern is longer than a file's track can be";
        return false;
    }
    try {
        replaceFileAtomically(path,
                              std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    } catch (const IException& error) {
        // A system error number is shown as its standard text; otherwise the exception's own text
        // is used.
        reason = error.errorId() != 0 ? std::strerror(static_cast<int>(error.errorId())) : error.text();
        return false;
    }
    return true;
}
