/*
 * Holds the metronome's single wave voice behind a mutex. load and unload take the old voice out
 * through takeVoice. The cycle thread's click only tries the lock. The query methods read the
 * voice and its status words under the lock. A new voice is fully set up before it is stored, so
 * click never sees one half built.
 */
#include "engine/IMetronomeWave.h"

#include <cstring>

IMetronomeWave::~IMetronomeWave()
{
    unload();
}

std::unique_ptr<IWaveVoice> IMetronomeWave::takeVoice()
{
    std::lock_guard lock(m_Lock);
    // The lock is released when this returns. The caller's reset then deletes the voice outside
    // it, so a concurrent click is held up only by the move.
    return std::move(m_Voice);
}

int IMetronomeWave::load(const std::string& name)
{
    // The old voice goes back to the pool first, so that the new one can take it when it was
    // the last. Reading the file happens without the lock: clicks meanwhile are simply silent.
    takeVoice().reset();
    auto fresh = std::make_unique<IWaveVoice>(name, 0);
    if (fresh->hasVoice()) {
        fresh->setVolume(64);
        fresh->setPanning(128);
        // Without a wave the voice keeps no frequency (0 is refused): it stays silent.
        if (fresh->wave != nullptr)
            fresh->setFrequency(static_cast<int>(fresh->wave->sampleRate));
    }
    std::lock_guard lock(m_Lock);
    m_Voice = std::move(fresh);
    // Failures never show in the return value. They show through problem(), canClick() and the
    // status words.
    return 0;
}

void IMetronomeWave::unload()
{
    takeVoice().reset();
}

void IMetronomeWave::click()
{
    std::unique_lock lock(m_Lock, std::try_to_lock);
    // try_to_lock keeps the cycle thread from blocking. A click that meets a load, a stop or a
    // query holding the lock is simply dropped.
    if (!lock.owns_lock() || !m_Voice || !m_Voice->hasVoice() || !m_Voice->hasWave())
        return;
    m_Voice->restart();
}

void IMetronomeWave::stop()
{
    std::lock_guard lock(m_Lock);
    if (m_Voice && m_Voice->hasVoice())
        m_Voice->stop();
}

std::string IMetronomeWave::fileName() const
{
    std::lock_guard lock(m_Lock);
    return m_Voice ? m_Voice->fileName : std::string();
}

bool IMetronomeWave::canClick() const
{
    std::lock_guard lock(m_Lock);
    return m_Voice && m_Voice->hasVoice() && m_Voice->hasWave();
}

std::string IMetronomeWave::problem() const
{
    std::lock_guard lock(m_Lock);
    if (!m_Voice)
        return "no wave file was loaded";
    std::string reasons;
    if (!m_Voice->hasWave()) {
        const std::string text(m_Voice->waveText, ::strnlen(m_Voice->waveText, sizeof m_Voice->waveText));
        // When the library gave no text, a sentence naming the file stands in for it.
        reasons = text.empty() ? "its wave file " + m_Voice->fileName + " cannot be loaded" : text;
    }
    if (!m_Voice->hasVoice()) {
        // When both the wave and the voice failed, the two reasons go on separate lines.
        if (!reasons.empty())
            reasons += "\n";
        // A count of 0 or less reports no sound device, whatever the voice status. Only with a
        // device open does -1 mean every voice is in use. Otherwise the library's voice text is
        // used.
        if (totalVoices.load() <= 0)
            reasons += "No sound device is open.";
        else if (m_Voice->voiceStatus == -1)
            reasons += "Every voice of the sound device is in use.";
        else
            reasons +=
                std::string(m_Voice->voiceText, ::strnlen(m_Voice->voiceText, sizeof m_Voice->voiceText));
    }
    return reasons;
}

int IMetronomeWave::voiceStatus() const
{
    std::lock_guard lock(m_Lock);
    return m_Voice ? m_Voice->voiceStatus : 0;
}

int IMetronomeWave::waveStatus() const
{
    std::lock_guard lock(m_Lock);
    return m_Voice ? m_Voice->waveStatus : 0;
}
