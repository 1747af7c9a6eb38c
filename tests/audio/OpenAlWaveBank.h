#pragma once
// The wave bank on OpenAL Soft: the real backend installed as the process's audio library and its
// device opened as the main window opens it, for the output chosen by ALSOFT_DRIVERS.
#include "audio/ISampler.h"
#include "audio/IWaveDisplay.h"
#include "audio/IWavePanel.h"
#include "audio/IWaveWindow.h"
#include "mainwindow/ISoundControl.h"
#include "platform/audiolib/AudioLibrary.h"
#include "platform/audiolib/OpenAlAudioLibrary.h"
#include "platform/audiolib/WaveFixture.h"
#include "services/WaveVoices.h"
#include "support/PollUntil.h"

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

#include <memory>

class OpenAlWaveBank
{
  public:
    OpenAlWaveBank()
    {
        previous = installAudioLibrary(std::make_unique<OpenAlAudioLibrary>());
        sound = std::make_unique<ISoundControl>();
        opened = sound->openDevice();
    }
    ~OpenAlWaveBank()
    {
        closeSampler();
        sound.reset();
        installAudioLibrary(std::move(previous));
    }
    OpenAlWaveBank(const OpenAlWaveBank&) = delete;
    OpenAlWaveBank& operator=(const OpenAlWaveBank&) = delete;

    ISampler& openSampler()
    {
        sampler = new ISampler(16300, nullptr, nullptr, 1280);
        sampler->initializePart();
        sampler->show();
        return *sampler;
    }
    // Closes the wave bank (its voices go back) while the device is still open.
    void closeSampler()
    {
        if (sampler != nullptr) {
            sampler->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete sampler;
        }
    }
    // Ends the device: the output is complete afterwards.
    void closeDevice()
    {
        closeSampler();
        sound->closeDevice();
    }
    IWaveWindow* open(const std::string& file)
    {
        if (!sampler->openWaveFile(QString::fromStdString(file)))
            return nullptr;
        return sampler->waveWindows().back();
    }
    IWavePanel& panel() const { return *sampler->wavePanel(); }
    static void select(IWaveWindow* window) { QTest::mouseClick(window->leftLabel(), Qt::LeftButton); }
    static int state(IWaveDisplay* display)
    {
        int s = -1;
        audioLibrary().voiceState(display->waveVoice()->voice, &s);
        return s;
    }
    // Waits (bounded) until both voices of the window fell silent; false when one still plays.
    static bool waitUntilSilent(IWaveWindow* window)
    {
        return pollUntil([window] {
            return state(window->leftDisplay()) != AudioVoicePlaying &&
                   state(window->rightDisplay()) != AudioVoicePlaying;
        });
    }

    std::unique_ptr<IAudioLibrary> previous;
    std::unique_ptr<ISoundControl> sound;
    bool opened = false;
    QPointer<ISampler> sampler;
};
