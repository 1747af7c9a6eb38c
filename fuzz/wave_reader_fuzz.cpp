// The wave reader on any bytes, given to it as a file (held in memory): it reads them as a wave or
// refuses them with a detail naming the file, and never takes more samples than it may or leaves
// a refused record touched.
#include "platform/audiolib/AudioStatus.h"
#include "platform/audiolib/IAudioLibrary.h"
#include "platform/audiolib/WaveFileReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

// Few samples, so that a header that promises hours of sound is refused rather than read.
constexpr std::uint32_t maxSamples = 1u << 20;

// One file in memory for the whole run, rewritten for every input.
int memoryFile()
{
    static const int fd = [] {
        const int made = ::memfd_create("wave_reader_fuzz.wav", MFD_CLOEXEC);
        if (made < 0)
            std::abort();
        return made;
    }();
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = memoryFile();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    WaveData wave;
    wave.sampleRate = 1234; // stays so when the file is refused
    std::string detail;
    const int status = readWaveFile(path, wave, detail, maxSamples);
    if (status == AudioOk) {
        if (wave.samples.size() > maxSamples || wave.sampleRate == 0 ||
            wave.sampleRate > static_cast<std::uint32_t>(IAudioLibrary::maxFrequency) ||
            wave.loopStart != 0 || wave.loopEnd != wave.sampleCount())
            std::abort();
        return 0;
    }
    if (detail.rfind(path, 0) != 0 || !wave.samples.empty() || wave.sampleRate != 1234)
        std::abort();
    return 0;
}
