// How a wave display draws a loaded file: files of one and two channels, several rates and
// sample formats, opened in the wave bank and read back from the display's pixels.
#include "AudioWindowsFixture.h"

#include "model/WaveShape.h"

#include <QImage>

#include <cmath>

namespace
{

class WaveDisplayTest : public AudioWindowsTest
{
  protected:
    // The green extent (top and bottom row, top-left origin) of each column; -1 for none.
    static std::vector<std::pair<int, int>> columns(const QImage& image)
    {
        std::vector<std::pair<int, int>> found(static_cast<std::size_t>(image.width()), {-1, -1});
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) == IWaveDisplay::waveColor()) {
                    auto& c = found[static_cast<std::size_t>(x)];
                    if (c.first < 0)
                        c.first = y;
                    c.second = y;
                }
        return found;
    }
};

TEST_F(WaveDisplayTest, EachStripDrawsItsOwnChannelAsAnAmplitudeOverTime)
{
    struct Case {
        const char* name;
        int channels;
        int rate;
        int format;
        int frames;
    };
    const Case cases[] = {
        {"8-bit mono 8 kHz", 1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 3000},
        {"16-bit stereo 22 kHz", 2, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 5000},
        {"24-bit mono 48 kHz", 1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000},
        {"24-bit stereo 96 kHz", 2, 96000, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 9600},
        {"float mono 44.1 kHz", 1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 700},
        {"float stereo 192 kHz", 2, 192000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1920},
    };
    openSampler();
    std::size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left: a full-scale tone that dies away to nothing over the file. Right: silence for
        // the first half, then a half-scale tone. A mono file holds only the left channel.
        std::vector<float> frames;
        std::vector<std::uint8_t> expectedLeft;
        for (int f = 0; f < c.frames; ++f) {
            const double t = static_cast<double>(f) / c.frames;
            const float l = static_cast<float>(0.99 * (1.0 - t) * (f % 2 == 0 ? 1 : -1));
            const float r = f < c.frames / 2 ? 0.0f : (f % 2 == 0 ? 0.5f : -0.5f);
            frames.push_back(l);
            if (c.channels == 2)
                frames.push_back(r);
            expectedLeft.push_back(static_cast<std::uint8_t>(std::lround(l * 127.0) + 128));
        }
        const std::string file =
            folder.write(std::string(c.name) + ".wav", frames, c.channels, c.rate, c.format);
        menuOpen(file);
        ASSERT_EQ(sampler->waveWindows().size(), ++n);
        IWaveWindow* w = wave(n);
        IWaveVoice& voice = voiceOf(w->leftDisplay());
        ASSERT_TRUE(voice.hasWave());
        EXPECT_EQ(voice.wave->sampleRate, static_cast<std::uint32_t>(c.rate));
        // The left voice plays the file's left channel (a mono file's only one), not a mix.
        ASSERT_EQ(voice.wave->samples.size(), expectedLeft.size());
        for (std::size_t i = 0; i < expectedLeft.size(); i += 97)
            ASSERT_NEAR(voice.wave->samples[i], expectedLeft[i],
                        c.format == (SF_FORMAT_WAV | SF_FORMAT_PCM_U8) ? 2 : 1)
                << i;

        // Extent of each strip's columns over the first and last tenth and the middle row.
        struct Extent {
            int top = 1000;
            int bottom = -1;
        };
        auto extent = [](const std::vector<std::pair<int, int>>& drawn, int from, int to) {
            Extent e;
            for (int x = from; x < to; ++x) {
                const auto& col = drawn[static_cast<std::size_t>(x)];
                EXPECT_GE(col.first, 0) << "column " << x << " is drawn";
                e.top = std::min(e.top, col.first);
                e.bottom = std::max(e.bottom, col.second);
            }
            return e;
        };
        for (IWaveDisplay* display : {w->leftDisplay(), w->rightDisplay()}) {
            display->resize(640, 41);
            display->setRedraw();
        }
        const auto left = columns(w->leftDisplay()->grab().toImage());
        const auto right = columns(w->rightDisplay()->grab().toImage());
        const int width = 640;
        const int middle = 20;
        // The wave spans the strip: every column is drawn.
        const Extent leftStart = extent(left, 0, width / 10);
        const Extent leftEnd = extent(left, width - width / 10, width);
        EXPECT_LE(leftStart.top, 1);
        EXPECT_GE(leftStart.bottom, 39);
        EXPECT_GE(leftEnd.top, middle - 3) << "the dying tone ends near the middle";
        EXPECT_LE(leftEnd.bottom, middle + 3);
        const Extent rightStart = extent(right, 0, width / 10);
        const Extent rightEnd = extent(right, width - width / 10, width);
        if (c.channels == 2) {
            EXPECT_EQ(rightStart.top, middle) << "silence is the middle row";
            EXPECT_EQ(rightStart.bottom, middle);
            EXPECT_NEAR(rightEnd.top, middle - 10, 1) << "half scale reaches half way up";
            EXPECT_NEAR(rightEnd.bottom, middle + 10, 1);
        } else {
            EXPECT_EQ(right, left) << "a mono file shows its one channel in both strips";
        }
    }
}

TEST_F(WaveDisplayTest, TheStoredDrawingServesUntilTheWaveChanges)
{
    openSampler();
    menuOpen(tone("a.wav", 50));
    IWaveDisplay* display = wave(1)->leftDisplay();
    display->resize(640, 41);
    const QImage first = display->grab().toImage();
    EXPECT_FALSE(display->redraw());
    // New samples show only once the display is told to draw again.
    auto& drawnSamples = voiceOf(display).wave->channels.at(0);
    std::fill(drawnSamples.begin(), drawnSamples.end(), std::int16_t{0});
    EXPECT_EQ(display->grab().toImage(), first);
    display->setRedraw();
    const auto drawn = columns(display->grab().toImage());
    EXPECT_EQ(drawn[10], std::make_pair(20, 20));
    EXPECT_EQ(drawn[639], std::make_pair(20, 20));
}

} // namespace
