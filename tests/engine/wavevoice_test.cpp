// The wave voice and the metronome's wave click, on the recording fake of the audio library:
// which library calls they make, how they keep the pool of free voices, and what happens when
// voices or files are missing.
#include "engine/IMetronomeWave.h"
#include "engine/IWaveVoice.h"
#include "platform/audiolib/AudioLibrary.h"
#include "platform/audiolib/FakeAudioLibrary.h"
#include "platform/audiolib/WaveFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Calls = std::vector<std::string>;

// Each test runs on a fresh recording fake put in place of the installed audio library. freeVoices
// and totalVoices are the pool counters the wave voice reads and changes, and the tests set them
// by hand to match the fake.
class WaveVoiceTest : public ::testing::Test
{
  protected:
    // A fake device with `voices` voices, opened as the audio device object opens it.
    void useDevice(int voices, int deviceLimit = 32)
    {
        auto fake = std::make_unique<FakeAudioLibrary>(FakeAudioLibrary::Options{AudioOk, deviceLimit});
        library = fake.get();
        // installAudioLibrary hands back the library that was installed before, so TearDown can
        // put it back.
        previous = installAudioLibrary(std::move(fake));
        ASSERT_EQ(library->open(AudioOpenParameters{}), AudioOk);
        int allocated = 0;
        library->allocateVoices(voices, &allocated);
        // No device object runs here, so the pool is filled to match the voices just allocated on
        // the fake.
        freeVoices = voices;
        totalVoices = voices;
        // The open and the allocation are dropped from the log, so the tests see only the calls
        // the voice makes.
        library->clearCalls();
    }
    void SetUp() override { useDevice(32); }
    void TearDown() override
    {
        freeVoices = 0;
        totalVoices = 0;
        // Putting the previous library back destroys the fake, so `library` dangles until
        // useDevice runs again. Tests that call TearDown themselves then useDevice swap in a
        // smaller device in the middle of the test.
        installAudioLibrary(std::move(previous));
    }
    // The calls since the last look.
    Calls calls()
    {
        Calls c = library->calls();
        // Clearing after each read lets every expectation see only the calls since the one before.
        library->clearCalls();
        return c;
    }

    WaveFolder folder;
    FakeAudioLibrary* library = nullptr;
    std::unique_ptr<IAudioLibrary> previous;
};

constexpr int firstVoice = 257; // the fake's first handle after one open

// Worked trace: the constructor takes, loads and attaches, and the pool goes from 32 to 31. The
// destructor asks for the state, skips the stop, releases and frees, and the pool is back at 32.
TEST_F(WaveVoiceTest, AVoiceWithAFileTakesLoadsAndAttachesThenGivesEverythingBack)
{
    const std::string file = folder.tone("click.wav", 500, 22050);
    {
        IWaveVoice v(file, 0);
        EXPECT_EQ(calls(), (Calls{"take 257", "load " + file + " 0", "attach 257 wave"}));
        EXPECT_EQ(freeVoices, 31);
        EXPECT_TRUE(v.hasVoice());
        ASSERT_TRUE(v.hasWave());
        EXPECT_EQ(v.fileName, file);
        EXPECT_EQ(v.wave->sampleRate, 22050);
        EXPECT_EQ(v.wave->sampleCount(), 500u);
        EXPECT_EQ(v.waveStatus, 0);
        EXPECT_EQ(v.voiceStatus, 0);
        EXPECT_EQ(v.looping, 0);
        EXPECT_EQ(v.reversed, 0);
        EXPECT_STREQ(v.waveText, "");
    }
    // Not playing: no stop.
    EXPECT_EQ(calls(), (Calls{"state 257", "release 257", "free"}));
    EXPECT_EQ(freeVoices, 32);
    EXPECT_EQ(library->wavesLoaded(), 0u);
}

TEST_F(WaveVoiceTest, DestroyingAPlayingVoiceStopsItFirst)
{
    auto v = std::make_unique<IWaveVoice>(folder.tone("click.wav", 500, 22050), 0);
    v->setFrequency(22050);
    // Setting a frequency and restarting leaves the voice sounding; calls() then drops the log of
    // that setup.
    v->restart();
    calls();
    // The state query reports the voice playing, so the stop comes before the release.
    v.reset();
    EXPECT_EQ(calls(), (Calls{"state 257", "stop 257", "release 257", "free"}));
}

TEST_F(WaveVoiceTest, TheDefaultConstructorTakesAVoiceAndLoadsNothing)
{
    IWaveVoice v;
    EXPECT_EQ(calls(), (Calls{"take 257"}));
    EXPECT_TRUE(v.hasVoice());
    EXPECT_FALSE(v.hasWave());
    EXPECT_EQ(v.fileName, "");
    EXPECT_EQ(freeVoices, 31);

    const std::string file = folder.tone("a.wav", 100, 8000);
    EXPECT_EQ(v.openWave(file, 0), AudioOk);
    EXPECT_EQ(v.openWave(folder.tone("b.wav", 100, 8000), 0), -1) << "one wave at a time";
    EXPECT_EQ(v.fileName, file);
    // closeWave drops the wave and the file name but keeps the voice, so a second openWave
    // succeeds.
    v.closeWave();
    EXPECT_FALSE(v.hasWave());
    EXPECT_EQ(v.fileName, "");
    EXPECT_EQ(v.openWave(file, 0), AudioOk) << "after closing, another wave loads";
}

TEST_F(WaveVoiceTest, WithoutAFreeVoiceNothingIsTakenAndCallsOnTheVoiceAreSkipped)
{
    freeVoices = 0; // the device did not open
    const std::string file = folder.tone("click.wav", 100, 8000);
    {
        IWaveVoice v(file, 0);
        // An empty pool gives -1 with no "take" call at all, which differs from AudioNoFreeVoice
        // when the library itself refuses.
        EXPECT_EQ(v.voiceStatus, -1);
        EXPECT_FALSE(v.hasVoice());
        EXPECT_TRUE(v.hasWave()) << "the wave itself still loads";
        EXPECT_EQ(v.restart(), -1);
        EXPECT_EQ(v.setVolume(64), -1);
        EXPECT_EQ(v.voiceStatus, -1);
        EXPECT_EQ(calls(), (Calls{"load " + file + " 0"}));
    }
    // Only the wave is freed: nothing was taken, so nothing is given back and the pool stays at 0.
    EXPECT_EQ(calls(), (Calls{"free"}));
    EXPECT_EQ(freeVoices, 0);
}

TEST_F(WaveVoiceTest, ALibraryThatRefusesAVoiceLeavesThePoolAsItWas)
{
    // The pool promises a voice the device does not have.
    TearDown();
    useDevice(1);
    // The pool claims two voices on a one-voice device, so the second take reaches the library and
    // is refused. The count drops only for the take that succeeds: 2 goes to 1.
    freeVoices = 2;
    IWaveVoice first;
    IWaveVoice second;
    EXPECT_TRUE(first.hasVoice());
    EXPECT_FALSE(second.hasVoice());
    EXPECT_EQ(second.voiceStatus, AudioNoFreeVoice);
    EXPECT_STREQ(second.voiceText, "There are no more voices available");
    EXPECT_EQ(freeVoices, 1);
}

TEST_F(WaveVoiceTest, AWaveThatDoesNotLoadLeavesTheVoiceAttachedToNothing)
{
    // The file opens but is not a wave. The load entry carries the fake's failure mark, and the
    // voice is still attached, to nothing.
    const std::string file = folder.text("broken.wav", "RIFF but nothing else");
    IWaveVoice v(file, 0);
    EXPECT_FALSE(v.hasWave());
    EXPECT_EQ(v.waveStatus, AudioNotWave);
    EXPECT_NE(std::string(v.waveText).find("broken.wav"), std::string::npos) << v.waveText;
    EXPECT_EQ(v.fileName, file);
    EXPECT_EQ(calls(), (Calls{"take 257", "load " + file + " 0 !9", "attach 257 none"}));
}

TEST_F(WaveVoiceTest, AVoiceOutlivingTheDeviceIsNotCountedBack)
{
    auto v = std::make_unique<IWaveVoice>();
    library->close();
    // The device closed and emptied the pool before the voice goes; destroying the voice must
    // leave the count at 0.
    freeVoices = 0;
    v.reset();
    EXPECT_EQ(freeVoices, 0);
    EXPECT_EQ(v, nullptr);
}

TEST_F(WaveVoiceTest, MetronomeLoadSetsFullVolumeCentreAndTheWavesRate)
{
    const std::string file = folder.tone("click.wav", 300, 11025);
    IMetronomeWave metronome;
    EXPECT_EQ(metronome.load(file), 0);
    // The frequency comes from the loaded wave's sample rate, here 11025, after full volume 64 and
    // centre panning 128.
    EXPECT_EQ(calls(), (Calls{"take 257", "load " + file + " 0", "attach 257 wave", "volume 257 64",
                              "panning 257 128", "frequency 257 11025"}));
    EXPECT_TRUE(metronome.canClick());
    EXPECT_EQ(metronome.fileName(), file);
    EXPECT_EQ(metronome.voiceStatus(), 0);
    const auto voice = library->voice(firstVoice);
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->volume, 64);
    EXPECT_EQ(voice->panning, 128);
    EXPECT_EQ(voice->frequency, 11025);
}

TEST_F(WaveVoiceTest, MetronomeWithAMissingFileIsSilentWithoutAFrequency)
{
    IMetronomeWave metronome;
    metronome.load(folder.path("METNOME.WAV"));
    EXPECT_FALSE(metronome.canClick());
    EXPECT_EQ(metronome.waveStatus(), AudioFileNotFound);
    // The file was never found, so no frequency call was made and the fake's voice still shows 0.
    EXPECT_EQ(library->voice(firstVoice)->frequency, 0);
    calls();
    metronome.click();
    EXPECT_EQ(calls(), Calls{});
}

TEST_F(WaveVoiceTest, TheClickRestartsAWaveThatStillSounds)
{
    IMetronomeWave metronome;
    metronome.load(folder.tone("click.wav", 300, 22050));
    calls();
    metronome.click();
    // Each click asks for the state, rewinds to position 0 and starts the voice.
    EXPECT_EQ(calls(), (Calls{"state 257", "position 257 0", "start 257"}));
    // The previous click still sounds: it is stopped and started again from the beginning.
    metronome.click();
    EXPECT_EQ(calls(), (Calls{"state 257", "stop 257", "position 257 0", "start 257"}));
    // finishPlaying marks the sound as ended, so the third click starts without a stop; that gives
    // three starts in all.
    library->finishPlaying(firstVoice);
    metronome.click();
    EXPECT_EQ(calls(), (Calls{"state 257", "position 257 0", "start 257"}));
    EXPECT_EQ(library->voice(firstVoice)->starts, 3);
}

TEST_F(WaveVoiceTest, ANewClickFileTakesEffectAndKeepsOneVoice)
{
    TearDown();
    useDevice(1); // the last voice must come back before the new wave can take it
    IMetronomeWave metronome;
    const std::string first = folder.tone("first.wav", 300, 22050);
    const std::string second = folder.tone("second.wav", 300, 8000);
    metronome.load(first);
    // With one voice on the device, the pool stays at 0 across the reload only if the old voice is
    // released before the new wave takes one; otherwise the second take would find the pool empty.
    EXPECT_EQ(freeVoices, 0);
    metronome.load(second);
    EXPECT_EQ(freeVoices, 0);
    EXPECT_TRUE(metronome.canClick());
    EXPECT_EQ(metronome.fileName(), second);
    // The first wave was freed on the reload, so only one wave is held.
    EXPECT_EQ(library->wavesLoaded(), 1u);
    EXPECT_EQ(library->voice(firstVoice)->frequency, 8000);

    metronome.unload();
    EXPECT_EQ(freeVoices, 1);
    EXPECT_EQ(library->wavesLoaded(), 0u);
    EXPECT_EQ(metronome.fileName(), "");
    metronome.click(); // nothing held: nothing happens
}

TEST_F(WaveVoiceTest, WithoutVoicesTheMetronomeTakesNoneAndStaysSilent)
{
    freeVoices = 0;
    IMetronomeWave metronome;
    metronome.load(folder.tone("click.wav", 300, 22050));
    // An empty pool gives -1, and load makes no take, so voicesTaken stays 0.
    EXPECT_EQ(metronome.voiceStatus(), -1);
    EXPECT_FALSE(metronome.canClick());
    calls();
    metronome.click();
    EXPECT_EQ(calls(), (Calls{}));
    EXPECT_EQ(library->voicesTaken(), 0);
}

TEST_F(WaveVoiceTest, DestroyingTheMetronomeReturnsItsVoice)
{
    {
        IMetronomeWave metronome;
        metronome.load(folder.tone("click.wav", 300, 22050));
        EXPECT_EQ(freeVoices, 31);
    }
    // The destructor returns the voice and frees the wave, so both counts on the fake end at zero.
    EXPECT_EQ(freeVoices, 32);
    EXPECT_EQ(library->voicesTaken(), 0);
    EXPECT_EQ(library->wavesLoaded(), 0u);
}

// The cycle thread clicks while thread 1 changes the click's file again and again: every click
// either sounds on a whole voice or is skipped, the pool ends where it began.
TEST_F(WaveVoiceTest, ClicksOnTheCycleThreadWhileThread1ReloadsTheWave)
{
    IMetronomeWave metronome;
    const std::string a = folder.tone("a.wav", 300, 22050);
    const std::string b = folder.tone("b.wav", 300, 11025);
    metronome.load(a);
    std::atomic<bool> done{false};
    std::thread cycle([&] {
        while (!done.load())
            metronome.click();
    });
    for (int i = 0; i < 50; ++i)
        metronome.load(i % 2 ? b : a);
    done = true;
    cycle.join();
    // The pool ends at 31: however often the wave was reloaded under the clicks, one voice is
    // held.
    EXPECT_EQ(freeVoices, 31);
    EXPECT_EQ(library->voicesTaken(), 1);
    EXPECT_EQ(library->wavesLoaded(), 1u);
    EXPECT_EQ(metronome.fileName(), b);
}

} // namespace
