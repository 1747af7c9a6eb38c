#pragma once
// Reads a RIFF wave file into a wave record: every channel mixed to mono, unsigned 8-bit, at the
// file's own sample rate, with the first two channels kept apart as well. Nothing but regular wave
// files is accepted, and nothing larger than `maxSamples` is read; a header whose channel count or
// sample rate no voice can play is refused with the value it gives.
#include "platform/audiolib/WaveData.h"

#include <cstdint>
#include <string>

// Returns an AudioStatus; on failure `wave` is untouched and `detail` says what went wrong,
// naming the file.
int readWaveFile(const std::string& path, WaveData& wave, std::string& detail, std::uint32_t maxSamples);
