#include "platform/audiolib/WaveFileReader.h"

#include "platform/FileRead.h"
#include "platform/audiolib/AudioStatus.h"
#include "platform/audiolib/IAudioLibrary.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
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

// The two values of a wave's format chunk that no sound can do without.
struct WaveFormat {
    long long channels = 0;
    long long sampleRate = 0;
};

std::uint32_t little32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool readAt(int fd, unsigned char* into, std::size_t count, std::uint64_t at)
{
    return ::pread(fd, into, count, static_cast<off_t>(at)) == static_cast<ssize_t>(count);
}

// The format chunk of a RIFF (or RF64) wave, found by walking the chunks from the start of the
// file; none when the file is no such wave or ends first. libsndfile refuses some headers with a
// text of its own ("SF_INFO struct incomplete") that names no value: this tells what it saw.
std::optional<WaveFormat> formatChunkOf(int fd)
{
    unsigned char head[12];
    if (!readAt(fd, head, sizeof head, 0) ||
        (std::memcmp(head, "RIFF", 4) != 0 && std::memcmp(head, "RF64", 4) != 0) ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::uint64_t at = sizeof head;
    // The format chunk comes early; a file of many chunks before it is no wave worth the walk.
    for (int chunk = 0; chunk < 64; ++chunk) {
        unsigned char header[8];
        if (!readAt(fd, header, sizeof header, at))
            return std::nullopt;
        const std::uint32_t size = little32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            unsigned char fields[8]; // format tag, channels, samples per second
            if (size < sizeof fields || !readAt(fd, fields, sizeof fields, at + sizeof header))
                return std::nullopt;
            return WaveFormat{static_cast<long long>(fields[2] | fields[3] << 8), little32(fields + 4)};
        }
        at += sizeof header + size + (size & 1);
    }
    return std::nullopt;
}

// What is wrong with a header's channel count or sample rate, with the value it gives; empty when
// both can sound.
std::string formatProblem(const WaveFormat& format)
{
    if (format.channels <= 0)
        return "the wave header gives " + std::to_string(format.channels) +
               " channels, and a wave needs at least one";
    if (format.sampleRate <= 0)
        return "the wave header gives a sample rate of " + std::to_string(format.sampleRate) +
               " samples per second, and a wave needs at least 1";
    if (format.sampleRate > IAudioLibrary::maxFrequency)
        return "the wave header gives a sample rate of " + std::to_string(format.sampleRate) +
               " samples per second, above the " + std::to_string(IAudioLibrary::maxFrequency) +
               " a voice can play";
    return {};
}

} // namespace

int readWaveFile(const std::string& path, WaveData& wave, std::string& detail, std::uint32_t maxSamples)
{
    // Only a regular file reaches libsndfile, opened here so that a FIFO never blocks the read
    // and nothing can take the checked file's place before the library opens it.
    std::string reason;
    const OwnedDescriptor descriptor = openRegularFile(path, reason);
    if (!descriptor.valid()) {
        detail = path + ": " + reason;
        return AudioFileNotFound;
    }
    // libsndfile closes the descriptor it is given when it refuses a file, even when told not to.
    // It gets a copy of its own to close (at the refusal or at sf_close), so that each descriptor
    // is closed once: a second close could take a descriptor that another thread has just opened
    // under the same number. Ours stays open for a look at a refused header.
    const int copy = ::fcntl(descriptor.get(), F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        detail = path + ": " + std::strerror(errno);
        return AudioFileNotFound;
    }
    SF_INFO info{};
    SndFilePtr file(sf_open_fd(copy, SFM_READ, &info, SF_TRUE));
    if (!file) {
        const int code = sf_error(nullptr);
        // libsndfile names a file it cannot read a system error; anything else it could read but
        // not take, which is a wave with a header no sound can have when its format chunk says so.
        if (code != SF_ERR_SYSTEM) {
            const std::optional<WaveFormat> format = formatChunkOf(descriptor.get());
            const std::string problem = format ? formatProblem(*format) : std::string();
            if (!problem.empty()) {
                detail = path + ": " + problem;
                return AudioReadError;
            }
        }
        detail = path + ": " + sf_error_number(code);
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
    // The record keeps the rate as the file gives it: one that no voice plays is refused too.
    if (const std::string problem = formatProblem({info.channels, info.samplerate}); !problem.empty()) {
        detail = path + ": " + problem;
        return AudioReadError;
    }
    if (info.frames < 0) {
        detail = path + ": the wave header gives a length of " + std::to_string(info.frames) + " samples";
        return AudioReadError;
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
    wave.fileChannels = static_cast<std::uint32_t>(channels);
    wave.sampleRate = static_cast<std::uint32_t>(info.samplerate);
    wave.loopStart = 0;
    wave.loopEnd = wave.sampleCount();
    wave.flags = 0;
    return AudioOk;
}
