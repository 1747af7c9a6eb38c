// The master audio settings and the openers of the audio windows, on the recording fake.
#include "AudioWindowsFixture.h"

#include "audio/IAudioWindowsOpener.h"
#include "audio/IMasterAudio.h"
#include "support/ServiceFakes.h"

#include <QTimer>

namespace
{

using MasterAudioTest = AudioWindowsTest;

// Levels set on the fake before the dialog opens must show on the knobs; treble is never set here
// and is expected at 255, reverb at 0.
TEST_F(MasterAudioTest, OpeningShowsTheDevicesLevelsAndSendsNothing)
{
    library->masterControl(AudioMasterVolume, 200);
    library->masterControl(AudioMasterBass, 90);
    // Clears the record so only the dialog's own calls are checked below.
    calls();
    fakes::FakeAudioDevice device;
    IMasterAudio dialog(16700, nullptr, nullptr, &device);
    dialog.initializePart();
    EXPECT_EQ(dialog.windowTitle(), "Audio Master Settings");
    EXPECT_EQ(dialog.knob(IMasterAudio::volume)->value(), 200);
    EXPECT_EQ(dialog.knob(IMasterAudio::treble)->value(), 255);
    EXPECT_EQ(dialog.knob(IMasterAudio::bass)->value(), 90);
    EXPECT_EQ(dialog.knob(IMasterAudio::reverb)->value(), 0);
    EXPECT_EQ(dialog.valueText(IMasterAudio::volume)->text(), "200");
    // rfind at position 0 tests a prefix: every call made while opening must be a "master? "
    // query, never a send.
    for (const std::string& call : calls())
        EXPECT_EQ(call.rfind("master? ", 0), 0u) << call << ": opening only reads";
    EXPECT_EQ(library->masterLevel(AudioMasterVolume), 200);
}

TEST_F(MasterAudioTest, EachKnobSendsItsOwnControlAtOnce)
{
    fakes::FakeAudioDevice device;
    IMasterAudio dialog(16700, nullptr, nullptr, &device);
    dialog.initializePart();
    // The knob's object name is the dialog id 16700 plus 4.
    EXPECT_EQ(dialog.knob(IMasterAudio::reverb)->objectName(), "16704");
    calls();
    // Each move sets one knob and expects exactly one call, naming that knob's control and the new
    // value, and the value label to follow the knob.
    const struct {
        IMasterAudio::Knob knob;
        int value;
        const char* call;
    } moves[] = {
        {IMasterAudio::reverb, 255, "master 5 255"},
        {IMasterAudio::volume, 0, "master 1 0"},
        {IMasterAudio::treble, 128, "master 2 128"},
        {IMasterAudio::bass, 7, "master 3 7"},
    };
    for (const auto& m : moves) {
        dialog.knob(m.knob)->setValue(m.value);
        EXPECT_EQ(calls(), Calls{m.call});
        EXPECT_EQ(dialog.valueText(m.knob)->text(), QString::number(m.value));
    }
    EXPECT_EQ(library->masterLevel(AudioMasterReverb), 255);
}

// With the library closed and the device unavailable, every knob starts at 31, and a move is still
// sent and recorded with the fake's marker.
TEST_F(MasterAudioTest, WithoutADeviceTheKnobsStartAt31AndTheCallsStillGo)
{
    library->close();
    calls();
    fakes::FakeAudioDevice device;
    device.available = false;
    IMasterAudio dialog(16700, nullptr, nullptr, &device);
    dialog.initializePart();
    for (auto knob : {IMasterAudio::volume, IMasterAudio::treble, IMasterAudio::bass, IMasterAudio::reverb})
        EXPECT_EQ(dialog.knob(knob)->value(), 31);
    calls();
    dialog.knob(IMasterAudio::volume)->setValue(40);
    EXPECT_EQ(calls(), Calls{"master 1 40 !2"});
}

TEST_F(MasterAudioTest, TheOpenerRefusesTheWaveBankWithoutAudioAndAlwaysOpensTheMasterSettings)
{
    fakes::FakeAudioDevice device;
    device.available = false;
    QWidget owner;
    IAudioWindowsOpener opener(&owner, device, 1280);
    IMessageBoxScript boxes;
    // With no device the wave bank is refused through a message box owned by the opener's owner.
    opener.openWaveBank();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, "Digital Audio is not available - Check soundcard");
    EXPECT_EQ(boxes.last().owner, &owner);

    QString shown;
    // Runs once the modal loop has started; it reads the modal window's title and closes it so the
    // opener's call returns.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            modal->close();
        }
    });
    opener.openMasterAudio();
    EXPECT_EQ(shown, "Audio Master Settings");

    device.available = true;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            modal->close();
        }
    });
    opener.openWaveBank();
    EXPECT_EQ(shown, "Digital Audio");
    // Flushes deferred deletes so a wave bank that deleted itself on close is really gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.findChildren<ISampler*>().isEmpty()) << "the wave bank deleted itself";
    // Still one box: the second wave bank opened without a message.
    EXPECT_EQ(boxes.count(), 1u);
}

} // namespace
