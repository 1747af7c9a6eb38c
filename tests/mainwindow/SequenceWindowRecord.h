#pragma once
// A plain record standing in for the windows that hold what a save writes beside the song's tracks
// (the key field, the comments, the librarian): it takes them from a read as the main window does,
// and answers the writer from them.
#include "mainwindow/ISequenceWindow.h"
#include "mainwindow/SequenceApply.h"
#include "model/FileText.h"
#include "model/SequenceFile.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

class SequenceWindowRecord : public ISequenceWindow
{
  public:
    std::string keyField = "C+ ";
    std::string comments;
    // Librarian: what a read handed over, and what the writer gets.
    std::vector<CEvent> loadedLibrary;
    std::vector<std::pair<std::string, CEvent>> library; // description, message (F0 .. F7)

    std::string keyFieldText() const override { return keyField; }
    std::string commentsText() const override { return comments; }
    ILinkedSequence<CEvent> libraryEvents(bool withDescriptions) const override
    {
        ILinkedSequence<CEvent> events;
        for (const auto& [description, message] : library) {
            if (withDescriptions) {
                std::string data = "SYSX" + description;
                std::vector<unsigned char> bytes{0x7F, static_cast<unsigned char>(data.size())};
                for (char c : data)
                    bytes.push_back(static_cast<unsigned char>(c));
                events.add(CEvent(0, CEvent::Meta, bytes.data(), bytes.size()));
            }
            events.add(message);
        }
        return events;
    }
};

// Reads a sequence file held in `bytes` into `sequence` as opening a file does, the key field, the
// comments and the librarian of `window` taking theirs from it; a refusal changes neither.
inline FileStatus readAndShow(std::span<const std::uint8_t> bytes, SequenceWindowRecord& window,
                              Sequence& sequence)
{
    SequenceReadResult read = readSequence(bytes);
    FileStatus status = read.status;
    if (!status.ok())
        return status;
    window.keyField = read.key;
    window.comments = read.comments;
    window.loadedLibrary.assign(read.sysEx.begin(), read.sysEx.end());
    sequence = songOf(std::move(read));
    sequence.track(1).buildMeterMap();
    sequence.track(1).buildTempoMap();
    return status;
}
