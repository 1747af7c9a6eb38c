// The main window's side of the digital audio windows: Options > Wave Bank and Settings > Audio.
#include "mainwindow/IArveloSequencer.h"
#include "mainwindow/IArveloSequencerHosts.h"

#include "audio/IAudioWindowsOpener.h"

IAudioWindows& IArveloSequencer::audioWindows()
{
    if (m_WindowServices.audio == nullptr) {
        m_AudioOpener = std::make_unique<IAudioWindowsOpener>(this, m_Hosts->audioDevice(), m_ScreenWidth);
        m_WindowServices.audio = m_AudioOpener.get();
    }
    return *m_WindowServices.audio;
}

void IArveloSequencer::openAudioWindow(unsigned long id)
{
    // The wave bank says itself when the device did not open; the master settings open always.
    if (id == CommandIds::waveBankItem)
        audioWindows().openWaveBank();
    else
        audioWindows().openMasterAudio();
}
