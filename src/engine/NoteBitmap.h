#pragma once
// Which notes sound, per sending instance, channel and key. Each note-on counts up and each
// note-off counts down, so that two tracks playing the same key on the same channel and port
// both get their note-off: the first note-off does not forget the other note. Bit c of word n
// is set while note n sounds on channel c (0-based), at least once.
//
// Notes are kept per instance because tracks play on the output instance and on the application
// instances of other ports, and each needs its own note-offs. Room for kInstances instances is
// taken at construction, and an instance with nothing sounding gives its room to the next, so
// following the messages of a cycle takes no memory.
#include "midi/MidiMessage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class NoteBitmap
{
  public:
    // Room kept for this many instances with notes sounding at once; a further one takes memory.
    static constexpr std::size_t kInstances = 16;

    NoteBitmap() { m_Entries.reserve(kInstances); }

    // Follows one sent message: a note-on with a velocity above 0 counts the note up, a note-off
    // or a note-on with velocity 0 counts it down (not below 0); other messages change nothing.
    void track(const MidiMessage& message);
    bool isSounding(std::uint32_t instance, int channel, int note) const;
    // How many note-ons of the note have not yet had their note-off.
    int count(std::uint32_t instance, int channel, int note) const;
    bool isEmpty() const;
    // The word of a note for an instance (0 when the instance has no entry).
    std::uint16_t word(std::uint32_t instance, int note) const;

    // Note-offs {0x80 + channel, note, 0} at time 0 from the note's instance, one for each
    // note-on still counted, in instance, note and channel order; everything is cleared.
    std::vector<MidiMessage> takeNoteOffs();
    void clear();

  private:
    struct Entry {
        std::uint32_t instance = 0;
        std::uint32_t sounding = 0; // note-ons counted in `counts`
        std::array<std::uint16_t, 128> bits{};
        std::array<std::uint8_t, std::size_t{128} * 16> counts{}; // by note x 16 + channel
    };
    Entry* entryFor(std::uint32_t instance, bool create);
    const Entry* find(std::uint32_t instance) const;

    std::vector<Entry> m_Entries;
};
