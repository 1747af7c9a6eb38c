// The contract both backends keep: the OpenAL Soft one (on its null output in the tests) and
// the recording fake. One suite, run on each.
#include "platform/audiolib/FakeAudioLibrary.h"
#include "platform/audiolib/OpenAlAudioLibrary.h"
#include "platform/audiolib/WaveFixture.h"
#include "support/PollUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <thread>

namespace
{

// Pairs a printable name with a factory, so that every test builds a fresh library of that kind.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<IAudioLibrary>()> make;
};

// Lets gtest print the parameter by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Backend& b)
{
    return out << b.name;
}

// Each test gets its own library from SetUp and its own wave folder, which is deleted together
// with the fixture.
class AudioLibraryTest : public ::testing::TestWithParam<Backend>
{
  protected:
    void SetUp() override { library = GetParam().make(); }

    // A fatal assertion inside this void helper only leaves the helper, so a test that calls it
    // goes on past a failed open.
    void openWithVoices(int count)
    {
        ASSERT_EQ(library->open(AudioOpenParameters{}), AudioOk);
        int allocated = -1;
        ASSERT_EQ(library->allocateVoices(count, &allocated), AudioOk);
        ASSERT_EQ(allocated, count);
    }
    // Returns null when the load fails, after recording the failure, so callers that need the wave
    // check it themselves.
    WaveData* load(const std::string& file)
    {
        WaveData* wave = nullptr;
        EXPECT_EQ(library->loadWave(file.c_str(), &wave, 0), AudioOk);
        return wave;
    }
    // Yields 0 when no voice was taken; 0 is never handed out as a real voice.
    int take()
    {
        int voice = 0;
        EXPECT_EQ(library->takeVoice(&voice), AudioOk);
        return voice;
    }
    // The -1 start value shows up when the call fails to write a state.
    int state(int voice)
    {
        int s = -1;
        EXPECT_EQ(library->voiceState(voice, &s), AudioOk);
        return s;
    }

    WaveFolder folder;
    std::unique_ptr<IAudioLibrary> library;
};

TEST_P(AudioLibraryTest, VoicesExistOnlyWhileTheDeviceIsOpen)
{
    int voice = 0;
    EXPECT_EQ(library->takeVoice(&voice), AudioNotOpen);
    int allocated = -1;
    EXPECT_EQ(library->allocateVoices(32, &allocated), AudioNotOpen);
    // A refused allocation still writes 0 to the count rather than leaving the -1 behind.
    EXPECT_EQ(allocated, 0);
    EXPECT_EQ(library->close(), AudioNotOpen);
    EXPECT_EQ(library->masterControl(AudioMasterVolume, 100), AudioNotOpen);

    openWithVoices(32);
    EXPECT_EQ(library->open(AudioOpenParameters{}), AudioAlreadyOpen);
    std::set<int> handles;
    for (int i = 0; i < 32; ++i)
        handles.insert(take());
    EXPECT_EQ(handles.size(), 32u);
    // No handle is 0, so 0 can stand for "no voice".
    EXPECT_EQ(handles.count(0), 0u);
    EXPECT_EQ(library->takeVoice(&voice), AudioNoFreeVoice);

    const int given = *handles.begin();
    EXPECT_EQ(library->releaseVoice(given), AudioOk);
    EXPECT_EQ(library->releaseVoice(given), AudioInvalidVoice);
    EXPECT_EQ(library->stop(given), AudioInvalidVoice);
    // After all 32 voices were taken and one given back, that one is the only free voice, so the
    // next take must return the same handle.
    EXPECT_EQ(take(), given);

    EXPECT_EQ(library->close(), AudioOk);
    // Once the device is closed, every voice call reports AudioNotOpen before the handle is even
    // looked at.
    EXPECT_EQ(library->stop(given), AudioNotOpen);
}

TEST_P(AudioLibraryTest, AHandleFromAnEarlierOpenIsRefused)
{
    openWithVoices(4);
    const int old = take();
    ASSERT_EQ(library->close(), AudioOk);
    openWithVoices(4);
    const int fresh = take();
    // Handles differ across opens even with the same count, so a handle kept from the earlier open
    // cannot reach a voice of the new one.
    EXPECT_NE(old, fresh);
    EXPECT_EQ(library->setVolume(old, 10), AudioInvalidVoice);
    EXPECT_EQ(library->releaseVoice(old), AudioInvalidVoice);
    int v = 0;
    ASSERT_EQ(library->volume(fresh, &v), AudioOk);
    EXPECT_EQ(v, IAudioLibrary::maxVolume);
}

TEST_P(AudioLibraryTest, VoiceSettingsKeepTheirRanges)
{
    openWithVoices(2);
    const int voice = take();
    // Each setting is tried at its low end, its high end and the midpoint (32 for volume, 127 for
    // panning), then one below its range and with a null output pointer.
    struct Setting {
        const char* name;
        std::function<int(int)> set;
        std::function<int(int*)> get;
        int low, high;
    };
    const Setting settings[] = {
        {"volume", [&](int x) { return library->setVolume(voice, x); },
         [&](int* x) { return library->volume(voice, x); }, 0, 64},
        {"panning", [&](int x) { return library->setPanning(voice, x); },
         [&](int* x) { return library->panning(voice, x); }, 0, 255},
        {"frequency", [&](int x) { return library->setFrequency(voice, x); },
         [&](int* x) { return library->frequency(voice, x); }, 1, IAudioLibrary::maxFrequency},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        for (int value : {s.low, s.high, (s.low + s.high) / 2}) {
            EXPECT_EQ(s.set(value), AudioOk);
            int read = -1;
            EXPECT_EQ(s.get(&read), AudioOk);
            EXPECT_EQ(read, value);
        }
        EXPECT_EQ(s.set(s.low - 1), AudioInvalidParameter);
        EXPECT_EQ(s.get(nullptr), AudioInvalidParameter);
        int read = -1;
        EXPECT_EQ(s.get(&read), AudioOk);
        // Both refusals must leave the midpoint in place.
        EXPECT_EQ(read, (s.low + s.high) / 2) << "a refused value changes nothing";
    }
    EXPECT_EQ(library->setVolume(voice, 65), AudioInvalidParameter);
    EXPECT_EQ(library->setPanning(voice, 256), AudioInvalidParameter);
    // A 96 kHz wave played an octave up needs more than 16 bits; no frequency is no playing.
    EXPECT_EQ(library->setFrequency(voice, 192000), AudioOk);
    EXPECT_EQ(library->setFrequency(voice, 0), AudioInvalidParameter);
    EXPECT_EQ(library->setFrequency(voice, IAudioLibrary::maxFrequency + 1), AudioInvalidParameter);
    int kept = -1;
    library->frequency(voice, &kept);
    // The refused 0 and maxFrequency + 1 leave the earlier 192000 in place.
    EXPECT_EQ(kept, 192000);

    // A voice given back and taken again starts from the defaults.
    ASSERT_EQ(library->releaseVoice(voice), AudioOk);
    // The handle comes back with its settings reset: centre panning and frequency 0, which is
    // below the range that setFrequency accepts.
    const int again = take();
    int value = -1;
    library->panning(again, &value);
    EXPECT_EQ(value, IAudioLibrary::centrePanning);
    library->frequency(again, &value);
    EXPECT_EQ(value, 0);
}

TEST_P(AudioLibraryTest, MasterControlsTakeTheKnownNumbersAndLevels)
{
    openWithVoices(1);
    for (int control : {AudioMasterVolume, AudioMasterTreble, AudioMasterBass, AudioMasterReverb})
        for (int level : {0, 31, 255})
            EXPECT_EQ(library->masterControl(control, level), AudioOk) << control << " " << level;
    // 0 and 4 are not the number of any of the four controls; levels run from 0 to 255.
    EXPECT_EQ(library->masterControl(4, 100), AudioInvalidParameter);
    EXPECT_EQ(library->masterControl(0, 100), AudioInvalidParameter);
    EXPECT_EQ(library->masterControl(AudioMasterReverb, 256), AudioInvalidParameter);
    EXPECT_EQ(library->masterControl(AudioMasterVolume, -1), AudioInvalidParameter);
}

TEST_P(AudioLibraryTest, MasterLevelsReadBackWhatTheDeviceHas)
{
    int level = -1;
    EXPECT_EQ(library->masterControlLevel(AudioMasterVolume, &level), AudioNotOpen);
    openWithVoices(1);
    // A freshly opened device reports volume, treble and bass at full and reverb at 0.
    const std::pair<int, int> opened[] = {
        {AudioMasterVolume, 255}, {AudioMasterTreble, 255}, {AudioMasterBass, 255}, {AudioMasterReverb, 0}};
    for (auto [control, expected] : opened) {
        ASSERT_EQ(library->masterControlLevel(control, &level), AudioOk) << control;
        EXPECT_EQ(level, expected) << control;
    }
    for (int control : {AudioMasterVolume, AudioMasterTreble, AudioMasterBass, AudioMasterReverb}) {
        // Using 40 + control gives each control its own level, so a level stored under the wrong
        // control would show. The bass check further down expects 43, so AudioMasterBass is 3.
        ASSERT_EQ(library->masterControl(control, 40 + control), AudioOk);
        ASSERT_EQ(library->masterControlLevel(control, &level), AudioOk);
        EXPECT_EQ(level, 40 + control);
    }
    EXPECT_EQ(library->masterControl(AudioMasterBass, 300), AudioInvalidParameter);
    library->masterControlLevel(AudioMasterBass, &level);
    EXPECT_EQ(level, 43) << "a refused level changes nothing";
    EXPECT_EQ(library->masterControlLevel(4, &level), AudioInvalidParameter);
    EXPECT_EQ(library->masterControlLevel(AudioMasterBass, nullptr), AudioInvalidParameter);
    // A device opened again starts from its own levels.
    ASSERT_EQ(library->close(), AudioOk);
    // After closing and opening again, the device starts from its own levels, not the ones set
    // before.
    openWithVoices(1);
    library->masterControlLevel(AudioMasterVolume, &level);
    EXPECT_EQ(level, 255);
}

TEST_P(AudioLibraryTest, AStartedVoicePlaysUntilStopped)
{
    openWithVoices(2);
    const int voice = take();
    // A new voice starts stopped, and starting it with no wave attached is refused.
    EXPECT_EQ(state(voice), AudioVoiceStopped);
    EXPECT_EQ(library->start(voice), AudioInvalidWave) << "nothing attached";

    // Ten seconds of tone: it is still sounding when the test looks.
    WaveData* wave = load(folder.tone("long.wav", 220500, 22050));
    // 220500 frames at 22050 per second is ten seconds of sound.
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(library->attachWave(voice, wave), AudioOk);
    ASSERT_EQ(library->setFrequency(voice, static_cast<int>(wave->sampleRate)), AudioOk);
    ASSERT_EQ(library->setPosition(voice, 0), AudioOk);
    ASSERT_EQ(library->start(voice), AudioOk);
    EXPECT_EQ(state(voice), AudioVoicePlaying);
    EXPECT_EQ(library->stop(voice), AudioOk);
    EXPECT_EQ(state(voice), AudioVoiceStopped);

    // The voice keeps its own copy: freeing the record does not silence or break it.
    ASSERT_EQ(library->freeWave(wave), AudioOk);
    // The voice still plays after the record is freed, so it holds its own samples.
    EXPECT_EQ(library->start(voice), AudioOk);
    EXPECT_EQ(state(voice), AudioVoicePlaying);
    // Attaching stops what played; detaching leaves nothing to start.
    EXPECT_EQ(library->attachWave(voice, nullptr), AudioOk);
    EXPECT_EQ(state(voice), AudioVoiceStopped);
    EXPECT_EQ(library->start(voice), AudioInvalidWave);
    EXPECT_EQ(library->releaseVoice(voice), AudioOk);
}

// The OpenAL backend pauses and resumes its device on a thread of its own: the test polls for the
// state (the fake answers at once).
TEST_P(AudioLibraryTest, TheDeviceSleepsWhileNothingSounds)
{
    // A closed device does not count as sleeping.
    EXPECT_FALSE(library->deviceSleeping()) << "closed";
    openWithVoices(2);
    const auto sleeping = [this] { return library->deviceSleeping(); };
    const auto awake = [this] { return !library->deviceSleeping(); };
    // The state changes on the backend's own thread, so each check waits with pollUntil instead of
    // reading once.
    EXPECT_TRUE(pollUntil(sleeping)) << "open, nothing sounds";

    const int voice = take();
    WaveData* wave = load(folder.tone("long.wav", 220500, 22050));
    ASSERT_EQ(library->attachWave(voice, wave), AudioOk);
    ASSERT_EQ(library->setFrequency(voice, 22050), AudioOk);
    // Attaching a wave and setting a frequency do not wake the device; only starting a voice does.
    EXPECT_TRUE(pollUntil(sleeping)) << "attached, not started";
    ASSERT_EQ(library->start(voice), AudioOk);
    EXPECT_TRUE(pollUntil(awake)) << "a voice started";
    EXPECT_EQ(state(voice), AudioVoicePlaying);
    ASSERT_EQ(library->stop(voice), AudioOk);
    EXPECT_TRUE(pollUntil(sleeping)) << "the voice stopped";

    // A hold wakes the device before it returns and keeps it awake until let go.
    library->holdDevice(true);
    // A hold wakes the device before returning, so this is read once with no polling.
    EXPECT_FALSE(library->deviceSleeping()) << "held";
    library->holdDevice(false);
    EXPECT_TRUE(pollUntil(sleeping)) << "let go";
    library->holdDevice(false); // one letting go too many is no debt
    library->holdDevice(true);
    EXPECT_FALSE(library->deviceSleeping()) << "held again";
    library->holdDevice(false);
    EXPECT_TRUE(pollUntil(sleeping));

    ASSERT_EQ(library->close(), AudioOk);
    EXPECT_FALSE(library->deviceSleeping()) << "closed";
    EXPECT_EQ(library->freeWave(wave), AudioOk);
}

// A short sound ends by itself: the device sleeps again without being told.
TEST(OpenAlDeviceSleep, ASoundThatEndsLetsTheDeviceSleep)
{
    // 2205 frames at 22050 per second is a tenth of a second.
    OpenAlAudioLibrary library;
    ASSERT_EQ(library.open(AudioOpenParameters{}), AudioOk);
    int allocated = 0;
    ASSERT_EQ(library.allocateVoices(1, &allocated), AudioOk);
    WaveFolder folder;
    WaveData* wave = nullptr;
    ASSERT_EQ(library.loadWave(folder.tone("short.wav", 2205, 22050).c_str(), &wave, 0), AudioOk);
    int voice = 0;
    ASSERT_EQ(library.takeVoice(&voice), AudioOk);
    ASSERT_EQ(library.attachWave(voice, wave), AudioOk);
    ASSERT_EQ(library.setFrequency(voice, 22050), AudioOk);
    // The device is let fall asleep before the start, so the later sleep can only come from the
    // sound ending.
    ASSERT_TRUE(pollUntil([&] { return library.deviceSleeping(); }));
    ASSERT_EQ(library.start(voice), AudioOk);
    EXPECT_TRUE(pollUntil([&] {
        int state = AudioVoicePlaying;
        library.voiceState(voice, &state);
        return state == AudioVoiceStopped;
    })) << "the tenth of a second played to its end";
    EXPECT_TRUE(pollUntil([&] { return library.deviceSleeping(); }));
    EXPECT_EQ(library.close(), AudioOk);
    library.freeWave(wave);
}

TEST_P(AudioLibraryTest, WaveHandlesAreCheckedBeforeUse)
{
    openWithVoices(1);
    const int voice = take();
    WaveData* wave = load(folder.tone("short.wav", 100, 8000));
    ASSERT_NE(wave, nullptr);
    // sampleCount reports frames as written: 100 here, at rate 8000.
    EXPECT_EQ(wave->sampleCount(), 100u);
    EXPECT_EQ(wave->sampleRate, 8000);

    WaveData foreign;
    foreign.samples.assign(10, 128);
    // A record that the library did not load is refused even though it holds samples.
    EXPECT_EQ(library->attachWave(voice, &foreign), AudioInvalidWave);
    EXPECT_EQ(library->freeWave(&foreign), AudioInvalidWave);
    EXPECT_EQ(library->freeWave(nullptr), AudioInvalidWave);
    EXPECT_EQ(library->freeWave(wave), AudioOk);
    // A second free of the same record is refused, and so is attaching it afterwards.
    EXPECT_EQ(library->freeWave(wave), AudioInvalidWave);
    EXPECT_EQ(library->attachWave(voice, wave), AudioInvalidWave);

    // Waves do not need the device: they load before open and stay valid across close.
    ASSERT_EQ(library->close(), AudioOk);
    // The load happens while the device is closed.
    WaveData* kept = load(folder.tone("kept.wav", 100, 8000));
    ASSERT_NE(kept, nullptr);
    openWithVoices(1);
    EXPECT_EQ(library->attachWave(take(), kept), AudioOk);
    EXPECT_EQ(library->freeWave(kept), AudioOk);
}

TEST_P(AudioLibraryTest, AFailedLoadLeavesThePointerAndExplainsItself)
{
    const std::string missing = folder.path("no-such-click.wav");
    WaveData* wave = nullptr;
    EXPECT_EQ(library->loadWave(missing.c_str(), &wave, 0), AudioFileNotFound);
    EXPECT_EQ(wave, nullptr);
    char text[256];
    // The text given for the failure code names the missing file.
    library->errorText(AudioFileNotFound, text, sizeof text);
    EXPECT_NE(std::strstr(text, "no-such-click.wav"), nullptr) << text;
    EXPECT_EQ(library->loadWave(nullptr, &wave, 0), AudioInvalidParameter);
    // A null or empty path is reported as a bad parameter, not as a missing file.
    EXPECT_EQ(library->loadWave("", &wave, 0), AudioInvalidParameter);
    EXPECT_EQ(wave, nullptr);
}

TEST_P(AudioLibraryTest, LoopFlagsAndLoopPointsAreAccepted)
{
    openWithVoices(1);
    const int voice = take();
    WaveData* wave = load(folder.tone("loop.wav", 2000, 22050));
    ASSERT_NE(wave, nullptr);
    wave->flags |= WaveData::loopFlag;
    // The loop covers frames 500 to 1500 of a 2000-frame wave.
    wave->loopStart = 500;
    wave->loopEnd = 1500;
    EXPECT_EQ(library->attachWave(voice, wave), AudioOk);
    library->setFrequency(voice, 22050);
    EXPECT_EQ(library->start(voice), AudioOk);
    EXPECT_EQ(state(voice), AudioVoicePlaying);
    // Loop points the panel left crossed: the whole wave loops instead.
    wave->loopStart = 1800;
    wave->loopEnd = 100;
    EXPECT_EQ(library->attachWave(voice, wave), AudioOk);
    EXPECT_EQ(library->start(voice), AudioOk);
    library->stop(voice);
    // An empty record attaches and starts without a sound.
    wave->samples.clear();
    EXPECT_EQ(library->attachWave(voice, wave), AudioOk);
    EXPECT_EQ(library->start(voice), AudioOk);
    // A record with no samples starts without error but is already stopped.
    EXPECT_EQ(state(voice), AudioVoiceStopped);
}

// The engine's cycle thread clicks one voice while thread 1 works the tables: loading,
// attaching, releasing and setting other voices. No call may fail for the click, none may race.
TEST_P(AudioLibraryTest, TheClickAndThread1UseTheLibraryAtOnce)
{
    // Eight voices: the click holds one and each round takes and gives back one more, so at most
    // two are in use at a time.
    openWithVoices(8);
    const int click = take();
    WaveData* clickWave = load(folder.tone("click.wav", 400, 22050));
    ASSERT_EQ(library->attachWave(click, clickWave), AudioOk);
    ASSERT_EQ(library->setFrequency(click, 22050), AudioOk);
    const std::string other = folder.tone("other.wav", 5000, 22050);

    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread cycle([&] {
        // The cycle runs at least 300 times and until the main loop finishes, with a cap after
        // 100000 turns in case the main thread never sets done.
        for (int i = 0; i < 300 || !done.load(); ++i) {
            int s = 0;
            // Each non-Ok result adds 1, since the comparison converts to 0 or 1.
            failures += library->voiceState(click, &s) != AudioOk;
            // Only a playing click is stopped; it is then rewound and started again.
            if (s == AudioVoicePlaying)
                failures += library->stop(click) != AudioOk;
            failures += library->setPosition(click, 0) != AudioOk;
            failures += library->start(click) != AudioOk;
            if (i > 100000)
                break;
        }
    });
    for (int round = 0; round < 40; ++round) {
        const int voice = take();
        WaveData* wave = load(other);
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(library->attachWave(voice, wave), AudioOk);
        // round % 65 keeps the volume within 0..64, and round * 6 reaches at most 234, within
        // panning's 0..255.
        EXPECT_EQ(library->setVolume(voice, round % 65), AudioOk);
        EXPECT_EQ(library->setPanning(voice, round * 6), AudioOk);
        EXPECT_EQ(library->start(voice), AudioOk);
        EXPECT_EQ(library->masterControl(AudioMasterReverb, round), AudioOk);
        EXPECT_EQ(library->releaseVoice(voice), AudioOk);
        EXPECT_EQ(library->freeWave(wave), AudioOk);
    }
    done = true;
    cycle.join();
    // Every call on the cycle thread must have returned AudioOk.
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(library->close(), AudioOk);
    EXPECT_EQ(library->freeWave(clickWave), AudioOk);
}

// The name lambda turns each backend's name into the suffix of its test names, "fake" or "openal".
INSTANTIATE_TEST_SUITE_P(
    Backends, AudioLibraryTest,
    ::testing::Values(Backend{"fake", [] { return std::make_unique<FakeAudioLibrary>(); }},
                      Backend{"openal", [] { return std::make_unique<OpenAlAudioLibrary>(); }}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
