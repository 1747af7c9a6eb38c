#include "model/EventEdit.h"

#include "model/IMidiTrack.h"

bool isNoteOn(const CEvent& event)
{
    return event.kind() == CEvent::Channel && event.size() >= 3 && (event.byteAt(1) & 0xF0) == 0x90 &&
           event.byteAt(3) != 0;
}

bool isNoteOff(const CEvent& event)
{
    if (event.kind() != CEvent::Channel || event.size() < 3)
        return false;
    const unsigned char status = event.byteAt(1) & 0xF0;
    return status == 0x80 || (status == 0x90 && event.byteAt(3) == 0);
}

std::size_t findNoteOff(const ILinkedSequence<CEvent>& events, std::size_t noteOn)
{
    if (noteOn < 1 || noteOn > events.numberOfElements())
        return 0;
    const CEvent& on = events.elementAtPosition(noteOn);
    if (!isNoteOn(on))
        return 0;
    const unsigned char channel = on.byteAt(1) & 0x0F;
    const unsigned char key = on.byteAt(2);
    for (std::size_t position = noteOn + 1; position <= events.numberOfElements(); ++position) {
        const CEvent& event = events.elementAtPosition(position);
        if (isNoteOff(event) && (event.byteAt(1) & 0x0F) == channel && event.byteAt(2) == key)
            return position;
    }
    return 0;
}

int deleteEventAndNoteOff(IMidiTrack& track, std::size_t position)
{
    if (position < 1 || position > track.eventCount())
        return -1;
    const bool wasDelta = track.isAbsolute() == 0;
    track.makeAbsolute();
    // The note-off lies after its note-on: it goes first, so the position still holds.
    if (const std::size_t off = findNoteOff(track.events(), position); off != 0)
        track.deleteEvent(off, 0);
    track.deleteEvent(position, 0);
    if (wasDelta)
        track.makeDelta();
    return 0;
}

bool isSendable(const CEvent& event)
{
    return event.kind() == CEvent::Channel && event.size() >= 1 && event.byteAt(1) >= 0x80 &&
           event.byteAt(1) < 0xF0;
}
