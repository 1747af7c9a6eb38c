/*
 * Owns every loaded wave record in a map keyed by the record's own address, which is the handle
 * callers hold. load reads a file through readWaveFile and adds the result, contains checks a
 * handle, and remove frees one; one mutex guards the map for each call.
 */
#include "platform/audiolib/WaveTable.h"

#include "platform/audiolib/AudioStatus.h"
#include "platform/audiolib/WaveFileReader.h"

#include <string>

int WaveTable::load(const char* fileName, WaveData** wave, std::uint32_t maxSamples)
{
    if (fileName == nullptr || wave == nullptr || *fileName == '\0') {
        audioRecordFailure(AudioInvalidParameter, "no wave file name");
        return AudioInvalidParameter;
    }
    auto record = std::make_unique<WaveData>();
    std::string detail;
    // On failure the half-filled record is dropped with its unique_ptr and *wave is left as it
    // was.
    const int status = readWaveFile(fileName, *record, detail, maxSamples);
    if (status != AudioOk) {
        audioRecordFailure(status, detail);
        return status;
    }
    *wave = add(std::move(record));
    return AudioOk;
}

WaveData* WaveTable::add(std::unique_ptr<WaveData> wave)
{
    // Taken before the move, which empties `wave`.
    WaveData* handle = wave.get();
    std::lock_guard lock(m_Lock);
    m_Waves.emplace(handle, std::move(wave));
    return handle;
}

bool WaveTable::contains(const WaveData* wave) const
{
    std::lock_guard lock(m_Lock);
    return wave != nullptr && m_Waves.count(wave) != 0;
}

bool WaveTable::remove(const WaveData* wave)
{
    std::unique_ptr<WaveData> gone;
    {
        std::lock_guard lock(m_Lock);
        auto it = m_Waves.find(wave);
        if (it == m_Waves.end())
            return false;
        gone = std::move(it->second);
        m_Waves.erase(it);
    }
    return true; // the record is freed here, outside the lock
}

std::size_t WaveTable::size() const
{
    std::lock_guard lock(m_Lock);
    return m_Waves.size();
}
