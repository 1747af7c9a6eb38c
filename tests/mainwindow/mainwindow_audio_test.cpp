// The main window's digital audio commands: Options > Wave Bank (only with a sound device) and
// Settings > Audio (always), each opening its modal window, and the numbers typed into the wave
// bank's voice panel.
#include "MainWindowFixture.h"
#include "RefusedEntries.h"

#include "audio/ISampler.h"
#include "audio/IWaveDisplay.h"
#include "audio/IWavePanel.h"
#include "audio/IWaveWindow.h"
#include "platform/audiolib/AudioLibrary.h"
#include "platform/audiolib/FakeAudioLibrary.h"
#include "platform/audiolib/WaveFixture.h"
#include "services/WaveVoices.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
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

// A number typed outside a spin of the voice panel is not taken for another, nor a loop point on the
// wrong side of the other: the panel, which hands each value to the voice or the wave as soon as
// the spin takes it and has no Ok, says the range or the other point once the spin takes the
// number (Enter, or the focus leaving it), and the voice and the wave keep what they had.
TEST_F(MainWindowAudioTest, AVoicePanelSpinSaysWhenATypedNumberIsOutOfRange)
{
    useAudio(AudioOk);
    start();
    const WaveFolder folder;
    const QString wave = QString::fromStdString(folder.tone("one.wav", 22050, 22050));
    using P = IWavePanel;
    const auto spinOf = [&](QSpinBox* (P::*spin)(P::Channel) const, bool enter) {
        return [&, spin, enter](const TypeAndTake& typeAndTake) {
            actOnModal<ISampler>(
                [this] { command(CommandIds::waveBankItem); },
                [&](ISampler& bank) {
                    bank.setFileChooser([&](QWidget*) { return QString(wave); });
                    bank.menuItem(ISampler::openOffset)->trigger();
                    ASSERT_EQ(bank.waveWindows().size(), 1u);
                    IWaveWindow* shown = bank.waveWindows().front();
                    QTest::mouseClick(shown->leftLabel(), Qt::LeftButton);
                    P& panel = *bank.wavePanel();
                    panel.loopBox(P::right)->click(); // the loop points take input
                    const WaveData& data = *shown->rightDisplay()->waveVoice()->wave;
                    const std::uint32_t start = data.loopStart;
                    const std::uint32_t end = data.loopEnd;
                    const std::string frequency = panel.frequencyValue(P::right)->text().toStdString();
                    // The focus leaves a spin only in the window that has it.
                    bank.activateWindow();
                    QCoreApplication::processEvents();
                    ASSERT_EQ(QApplication::activeWindow(), &bank);
                    QSpinBox* box = (panel.*spin)(P::right);
                    typeAndTake(box, [&] {
                        if (enter)
                            QTest::keyClick(box, Qt::Key_Return);
                        else
                            panel.frequencySpin(P::left)->setFocus();
                        QCoreApplication::processEvents();
                    });
                    EXPECT_EQ(data.loopStart, start);
                    EXPECT_EQ(data.loopEnd, end);
                    EXPECT_EQ(panel.frequencyValue(P::right)->text().toStdString(), frequency);
                    bank.close();
                });
        };
    };
    const RefusedEntryCase cases[] = {
        {"loop start by Enter", spinOf(&P::startSpin, true), "30000", "Range must be between 0 and 22050"},
        {"loop end leaving the spin", spinOf(&P::endSpin, false), "99999",
         "Range must be between 0 and 22050"},
        {"loop start at the end", spinOf(&P::startSpin, true), "22050",
         "The loop start must be before the loop end (22050)"},
        {"loop end at the start leaving the spin", spinOf(&P::endSpin, false), "0",
         "The loop end must be after the loop start (0)"},
        {"frequency by Enter", spinOf(&P::frequencySpin, true), "10000000",
         "Range must be between 1 and 9999999"},
        {"no frequency", spinOf(&P::frequencySpin, false), "0", "Range must be between 1 and 9999999"},
    };
    expectRefusedEntries(cases, boxes);
}

} // namespace
