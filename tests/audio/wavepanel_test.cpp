// The voice panel of the wave bank on the recording fake of the audio library: what it shows of
// the selected wave's two voices, and what each control changes.
#include "AudioWindowsFixture.h"

#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>

#include <numeric>

namespace
{

class WavePanelTest : public AudioWindowsTest
{
  protected:
    // A wave bank with one wave of `frames` samples, selected.
    void openOne(int frames = 22050, int rate = 22050)
    {
        // Opens the wave bank and loads one tone of the given length and rate. It then selects the
        // tone as wave 1, so the panel shows its two voices.
        openSampler();
        menuOpen(tone("one.wav", frames, rate));
        select(wave(1));
        // Reading the recorded library calls here throws away the ones made by opening and
        // selecting. A test's first calls() then holds only what its own controls did.
        calls();
    }
    // Both voices are reached through wave 1's two displays, so call these only after a wave has
    // been opened.
    IWaveVoice& leftVoice() const { return voiceOf(wave(1)->leftDisplay()); }
    IWaveVoice& rightVoice() const { return voiceOf(wave(1)->rightDisplay()); }
    // The voice number as text, used to build expected call strings such as "volume 3 20".
    std::string id(IWaveVoice& v) const { return std::to_string(v.voice); }
};

TEST_F(WavePanelTest, BeforeTheFirstSelectionNoControlActs)
{
    openSampler();
    menuOpen(tone("one.wav"));
    // Throws away the opening calls, so the check below sees only what the controls did with no
    // wave selected.
    calls();
    IWavePanel& p = panel();
    // No wave, nothing to show: no frequency or panning figures, the dial at its centre.
    for (IWavePanel::Channel c : {IWavePanel::left, IWavePanel::right}) {
        EXPECT_EQ(p.frequencySpin(c)->text().trimmed(), "");
        EXPECT_EQ(p.frequencyValue(c)->text(), "");
        EXPECT_EQ(p.panningValue(c)->text(), "");
        // 128 is the middle of the dial's 0 to 255 range, the two ends that the selection test
        // reads back for the left and right voices.
        EXPECT_EQ(p.panningDial(c)->value(), 128);
    }
    EXPECT_FALSE(p.startSpin(IWavePanel::left)->isEnabled());
    // Every kind of control is worked once while no wave is selected. None of them may reach the
    // library or a voice's flags.
    p.volumeSlider(IWavePanel::left)->setValue(30);
    p.panningDial(IWavePanel::right)->setValue(20);
    p.frequencySpin(IWavePanel::left)->setValue(8000);
    p.loopBox(IWavePanel::left)->click();
    p.reverseBox(IWavePanel::right)->click();
    p.playButton()->click();
    p.stopButton()->click();
    EXPECT_EQ(calls(), Calls{});
    EXPECT_EQ(leftVoice().looping, 0);
    EXPECT_EQ(rightVoice().reversed, 0);
}

TEST_F(WavePanelTest, SelectingShowsEachVoiceAsItIsAndChangesNothing)
{
    openSampler();
    menuOpen(tone("one.wav", 1000, 44100));
    // The right voice's volume is set behind the panel's back, so the panel has to read it from
    // the voice and not assume the starting 64.
    library->setVolume(voiceOf(wave(1)->rightDisplay()).voice, 40);
    calls();
    select(wave(1));
    // In the recording fake's call strings a '?' marks a query. Every call made while filling the
    // panel must be one.
    for (const std::string& call : calls())
        EXPECT_NE(call.find('?'), std::string::npos) << call << ": filling only reads";
    IWavePanel& p = panel();
    EXPECT_EQ(p.volumeSlider(IWavePanel::right)->value(), 40);
    // The left voice keeps the 64 it started with, which shows that the 40 was read from the right
    // voice only.
    EXPECT_EQ(p.volumeSlider(IWavePanel::left)->value(), 64);
    // Without any panning set, the left voice reads hard left (0) and the right voice hard right
    // (255).
    EXPECT_EQ(p.panningDial(IWavePanel::left)->value(), 0);
    EXPECT_EQ(p.panningValue(IWavePanel::left)->text(), "0");
    EXPECT_EQ(p.panningDial(IWavePanel::right)->value(), 255);
    EXPECT_EQ(p.panningValue(IWavePanel::right)->text(), "255");
    EXPECT_EQ(p.frequencySpin(IWavePanel::left)->value(), 44100);
    EXPECT_EQ(p.frequencyValue(IWavePanel::left)->text(), "44100");
    // The loop spins reach up to the wave's length: 1000 frames gives a maximum of 1000.
    EXPECT_EQ(p.startSpin(IWavePanel::left)->maximum(), 1000);
}

TEST_F(WavePanelTest, EachChannelsControlsActOnItsOwnVoice)
{
    openOne();
    IWavePanel& p = panel();
    // Each change must make exactly one call, and it must name only the voice of that control's
    // channel.
    p.volumeSlider(IWavePanel::left)->setValue(20);
    EXPECT_EQ(calls(), (Calls{"volume " + id(leftVoice()) + " 20"}));
    p.panningDial(IWavePanel::right)->setValue(100);
    EXPECT_EQ(calls(), (Calls{"panning " + id(rightVoice()) + " 100"}));
    EXPECT_EQ(p.panningValue(IWavePanel::right)->text(), "100");
    p.frequencySpin(IWavePanel::left)->setValue(30000);
    EXPECT_EQ(calls(), (Calls{"frequency " + id(leftVoice()) + " 30000"}));
    EXPECT_EQ(p.frequencyValue(IWavePanel::left)->text(), "30000");
    // Changing the left volume left the right voice at its 64.
    EXPECT_EQ(view(wave(1)->rightDisplay()).volume, 64);

    // Re-attaching shows each slider at its own voice's volume.
    select(wave(1));
    // Re-selecting fills each slider from its own voice: left 20 as set above, right still 64.
    EXPECT_EQ(p.volumeSlider(IWavePanel::left)->value(), 20);
    EXPECT_EQ(p.volumeSlider(IWavePanel::right)->value(), 64);
}

TEST_F(WavePanelTest, FrequenciesBeyond16BitsReachTheVoiceAndZeroIsNotOffered)
{
    openSampler();
    menuOpen(tone("hires.wav", 960, 96000));
    select(wave(1));
    IWavePanel& p = panel();
    // 96000 does not fit in 16 bits (65535 at most), so the rate must reach the voice and the spin
    // without being cut.
    EXPECT_EQ(view(wave(1)->leftDisplay()).frequency, 96000);
    EXPECT_EQ(p.frequencySpin(IWavePanel::left)->value(), 96000);
    p.frequencySpin(IWavePanel::right)->setValue(192000);
    EXPECT_EQ(view(wave(1)->rightDisplay()).frequency, 192000);
    EXPECT_EQ(p.frequencySpin(IWavePanel::right)->maximum(), 9999999);
    p.frequencySpin(IWavePanel::right)->setValue(9999999);
    EXPECT_EQ(view(wave(1)->rightDisplay()).frequency, 9999999);
    // QSpinBox clamps 0 to its minimum of 1, and that clamped 1 is what reaches the voice.
    p.frequencySpin(IWavePanel::right)->setValue(0);
    EXPECT_EQ(p.frequencySpin(IWavePanel::right)->value(), 1);
    EXPECT_EQ(view(wave(1)->rightDisplay()).frequency, 1);
}

TEST_F(WavePanelTest, LoopSetsTheWholeWaveAsTheLoopAndKeepsThePointsWhenCleared)
{
    openOne(22050);
    IWavePanel& p = panel();
    WaveData& data = *leftVoice().wave;
    // A single click sets the voice's looping, sets the wave's loop flag, and spans the whole wave
    // (0 to 22050). It enables the spins and makes one attach call.
    p.loopBox(IWavePanel::left)->click();
    EXPECT_EQ(leftVoice().looping, 1);
    EXPECT_EQ(data.flags & WaveData::loopFlag, WaveData::loopFlag);
    EXPECT_EQ(data.loopStart, 0u);
    EXPECT_EQ(data.loopEnd, 22050u);
    EXPECT_EQ(p.startSpin(IWavePanel::left)->value(), 0);
    EXPECT_EQ(p.endSpin(IWavePanel::left)->value(), 22050);
    EXPECT_TRUE(p.startSpin(IWavePanel::left)->isEnabled());
    EXPECT_EQ(calls(), (Calls{"attach " + id(leftVoice()) + " wave"}));
    EXPECT_EQ(rightVoice().looping, 0);

    // While Loop is checked, each spin writes its point straight into the wave data.
    p.startSpin(IWavePanel::left)->setValue(1000);
    p.endSpin(IWavePanel::left)->setValue(5000);
    EXPECT_EQ(data.loopStart, 1000u);
    EXPECT_EQ(data.loopEnd, 5000u);

    // Clearing Loop drops the flag and disables the spins, but keeps the points 1000 and 5000.
    p.loopBox(IWavePanel::left)->click();
    EXPECT_EQ(leftVoice().looping, 0);
    EXPECT_EQ(data.flags & WaveData::loopFlag, 0);
    EXPECT_FALSE(p.endSpin(IWavePanel::left)->isEnabled());
    EXPECT_EQ(data.loopStart, 1000u);
    EXPECT_EQ(data.loopEnd, 5000u);
    // A loop point changed while Loop is clear changes no point (the spins are disabled anyway).
    p.startSpin(IWavePanel::left)->setValue(2000);
    EXPECT_EQ(data.loopStart, 1000u);

    // Selecting the wave again shows the boxes as the wave left them.
    p.loopBox(IWavePanel::right)->click();
    // The right box was just checked and the left one cleared. Selecting again must show what the
    // wave holds, not what the boxes showed before.
    select(wave(1));
    EXPECT_TRUE(p.loopBox(IWavePanel::right)->isChecked());
    EXPECT_FALSE(p.loopBox(IWavePanel::left)->isChecked());
}

// The refused point is told, naming the other one, once the spin's own event is over.
TEST_F(WavePanelTest, ALoopThatWouldEndBeforeItStartsIsRefused)
{
    // Captures the message boxes instead of showing them, so the test can count and read them.
    IMessageBoxScript boxes;
    openOne(22050);
    IWavePanel& p = panel();
    WaveData& data = *rightVoice().wave;
    // Sets up a loop from 2000 to 8000 on the right voice, which every refused case below is
    // measured against.
    p.loopBox(IWavePanel::right)->click();
    p.endSpin(IWavePanel::right)->setValue(8000);
    p.startSpin(IWavePanel::right)->setValue(2000);
    // Throws away the attach calls made while setting up, so the last check sees only the refused
    // cases.
    calls();
    const struct {
        const char* name;
        QSpinBox* spin;
        int value;
        const char* told;
    } refused[] = {
        {"start at the end", p.startSpin(IWavePanel::right), 8000,
         "The loop start must be before the loop end (8000)"},
        {"start after the end", p.startSpin(IWavePanel::right), 9000,
         "The loop start must be before the loop end (8000)"},
        {"end at the start", p.endSpin(IWavePanel::right), 2000,
         "The loop end must be after the loop start (2000)"},
        {"end before the start", p.endSpin(IWavePanel::right), 100,
         "The loop end must be after the loop start (2000)"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        // Each case starts with no boxes recorded, so count() and last() belong to this case
        // alone.
        boxes.clear();
        r.spin->setValue(r.value);
        // Nothing is shown while setValue is still running: the box comes only once the event loop
        // runs.
        EXPECT_EQ(boxes.count(), 0u);
        QApplication::processEvents();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Invalid number"));
        EXPECT_EQ(boxes.last().text, QString::fromLatin1(r.told));
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
        // A refused value changes neither stored point, and both spins go back to 2000 and 8000.
        EXPECT_EQ(data.loopStart, 2000u);
        EXPECT_EQ(data.loopEnd, 8000u);
        EXPECT_EQ(p.startSpin(IWavePanel::right)->value(), 2000);
        EXPECT_EQ(p.endSpin(IWavePanel::right)->value(), 8000);
    }
    EXPECT_EQ(calls(), Calls{}) << "a refused point is not attached";
}

TEST_F(WavePanelTest, ReverseTurnsTheSamplesAfterTheNinthRoundAndRedrawsThatChannel)
{
    // Twenty samples are enough to see which part of the wave the reverse turns.
    openOne(20);
    IWavePanel& p = panel();
    WaveData& data = *leftVoice().wave;
    // Filling with 0 to 19 makes any reordering visible sample by sample.
    std::iota(data.samples.begin(), data.samples.end(), std::uint8_t{0});
    const std::vector<std::uint8_t> before = data.samples;
    // Drawing both displays first clears their redraw marks, so afterwards only a display that the
    // reverse marked reads true.
    QApplication::processEvents();
    wave(1)->leftDisplay()->repaint();
    wave(1)->rightDisplay()->repaint();
    p.reverseBox(IWavePanel::left)->click();
    EXPECT_EQ(leftVoice().reversed, 1);
    EXPECT_EQ(data.flags & WaveData::reverseFlag, WaveData::reverseFlag);
    // Samples 0 to 8 stay where they are. Only indices 9 to 19 are reversed, so 9..19 becomes
    // 19..9.
    EXPECT_EQ(data.samples, (std::vector<std::uint8_t>{0,  1,  2,  3,  4,  5,  6,  7,  8,  19,
                                                       18, 17, 16, 15, 14, 13, 12, 11, 10, 9}));
    EXPECT_EQ(calls(), (Calls{"attach " + id(leftVoice()) + " wave"}));
    EXPECT_TRUE(wave(1)->leftDisplay()->redraw());
    EXPECT_FALSE(wave(1)->rightDisplay()->redraw());

    // Another wave selected and this one again: left checked, right clear.
    menuOpen(tone("two.wav"));
    // Another wave's boxes show clear, which proves the panel refills from the selected wave.
    select(wave(2));
    EXPECT_FALSE(p.reverseBox(IWavePanel::left)->isChecked());
    select(wave(1));
    EXPECT_TRUE(p.reverseBox(IWavePanel::left)->isChecked());
    EXPECT_FALSE(p.reverseBox(IWavePanel::right)->isChecked());

    // Reversing the same tail a second time puts it back in order, so the samples equal the saved
    // copy.
    p.reverseBox(IWavePanel::left)->click();
    EXPECT_EQ(data.samples, before);
    EXPECT_EQ(data.flags & WaveData::reverseFlag, 0);
    EXPECT_EQ(leftVoice().reversed, 0);
}

TEST_F(WavePanelTest, PlayRewindsAndStartsBothVoicesAndStopStopsThem)
{
    openOne();
    const std::string r = id(rightVoice());
    const std::string l = id(leftVoice());
    panel().playButton()->click();
    // Both voices are rewound to 0 before either starts, the right voice first in each pair.
    EXPECT_EQ(calls(), (Calls{"position " + r + " 0", "position " + l + " 0", "start " + r, "start " + l}));
    EXPECT_TRUE(view(wave(1)->leftDisplay()).playing);
    // A second Play starts the voices again even though they are already playing, so the start
    // count reaches 2.
    panel().playButton()->click();
    EXPECT_EQ(view(wave(1)->leftDisplay()).starts, 2) << "also while they play";
    calls();
    // Stop stops both voices, again the right one first, and clears the playing state.
    panel().stopButton()->click();
    EXPECT_EQ(calls(), (Calls{"stop " + r, "stop " + l}));
    EXPECT_FALSE(view(wave(1)->rightDisplay()).playing);
}

// How many pixels of a check box's indicator stand out from the panel's black, as the panel shows
// the box (drawn with the parents it sits on).
int indicatorPixelsSeen(QCheckBox* box)
{
    // The option is built as the style would build it, with the box's text, so subElementRect
    // gives the same indicator square the box paints.
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    // The whole window is grabbed so that the parents' black background shows through, as it does
    // on screen.
    QWidget* panel = box->window();
    const QImage shown = panel->grab().toImage();
    // The indicator rectangle is in the box's own coordinates, so it is mapped into the grabbed
    // window image.
    const QPoint origin = box->mapTo(panel, indicator.topLeft());
    int seen = 0;
    for (int y = 0; y < indicator.height(); ++y) {
        for (int x = 0; x < indicator.width(); ++x) {
            const QColor c = shown.pixelColor(origin + QPoint(x, y));
            // A pixel counts as seen when its red, green and blue add up to more than 192, which
            // is an average above 64.
            if (c.red() + c.green() + c.blue() > 3 * 64)
                ++seen;
        }
    }
    return seen;
}

// An unticked Loop or Reverse box shows as a box on the black panel, before and after a wave is
// selected, and ticking it changes what shows.
TEST_F(WavePanelTest, UntickedBoxesShowOnTheBlackPanel)
{
    openSampler();
    menuOpen(tone("one.wav"));
    // Each box is checked twice: before any wave is selected, and after selecting one.
    for (bool selected : {false, true}) {
        if (selected)
            select(wave(1));
        for (IWavePanel::Channel c : {IWavePanel::left, IWavePanel::right}) {
            for (QCheckBox* box : {panel().loopBox(c), panel().reverseBox(c)}) {
                SCOPED_TRACE((selected ? "selected, " : "before a selection, ") + box->text().toStdString() +
                             (c == IWavePanel::left ? " left" : " right"));
                // Every box must start unticked, or the unticked count would measure a ticked box.
                ASSERT_FALSE(box->isChecked());
                QStyleOptionButton option;
                option.initFrom(box);
                const QRect indicator =
                    box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
                const int area = indicator.width() * indicator.height();
                ASSERT_GT(area, 0);
                const int unticked = indicatorPixelsSeen(box);
                // Its outline at least: a quarter of the square.
                EXPECT_GE(unticked * 4, area) << unticked << " of " << area << " pixels seen";
                // The box is unticked again afterwards, so the pass after selection also starts
                // from an unticked box.
                box->setChecked(true);
                const int ticked = indicatorPixelsSeen(box);
                box->setChecked(false);
                EXPECT_NE(ticked, unticked) << "the tick shows";
            }
        }
    }
}

} // namespace
