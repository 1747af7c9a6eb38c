#pragma once
// The main window's side of the sequence file (model/SequenceFile.h is the codec, which touches no
// window): a read made into the song that replaces the open one, and the texts the windows hold
// taken for the writer.
#include "mainwindow/ISequenceWindow.h"
#include "model/SequenceFile.h"

#include <cstdint>
#include <string>
#include <vector>

// The song a read gives: its sequence, and the library messages of an own-format file in its song
// state, for the librarian.
Sequence songOf(SequenceReadResult&& read);

// The texts the windows show for the sequence (the writer's input).
SequenceTexts sequenceTexts(const Sequence& sequence, const ISequenceWindow& window);

// The codec's writeSequence with the texts the windows show (sequenceTexts): what a save writes;
// `why` gets the reason when the sequence cannot be written.
bool writeSequenceWithWindowTexts(const Sequence& sequence, const ISequenceWindow& window,
                                  std::vector<std::uint8_t>& out, std::string* why = nullptr);
