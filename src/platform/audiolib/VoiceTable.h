#pragma once
// The voices of one open device, shared in shape by the backends. A handle carries the device's
// open count beside the voice's index, so a handle from an earlier open is refused rather than
// taken for a voice that someone else now holds. Not locked: the backend holds its own lock.
#include "platform/audiolib/IAudioLibrary.h"

#include <vector>

template <typename Voice> class VoiceTable
{
  public:
    static constexpr int indexSpan = 256; // > IAudioLibrary::maxVoices

    // Forgets every voice; handles given out before become invalid.
    void reset()
    {
        m_Voices.clear();
        m_Generation = m_Generation % 1000000 + 1;
    }
    std::vector<Voice>& voices() { return m_Voices; }
    const std::vector<Voice>& voices() const { return m_Voices; }
    int size() const { return static_cast<int>(m_Voices.size()); }

    // The first voice not taken, marked taken; 0 when none is free.
    int take()
    {
        for (std::size_t i = 0; i < m_Voices.size(); ++i) {
            if (!m_Voices[i].taken) {
                m_Voices[i].taken = true;
                return m_Generation * indexSpan + static_cast<int>(i) + 1;
            }
        }
        return 0;
    }
    // The taken voice of `handle`, or null.
    Voice* find(int handle) { return const_cast<Voice*>(static_cast<const VoiceTable&>(*this).find(handle)); }
    const Voice* find(int handle) const
    {
        if (handle <= 0 || handle / indexSpan != m_Generation)
            return nullptr;
        const int index = handle % indexSpan - 1;
        if (index < 0 || index >= size() || !m_Voices[static_cast<std::size_t>(index)].taken)
            return nullptr;
        return &m_Voices[static_cast<std::size_t>(index)];
    }
    int freeCount() const
    {
        int n = 0;
        for (const Voice& v : m_Voices)
            n += v.taken ? 0 : 1;
        return n;
    }

  private:
    std::vector<Voice> m_Voices;
    int m_Generation = 0; // the first open makes it 1
};

// Ranges shared by the backends.
inline bool audioVolumeValid(int volume)
{
    return volume >= 0 && volume <= IAudioLibrary::maxVolume;
}
inline bool audioPanningValid(int panning)
{
    return panning >= 0 && panning <= IAudioLibrary::maxPanning;
}
inline bool audioFrequencyValid(int frequency)
{
    return frequency > 0 && frequency <= IAudioLibrary::maxFrequency;
}
inline bool audioLevelValid(int level)
{
    return level >= 0 && level <= IAudioLibrary::maxLevel;
}
inline bool audioControlKnown(int control)
{
    return control == AudioMasterVolume || control == AudioMasterTreble || control == AudioMasterBass ||
           control == AudioMasterReverb;
}

// The master levels of a device just opened, indexed by control number: full volume, flat
// treble and bass, no reverb.
struct AudioMasterLevels {
    int level[6] = {0, IAudioLibrary::maxLevel, IAudioLibrary::maxLevel, IAudioLibrary::maxLevel, 0, 0};
};
