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

TEST_F(WaveDisplayTest, FilesOfEveryFormatAreDrawnFromTheirMonoSamples)
{
    struct Case {
        const char* name;
        int channels;
        int rate;
        int format;
        int frames;
    };
    const Case cases[] = {
        {"8-bit mono 8 kHz", 1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 300},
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
        // A slow ramp on the left and its opposite half on the right: the mono mix is known.
        std::vector<float> frames;
        std::vector<std::uint8_t> expected;
        for (int f = 0; f < c.frames; ++f) {
            const float l = -0.9f + 1.8f * static_cast<float>(f) / static_cast<float>(c.frames);
            const float r = -0.5f * l;
            frames.push_back(l);
            if (c.channels == 2)
                frames.push_back(r);
            const double mix = c.channels == 2 ? (l + r) / 2.0 : l;
            expected.push_back(static_cast<std::uint8_t>(std::lround(mix * 127.0) + 128));
        }
        const std::string file =
            folder.write(std::string(c.name) + ".wav", frames, c.channels, c.rate, c.format);
        menuOpen(file);
        ASSERT_EQ(sampler->waveWindows().size(), ++n);
        IWaveWindow* w = wave(n);
        IWaveVoice& voice = voiceOf(w->leftDisplay());
        ASSERT_TRUE(voice.hasWave());
        EXPECT_EQ(voice.wave->sampleRate, static_cast<std::uint32_t>(c.rate));
        ASSERT_EQ(voice.wave->samples.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); i += 97)
            ASSERT_NEAR(voice.wave->samples[i], expected[i],
                        c.format == (SF_FORMAT_WAV | SF_FORMAT_PCM_U8) ? 2 : 1)
                << i;

        IWaveDisplay* display = w->leftDisplay();
        display->resize(display->minimumSize().width(), 40);
        display->setRedraw();
        const QImage image = display->grab().toImage();
        const int width = display->width();
        const int height = display->height();
        const auto drawn = columns(image);
        const auto bars = waveBars(voice.wave->samples, 0, 0, width, height);
        ASSERT_EQ(bars.size(), std::min<std::size_t>(expected.size(), static_cast<std::size_t>(width) + 1));
        int compared = 0;
        for (const WaveBar& bar : bars) {
            if (bar.x >= width)
                continue;
            const int top = height - 1 - std::max(bar.yFrom, bar.yTo);
            const int bottom = height - 1 - std::min(bar.yFrom, bar.yTo);
            ASSERT_EQ(drawn[static_cast<std::size_t>(bar.x)], std::make_pair(top, bottom))
                << "column " << bar.x;
            ++compared;
        }
        // A wave shorter than the display leaves the rest black.
        for (int x = compared; x < width; ++x)
            ASSERT_EQ(drawn[static_cast<std::size_t>(x)].first, -1) << "column " << x;
        EXPECT_EQ(compared, std::min(c.frames, width));
    }
}

TEST_F(WaveDisplayTest, TheStoredDrawingServesUntilTheWaveChanges)
{
    openSampler();
    menuOpen(tone("a.wav", 50));
    IWaveDisplay* display = wave(1)->leftDisplay();
    display->resize(640, 40);
    const QImage first = display->grab().toImage();
    EXPECT_FALSE(display->redraw());
    // New samples show only once the display is told to draw again.
    std::fill(voiceOf(display).wave->samples.begin(), voiceOf(display).wave->samples.end(), std::uint8_t{19});
    EXPECT_EQ(display->grab().toImage(), first);
    display->setRedraw();
    const auto drawn = columns(display->grab().toImage());
    EXPECT_EQ(drawn[10], std::make_pair(0, 38)); // 19 mod 20: from 1 to 39, upwards
    EXPECT_EQ(drawn[60].first, -1);
}

} // namespace
