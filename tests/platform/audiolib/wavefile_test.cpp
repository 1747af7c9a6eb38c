// Reading wave files into the library's 8-bit mono records: formats, mixing, rates, and the
// files that must be refused with a clear reason instead of crashing.
#include "platform/audiolib/AudioStatus.h"
#include "platform/audiolib/IAudioLibrary.h"
#include "platform/audiolib/WaveFileReader.h"
#include "platform/audiolib/WaveFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/syscall.h>
#include <unistd.h>

// The sanitizers keep close() for themselves; elsewhere this program watches it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer)
#define WATCHING_CLOSES
#endif
#else
#define WATCHING_CLOSES
#endif

namespace
{

constexpr std::uint32_t cap = IAudioLibrary::maxWaveSamples;

// The descriptors the calling thread closes while a test watches it, in order (see close() below).
thread_local std::vector<int>* watchedCloses = nullptr;
#ifdef WATCHING_CLOSES
constexpr bool closesWatched = true;
#else
constexpr bool closesWatched = false;
#endif

std::vector<float> constant(int frames, std::vector<float> frame)
{
    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
        out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

struct Readable {
    const char* name;
    std::vector<float> frames; // interleaved
    int channels;
    int rate;
    int format;
    std::uint32_t samples; // expected after reading
    std::uint32_t sampleRate;
    int firstByte; // expected value of sample 0 (±1)
};

class WaveFileTest : public ::testing::Test
{
  protected:
    WaveFolder folder;
};

TEST_F(WaveFileTest, ReadsFormatsIntoUnsignedEightBitMono)
{
    const Readable cases[] = {
        {"pcm16 mono", constant(1000, {0.5f}), 1, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000, 22050, 192},
        {"pcm16 silence", constant(10, {0.0f}), 1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 10, 8000, 128},
        {"unsigned 8-bit", constant(50, {-0.5f}), 1, 11025, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 50, 11025, 64},
        // Float data must come through as float: read as integers it would be all zeros.
        {"float stereo", constant(300, {0.5f, 0.5f}), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 300, 44100,
         192},
        {"opposite channels cancel", constant(20, {1.0f, -1.0f}), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         20, 44100, 128},
        {"float beyond full scale is clipped", constant(5, {1.7f}), 1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         5, 44100, 255},
        {"pcm24 wavex", constant(64, {-1.0f}), 1, 32000, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 64, 32000, 1},
        // Rates above 16 bits keep every sample and their own rate.
        {"96 kHz", constant(960, {0.25f}), 1, 96000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 960, 96000, 160},
        {"192 kHz", constant(999, {0.0f}), 1, 192000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 999, 192000, 128},
        {"no frames", {}, 1, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 22050, -1},
    };
    for (const Readable& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file =
            folder.write(std::string(c.name) + ".wav", c.frames, c.channels, c.rate, c.format);
        WaveData wave;
        std::string detail;
        ASSERT_EQ(readWaveFile(file, wave, detail, cap), AudioOk) << detail;
        EXPECT_EQ(wave.sampleCount(), c.samples);
        EXPECT_EQ(wave.sampleRate, c.sampleRate);
        EXPECT_EQ(wave.loopStart, 0u);
        EXPECT_EQ(wave.loopEnd, c.samples);
        EXPECT_EQ(wave.flags, 0);
        if (c.firstByte >= 0) {
            EXPECT_NEAR(wave.samples.front(), c.firstByte, 1);
            EXPECT_NEAR(wave.samples.back(), c.firstByte, 1);
        }
    }
}

// What the wave bank draws: each of the first two channels apart, as signed 16-bit amplitudes.
TEST_F(WaveFileTest, KeepsTheFirstTwoChannelsApartForDrawing)
{
    struct Case {
        const char* name;
        std::vector<float> frame;
        int format;
        std::vector<int> expected; // per kept channel, ±1 of full scale 32767
    };
    const Case cases[] = {
        {"8-bit mono", {-0.5f}, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, {-16384}},
        {"16-bit stereo", {0.5f, -0.25f}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {16384, -8192}},
        {"24-bit stereo, silent right", {1.0f, 0.0f}, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, {32767, 0}},
        {"float stereo", {-1.0f, 0.75f}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {-32767, 24575}},
        {"float, four channels: two kept",
         {0.25f, -0.5f, 0.9f, 0.9f},
         SF_FORMAT_WAVEX | SF_FORMAT_FLOAT,
         {8192, -16384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int channels = static_cast<int>(c.frame.size());
        const std::string file =
            folder.write(std::string(c.name) + ".wav", constant(40, c.frame), channels, 22050, c.format);
        WaveData wave;
        std::string detail;
        ASSERT_EQ(readWaveFile(file, wave, detail, cap), AudioOk) << detail;
        EXPECT_EQ(wave.fileChannels, static_cast<std::uint32_t>(channels));
        ASSERT_EQ(wave.channels.size(), c.expected.size());
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            ASSERT_EQ(wave.channels[k].size(), 40u);
            const int tolerance = c.format == (SF_FORMAT_WAV | SF_FORMAT_PCM_U8) ? 256 : 2;
            EXPECT_NEAR(wave.channels[k].front(), c.expected[k], tolerance) << "channel " << k;
            EXPECT_NEAR(wave.channels[k].back(), c.expected[k], tolerance) << "channel " << k;
        }
    }
}

TEST_F(WaveFileTest, KeepsTheShapeOfTheWave)
{
    const std::string file = folder.tone("tone.wav", 2205, 22050, 441.0, 1.0);
    WaveData wave;
    std::string detail;
    ASSERT_EQ(readWaveFile(file, wave, detail, cap), AudioOk) << detail;
    // 441 Hz at 22050: 50 samples per period, peaks near samples 12 and 37.
    EXPECT_NEAR(wave.samples[0], 128, 1);
    EXPECT_GE(wave.samples[12], 250);
    EXPECT_LE(wave.samples[37], 5);
    EXPECT_NEAR(wave.samples[50], 128, 1);
}

TEST_F(WaveFileTest, RefusesWhatIsNoReadableWave)
{
    const std::string good = folder.tone("good.wav", 4000, 22050);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::create_directory(folder.path("folder.wav"));
    const std::string fifo = folder.path("fifo.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Refused {
        const char* name;
        std::string file;
        int status;
        const char* inDetail;
    };
    const Refused cases[] = {
        {"missing", folder.path("absent.wav"), AudioFileNotFound, "absent.wav"},
        {"a folder", folder.path("folder.wav"), AudioFileNotFound, "Is a directory"},
        {"a pipe, which would block a reader", fifo, AudioFileNotFound, "not a regular file"},
        {"empty file", folder.text("empty.wav", ""), AudioNotWave, "empty.wav"},
        {"text", folder.text("notes.wav", "These are not the samples you are looking for.\n"), AudioNotWave,
         "notes.wav"},
        {"header cut short", folder.text("cut.wav", bytes.substr(0, 20)), AudioNotWave, "cut.wav"},
        {"aiff",
         folder.write("tone.aiff", constant(100, {0.1f}), 1, 22050, SF_FORMAT_AIFF | SF_FORMAT_PCM_16),
         AudioNotWave, "not a wave file"},
        {"flac",
         folder.write("tone.flac", constant(100, {0.1f}), 1, 22050, SF_FORMAT_FLAC | SF_FORMAT_PCM_16),
         AudioNotWave, "not a wave file"},
        // Headers that no sound can have are named with the value they give, not with
        // libsndfile's "SF_INFO struct incomplete".
        {"0 Hz, mono", folder.rawWave("zero.wav", 1, 0), AudioReadError,
         "zero.wav: the wave header gives a sample rate of 0 samples per second, and a wave needs at least "
         "1"},
        {"0 Hz, stereo", folder.rawWave("zero2.wav", 2, 0), AudioReadError,
         "zero2.wav: the wave header gives a sample rate of 0 samples per second"},
        {"no channels", folder.rawWave("none.wav", 0, 22050), AudioReadError,
         "none.wav: the wave header gives 0 channels, and a wave needs at least one"},
        {"faster than a voice plays", folder.rawWave("fast.wav", 1, 10000000), AudioReadError,
         "fast.wav: the wave header gives a sample rate of 10000000 samples per second, above the 9999999 a "
         "voice can play"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        WaveData wave;
        wave.sampleRate = 1234; // untouched on failure
        std::string detail;
        EXPECT_EQ(readWaveFile(c.file, wave, detail, cap), c.status);
        EXPECT_NE(detail.find(c.inDetail), std::string::npos) << detail;
        EXPECT_EQ(wave.sampleRate, 1234);
        EXPECT_TRUE(wave.samples.empty());
    }
}

// Each descriptor the reader opens is closed once, whether libsndfile takes the file or refuses it
// (it then closes the descriptor it was given itself): a second close of the same number could
// close a file that another thread has opened meanwhile. None is left open either.
TEST_F(WaveFileTest, EveryDescriptorItOpensIsClosedOnce)
{
    if (!closesWatched)
        GTEST_SKIP() << "close() cannot be watched under a sanitizer";
    const std::string cases[] = {
        folder.tone("good.wav", 400, 22050),
        folder.text("notes.wav", "These are not the samples you are looking for.\n"),
        folder.rawWave("zero.wav", 1, 0),
        folder.text("cut.wav", std::string("RIFF\x10\0\0\0WAVEfmt ", 16)),
    };
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    };
    for (const std::string& file : cases) {
        SCOPED_TRACE(file);
        const auto before = openDescriptors();
        WaveData wave;
        std::string detail;
        std::vector<int> closed;
        watchedCloses = &closed;
        readWaveFile(file, wave, detail, cap);
        watchedCloses = nullptr;
        EXPECT_FALSE(closed.empty());
        std::vector<int> sorted = closed;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
            << "a descriptor closed twice; closes: " << ::testing::PrintToString(closed);
        EXPECT_EQ(openDescriptors(), before);
    }
}

TEST_F(WaveFileTest, DataCutShortLoadsWhatIsThere)
{
    const std::string good = folder.tone("good.wav", 4000, 22050);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The header still promises 4000 frames; only the first 1000 remain.
    const std::string cut = folder.text("cut.wav", bytes.substr(0, 44 + 2000));
    WaveData wave;
    std::string detail;
    ASSERT_EQ(readWaveFile(cut, wave, detail, cap), AudioOk) << detail;
    EXPECT_EQ(wave.sampleCount(), 1000u);

    // A header that claims four gigabytes of data over 100 frames: only what is there is read.
    std::string lying = bytes.substr(0, 44 + 200);
    for (std::size_t at : {std::size_t{4}, std::size_t{40}})
        lying.replace(at, 4, "\xF0\xFF\xFF\xFF");
    ASSERT_EQ(lying.substr(36, 4), "data");
    ASSERT_EQ(readWaveFile(folder.text("lying.wav", lying), wave, detail, cap), AudioOk) << detail;
    EXPECT_EQ(wave.sampleCount(), 100u);
}

TEST_F(WaveFileTest, RefusesAWaveLargerThanTheLimit)
{
    const std::string file = folder.tone("long.wav", 5000, 22050);
    WaveData wave;
    std::string detail;
    EXPECT_EQ(readWaveFile(file, wave, detail, 4999), AudioWaveTooLarge);
    EXPECT_NE(detail.find("5000 samples, at most 4999"), std::string::npos) << detail;
    EXPECT_EQ(readWaveFile(file, wave, detail, 5000), AudioOk);
    EXPECT_EQ(wave.sampleCount(), 5000u);
}

// The metronome's default click that ships with the program.
TEST(ShippedClick, IsAShortAudibleWave)
{
    const char* data = std::getenv("ARVELO_TEST_DATA");
    if (data == nullptr)
        GTEST_SKIP() << "ARVELO_TEST_DATA is not set";
    const std::string file = (std::filesystem::path(data) / "METNOME.WAV").string();
    WaveData wave;
    std::string detail;
    ASSERT_EQ(readWaveFile(file, wave, detail, cap), AudioOk) << detail;
    EXPECT_EQ(wave.sampleRate, 22050);
    EXPECT_GT(wave.sampleCount(), 200u);
    EXPECT_LT(wave.sampleCount(), 22050u) << "a click, not a sound";
    const auto [low, high] = std::minmax_element(wave.samples.begin(), wave.samples.end());
    EXPECT_GT(*high - *low, 150);
    EXPECT_NEAR(wave.samples.back(), 128, 2) << "it dies away instead of ending in a snap";
}

TEST(AudioErrorText, NamesTheLastFailureAndFitsTheBuffer)
{
    audioRecordFailure(AudioNotWave, "/tmp/x.txt: format not recognised");
    char text[256];
    audioErrorText(AudioNotWave, text, sizeof text);
    EXPECT_STREQ(text, "The file is not a wave file: /tmp/x.txt: format not recognised");
    // Another status gets its fixed text only.
    audioErrorText(AudioNoFreeVoice, text, sizeof text);
    EXPECT_STREQ(text, "There are no more voices available");
    audioErrorText(AudioNotWave, text, 9);
    EXPECT_STREQ(text, "The file");
    audioErrorText(4711, text, sizeof text);
    EXPECT_STREQ(text, "Unknown audio status 4711");
    audioErrorText(AudioOk, text, 0); // nothing written, nothing broken
}

} // namespace

#ifdef WATCHING_CLOSES
// Every close() of this program passes here on its way to the system, so that a test can see
// which descriptors the reader and libsndfile close, and how often.
extern "C" int close(int fd)
{
    if (watchedCloses != nullptr)
        watchedCloses->push_back(fd);
    return static_cast<int>(::syscall(SYS_close, fd));
}
#endif
