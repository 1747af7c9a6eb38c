/*
 * Takes the audio library through one device lifetime. The constructor queries and initialises the
 * library, and openDevice opens the device and fills the voice counters. closeDevice, which runs
 * at most once and also runs from the destructor, empties the counters, closes the device and ends
 * the library.
 */
#include "mainwindow/ISoundControl.h"

#include "engine/IWaveVoice.h"
#include "platform/audiolib/AudioLibrary.h"

ISoundControl::ISoundControl()
{
    IAudioLibrary& library = audioLibrary();
    queryResult = library.query();
    library.initialise();
}

ISoundControl::~ISoundControl()
{
    closeDevice();
}

bool ISoundControl::openDevice()
{
    IAudioLibrary& library = audioLibrary();
    status = library.open(AudioOpenParameters{0xFFFF, 0x0101, samplingRate});
    if (status != AudioOk) {
        // The library may write at most 254 characters into the text.
        library.errorText(status, errorText, errorTextLength - 1);
        return false;
    }
    int allocated = 0;
    status = library.allocateVoices(voiceCount, &allocated);
    if (status != AudioOk)
        library.errorText(status, errorText, errorTextLength - 1);
    // Both counters take the count the library wrote into allocated, which may be fewer than 32;
    // if the library never wrote it, they take 0.
    freeVoices.store(allocated);
    totalVoices.store(allocated);
    return true;
}

void ISoundControl::closeDevice()
{
    if (m_Closed)
        return;
    m_Closed = true;
    freeVoices.store(0);
    totalVoices.store(0);
    IAudioLibrary& library = audioLibrary();
    status = library.close();
    library.end();
}
