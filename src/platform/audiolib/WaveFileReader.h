#pragma once
// Reads a RIFF wave file into a wave record: every channel mixed to mono, unsigned 8-bit, at a
// sample rate that fits the record's 16 bits (a higher rate is reduced by an integer factor).
// Nothing but regular wave files is accepted, and nothing larger than `maxSamples` is read.
#include "platform/audiolib/WaveData.h"

#include <cstdint>
#include <string>

// Returns an AudioStatus; on failure `wave` is untouched and `detail` says what went wrong,
// naming the file.
int readWaveFile(const std::string& path, WaveData& wave, std::string& detail, std::uint32_t maxSamples);
