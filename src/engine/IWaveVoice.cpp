/*
 * Pairs each wave voice with one voice taken from the audio library's pool and, optionally, one
 * loaded wave, and gives both back when it is destroyed. The shared free count goes down only when
 * the library actually hands out a voice, and up only when releasing it succeeds. Every voice call
 * checks that a voice is held, returns -1 if not, and otherwise keeps the library's status in
 * voiceStatus. The loading constructor takes the voice before loading, so attach() can bind the
 * wave, or none if the load failed.
 */
#include "engine/IWaveVoice.h"

#include "platform/audiolib/AudioLibrary.h"

// Both start at 0, so no voice is taken until the device object sets the pool's size.
std::atomic<int> freeVoices{0};
std::atomic<int> totalVoices{0};

namespace
{

// Takes a voice when the pool says one is free. The pool only counts what the device allocated;
// the library may still refuse, and then the voice part shows its status and holds no voice.
void takeVoice(IWaveVoice& v)
{
    if (freeVoices.load() <= 0) {
        // voice stays 0, so hasVoice() is false and every voice call returns -1.
        v.voiceStatus = -1;
        return;
    }
    int handle = 0;
    v.voiceStatus = audioLibrary().takeVoice(&handle);
    if (v.voiceStatus == AudioOk) {
        v.voice = handle;
        freeVoices.fetch_sub(1);
    } else {
        audioLibrary().errorText(v.voiceStatus, v.voiceText, IWaveVoice::textLength);
    }
}

} // namespace

IWaveVoice::IWaveVoice()
{
    initWave();
    takeVoice(*this);
}

IWaveVoice::IWaveVoice(const std::string& name, int loadOption)
{
    initWave();
    takeVoice(*this);
    openWave(name, loadOption);
    attach();
}

IWaveVoice::~IWaveVoice()
{
    if (hasVoice()) {
        IAudioLibrary& library = audioLibrary();
        int state = AudioVoiceStopped;
        // The voice is stopped only if the state query succeeds and reports it playing; the
        // release is attempted either way.
        voiceStatus = library.voiceState(voice, &state);
        if (voiceStatus == AudioOk && state == AudioVoicePlaying)
            voiceStatus = library.stop(voice);
        voiceStatus = library.releaseVoice(voice);
        voice = 0;
        // A voice of a device closed meanwhile is no longer in the pool: counting it back would
        // promise a voice that does not exist.
        if (voiceStatus == AudioOk)
            freeVoices.fetch_add(1);
    }
    // The wave is freed only after the voice it was attached to has been released.
    closeWave();
}

void IWaveVoice::initWave()
{
    fileName.clear();
    wave = nullptr;
    looping = 0;
    reversed = 0;
}

int IWaveVoice::openWave(const std::string& name, int loadOption)
{
    // A second load without closeWave() is refused, so the loaded wave is never overwritten while
    // still allocated.
    if (wave != nullptr)
        return -1;
    fileName = name;
    WaveData* loaded = nullptr;
    waveStatus = audioLibrary().loadWave(fileName.c_str(), &loaded, loadOption);
    if (waveStatus == AudioOk) {
        wave = loaded;
        // Clears the text of any earlier failed load.
        waveText[0] = '\0';
    } else {
        audioLibrary().errorText(waveStatus, waveText, textLength);
    }
    return waveStatus;
}

void IWaveVoice::closeWave()
{
    if (wave != nullptr) {
        waveStatus = audioLibrary().freeWave(wave);
        wave = nullptr;
    }
    fileName.clear();
}

int IWaveVoice::attach()
{
    if (!hasVoice())
        return -1;
    // wave may be null here, which attaches no wave.
    return voiceStatus = audioLibrary().attachWave(voice, wave);
}

int IWaveVoice::setVolume(int value)
{
    if (!hasVoice())
        return -1;
    return voiceStatus = audioLibrary().setVolume(voice, value);
}

int IWaveVoice::setPanning(int value)
{
    if (!hasVoice())
        return -1;
    return voiceStatus = audioLibrary().setPanning(voice, value);
}

int IWaveVoice::setFrequency(int samplesPerSecond)
{
    if (!hasVoice())
        return -1;
    return voiceStatus = audioLibrary().setFrequency(voice, samplesPerSecond);
}

int IWaveVoice::stop()
{
    if (!hasVoice())
        return -1;
    return voiceStatus = audioLibrary().stop(voice);
}

int IWaveVoice::restart()
{
    if (!hasVoice())
        return -1;
    IAudioLibrary& library = audioLibrary();
    int state = AudioVoiceStopped;
    voiceStatus = library.voiceState(voice, &state);
    if (voiceStatus == AudioOk && state == AudioVoicePlaying)
        voiceStatus = library.stop(voice);
    // If the state query failed, no stop is sent, but the voice is still rewound and started; only
    // the start's status is returned.
    voiceStatus = library.setPosition(voice, 0);
    return voiceStatus = library.start(voice);
}
