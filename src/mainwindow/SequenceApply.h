#pragma once
// The window side of the sequence file: a read result shown in the windows, and the texts the
// windows show taken for the writer (model/SequenceFile.h is the codec, which touches no window).
#include "mainwindow/ISequenceWindow.h"
#include "model/SequenceFile.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Makes a read sequence `sequence` and shows it in the windows, in this order: the file-type
// menus, the grid's layout and default cells, the engine's division, each track's settings (and
// its bank and program, sent to the default output), tempo, comments, meter, key, and the
// system-exclusive list handed to the librarian.
void applySequence(SequenceReadResult&& read, ISequenceWindow& window, Sequence& sequence);

// The texts the windows show for the sequence (the writer's input).
SequenceTexts sequenceTexts(const Sequence& sequence, const ISequenceWindow& window);

// The codec's writeSequence with the texts the windows show (sequenceTexts): what a save writes;
// `why` gets the reason when the sequence cannot be written.
bool writeSequenceWithWindowTexts(const Sequence& sequence, const ISequenceWindow& window,
                                  std::vector<std::uint8_t>& out, std::string* why = nullptr);
