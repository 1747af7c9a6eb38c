/*
 * Counts the note-ons of each instance, channel and key that have not yet had their note-off, so
 * every sounding note can be ended. track finds or claims an Entry through entryFor, moves an
 * 8-bit count per slot and the entry's `sounding` total, and keeps the channel's bit in the key's
 * word set while that count is above 0. The queries use find, which never creates an entry.
 * takeNoteOffs walks the words to build the note-offs and then zeroes the counts. An entry whose
 * `sounding` is 0 is claimed by the next new instance, so the vector grows only when more
 * instances sound at once.
 */
#include "engine/NoteBitmap.h"

#include <limits>

namespace
{
// The masks that set and clear a channel's bit.
constexpr std::uint16_t channelBit(int channel)
{
    return static_cast<std::uint16_t>(1u << (channel & 0x0F));
}

// A key's index in the words (every caller has its note in 0..127).
constexpr std::size_t key(int note)
{
    return static_cast<std::size_t>(note & 0x7F);
}

constexpr std::size_t slot(int channel, int note)
{
    // For example, note 60 on channel 15 is slot 60 x 16 + 15 = 975.
    return static_cast<std::size_t>(note & 0x7F) * 16 + static_cast<std::size_t>(channel & 0x0F);
}
} // namespace

NoteBitmap::Entry* NoteBitmap::entryFor(std::uint32_t instance, bool create)
{
    Entry* idle = nullptr;
    for (Entry& entry : m_Entries) {
        if (entry.instance == instance)
            return &entry;
        // The first idle entry is only remembered; an entry that already holds the instance is
        // returned even when it comes later in the vector.
        if (idle == nullptr && entry.sounding == 0)
            idle = &entry;
    }
    if (!create)
        return nullptr;
    if (idle != nullptr) {
        idle->instance = instance; // nothing sounds on it: its words are all 0
        return idle;
    }
    // Past the reserved room this can reallocate, so no Entry pointer is kept from one call to the
    // next.
    m_Entries.emplace_back();
    m_Entries.back().instance = instance;
    return &m_Entries.back();
}

const NoteBitmap::Entry* NoteBitmap::find(std::uint32_t instance) const
{
    for (const Entry& entry : m_Entries)
        if (entry.instance == instance)
            return &entry;
    return nullptr;
}

void NoteBitmap::track(const MidiMessage& message)
{
    const int kind = message.status & 0xF0;
    const int channel = message.status & 0x0F;
    const int note = message.data1 & 0x7F;
    if (kind == 0x90 && message.data2 > 0) {
        Entry* entry = entryFor(message.instance, true);
        std::uint8_t& count = entry->counts[slot(channel, note)];
        if (count == std::numeric_limits<std::uint8_t>::max())
            return; // a stuck key repeated beyond counting: Stop still ends it
        ++count;
        ++entry->sounding;
        entry->bits[key(note)] |= channelBit(channel);
    } else if (kind == 0x80 || kind == 0x90) {
        // A note-off for an instance with no entry changes nothing and claims no room.
        Entry* entry = entryFor(message.instance, false);
        if (entry == nullptr)
            return;
        std::uint8_t& count = entry->counts[slot(channel, note)];
        // A note-off with no counted note-on is ignored, so neither the count nor `sounding` goes
        // below 0.
        if (count == 0)
            return;
        --count;
        --entry->sounding;
        // After two note-ons and one note-off, the bit stays set.
        if (count == 0)
            entry->bits[key(note)] &= static_cast<std::uint16_t>(~channelBit(channel));
    }
}

bool NoteBitmap::isSounding(std::uint32_t instance, int channel, int note) const
{
    return count(instance, channel, note) > 0;
}

int NoteBitmap::count(std::uint32_t instance, int channel, int note) const
{
    const Entry* entry = find(instance);
    // The range check matters because slot masks the note: without it, note 130 would read note 2.
    return entry && note >= 0 && note < 128 ? entry->counts[slot(channel, note)] : 0;
}

std::uint16_t NoteBitmap::word(std::uint32_t instance, int note) const
{
    const Entry* entry = find(instance);
    return entry && note >= 0 && note < 128 ? entry->bits[key(note)] : 0;
}

bool NoteBitmap::isEmpty() const
{
    for (const Entry& entry : m_Entries)
        if (entry.sounding != 0)
            return false;
    return true;
}

std::vector<MidiMessage> NoteBitmap::takeNoteOffs()
{
    std::vector<MidiMessage> offs;
    for (Entry& entry : m_Entries) {
        // The loop stops once every counted note of the entry has been taken.
        for (int note = 0; note < 128 && entry.sounding != 0; ++note) {
            for (int channel = 0; channel < 16 && entry.bits[key(note)] != 0; ++channel) {
                if ((entry.bits[key(note)] & channelBit(channel)) == 0)
                    continue;
                MidiMessage off;
                off.instance = entry.instance;
                off.status = static_cast<std::uint8_t>(0x80 + channel);
                off.data1 = static_cast<std::uint8_t>(note);
                std::uint8_t& count = entry.counts[slot(channel, note)];
                // A count of 2 gives two identical note-offs.
                offs.insert(offs.end(), count, off);
                entry.sounding -= count;
                count = 0;
            }
            entry.bits[key(note)] = 0;
        }
        entry.sounding = 0;
    }
    return offs;
}

void NoteBitmap::clear()
{
    // The entries and their instances stay, but with `sounding` at 0 any new instance may claim
    // them.
    for (Entry& entry : m_Entries) {
        entry.sounding = 0;
        entry.bits = {};
        entry.counts = {};
    }
}
