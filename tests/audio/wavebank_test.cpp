// The wave bank on the recording fake of the audio library: opening, selecting, replaying and
// closing waves, the voices they hold, and the refusals.
#include "AudioWindowsFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QSlider>

#include <algorithm>

namespace
{

using WaveBankTest = AudioWindowsTest;

// Only the first menu of the menu bar is read; its third, empty text is the separator action, so
// the list holds four items for the three commands Open, Close and Exit.
TEST_F(WaveBankTest, IsTheModalDigitalAudioFrameWithItsFileMenu)
{
    ISampler& bank = openSampler();
    EXPECT_EQ(bank.windowTitle(), "Digital Audio");
    EXPECT_TRUE(bank.testAttribute(Qt::WA_DeleteOnClose));
    QStringList texts;
    for (QAction* item : bank.menuBar()->actions().front()->menu()->actions())
        texts << item->text();
    EXPECT_EQ(texts, (QStringList{"&Open \tAlt+O", "&Close \tAlt+C", "", "E&xit \tAlt+X"}));
    EXPECT_EQ(bank.menuItem(ISampler::openOffset)->objectName(), "16308");
    EXPECT_EQ(bank.menuItem(ISampler::exitOffset)->objectName(), "16310");
    EXPECT_EQ(bank.wavePanel()->objectName(), "16350");
    EXPECT_EQ(bank.wavePanel()->minimumSize(), QSize(568, 250));
}

// One mono tone opened through the File menu shows how a wave is laid out in voices, copies and
// panning before anything is selected.
TEST_F(WaveBankTest, AnOpenedWaveGetsTwoVoicesPannedapartAtItsOwnRate)
{
    openSampler();
    const std::string file = tone("one.wav", 2205, 11025);
    menuOpen(file);
    ASSERT_EQ(sampler->waveWindows().size(), 1u);
    IWaveWindow* w = wave(1);
    EXPECT_EQ(w->waveNumber(), 1u);
    EXPECT_EQ(w->frame()->title(), QString::fromStdString(file));
    // Each channel takes its own voice, so one wave brings the 32 free voices down to 30.
    EXPECT_EQ(freeVoices, 30);
    EXPECT_EQ(library->wavesLoaded(), 2u) << "each channel holds its own copy";
    const auto left = view(w->leftDisplay());
    const auto right = view(w->rightDisplay());
    // The left voice starts at one end of the panning range and the right at the other, so a mono
    // file plays on both sides at once.
    EXPECT_EQ(left.panning, 0);
    EXPECT_EQ(right.panning, 255);
    for (const auto& v : {left, right}) {
        EXPECT_EQ(v.volume, 64);
        EXPECT_EQ(v.frequency, 11025);
        ASSERT_NE(v.wave, nullptr);
        EXPECT_EQ(v.wave->sampleCount(), 2205u);
    }
    // The two channels point at different copies, which matches the two waves the library reports
    // as loaded.
    EXPECT_NE(left.wave, right.wave);
    EXPECT_FALSE(w->isSelected()) << "opening does not select";
    EXPECT_EQ(w->leftLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The displays span the window, less the margins.
    EXPECT_EQ(w->leftDisplay()->minimumWidth(), sampler->width() - 70);
}

// A good wave is opened first, so the test can see that a refused file leaves its count, numbers,
// voices and loaded waves untouched.
TEST_F(WaveBankTest, AFileThatDoesNotLoadIsRefusedWithTheLibrarysTextAndLeavesNothing)
{
    openSampler();
    menuOpen(tone("good.wav"));
    const std::string notWave = folder.text("notes.wav", "these are no samples at all");
    const struct {
        const char* name;
        std::string file;
        const char* says;
    } cases[] = {
        {"missing", folder.path("missing.wav"), "The wave file cannot be opened"},
        {"not a wave", notWave, "The file is not a wave file"},
    };
    // Each case keeps its own message box script, so the single box counted belongs to that case
    // alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IMessageBoxScript boxes;
        menuOpen(c.file);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
        EXPECT_TRUE(boxes.last().text.startsWith(c.says)) << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(QString::fromStdString(c.file)));
        EXPECT_EQ(sampler->waveWindows().size(), 1u);
        // The next number stays 2: a refused file does not use one up.
        EXPECT_EQ(sampler->nextWaveNumber(), 2u);
        EXPECT_EQ(freeVoices, 30);
        EXPECT_EQ(library->voicesTaken(), 2);
        EXPECT_EQ(library->wavesLoaded(), 2u);
    }
    // Searching the children as well finds no half-built window left behind that the wave list
    // might not show.
    EXPECT_EQ(sampler->findChildren<IWaveWindow*>().size(), 1u);
}

// At two voices a wave, 16 waves take all 32 voices, and the seventeenth Open is refused with a
// box of its own.
TEST_F(WaveBankTest, SixteenWavesFillThe32VoicesAndTheSeventeenthIsRefused)
{
    openSampler();
    const std::string file = tone("w.wav", 100);
    for (int i = 0; i < 16; ++i)
        menuOpen(file);
    EXPECT_EQ(sampler->waveWindows().size(), 16u);
    EXPECT_EQ(freeVoices, 0);
    IMessageBoxScript boxes;
    chosen.clear();
    sampler->menuItem(ISampler::openOffset)->trigger();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, "There are no more voices available");
    EXPECT_EQ(sampler->waveWindows().size(), 16u);

    // With the metronome's click holding a voice, 15 fit.
    sampler->close();
    ASSERT_TRUE(sampler.isNull() || !sampler->isVisible());
    // Closing deletes the wave bank later; posting the deferred deletes here lets that happen, so
    // the guarded pointer becomes null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(sampler.isNull()) << "the wave bank deletes itself when closed";
    EXPECT_EQ(freeVoices, 32) << "closing returns every voice";
    // This voice stays held for the rest of the test, leaving 31 free: 15 waves take 30, and the
    // sixteenth is refused, which is the second box counted by the script from above.
    IWaveVoice click;
    openSampler();
    for (int i = 0; i < 16; ++i)
        menuOpen(file);
    EXPECT_EQ(sampler->waveWindows().size(), 15u);
    EXPECT_EQ(boxes.count(), 2u);
}

// Selecting changes the window's background and attaches the panel to the chosen wave, showing its
// rate and its sample count as the end point's maximum.
TEST_F(WaveBankTest, AClickSelectsAndAttachesTheVoicePanel)
{
    openSampler();
    menuOpen(tone("a.wav", 500, 8000));
    menuOpen(tone("b.wav", 700, 16000));
    EXPECT_FALSE(panel().isAttached());
    select(wave(2));
    EXPECT_TRUE(wave(2)->isSelected());
    EXPECT_FALSE(wave(1)->isSelected());
    EXPECT_EQ(wave(2)->palette().color(QPalette::Window), QColor(131, 131, 131));
    EXPECT_EQ(wave(1)->palette().color(QPalette::Window), QColor(204, 204, 204));
    EXPECT_EQ(wave(1)->leftLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    ASSERT_TRUE(panel().isAttached());
    EXPECT_EQ(panel().waveWindow(), wave(2));
    EXPECT_EQ(panel().frequencySpin(IWavePanel::left)->value(), 16000);
    EXPECT_EQ(panel().endSpin(IWavePanel::left)->maximum(), 700);

    // The group box and the right label select too; a single click on a display does not.
    QTest::mouseClick(wave(1)->frame(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(wave(1)->isSelected());
    // A single click on a display leaves the selection as it was, so wave 1 stays selected.
    QTest::mouseClick(wave(2)->rightDisplay(), Qt::LeftButton);
    EXPECT_TRUE(wave(1)->isSelected());
    EXPECT_FALSE(wave(2)->isSelected());
    QTest::mouseClick(wave(2)->rightLabel(), Qt::LeftButton);
    EXPECT_TRUE(wave(2)->isSelected());
}

// The left and right voice numbers are read first, so the expected calls can name them.
TEST_F(WaveBankTest, DoubleClicksReplayBothChannelsOrOneFromTheStart)
{
    openSampler();
    menuOpen(tone("a.wav"));
    IWaveWindow* w = wave(1);
    const int l = voiceOf(w->leftDisplay()).voice;
    const int r = voiceOf(w->rightDisplay()).voice;
    // Reading the call log empties it, so the next read holds only what the double click produced.
    calls();
    QTest::mouseDClick(w->leftLabel(), Qt::LeftButton);
    const Calls both = calls();
    const Calls replayLeft{"state " + std::to_string(l), "position " + std::to_string(l) + " 0",
                           "start " + std::to_string(l)};
    const Calls replayRight{"state " + std::to_string(r), "position " + std::to_string(r) + " 0",
                            "start " + std::to_string(r)};
    Calls expected = replayLeft;
    expected.insert(expected.end(), replayRight.begin(), replayRight.end());
    ASSERT_GE(both.size(), expected.size());
    // Only the tail is compared, since other calls may come before the replays; the left channel
    // is restarted first, then the right.
    EXPECT_EQ(Calls(both.end() - static_cast<long>(expected.size()), both.end()), expected);

    // While they play, a double click on a display stops and restarts that channel only.
    QTest::mouseDClick(w->rightDisplay(), Qt::LeftButton);
    // On a voice that is playing, a stop comes between the state query and the rewind to position
    // 0, and the left voice gets no call.
    EXPECT_EQ(calls(), (Calls{"state " + std::to_string(r), "stop " + std::to_string(r),
                              "position " + std::to_string(r) + " 0", "start " + std::to_string(r)}));
}

TEST_F(WaveBankTest, ClosingTheSelectedWaveRenumbersTheRestAndReturnsItsVoices)
{
    openSampler();
    for (const char* name : {"1.wav", "2.wav", "3.wav"})
        menuOpen(tone(name, 100 + static_cast<int>(name[0])));
    // With no wave selected, Close does nothing.
    menuClose();
    EXPECT_EQ(sampler->waveWindows().size(), 3u) << "nothing selected, nothing closed";
    IWaveWindow* second = wave(2);
    select(second);
    QPointer<IWaveWindow> gone(second);
    menuClose();
    EXPECT_TRUE(gone.isNull());
    // Two waves remain, so 4 voices are held and 28 are free.
    EXPECT_EQ(freeVoices, 28);
    EXPECT_EQ(library->wavesLoaded(), 4u);
    // The new wave takes number 3 after the close renumbers the rest; its end point's maximum of
    // 400 confirms which window that is.
    menuOpen(tone("4.wav", 400));
    ASSERT_EQ(sampler->waveWindows().size(), 3u);
    for (unsigned n = 1; n <= 3; ++n)
        EXPECT_EQ(wave(n)->waveNumber(), n);
    EXPECT_FALSE(std::any_of(sampler->waveWindows().begin(), sampler->waveWindows().end(),
                             [](IWaveWindow* w) { return w->isSelected(); }));
    select(wave(3));
    EXPECT_TRUE(wave(3)->isSelected());
    EXPECT_EQ(panel().waveWindow(), wave(3));
    EXPECT_EQ(panel().endSpin(IWavePanel::right)->maximum(), 400);
}

TEST_F(WaveBankTest, ThePanelLetsGoOfAClosedWaveWindow)
{
    openSampler();
    menuOpen(tone("a.wav"));
    menuOpen(tone("b.wav"));
    select(wave(1));
    ASSERT_TRUE(panel().isAttached());
    menuClose();
    EXPECT_FALSE(panel().isAttached());
    EXPECT_EQ(panel().waveWindow(), nullptr);
    EXPECT_FALSE(panel().playButton()->isEnabled());
    EXPECT_FALSE(panel().channelCanvas(IWavePanel::left)->isEnabled());
    // The call log is emptied so that only calls made after the close are counted.
    calls();
    // Whatever reaches the controls now, no call goes to the voices of the closed window.
    panel().volumeSlider(IWavePanel::left)->setValue(10);
    panel().loopBox(IWavePanel::right)->click();
    panel().reverseBox(IWavePanel::left)->click();
    panel().play();
    panel().stop();
    EXPECT_EQ(calls(), Calls{});
    select(wave(1));
    EXPECT_TRUE(panel().isAttached());
    EXPECT_TRUE(panel().playButton()->isEnabled());
}

TEST_F(WaveBankTest, ResizingRedrawsEveryDisplayAtTheNewWidth)
{
    openSampler();
    menuOpen(tone("a.wav"));
    menuOpen(tone("b.wav"));
    QApplication::processEvents();
    // Repainting each display first means the left display of wave 1 reports no redraw pending
    // before the resize.
    for (IWaveWindow* w : sampler->waveWindows())
        w->leftDisplay()->repaint();
    EXPECT_FALSE(wave(1)->leftDisplay()->redraw());
    // At a width of 900, every display's minimum width becomes 900 less 70, which is 830, and its
    // height stays 40.
    sampler->resize(900, 600);
    QApplication::processEvents();
    for (IWaveWindow* w : sampler->waveWindows()) {
        EXPECT_EQ(w->leftDisplay()->minimumWidth(), 830);
        EXPECT_EQ(w->rightDisplay()->minimumHeight(), 40);
    }
}

} // namespace
