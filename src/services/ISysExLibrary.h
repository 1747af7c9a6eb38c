#pragma once
// The system-exclusive librarian as the sequence code uses it: the library goes into the
// conductor track on save and comes from the file's system-exclusive events on open.
#include "model/CEvent.h"
#include "platform/ISequence.h"

class ISysExLibrary
{
  public:
    virtual ~ISysExLibrary() = default;
    // 1 after the user changed the library, 0 after clearAll.
    virtual int libraryModified() const = 0;
    // Appends each message (descriptions 1: after its "SYSX" description event) to the list.
    virtual void storeToTrack(ILinkedSequence<CEvent>& events, int descriptions) = 0;
    virtual void clearAll() = 0;
    // Takes the messages (and their descriptions) from the front of the list, which it empties.
    virtual void loadFromTrack(ILinkedSequence<CEvent>& list) = 0;
};
