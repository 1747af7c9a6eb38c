// The drum pattern reader on any bytes: it reads them or refuses them, leaving an empty pattern,
// and never reads outside the input or hangs. A pattern it reads shows on the grid without
// reaching outside it, and saves and reads back to the same notes.
#include "model/DrumPattern.h"
#include "model/DrumPatternFile.h"
#include "model/MusicalTime.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IMidiTrack pattern(2, 480);
    pattern.makeAbsolute();
    DrumPatternHeader header;
    const DrumPatternError error =
        decodeDrumPattern(std::span<const std::uint8_t>(data, size), pattern, header);
    if (!pattern.isAbsolute())
        std::abort();
    if (error != DrumPatternError::none) {
        if (pattern.eventCount() != 0 || drumPatternMessage(error).empty())
            std::abort();
        return 0;
    }
    for (const DrumCell& cell : drumpattern::cellsOf(pattern, 1))
        if (drumgrid::stepOfColumn(cell.column) == 0 || !drumgrid::isInstrumentRow(cell.row))
            std::abort();
    const auto saved = encodeDrumPattern(pattern, header.format);
    if (!saved)
        return 0; // a time the file cannot hold
    IMidiTrack again(2, 480);
    DrumPatternHeader reread;
    if (decodeDrumPattern(*saved, again, reread) != DrumPatternError::none)
        std::abort();
    // The notes come back as they were (a name or a settings record at tick 0 may leave the event
    // list for the track's fields on the second read).
    auto notes = [](const IMidiTrack& track) {
        std::vector<CEvent> out;
        for (const CEvent& e : track.events())
            if (e.kind() == CEvent::Channel)
                out.push_back(e);
        return out;
    };
    if (notes(again) != notes(pattern) || reread.format != header.format)
        std::abort();
    // The fill stops at its last bar, whatever the pattern's times.
    IMidiTrack destination(3, 96);
    fillPattern(pattern, destination, 1, 4);
    return 0;
}
