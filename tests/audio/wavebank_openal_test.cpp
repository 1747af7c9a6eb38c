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
