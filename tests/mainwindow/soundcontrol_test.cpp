// The main window's audio device object: opening at 44100 with 32 voices, the error text of a
// failed open, the voice pool it fills and empties, and closing also after a failed open.
#include "mainwindow/ISoundControl.h"

#include "engine/IWaveVoice.h"
#include "platform/audiolib/AudioLibrary.h"
#include "platform/audiolib/FakeAudioLibrary.h"
#include "platform/audiolib/OpenAlAudioLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Calls = std::vector<std::string>;

// Each test installs its own audio library and TearDown puts back whatever was installed before.
// The global voice counters are reset to zero, so one test's pool cannot carry into the next.
class SoundControlTest : public ::testing::Test
{
  protected:
    FakeAudioLibrary& useFake(FakeAudioLibrary::Options options)
    {
        auto fake = std::make_unique<FakeAudioLibrary>(options);
        // The reference is taken before the move, because the unique_ptr is empty afterwards.
        FakeAudioLibrary& ref = *fake;
        // installAudioLibrary hands back the library it replaced, so TearDown can reinstall it.
        previous = installAudioLibrary(std::move(fake));
        return ref;
    }
    void TearDown() override
    {
        installAudioLibrary(std::move(previous));
        freeVoices = 0;
        totalVoices = 0;
    }
    // The OpenAL test sets this directly, because it installs a library without useFake.
    std::unique_ptr<IAudioLibrary> previous;
};

TEST_F(SoundControlTest, OpensAt44100WithThirtyTwoVoicesAndClosesOnce)
{
    FakeAudioLibrary& library = useFake({});
    {
        ISoundControl sound;
        EXPECT_EQ(sound.queryResult, 0x0100);
        EXPECT_TRUE(sound.openDevice());
        EXPECT_EQ(sound.status, 0);
        EXPECT_EQ(freeVoices, 32);
        EXPECT_EQ(totalVoices, 32);
        // The fake records its calls in order, so this checks both the sequence and the 44100 and
        // 32 arguments.
        EXPECT_EQ(library.calls(), (Calls{"query", "initialise", "open 44100", "allocate 32"}));

        IWaveVoice voice; // takes from the pool the device filled
        EXPECT_EQ(freeVoices, 31);
    }
    // The voice is destroyed before the device, so it returns to the pool before closing empties
    // it.
    EXPECT_EQ(freeVoices, 0);
    EXPECT_EQ(totalVoices, 0);
    const Calls calls = library.calls();
    EXPECT_EQ(Calls(calls.end() - 2, calls.end()), (Calls{"close", "end"}));
    EXPECT_FALSE(library.isOpen());
}

TEST_F(SoundControlTest, AFailedOpenKeepsTheLibrarysTextAndStillClosesAndEnds)
{
    // The options give the result the fake's open returns and the number of voices it makes.
    FakeAudioLibrary& library = useFake({AudioNoDevice, 32});
    {
        ISoundControl sound;
        EXPECT_FALSE(sound.openDevice());
        EXPECT_EQ(sound.status, AudioNoDevice);
        EXPECT_STREQ(sound.errorText, "No audio device could be opened: the test device refuses to open");
        EXPECT_EQ(freeVoices, 0);
        EXPECT_EQ(totalVoices, 0);

        IWaveVoice voice; // the metronome's wave click without a device
        EXPECT_EQ(voice.voiceStatus, -1);

        sound.closeDevice();
        EXPECT_EQ(sound.status, AudioNotOpen);
        sound.closeDevice(); // the destructor does not close a second time
    }
    // No allocation follows the failed open. Close and end appear once, despite two closeDevice
    // calls and the destructor.
    EXPECT_EQ(library.calls(), (Calls{"query", "initialise", "open 44100 !1", "close !2", "end"}));
}

TEST_F(SoundControlTest, ThePoolCountsTheVoicesTheDeviceReallyMade)
{
    useFake({AudioOk, 20});
    ISoundControl sound;
    EXPECT_TRUE(sound.openDevice()) << "the device is open, with fewer voices";
    // The open counts as a success, but the status records that only 20 of the 32 voices were
    // made.
    EXPECT_EQ(sound.status, AudioDeviceError);
    EXPECT_EQ(freeVoices, 20);
    EXPECT_EQ(totalVoices, 20);
    EXPECT_NE(std::string(sound.errorText).find("only 20 voices"), std::string::npos) << sound.errorText;
}

TEST_F(SoundControlTest, OpensTheOpenAlNullOutput)
{
    previous = installAudioLibrary(std::make_unique<OpenAlAudioLibrary>());
    ISoundControl sound;
    ASSERT_TRUE(sound.openDevice()) << sound.errorText;
    EXPECT_EQ(sound.status, 0);
    EXPECT_EQ(freeVoices, 32);
    {
        IWaveVoice a;
        IWaveVoice b;
        EXPECT_TRUE(a.hasVoice());
        EXPECT_NE(a.voice, b.voice);
        // Two voices taken leave 32 - 2 = 30; leaving the scope returns both.
        EXPECT_EQ(freeVoices, 30);
    }
    EXPECT_EQ(freeVoices, 32);
    sound.closeDevice();
    // After a successful open, closing leaves status 0 rather than AudioNotOpen.
    EXPECT_EQ(sound.status, 0);
    EXPECT_EQ(freeVoices, 0);
}

} // namespace
