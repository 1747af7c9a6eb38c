// Without any sound output the OpenAL backend refuses to open, says why, and offers no voices;
// waves still load. OpenAL Soft reads its driver list once, so this program names a driver that
// does not exist before anything touches the library.
#include "platform/audiolib/OpenAlAudioLibrary.h"
#include "platform/audiolib/WaveFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{

const bool noDriver = ::setenv("ALSOFT_DRIVERS", "arvelo-no-such-driver", 1) == 0;

TEST(NoSoundDevice, OpenFailsCleanlyWithTheLibrarysText)
{
    ASSERT_TRUE(noDriver);
    OpenAlAudioLibrary library;
    EXPECT_EQ(library.open(AudioOpenParameters{}), AudioNoDevice);
    char text[256];
    library.errorText(AudioNoDevice, text, 254);
    EXPECT_STREQ(text, "No audio device could be opened: OpenAL Soft found no sound output");

    int allocated = -1;
    EXPECT_EQ(library.allocateVoices(32, &allocated), AudioNotOpen);
    EXPECT_EQ(allocated, 0);
    int voice = 0;
    EXPECT_EQ(library.takeVoice(&voice), AudioNotOpen);
    EXPECT_EQ(voice, 0);
    EXPECT_EQ(library.masterControl(AudioMasterVolume, 10), AudioNotOpen);
    EXPECT_EQ(library.close(), AudioNotOpen);
    library.end();

    WaveFolder folder;
    const std::string file = folder.tone("click.wav", 100, 22050);
    WaveData* wave = nullptr;
    EXPECT_EQ(library.loadWave(file.c_str(), &wave, 0), AudioOk);
    EXPECT_EQ(library.attachWave(1, wave), AudioNotOpen);
    EXPECT_EQ(library.freeWave(wave), AudioOk);

    // Trying again later fails the same way, without leaking a half-open device.
    EXPECT_EQ(library.open(AudioOpenParameters{}), AudioNoDevice);
}

} // namespace
