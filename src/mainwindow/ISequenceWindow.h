#pragma once
// What a save takes from the main window's views beside the song: the key field, the comments and
// the system-exclusive librarian, which hold the song's key, comments and library between a read
// and a write. The main window implements it; tests implement it with plain records. Every call is
// made on thread 1.
#include "model/CEvent.h"
#include "platform/ISequence.h"

#include <string>

class ISequenceWindow
{
  public:
    virtual ~ISequenceWindow() = default;

    virtual std::string keyFieldText() const = 0;
    virtual std::string commentsText() const = 0;
    // What the writer puts at tick 0 of track 1, ahead of its events: for each message of the
    // librarian its description (a sequencer-specific meta event FF 7F "SYSX" + text) when
    // withDescriptions is set, then the message as a kind 2 event holding 0xF0 and the bytes up to
    // and including 0xF7, without a size (the writer adds it).
    virtual ILinkedSequence<CEvent> libraryEvents(bool withDescriptions) const = 0;
};
