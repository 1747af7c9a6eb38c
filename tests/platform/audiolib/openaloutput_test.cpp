// What the OpenAL backend really sends to the output: OpenAL Soft's wave writer records the mix
// to a file, which the test reads back. Panning, volume, frequency and the master volume must
// all be heard as set. The driver is chosen before anything touches OpenAL Soft.
#include "platform/audiolib/OpenAlAudioLibrary.h"
#include "platform/audiolib/WaveFixture.h"
#include "support/PollUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace
{

// Chosen when the program starts, before any test opens a device.
const bool waveDriver = waveDriverChosen();

struct Heard {
    double left = 0; // RMS of each channel over the recording
    double right = 0;
    double peak = 0;
    double pitch = 0;   // Hz of the sounding stretch
    double seconds = 0; // length of the sounding stretch
};

struct Play {
    int panning = 128;
    int volume = 64;
    int frequency = 22050;
    int master = -1;        // master volume level, -1 to leave it
    bool idleFirst = false; // start the voice after the device stood idle for a while
};

// Plays 0.2 s of a 1 kHz tone (22050 samples per second) as `play` says and reads back the mix.
Heard playAndRecord(const Play& play)
{
    const std::string tone = outputFolder().tone("tone.wav", 4410, 22050, 1000.0, 0.8);
    Heard heard;
    {
        OpenAlAudioLibrary library;
        EXPECT_EQ(library.open(AudioOpenParameters{}), AudioOk);
        int allocated = 0;
        EXPECT_EQ(library.allocateVoices(1, &allocated), AudioOk);
        int voice = 0;
        EXPECT_EQ(library.takeVoice(&voice), AudioOk);
        WaveData* wave = nullptr;
        EXPECT_EQ(library.loadWave(tone.c_str(), &wave, 0), AudioOk);
        EXPECT_EQ(library.attachWave(voice, wave), AudioOk);
        EXPECT_EQ(library.setPanning(voice, play.panning), AudioOk);
        EXPECT_EQ(library.setVolume(voice, play.volume), AudioOk);
        // Frequency 0 is refused: the voice then keeps none and stays silent.
        EXPECT_EQ(library.setFrequency(voice, play.frequency),
                  play.frequency > 0 ? AudioOk : AudioInvalidParameter);
        if (play.master >= 0) {
            EXPECT_EQ(library.masterControl(AudioMasterVolume, play.master), AudioOk);
        }
        if (play.idleFirst) {
            // Longer than an idle device takes to go to sleep elsewhere.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            EXPECT_FALSE(library.deviceSleeping());
        }
        EXPECT_EQ(library.start(voice), AudioOk);
        // The writer mixes in real time: wait for the end of the wave (bounded, so a voice
        // that never ends fails instead of hanging).
        int state = AudioVoicePlaying;
        pollUntil([&] {
            library.voiceState(voice, &state);
            return state != AudioVoicePlaying;
        });
        EXPECT_EQ(state, AudioVoiceStopped);
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the tail reaches the file
        EXPECT_EQ(library.close(), AudioOk);
        library.freeWave(wave);
    }
    SF_INFO info{};
    SNDFILE* in = sf_open(outputFolder().path("out.wav").c_str(), SFM_READ, &info);
    if (in == nullptr) {
        ADD_FAILURE() << "no recording: " << sf_strerror(nullptr);
        return heard;
    }
    std::vector<float> data(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(in, data.data(), info.frames);
    sf_close(in);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    double l2 = 0, r2 = 0;
    sf_count_t first = -1, last = -1;
    for (sf_count_t f = 0; f < info.frames; ++f) {
        const double l = data[static_cast<std::size_t>(f * 2)];
        const double r = data[static_cast<std::size_t>(f * 2 + 1)];
        l2 += l * l;
        r2 += r * r;
        heard.peak = std::max({heard.peak, std::fabs(l), std::fabs(r)});
        if (std::fabs(l) + std::fabs(r) > 0.01) {
            if (first < 0)
                first = f;
            last = f;
        }
    }
    if (info.frames > 0) {
        heard.left = std::sqrt(l2 / static_cast<double>(info.frames));
        heard.right = std::sqrt(r2 / static_cast<double>(info.frames));
    }
    // The pitch of the sounding stretch, from its zero crossings (two per cycle).
    if (last > first) {
        heard.seconds = static_cast<double>(last - first + 1) / static_cast<double>(info.samplerate);
        long crossings = 0;
        double previous = 0;
        for (sf_count_t f = first; f <= last; ++f) {
            const double x =
                data[static_cast<std::size_t>(f * 2)] + data[static_cast<std::size_t>(f * 2 + 1)];
            if (f > first && (previous < 0) != (x < 0))
                ++crossings;
            previous = x;
        }
        heard.pitch = static_cast<double>(crossings) / 2.0 /
                      (static_cast<double>(last - first) / static_cast<double>(info.samplerate));
    }
    return heard;
}

TEST(OpenAlOutput, PanningPutsTheVoiceOnOneSide)
{
    ASSERT_TRUE(waveDriver);
    const Heard left = playAndRecord({0, 64, 22050});
    EXPECT_GT(left.left, 0.01);
    EXPECT_GT(left.left, 5 * left.right) << left.left << " " << left.right;
    const Heard right = playAndRecord({255, 64, 22050});
    EXPECT_GT(right.right, 5 * right.left) << right.left << " " << right.right;
    const Heard centre = playAndRecord({128, 64, 22050});
    EXPECT_NEAR(centre.left, centre.right, 0.1 * centre.left);
}

TEST(OpenAlOutput, VolumeFrequencyAndMasterVolumeAreHeard)
{
    ASSERT_TRUE(waveDriver);
    const Heard full = playAndRecord({128, 64, 22050});
    const Heard half = playAndRecord({128, 32, 22050});
    EXPECT_NEAR(half.peak, full.peak / 2, full.peak * 0.1);
    const Heard silent = playAndRecord({128, 0, 22050});
    EXPECT_LT(silent.peak, 1e-4);
    const Heard noRate = playAndRecord({128, 64, 0});
    EXPECT_LT(noRate.peak, 1e-4);
    const Heard masterOff = playAndRecord({128, 64, 22050, 0});
    EXPECT_LT(masterOff.peak, 1e-4);
    // The 1 kHz tone at its own rate, then played at twice and half the rate.
    EXPECT_NEAR(full.pitch, 1000, 30);
    EXPECT_NEAR(playAndRecord({128, 64, 44100}).pitch, 2000, 60);
    EXPECT_NEAR(playAndRecord({128, 64, 11025}).pitch, 500, 15);
}

// An idle device sleeps, but OpenAL Soft's wave writer cannot pause without spoiling its file:
// it keeps recording, and a sound after a silence is in the recording whole.
TEST(OpenAlOutput, TheWaveWriterKeepsRecordingThroughASilence)
{
    ASSERT_TRUE(waveDriver);
    const Heard awake = playAndRecord({128, 64, 22050});
    Play afterSilence{128, 64, 22050};
    afterSilence.idleFirst = true;
    const Heard woken = playAndRecord(afterSilence);
    EXPECT_NEAR(awake.seconds, 0.2, 0.005);
    EXPECT_NEAR(woken.seconds, awake.seconds, 0.002);
    EXPECT_NEAR(woken.peak, awake.peak, awake.peak * 0.05);
    EXPECT_NEAR(woken.pitch, 1000, 30);
}

} // namespace
