#pragma once
// One echo of a played note: the note-on and note-off it repeats, whether it echoes now, the
// milliseconds since its last repeat and the length of the note (-1 while the slot waits for the
// note-off of its note).
#include "midi/MidiMessage.h"

struct EchoSlot {
    MidiMessage noteOn;
    MidiMessage noteOff;
    int active = 0;
    int elapsed = 0;
    int duration = 0;

    bool isWaiting() const { return active == 0 && duration == -1; }
    bool isFree() const { return active == 0 && duration != -1; }
    bool operator==(const EchoSlot&) const = default;
};
