#include "engine/NoteBitmap.h"

namespace
{
// The masks that set and clear a channel's bit.
constexpr std::uint16_t channelBit(int channel)
{
    return static_cast<std::uint16_t>(1u << (channel & 0x0F));
}
} // namespace

NoteBitmap::Entry* NoteBitmap::entryFor(std::uint32_t instance, bool create)
{
    for (Entry& entry : m_Entries)
        if (entry.instance == instance)
            return &entry;
    if (!create)
        return nullptr;
    m_Entries.push_back(Entry{instance, {}});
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
        entryFor(message.instance, true)->bits[note] |= channelBit(channel);
    } else if (kind == 0x80 || kind == 0x90) {
        if (Entry* entry = entryFor(message.instance, false))
            entry->bits[note] &= static_cast<std::uint16_t>(~channelBit(channel));
    }
}

bool NoteBitmap::isSounding(std::uint32_t instance, int channel, int note) const
{
    const Entry* entry = find(instance);
    return entry && note >= 0 && note < 128 && (entry->bits[note] & channelBit(channel)) != 0;
}

std::uint16_t NoteBitmap::word(std::uint32_t instance, int note) const
{
    const Entry* entry = find(instance);
    return entry && note >= 0 && note < 128 ? entry->bits[note] : 0;
}

bool NoteBitmap::isEmpty() const
{
    for (const Entry& entry : m_Entries)
        for (std::uint16_t bits : entry.bits)
            if (bits != 0)
                return false;
    return true;
}

std::vector<MidiMessage> NoteBitmap::takeNoteOffs()
{
    std::vector<MidiMessage> offs;
    for (Entry& entry : m_Entries) {
        for (int note = 0; note < 128; ++note) {
            for (int channel = 0; channel < 16 && entry.bits[note] != 0; ++channel) {
                if ((entry.bits[note] & channelBit(channel)) == 0)
                    continue;
                MidiMessage off;
                off.instance = entry.instance;
                off.status = static_cast<std::uint8_t>(0x80 + channel);
                off.data1 = static_cast<std::uint8_t>(note);
                offs.push_back(off);
            }
            entry.bits[note] = 0;
        }
    }
    return offs;
}

void NoteBitmap::clear()
{
    m_Entries.clear();
}
