// What the wave bank really plays: OpenAL Soft's wave writer records the device's mix to a file
// (32-bit float stereo at 44100, in real time), which each test reads back after playing waves
// from the voice panel: volume, panning, frequency, loop points and reversal, and the master
// volume knob, must all be heard as set. The driver is chosen before anything touches OpenAL Soft.
#include "OpenAlWaveBank.h"

#include "audio/IMasterAudio.h"
#include "platform/ui/IMessageBox.h"
#include "support/ServiceFakes.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <numbers>
#include <thread>

namespace
{

// Chosen when the program starts, before any test opens a device.
const bool waveDriver = waveDriverChosen();

constexpr int outputRate = 44100;

// The recorded mix.
struct Recording {
    std::vector<float> left, right;

    static Recording read()
    {
        Recording r;
        SF_INFO info{};
        SNDFILE* in = sf_open(outputFolder().path("out.wav").c_str(), SFM_READ, &info);
        if (in == nullptr) {
            ADD_FAILURE() << "no recording: " << sf_strerror(nullptr);
            return r;
        }
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.samplerate, outputRate);
        std::vector<float> data(static_cast<std::size_t>(info.frames * info.channels));
        sf_readf_float(in, data.data(), info.frames);
        sf_close(in);
        for (std::size_t f = 0; f + 1 < data.size(); f += 2) {
            r.left.push_back(data[f]);
            r.right.push_back(data[f + 1]);
        }
        return r;
    }
    std::size_t frames() const { return left.size(); }
    // The first and one past the last frame where either channel sounds.
    std::pair<std::size_t, std::size_t> sounding() const
    {
        std::size_t first = frames(), last = 0;
        for (std::size_t f = 0; f < frames(); ++f)
            if (std::fabs(left[f]) + std::fabs(right[f]) > 0.01f) {
                first = std::min(first, f);
                last = f + 1;
            }
        return first < last ? std::make_pair(first, last) : std::make_pair(std::size_t{0}, std::size_t{0});
    }
    double seconds() const
    {
        const auto [first, last] = sounding();
        return static_cast<double>(last - first) / outputRate;
    }
    static double rms(const std::vector<float>& channel, std::size_t from, std::size_t to)
    {
        double sum = 0;
        for (std::size_t f = from; f < to; ++f)
            sum += static_cast<double>(channel[f]) * channel[f];
        return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
    }
    double leftRms() const { return rms(left, sounding().first, sounding().second); }
    double rightRms() const { return rms(right, sounding().first, sounding().second); }
    // Hz over [from, to), from the zero crossings of both channels' sum.
    double pitch(std::size_t from, std::size_t to) const
    {
        long crossings = 0;
        for (std::size_t f = from + 1; f < to; ++f)
            if ((left[f - 1] + right[f - 1] < 0) != (left[f] + right[f] < 0))
                ++crossings;
        return to > from
                   ? static_cast<double>(crossings) / 2.0 / (static_cast<double>(to - from) / outputRate)
                   : 0.0;
    }
    // The same for one side alone.
    static double pitchOf(const std::vector<float>& channel, std::size_t from, std::size_t to)
    {
        long crossings = 0;
        for (std::size_t f = from + 1; f < to && f < channel.size(); ++f)
            if ((channel[f - 1] < 0) != (channel[f] < 0))
                ++crossings;
        return to > from
                   ? static_cast<double>(crossings) / 2.0 / (static_cast<double>(to - from) / outputRate)
                   : 0.0;
    }
};

class WaveBankRecordingTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(waveDriver);
        bank = std::make_unique<OpenAlWaveBank>();
        ASSERT_TRUE(bank->opened) << "OpenAL Soft's wave writer did not open";
        bank->openSampler();
    }
    void TearDown() override { bank.reset(); }

    // Selects the wave, lets `setUp` set the panel, plays both channels until they end (or for
    // `playFor` ms, then stops), and reads the recording back.
    template <class SetUp> Recording play(IWaveWindow* window, SetUp setUp, int playFor = 0)
    {
        OpenAlWaveBank::select(window);
        setUp(bank->panel());
        bank->panel().playButton()->click();
        if (playFor > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(playFor));
            EXPECT_EQ(OpenAlWaveBank::state(window->leftDisplay()), AudioVoicePlaying) << "looping";
            bank->panel().stopButton()->click();
        } else {
            EXPECT_TRUE(OpenAlWaveBank::waitUntilSilent(window));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(60)); // the tail reaches the file
        bank->closeDevice();
        return Recording::read();
    }

    std::unique_ptr<OpenAlWaveBank> bank;
};

using Panel = IWavePanel;

TEST_F(WaveBankRecordingTest, TheTwoChannelsArePannedApartAtTheirVolumes)
{
    IWaveWindow* w = bank->open(outputFolder().tone("tone.wav", 4410, 22050, 1000.0, 0.8));
    ASSERT_NE(w, nullptr);
    const Recording r = play(w, [](Panel& p) { p.volumeSlider(Panel::right)->setValue(16); });
    EXPECT_NEAR(r.seconds(), 0.2, 0.02);
    EXPECT_GT(r.leftRms(), 0.05);
    // The left voice at 64 is on the left, the right one at 16 on the right: a quarter.
    EXPECT_NEAR(r.rightRms() / r.leftRms(), 0.25, 0.04) << r.leftRms() << " " << r.rightRms();
    EXPECT_NEAR(r.pitch(r.sounding().first, r.sounding().second), 1000, 30);
}

// A stereo file sounds in stereo: the left voice plays the file's left channel on the left and
// the right voice its right channel on the right, at the panning the panel shows for each.
TEST_F(WaveBankRecordingTest, AStereoFilePlaysEachChannelOnItsOwnSide)
{
    // 0.3 s: a steady 440 Hz on the left, an 880 Hz that dies away on the right.
    constexpr int frames = 6615;
    constexpr int rate = 22050;
    const std::vector<float> low = WaveFolder::sine(frames, rate, 440.0, 0.8);
    const std::vector<float> high = WaveFolder::sine(frames, rate, 880.0, 0.8);
    std::vector<float> stereo;
    for (std::size_t i = 0; i < low.size(); ++i) {
        stereo.push_back(low[i]);
        stereo.push_back(high[i] * (1.0f - static_cast<float>(i) / static_cast<float>(frames)));
    }
    IWaveWindow* w = bank->open(outputFolder().write("stereo.wav", stereo, 2, rate));
    ASSERT_NE(w, nullptr);
    const Recording r = play(w, [](Panel& p) {
        EXPECT_EQ(p.panningDial(Panel::left)->value(), 0);
        EXPECT_EQ(p.panningDial(Panel::right)->value(), 255);
    });
    const auto [first, last] = r.sounding();
    ASSERT_GT(last - first, 6000u);
    const std::size_t third = (last - first) / 3;
    EXPECT_NEAR(Recording::pitchOf(r.left, first, last), 440, 15);
    EXPECT_NEAR(Recording::pitchOf(r.right, first, first + third), 880, 30);
    // The right side dies away; the left stays as loud.
    const double leftStart = Recording::rms(r.left, first, first + third);
    const double leftEnd = Recording::rms(r.left, last - third, last);
    const double rightStart = Recording::rms(r.right, first, first + third);
    const double rightEnd = Recording::rms(r.right, last - third, last);
    EXPECT_NEAR(leftEnd / leftStart, 1.0, 0.15) << leftStart << " " << leftEnd;
    EXPECT_GT(rightStart, 3 * rightEnd) << rightStart << " " << rightEnd;
}

// A file of four channels sounds as the wave bank says when it opens: its first channel on the
// left, its second on the right, and nothing of the other two.
TEST_F(WaveBankRecordingTest, AFileOfFourChannelsSoundsItsFirstTwo)
{
    constexpr int frames = 6615;
    constexpr int rate = 22050;
    const std::vector<float> tones[] = {
        WaveFolder::sine(frames, rate, 440.0, 0.5), WaveFolder::sine(frames, rate, 880.0, 0.5),
        WaveFolder::sine(frames, rate, 2500.0, 0.9), WaveFolder::sine(frames, rate, 3100.0, 0.9)};
    std::vector<float> four;
    for (std::size_t i = 0; i < static_cast<std::size_t>(frames); ++i)
        for (const std::vector<float>& tone : tones)
            four.push_back(tone[i]);
    IMessageBoxScript boxes;
    IWaveWindow* w = bank->open(outputFolder().write("four.wav", four, 4, rate));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(boxes.count(), 1u);
    const Recording r = play(w, [](Panel&) {});
    const auto [first, last] = r.sounding();
    ASSERT_GT(last - first, 6000u);
    EXPECT_NEAR(Recording::pitchOf(r.left, first, last), 440, 15);
    EXPECT_NEAR(Recording::pitchOf(r.right, first, last), 880, 30);
}

TEST_F(WaveBankRecordingTest, PanningMovesAChannelAcross)
{
    IWaveWindow* w = bank->open(outputFolder().tone("tone.wav", 4410, 22050, 1000.0, 0.8));
    ASSERT_NE(w, nullptr);
    const Recording r = play(w, [](Panel& p) {
        p.volumeSlider(Panel::right)->setValue(0);
        p.panningDial(Panel::left)->setValue(255);
    });
    EXPECT_GT(r.rightRms(), 0.05);
    EXPECT_LT(r.leftRms(), r.rightRms() / 10) << r.leftRms() << " " << r.rightRms();
}

TEST_F(WaveBankRecordingTest, TheFrequencySpinPlaysTheWaveFasterAndHigher)
{
    IWaveWindow* w = bank->open(outputFolder().tone("tone.wav", 4410, 22050, 1000.0, 0.8));
    ASSERT_NE(w, nullptr);
    const Recording r = play(w, [](Panel& p) {
        p.frequencySpin(Panel::left)->setValue(44100);
        p.frequencySpin(Panel::right)->setValue(44100);
    });
    EXPECT_NEAR(r.seconds(), 0.1, 0.015);
    EXPECT_NEAR(r.pitch(r.sounding().first, r.sounding().second), 2000, 60);
}

TEST_F(WaveBankRecordingTest, AHighRateFilePlaysAtItsOwnRate)
{
    // 96 kHz does not fit in 16 bits; played at its own rate it lasts its 0.1 s at 1 kHz.
    IWaveWindow* w = bank->open(outputFolder().tone("hires.wav", 9600, 96000, 1000.0, 0.8));
    ASSERT_NE(w, nullptr);
    const Recording r = play(w, [](Panel&) {});
    EXPECT_NEAR(r.seconds(), 0.1, 0.015);
    EXPECT_NEAR(r.pitch(r.sounding().first, r.sounding().second), 1000, 40);
}

TEST_F(WaveBankRecordingTest, TheLoopRepeatsTheStretchBetweenStartAndEnd)
{
    // 0.1 s at 500 Hz, then 0.1 s at 2 kHz; the loop covers the second half only.
    std::vector<float> samples = WaveFolder::sine(2205, 22050, 500.0, 0.8);
    const std::vector<float> high = WaveFolder::sine(2205, 22050, 2000.0, 0.8);
    samples.insert(samples.end(), high.begin(), high.end());
    IWaveWindow* w = bank->open(outputFolder().write("two.wav", samples, 1, 22050));
    ASSERT_NE(w, nullptr);
    const Recording r = play(
        w,
        [](Panel& p) {
            p.volumeSlider(Panel::right)->setValue(0);
            p.loopBox(Panel::left)->click();
            p.startSpin(Panel::left)->setValue(2205);
        },
        700);
    const auto [first, last] = r.sounding();
    EXPECT_GT(r.seconds(), 0.6) << "a 0.2 s wave sounds until stopped";
    EXPECT_NEAR(r.pitch(first, first + 4000), 500, 30) << "the first pass plays from the start";
    // Afterwards only the looped stretch comes round again.
    EXPECT_NEAR(r.pitch(first + 13230, last - 2000), 2000, 60);
}

TEST_F(WaveBankRecordingTest, ReverseTurnsTheWaveRound)
{
    // A tone that swells from silence to loud over 0.3 s.
    std::vector<float> swell = WaveFolder::sine(6615, 22050, 800.0, 0.9);
    for (std::size_t i = 0; i < swell.size(); ++i)
        swell[i] *= static_cast<float>(i) / static_cast<float>(swell.size());
    IWaveWindow* w = bank->open(outputFolder().write("swell.wav", swell, 1, 22050));
    ASSERT_NE(w, nullptr);
    const Recording r = play(w, [](Panel& p) {
        p.reverseBox(Panel::left)->click();
        p.reverseBox(Panel::right)->click();
    });
    const auto [first, last] = r.sounding();
    const std::size_t third = (last - first) / 3;
    const double start = Recording::rms(r.left, first, first + third);
    const double end = Recording::rms(r.left, last - third, last);
    EXPECT_GT(start, 3 * end) << "loud first, fading out: " << start << " " << end;
    EXPECT_NEAR(r.seconds(), 0.3, 0.03);
}

TEST_F(WaveBankRecordingTest, TheMasterVolumeKnobActsOnEverything)
{
    fakes::FakeAudioDevice device;
    IMasterAudio master(16700, nullptr, nullptr, &device);
    master.initializePart();
    IWaveWindow* w = bank->open(outputFolder().tone("tone.wav", 4410, 22050, 1000.0, 0.8));
    ASSERT_NE(w, nullptr);
    // The loudest frame of a first, unchanged pass and one at master volume 64 of 255.
    const Recording r = play(w, [&](Panel& p) {
        p.volumeSlider(Panel::right)->setValue(0);
        master.knob(IMasterAudio::volume)->setValue(64);
    });
    ASSERT_GT(r.seconds(), 0.1);
    // At full master volume the left voice alone peaks near 0.8 (see the panning test's level).
    double peak = 0;
    for (float x : r.left)
        peak = std::max(peak, static_cast<double>(std::fabs(x)));
    EXPECT_NEAR(peak, 0.8 * 64.0 / 255.0, 0.05) << peak;
}

} // namespace
