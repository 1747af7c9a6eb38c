#include "platform/audiolib/WaveFileReader.h"

#include "platform/FileRead.h"
#include "platform/audiolib/AudioStatus.h"
#include "platform/audiolib/IAudioLibrary.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

constexpr sf_count_t chunkFrames = 4096;
constexpr int drawnChannels = 2;

std::uint8_t toUnsigned8(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    value = std::clamp(value, -1.0, 1.0);
    return static_cast<std::uint8_t>(std::lround(value * 127.0) + 128);
}

std::int16_t toSigned16(float value)
{
    double v = std::isfinite(value) ? static_cast<double>(value) : 0.0;
    v = std::clamp(v, -1.0, 1.0);
    return static_cast<std::int16_t>(std::lround(v * 32767.0));
}

bool isWaveFormat(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
}

} // namespace

int readWaveFile(const std::string& path, WaveData& wave, std::string& detail, std::uint32_t maxSamples)
{
    // Only a regular file reaches libsndfile, opened here so that a FIFO never blocks the read
    // and nothing can take the checked file's place before the library opens it.
    std::string reason;
    // The descriptor stays ours (the library is told not to close it), so that it is closed once
    // whether the library takes the file or not; declared first, it is closed after the library
    // let go of it.
    const OwnedDescriptor descriptor = openRegularFile(path, reason);
    if (!descriptor.valid()) {
        detail = path + ": " + reason;
        return AudioFileNotFound;
    }
    SF_INFO info{};
    SndFilePtr file(sf_open_fd(descriptor.get(), SFM_READ, &info, SF_FALSE));
    if (!file) {
        const int code = sf_error(nullptr);
        detail = path + ": " + sf_error_number(code);
        // libsndfile names a file it cannot read a system error; anything else it could read but
        // not recognise.
        return code == SF_ERR_SYSTEM ? AudioFileNotFound : AudioNotWave;
    }
    if (!isWaveFormat(info.format)) {
        SF_FORMAT_INFO formatInfo{};
        formatInfo.format = info.format & SF_FORMAT_TYPEMASK;
        std::string name = "another format";
        if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &formatInfo, sizeof formatInfo) == 0 && formatInfo.name)
            name = formatInfo.name;
        detail = path + ": " + name + ", not a wave file";
        return AudioNotWave;
    }
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        detail = path + ": the wave header is not valid";
        return AudioNotWave;
    }
    // The record keeps the rate as the file gives it; a voice cannot play faster than this.
    if (info.samplerate > IAudioLibrary::maxFrequency) {
        detail = path + ": " + std::to_string(info.samplerate) + " samples per second";
        return AudioNotWave;
    }

    const sf_count_t outFrames = info.frames;
    if (outFrames > static_cast<sf_count_t>(maxSamples)) {
        detail = path + ": " + std::to_string(outFrames) + " samples, at most " + std::to_string(maxSamples);
        return AudioWaveTooLarge;
    }

    // Read as float whatever the stored format is: the library converts integer data, and
    // float data read as integers would come out as zeros.
    sf_command(file.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    const int channels = info.channels;
    std::vector<float> chunk(static_cast<std::size_t>(chunkFrames) * static_cast<std::size_t>(channels));
    std::vector<std::uint8_t> samples;
    samples.reserve(static_cast<std::size_t>(outFrames));
    // Only the channels the wave bank draws (left and right) are kept apart.
    const int kept = std::min(channels, drawnChannels);
    std::vector<std::vector<std::int16_t>> channelSamples(static_cast<std::size_t>(kept));
    for (auto& channel : channelSamples)
        channel.reserve(static_cast<std::size_t>(outFrames));
    sf_count_t readTotal = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), chunk.data(), chunkFrames);
        if (got <= 0)
            break;
        readTotal += got;
        for (sf_count_t f = 0; f < got; ++f) {
            const float* frame = chunk.data() + f * channels;
            double mix = 0.0;
            for (int c = 0; c < channels; ++c) {
                mix += frame[c];
                if (c < kept)
                    channelSamples[static_cast<std::size_t>(c)].push_back(toSigned16(frame[c]));
            }
            if (samples.size() >= maxSamples) {
                detail = path + ": more than " + std::to_string(maxSamples) + " samples";
                return AudioWaveTooLarge;
            }
            samples.push_back(toUnsigned8(mix / channels));
        }
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        detail = path + ": " + sf_strerror(file.get());
        return AudioReadError;
    }
    if (readTotal == 0 && info.frames > 0) {
        detail = path + ": the sample data is missing";
        return AudioReadError;
    }

    wave.samples = std::move(samples);
    wave.channels = std::move(channelSamples);
    wave.sampleRate = static_cast<std::uint32_t>(info.samplerate);
    wave.loopStart = 0;
    wave.loopEnd = wave.sampleCount();
    wave.flags = 0;
    return AudioOk;
}
