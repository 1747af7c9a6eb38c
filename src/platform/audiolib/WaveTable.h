#pragma once
// The wave records a backend has handed out. A pointer is a valid wave handle exactly while the
// table holds it, so a stale or foreign handle is refused instead of followed.
#include "platform/audiolib/WaveData.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

class WaveTable
{
  public:
    // Reads `fileName` (no lock held while reading) and adds its record; `*wave` is written on
    // success only. The failure's detail is recorded for the error text.
    int load(const char* fileName, WaveData** wave, std::uint32_t maxSamples);
    WaveData* add(std::unique_ptr<WaveData> wave);
    bool contains(const WaveData* wave) const;
    // Frees the record; false when `wave` is not one of the table's.
    bool remove(const WaveData* wave);
    std::size_t size() const;

  private:
    mutable std::mutex m_Lock;
    std::unordered_map<const WaveData*, std::unique_ptr<WaveData>> m_Waves;
};
