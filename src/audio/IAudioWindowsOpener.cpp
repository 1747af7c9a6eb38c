/*
 * Opens two audio windows over an owner widget. The wave bank opens only when the device reports
 * audio available; otherwise an error box is shown. The master audio dialog opens with no such
 * check and is given the device. Each window gets initializePart before exec.
 */
#include "audio/IAudioWindowsOpener.h"

#include "audio/IMasterAudio.h"
#include "audio/ISampler.h"
#include "platform/ui/IMessageBox.h"
#include "services/IAudioDevice.h"

#include <QPointer>

IAudioWindowsOpener::IAudioWindowsOpener(QWidget* owner, IAudioDevice& device, int screenWidth)
    : m_Owner(owner), m_Device(device), m_ScreenWidth(screenWidth)
{
}

void IAudioWindowsOpener::openWaveBank()
{
    if (!m_Device.isAudioAvailable()) {
        showMessageBox(m_Owner, QStringLiteral("Arvelo Sequencer"),
                       QStringLiteral("Digital Audio is not available - Check soundcard"),
                       IMessageBoxKind::error);
        return;
    }
    // The wave bank deletes itself when its window closes.
    auto* sampler = new ISampler(samplerId, nullptr, m_Owner, m_ScreenWidth);
    sampler->initializePart();
    sampler->exec();
}

void IAudioWindowsOpener::openMasterAudio()
{
    // The dialog lives on the stack, so it is destroyed as soon as exec returns.
    IMasterAudio dialog(masterAudioId, nullptr, m_Owner, &m_Device);
    dialog.initializePart();
    dialog.exec();
}
