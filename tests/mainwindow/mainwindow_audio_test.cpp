// The main window's digital audio commands: Options > Wave Bank (only with a sound device) and
// Settings > Audio (always), each opening its modal window.
#include "MainWindowFixture.h"

#include "platform/audiolib/AudioLibrary.h"
#include "platform/audiolib/FakeAudioLibrary.h"

#include <QAction>
#include <QTimer>

namespace
{

// The title of the modal window that the command opened, which is then closed.
QString runModal(IArveloSequencer& window, unsigned long id)
{
    QString title;
    QTimer::singleShot(0, [&title] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            title = modal->windowTitle();
            modal->close();
        }
    });
    sendCommand(&window, ICommand::plain(static_cast<std::uint32_t>(id)));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return title;
}

class MainWindowAudioTest : public MainWindowTest
{
  protected:
    void useAudio(int openStatus)
    {
        previous = installAudioLibrary(
            std::make_unique<FakeAudioLibrary>(FakeAudioLibrary::Options{openStatus, 32}));
        installed = true;
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        if (installed)
            installAudioLibrary(std::move(previous));
    }
    std::unique_ptr<IAudioLibrary> previous;
    bool installed = false;
};

TEST_F(MainWindowAudioTest, WithASoundDeviceBothAudioWindowsOpen)
{
    useAudio(AudioOk);
    start();
    ASSERT_EQ(drive(window).audioAvailable(), 1);
    EXPECT_TRUE(drive(window).menuItem(CommandIds::waveBankItem)->isEnabled());
    EXPECT_TRUE(drive(window).menuItem(CommandIds::audioSettingsItem)->isEnabled());
    EXPECT_EQ(runModal(*window, CommandIds::waveBankItem), "Digital Audio");
    EXPECT_EQ(runModal(*window, CommandIds::audioSettingsItem), "Audio Master Settings");
    EXPECT_NE(drive(window).windowServices().audio, nullptr);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(MainWindowAudioTest, WithoutASoundDeviceTheWaveBankSaysSoAndTheMasterSettingsStillOpen)
{
    useAudio(AudioNoDevice);
    start();
    boxes.clear();
    ASSERT_EQ(drive(window).audioAvailable(), 0);
    sendCommand(window.get(), ICommand::plain(CommandIds::waveBankItem));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, "Digital Audio is not available - Check soundcard");
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
    EXPECT_EQ(runModal(*window, CommandIds::audioSettingsItem), "Audio Master Settings");
}

} // namespace
