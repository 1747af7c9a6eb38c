#pragma once
// Which notes sound, per sending instance: bit c of word n is set while note n sounds on channel c
// (0-based). Notes are kept per instance because tracks play on the output instance and on the
// application instances of other ports, and each needs its own note-offs.
#include "midi/MidiMessage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class NoteBitmap
{
  public:
    // Room kept for this many instances; a further instance takes memory when it first sounds.
    static constexpr std::size_t kInstances = 16;

    NoteBitmap() { m_Entries.reserve(kInstances); }

    // Follows one sent message: a note-on with a velocity above 0 sets the note's bit, a note-off
    // or a note-on with velocity 0 clears it; other messages change nothing.
    void track(const MidiMessage& message);
    bool isSounding(std::uint32_t instance, int channel, int note) const;
    bool isEmpty() const;
    // The word of a note for an instance (0 when the instance has no entry).
    std::uint16_t word(std::uint32_t instance, int note) const;

    // One note-off {0x80 + channel, note, 0} at time 0 per sounding note, from its instance, in
    // instance, note and channel order; every bit is cleared.
    std::vector<MidiMessage> takeNoteOffs();
    void clear();

  private:
    struct Entry {
        std::uint32_t instance = 0;
        std::array<std::uint16_t, 128> bits{};
    };
    Entry* entryFor(std::uint32_t instance, bool create);
    const Entry* find(std::uint32_t instance) const;

    std::vector<Entry> m_Entries;
};
