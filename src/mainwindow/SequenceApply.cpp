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
    return texts;
}

bool writeSequenceWithWindowTexts(const Sequence& sequence, const ISequenceWindow& window,
                                  std::vector<std::uint8_t>& out, std::string* why)
{
    return writeSequence(sequence, sequenceTexts(sequence, window), out, why);
}
