#pragma once
// The library's record of a loaded wave file. Callers hold it by pointer (the wave handle) and
// read and write its fields directly: the wave bank draws each channel, reverses the samples in
// place and sets the loop points and flags; attaching the wave to a voice again makes a change
// audible.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

struct WaveData {
    static constexpr std::uint16_t loopFlag = 0x10;
    static constexpr std::uint16_t reverseFlag = 0x80;

    // One mono sample per byte, unsigned 8-bit (128 is silence); a stereo file is mixed down.
    // The bytes play in their stored order: reversing is done on the bytes themselves and the
    // reverse flag only records that it was.
    std::vector<std::uint8_t> samples;
    // The file's first two channels (one for a mono file) on their own, left first, as signed
    // 16-bit amplitudes whatever the stored format: what the wave bank draws. Not played; reversed
    // together with the played bytes so that the drawing shows what sounds.
    std::vector<std::vector<std::int16_t>> channels;
    // How many channels the file has: beyond the first two they are only in the mono mix.
    std::uint32_t fileChannels = 0;
    std::uint32_t loopStart = 0; // sample index where a loop pass starts
    std::uint32_t loopEnd = 0;   // sample index where a loop pass ends (exclusive)
    // Samples per second as the file gives it: 96 kHz and above do not fit in 16 bits.
    std::uint32_t sampleRate = 0;
    std::uint16_t flags = 0;

    std::uint32_t sampleCount() const { return static_cast<std::uint32_t>(samples.size()); }

    // Makes the played bytes one channel of the file instead of the mix of all (0 left, 1 right),
    // so that a voice panned to one side plays that side's sound; a mono file, or a channel the
    // file does not have, keeps what it plays. Attach the wave to its voice again to hear it.
    void playChannel(std::size_t channel)
    {
        if (channels.size() < 2 || channel >= channels.size() || channels[channel].size() != samples.size())
            return;
        const std::vector<std::int16_t>& source = channels[channel];
        for (std::size_t i = 0; i < source.size(); ++i)
            samples[i] = static_cast<std::uint8_t>(std::lround(source[i] * 127.0 / 32767.0) + 128);
    }
};
