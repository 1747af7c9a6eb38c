// The main window's side of the sequence file: a read made into a song, and the windows' texts
// taken for the writer.
#include "mainwindow/SequenceApply.h"

#include <optional>
#include <utility>

Sequence songOf(SequenceReadResult&& read)
{
    Sequence song = std::move(read.sequence);
    // The library messages of an own-format file, for the librarian.
    song.song().sysExList = std::move(read.sysEx);
    return song;
}

SequenceTexts sequenceTexts(const Sequence& sequence, const ISequenceWindow& window)
{
    SequenceTexts texts;
    texts.key = window.keyFieldText();
    texts.comments = window.commentsText();
    texts.library = window.libraryEvents(sequence.isOwnFormat());
    // Each track's name, loop count and volume come from the track itself, which every change of
    // them goes through; the grid only shows them.
    for (std::size_t n = 1; n <= sequence.trackCount(); ++n) {
        const IMidiTrack& track = sequence.track(n);
        std::optional<TrackCells> cells;
        if (n != 1)
            cells =
                TrackCells{track.name(), std::to_string(track.loopCount()), std::to_string(track.volume())};
        texts.tracks.push_back(std::move(cells));
    }
    return texts;
}

bool writeSequenceWithWindowTexts(const Sequence& sequence, const ISequenceWindow& window,
                                  std::vector<std::uint8_t>& out, std::string* why)
{
    return writeSequence(sequence, sequenceTexts(sequence, window), out, why);
}
