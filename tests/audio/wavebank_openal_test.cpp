// The wave bank, its voice panel and the master settings on OpenAL Soft's null output: the real
// backend takes every call the windows make, and its voices play, loop and stop as set.
#include "OpenAlWaveBank.h"

#include "audio/IMasterAudio.h"
#include "platform/ui/IMessageBox.h"
#include "support/ServiceFakes.h"

#include <QLabel>

#include <chrono>
#include <thread>

namespace
{

class WaveBankOpenAlTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(bank.opened) << "OpenAL Soft's null output did not open"; }

    WaveFolder folder;
    OpenAlWaveBank bank;
};

TEST_F(WaveBankOpenAlTest, TwoWavesPlayLoopAndStopFromThePanel)
{
    bank.openSampler();
    EXPECT_EQ(freeVoices, 32);
    IWaveWindow* first = bank.open(folder.tone("a.wav", 2205, 22050)); // 0.1 s
    IWaveWindow* second = bank.open(folder.tone("b.wav", 4800, 96000));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(freeVoices, 28);

    OpenAlWaveBank::select(second);
    IWavePanel& p = bank.panel();
    EXPECT_EQ(p.frequencySpin(IWavePanel::left)->value(), 96000) << "the voice holds the 96 kHz rate";
    p.frequencySpin(IWavePanel::left)->setValue(48000);
    p.volumeSlider(IWavePanel::right)->setValue(10);
    p.panningDial(IWavePanel::right)->setValue(77);
    int value = 0;
    audioLibrary().frequency(second->leftDisplay()->waveVoice()->voice, &value);
    EXPECT_EQ(value, 48000);
    audioLibrary().volume(second->rightDisplay()->waveVoice()->voice, &value);
    EXPECT_EQ(value, 10);
    audioLibrary().panning(second->rightDisplay()->waveVoice()->voice, &value);
    EXPECT_EQ(value, 77);

    // The first wave, looped on its left channel: it still sounds long after its 0.1 s.
    OpenAlWaveBank::select(first);
    p.loopBox(IWavePanel::left)->click();
    p.reverseBox(IWavePanel::right)->click();
    p.playButton()->click();
    EXPECT_EQ(OpenAlWaveBank::state(first->leftDisplay()), AudioVoicePlaying);
    EXPECT_EQ(OpenAlWaveBank::state(first->rightDisplay()), AudioVoicePlaying);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(OpenAlWaveBank::state(first->leftDisplay()), AudioVoicePlaying);
    EXPECT_NE(OpenAlWaveBank::state(first->rightDisplay()), AudioVoicePlaying);
    for (IWaveDisplay* d : {first->leftDisplay(), first->rightDisplay()})
        EXPECT_EQ(d->waveVoice()->voiceStatus, AudioOk);
    p.stopButton()->click();
    EXPECT_NE(OpenAlWaveBank::state(first->leftDisplay()), AudioVoicePlaying);

    // Closing the playing wave returns its voices; the panel lets go of it.
    p.playButton()->click();
    bank.sampler->menuItem(ISampler::closeOffset)->trigger();
    EXPECT_FALSE(p.isAttached());
    EXPECT_EQ(freeVoices, 30);
    bank.closeSampler();
    EXPECT_EQ(freeVoices, 32);
}

// Closing the wave the panel shows leaves nothing of it on the disabled panel: no Loop or Reverse
// tick, no loop point, no slider, dial, frequency or value of its voices.
TEST_F(WaveBankOpenAlTest, ClosingTheShownWaveLeavesNothingOfItOnThePanel)
{
    bank.openSampler();
    IWaveWindow* first = bank.open(folder.tone("a.wav", 22050, 22050));
    IWaveWindow* second = bank.open(folder.tone("b.wav", 4410, 44100));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    OpenAlWaveBank::select(first);
    IWavePanel& p = bank.panel();
    for (IWavePanel::Channel c : {IWavePanel::left, IWavePanel::right}) {
        p.loopBox(c)->click();
        p.reverseBox(c)->click();
        p.startSpin(c)->setValue(100);
        p.volumeSlider(c)->setValue(20);
        p.panningDial(c)->setValue(77);
    }
    ASSERT_EQ(first->leftDisplay()->waveVoice()->wave->loopStart, 100u);
    ASSERT_TRUE(p.loopBox(IWavePanel::left)->isChecked());

    bank.sampler->menuItem(ISampler::closeOffset)->trigger();
    ASSERT_FALSE(p.isAttached());
    for (IWavePanel::Channel c : {IWavePanel::left, IWavePanel::right}) {
        SCOPED_TRACE(c == IWavePanel::left ? "left" : "right");
        EXPECT_FALSE(p.loopBox(c)->isChecked());
        EXPECT_FALSE(p.reverseBox(c)->isChecked());
        for (QSpinBox* point : {p.startSpin(c), p.endSpin(c)}) {
            EXPECT_EQ(point->value(), 0);
            EXPECT_FALSE(point->isEnabled());
        }
        EXPECT_EQ(p.volumeSlider(c)->value(), 0);
        EXPECT_EQ(p.panningDial(c)->value(), IAudioLibrary::centrePanning);
        EXPECT_EQ(p.frequencySpin(c)->text().trimmed(), QString());
        EXPECT_EQ(p.panningValue(c)->text(), QString());
        EXPECT_EQ(p.frequencyValue(c)->text(), QString());
        EXPECT_FALSE(p.channelCanvas(c)->isEnabled());
        EXPECT_FALSE(p.volumeSlider(c)->isEnabled());
    }

    // The wave that stays shows its own settings when it is chosen.
    OpenAlWaveBank::select(second);
    EXPECT_TRUE(p.isAttached());
    EXPECT_FALSE(p.loopBox(IWavePanel::left)->isChecked());
    EXPECT_EQ(p.endSpin(IWavePanel::left)->maximum(), 4410);
    EXPECT_EQ(p.volumeSlider(IWavePanel::left)->value(), 64);
    EXPECT_EQ(p.panningDial(IWavePanel::right)->value(), 255);
    EXPECT_EQ(p.frequencySpin(IWavePanel::right)->value(), 44100);
}

TEST_F(WaveBankOpenAlTest, AFileTheLibraryRefusesLeavesNoWaveWindow)
{
    bank.openSampler();
    IMessageBoxScript boxes;
    EXPECT_EQ(bank.open(folder.text("x.wav", "RIFF but not really")), nullptr);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.last().text.startsWith("The file is not a wave file"))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(bank.sampler->waveWindows().empty());
    EXPECT_EQ(freeVoices, 32);
}

// A header that no sound can have is refused with the value it gives, not with libsndfile's
// "SF_INFO struct incomplete", and its file gets no wave window.
TEST_F(WaveBankOpenAlTest, AHeaderThatCannotSoundIsRefusedWithTheValueItGives)
{
    bank.openSampler();
    struct Case {
        std::string file;
        const char* told;
    };
    const Case cases[] = {
        {folder.rawWave("zero.wav", 1, 0),
         "the wave header gives a sample rate of 0 samples per second, and a wave needs at least 1"},
        {folder.rawWave("zero-stereo.wav", 2, 0),
         "the wave header gives a sample rate of 0 samples per second"},
        {folder.rawWave("none.wav", 0, 44100),
         "the wave header gives 0 channels, and a wave needs at least one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        IMessageBoxScript boxes;
        EXPECT_EQ(bank.open(c.file), nullptr);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("The wave file cannot be read: %1: %2")
                                                     .arg(QString::fromStdString(c.file), c.told)))
            << boxes.last().text.toStdString();
        EXPECT_TRUE(bank.sampler->waveWindows().empty());
        EXPECT_EQ(freeVoices, 32);
    }
}

// A file of more than two channels opens with its first two as Left and Right, and the wave bank
// says which channels it leaves out; a stereo file opens without a word.
TEST_F(WaveBankOpenAlTest, AFileOfMoreThanTwoChannelsPlaysItsFirstTwoAndSaysSo)
{
    bank.openSampler();
    struct Case {
        int channels;
        const char* others; // the end of the notice; none for a stereo file
    };
    const Case cases[] = {
        {2, nullptr},
        {3, "channel 3 is not played."},
        {4, "channels 3 and 4 are not played."},
        {6, "channels 3 to 6 are not played."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        // Channel k holds the level k / 10 throughout, so each voice's samples name their channel.
        std::vector<float> frame;
        for (int k = 1; k <= c.channels; ++k)
            frame.push_back(0.1f * static_cast<float>(k));
        std::vector<float> frames;
        for (int i = 0; i < 2205; ++i)
            frames.insert(frames.end(), frame.begin(), frame.end());
        const std::string file =
            folder.write(std::to_string(c.channels) + "-channels.wav", frames, c.channels, 22050);

        IMessageBoxScript boxes;
        IWaveWindow* w = bank.open(file);
        ASSERT_NE(w, nullptr);
        if (c.others == nullptr) {
            EXPECT_EQ(boxes.count(), 0u);
        } else {
            ASSERT_EQ(boxes.count(), 1u);
            EXPECT_EQ(boxes.last().kind, IMessageBoxKind::information);
            EXPECT_EQ(boxes.last().owner, bank.sampler.data());
            EXPECT_EQ(boxes.last().text,
                      QStringLiteral("%1 has %2 channels: the wave bank plays and draws channels 1 and 2, as "
                                     "Left and Right; %3")
                          .arg(QString::fromStdString(file))
                          .arg(c.channels)
                          .arg(c.others));
        }
        const WaveData& left = *w->leftDisplay()->waveVoice()->wave;
        const WaveData& right = *w->rightDisplay()->waveVoice()->wave;
        EXPECT_NEAR(left.samples.front(), 128 + 13, 1) << "channel 1";
        EXPECT_NEAR(right.samples.back(), 128 + 25, 1) << "channel 2";
        OpenAlWaveBank::select(w);
        bank.panel().playButton()->click();
        EXPECT_EQ(OpenAlWaveBank::state(w->leftDisplay()), AudioVoicePlaying);
        EXPECT_EQ(OpenAlWaveBank::state(w->rightDisplay()), AudioVoicePlaying);
        bank.panel().stopButton()->click();
    }
}

TEST_F(WaveBankOpenAlTest, TheMasterKnobsShowAndSetTheDevicesLevels)
{
    fakes::FakeAudioDevice device;
    {
        IMasterAudio dialog(16700, nullptr, nullptr, &device);
        dialog.initializePart();
        EXPECT_EQ(dialog.knob(IMasterAudio::volume)->value(), 255);
        EXPECT_EQ(dialog.knob(IMasterAudio::reverb)->value(), 0);
        dialog.knob(IMasterAudio::volume)->setValue(100);
        dialog.knob(IMasterAudio::reverb)->setValue(200);
        dialog.knob(IMasterAudio::treble)->setValue(50);
    }
    IMasterAudio again(16700, nullptr, nullptr, &device);
    EXPECT_EQ(again.knob(IMasterAudio::volume)->value(), 100) << "the next opening shows where the device is";
    EXPECT_EQ(again.knob(IMasterAudio::reverb)->value(), 200);
    EXPECT_EQ(again.knob(IMasterAudio::treble)->value(), 50);
    EXPECT_EQ(again.knob(IMasterAudio::bass)->value(), 255);
}

} // namespace
