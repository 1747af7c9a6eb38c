#pragma once
// The digital audio windows on the recording fake of the audio library: a device of 32 voices
// opened as the main window opens it, wave files made on the spot, and the wave bank with its
// file dialog replaced by a list of files to hand out.
#include "audio/ISampler.h"
#include "audio/IWaveDisplay.h"
#include "audio/IWavePanel.h"
#include "audio/IWaveWindow.h"
#include "platform/audiolib/AudioLibrary.h"
#include "platform/audiolib/FakeAudioLibrary.h"
#include "platform/audiolib/WaveFixture.h"
#include "platform/ui/IMessageBox.h"
#include "services/WaveVoices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDial>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

using Calls = std::vector<std::string>;

class AudioWindowsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeAudioLibrary>();
        library = fake.get();
        previous = installAudioLibrary(std::move(fake));
        ASSERT_EQ(library->open(AudioOpenParameters{}), AudioOk);
        int allocated = 0;
        library->allocateVoices(32, &allocated);
        freeVoices = allocated;
        totalVoices = allocated;
        library->clearCalls();
    }
    void TearDown() override
    {
        delete sampler; // a wave bank still open (QPointer: null once it deleted itself)
        freeVoices = 0;
        totalVoices = 0;
        installAudioLibrary(std::move(previous));
    }

    // A wave bank whose File > Open hands out the queued files (an empty text cancels).
    ISampler& openSampler(int screenWidth = 1280)
    {
        sampler = new ISampler(16300, nullptr, nullptr, screenWidth);
        sampler->setFileChooser([this](QWidget*) {
            if (chosen.empty())
                return QString();
            QString next = chosen.front();
            chosen.pop_front();
            return next;
        });
        sampler->initializePart();
        sampler->show();
        return *sampler;
    }
    // File > Open with `file` chosen.
    void menuOpen(const std::string& file)
    {
        chosen.push_back(QString::fromStdString(file));
        sampler->menuItem(ISampler::openOffset)->trigger();
    }
    void menuClose() { sampler->menuItem(ISampler::closeOffset)->trigger(); }
    IWaveWindow* wave(std::size_t number) const { return sampler->waveWindows().at(number - 1); }
    // A click on the wave window's "Left" label: selects it.
    static void select(IWaveWindow* window) { QTest::mouseClick(window->leftLabel(), Qt::LeftButton); }
    IWavePanel& panel() const { return *sampler->wavePanel(); }
    static IWaveVoice& voiceOf(IWaveDisplay* display) { return *display->waveVoice(); }
    FakeAudioLibrary::VoiceView view(IWaveDisplay* display) const
    {
        return library->voice(display->waveVoice()->voice).value_or(FakeAudioLibrary::VoiceView{});
    }
    // The calls since the last look.
    Calls calls()
    {
        Calls c = library->calls();
        library->clearCalls();
        return c;
    }
    std::string tone(const std::string& name, int frames = 2205, int rate = 22050)
    {
        return folder.tone(name, frames, rate);
    }

    WaveFolder folder;
    FakeAudioLibrary* library = nullptr;
    std::unique_ptr<IAudioLibrary> previous;
    QPointer<ISampler> sampler;
    std::deque<QString> chosen;
};
