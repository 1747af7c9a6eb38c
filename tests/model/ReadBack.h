#pragma once
// A sequence read from a file and taken as the main window takes it, for the programs that run the
// codec without the windows (benchmarks, fuzz targets): the conductor's tempo and meter maps built,
// and, when it is `shown`, the texts the windows would show for it (each track's name, loop count
// and volume), for writing it back. The engine that plays the tracks resolves their ports itself
// (engine/ConnectionPorts.h).
#include "model/SequenceFile.h"

#include <optional>
#include <span>
#include <string>
#include <utility>

struct ReadBack {
    FileStatus status;
    Sequence sequence;
    SequenceTexts texts;
};

inline ReadBack takeRead(SequenceReadResult&& read, bool shown = false)
{
    ReadBack back;
    back.status = read.status;
    if (!read.status.ok())
        return back;
    back.sequence = std::move(read.sequence);
    back.texts.key = read.key;
    back.texts.comments = read.comments;
    // The librarian gives back what it took: in an own-format file each message after its
    // description, in a Standard MIDI File the messages alone.
    for (const CEvent& e : read.sysEx)
        if (back.sequence.isOwnFormat() || e.kind() == CEvent::SysEx)
            back.texts.library.add(e);
    back.texts.trackRecords = shown;
    back.sequence.track(1).buildMeterMap();
    back.sequence.track(1).buildTempoMap();
    return back;
}

inline ReadBack readBack(std::span<const std::uint8_t> bytes, bool shown = false)
{
    return takeRead(readSequence(bytes), shown);
}
