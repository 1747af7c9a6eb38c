#include "platform/audiolib/OpenAlAudioLibrary.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

OpenAlAudioLibrary::~OpenAlAudioLibrary()
{
    std::unique_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    tearDown();
}

int OpenAlAudioLibrary::query()
{
    ALCint major = 0;
    ALCint minor = 0;
    alcGetIntegerv(nullptr, ALC_MAJOR_VERSION, 1, &major);
    alcGetIntegerv(nullptr, ALC_MINOR_VERSION, 1, &minor);
    return (major << 8) | minor;
}

void OpenAlAudioLibrary::initialise() {}

int OpenAlAudioLibrary::open(const AudioOpenParameters& parameters)
{
    std::unique_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    if (m_Device != nullptr)
        return AudioAlreadyOpen;
    if (parameters.samplingRate == 0) {
        audioRecordFailure(AudioInvalidParameter, "sampling rate 0");
        return AudioInvalidParameter;
    }
    m_Device = alcOpenDevice(nullptr);
    if (m_Device == nullptr) {
        audioRecordFailure(AudioNoDevice, "OpenAL Soft found no sound output");
        return AudioNoDevice;
    }
    const bool efx = alcIsExtensionPresent(m_Device, "ALC_EXT_EFX") == ALC_TRUE;
    std::vector<ALCint> attributes{ALC_FREQUENCY, parameters.samplingRate};
    if (efx) {
        attributes.push_back(ALC_MAX_AUXILIARY_SENDS);
        attributes.push_back(1);
    }
    attributes.push_back(0);
    m_Context = alcCreateContext(m_Device, attributes.data());
    if (m_Context == nullptr || alcMakeContextCurrent(m_Context) != ALC_TRUE) {
        audioRecordFailure(AudioDeviceError, "OpenAL Soft could not set up the output");
        tearDown();
        return AudioDeviceError;
    }
    m_LoopPoints = alIsExtensionPresent("AL_SOFT_loop_points") == AL_TRUE;
    m_Efx = efx && setUpEffects();
    m_Voices.reset();
    m_Levels = AudioMasterLevels{};
    alGetError();
    return AudioOk;
}

bool OpenAlAudioLibrary::setUpEffects()
{
    alGetError();
    alGenAuxiliaryEffectSlots(1, &m_ReverbSlot);
    alGenEffects(1, &m_ReverbEffect);
    alGenFilters(1, &m_ToneFilter);
    if (alGetError() != AL_NO_ERROR)
        return false;
    alEffecti(m_ReverbEffect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    alAuxiliaryEffectSloti(m_ReverbSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(m_ReverbEffect));
    alAuxiliaryEffectSlotf(m_ReverbSlot, AL_EFFECTSLOT_GAIN, 0.0f);
    alFilteri(m_ToneFilter, AL_FILTER_TYPE, AL_FILTER_BANDPASS);
    alFilterf(m_ToneFilter, AL_BANDPASS_GAIN, 1.0f);
    alFilterf(m_ToneFilter, AL_BANDPASS_GAINLF, 1.0f);
    alFilterf(m_ToneFilter, AL_BANDPASS_GAINHF, 1.0f);
    return alGetError() == AL_NO_ERROR;
}

void OpenAlAudioLibrary::tearDown()
{
    if (m_Context != nullptr) {
        for (Voice& v : m_Voices.voices()) {
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            alDeleteSources(1, &v.source);
            if (v.buffer != 0)
                alDeleteBuffers(1, &v.buffer);
        }
        if (m_ReverbSlot != 0)
            alDeleteAuxiliaryEffectSlots(1, &m_ReverbSlot);
        if (m_ReverbEffect != 0)
            alDeleteEffects(1, &m_ReverbEffect);
        if (m_ToneFilter != 0)
            alDeleteFilters(1, &m_ToneFilter);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_Context);
    }
    if (m_Device != nullptr)
        alcCloseDevice(m_Device);
    m_ReverbSlot = m_ReverbEffect = m_ToneFilter = 0;
    m_Context = nullptr;
    m_Device = nullptr;
    m_Efx = false;
    m_Voices.reset();
}

int OpenAlAudioLibrary::allocateVoices(int count, int* allocated)
{
    std::unique_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    if (allocated == nullptr || count < 0)
        return AudioInvalidParameter;
    if (m_Context == nullptr) {
        *allocated = 0;
        return AudioNotOpen;
    }
    int status = AudioOk;
    for (int i = 0; i < count; ++i) {
        if (m_Voices.size() >= maxVoices) {
            status = AudioInvalidParameter;
            break;
        }
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR || source == 0) {
            audioRecordFailure(AudioDeviceError,
                               "only " + std::to_string(m_Voices.size()) + " voices could be made");
            status = AudioDeviceError;
            break;
        }
        Voice v;
        v.source = source;
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        if (m_Efx) {
            alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(m_ToneFilter));
            alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(m_ReverbSlot), 0, AL_FILTER_NULL);
        }
        applyGain(v);
        applyPitch(v);
        applyPanning(v);
        m_Voices.voices().push_back(v);
    }
    *allocated = m_Voices.size();
    return status;
}

int OpenAlAudioLibrary::close()
{
    std::unique_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    if (m_Device == nullptr)
        return AudioNotOpen;
    tearDown();
    return AudioOk;
}

void OpenAlAudioLibrary::end()
{
    close();
}

int OpenAlAudioLibrary::loadWave(const char* fileName, WaveData** wave, int /*option*/)
{
    return m_Waves.load(fileName, wave, maxWaveSamples);
}

int OpenAlAudioLibrary::freeWave(WaveData* wave)
{
    // A voice keeps its own copy of the samples, so freeing an attached wave is harmless.
    return m_Waves.remove(wave) ? AudioOk : AudioInvalidWave;
}

int OpenAlAudioLibrary::voiceError(int /*handle*/) const
{
    return m_Context == nullptr ? AudioNotOpen : AudioInvalidVoice;
}

void OpenAlAudioLibrary::applyGain(const Voice& v)
{
    // A frequency of 0 is a wave played at no speed: silence.
    const float gain = v.frequency > 0 ? static_cast<float>(v.volume) / maxVolume : 0.0f;
    alSourcef(v.source, AL_GAIN, gain);
}

void OpenAlAudioLibrary::applyPitch(const Voice& v)
{
    float pitch = 1.0f;
    if (v.frequency > 0 && v.waveRate > 0)
        pitch = std::clamp(static_cast<float>(v.frequency) / static_cast<float>(v.waveRate), 0.001f, 255.0f);
    alSourcef(v.source, AL_PITCH, pitch);
}

void OpenAlAudioLibrary::applyPanning(const Voice& v)
{
    // 0 .. 255 onto a half circle in front of the listener: equal distance, so equal loudness.
    const double angle = (v.panning - 127.5) / 127.5 * std::numbers::pi / 2.0;
    alSource3f(v.source, AL_POSITION, static_cast<float>(std::sin(angle)), 0.0f,
               static_cast<float>(-std::cos(angle)));
}

void OpenAlAudioLibrary::resetVoice(Voice& v)
{
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    alSourcei(v.source, AL_LOOPING, AL_FALSE);
    if (v.buffer != 0)
        alDeleteBuffers(1, &v.buffer);
    const ALuint source = v.source;
    v = Voice{};
    v.source = source;
    applyGain(v);
    applyPitch(v);
    applyPanning(v);
}

int OpenAlAudioLibrary::takeVoice(int* voice)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    if (voice == nullptr)
        return AudioInvalidParameter;
    if (m_Context == nullptr)
        return AudioNotOpen;
    const int handle = m_Voices.take();
    if (handle == 0)
        return AudioNoFreeVoice;
    Voice& v = *m_Voices.find(handle);
    resetVoice(v);
    v.taken = true;
    *voice = handle;
    return AudioOk;
}

int OpenAlAudioLibrary::releaseVoice(int voice)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return voiceError(voice);
    resetVoice(*v);
    v->taken = false;
    return AudioOk;
}

int OpenAlAudioLibrary::voiceState(int voice, int* state)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    const Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return voiceError(voice);
    if (state == nullptr)
        return AudioInvalidParameter;
    ALint alState = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &alState);
    *state = alState == AL_PLAYING ? AudioVoicePlaying : AudioVoiceStopped;
    return AudioOk;
}

int OpenAlAudioLibrary::stop(int voice)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    const Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return voiceError(voice);
    alSourceStop(v->source);
    return AudioOk;
}

int OpenAlAudioLibrary::setPosition(int voice, std::uint32_t sample)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return voiceError(voice);
    v->position = sample;
    return AudioOk;
}

int OpenAlAudioLibrary::start(int voice)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    const Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return voiceError(voice);
    if (!v->attached)
        return AudioInvalidWave;
    if (v->buffer == 0)
        return AudioOk; // an empty wave: nothing to play
    alSourceRewind(v->source);
    if (v->position > 0 && v->position < v->samples)
        alSourcei(v->source, AL_SAMPLE_OFFSET, static_cast<ALint>(v->position));
    alSourcePlay(v->source);
    return AudioOk;
}

int OpenAlAudioLibrary::attachWave(int voice, WaveData* wave)
{
    std::shared_lock device(m_DeviceLock);
    if (m_Context == nullptr)
        return AudioNotOpen;
    if (wave != nullptr && !m_Waves.contains(wave))
        return AudioInvalidWave;
    {
        std::lock_guard lock(m_Lock);
        if (m_Voices.find(voice) == nullptr)
            return voiceError(voice);
    }

    // Copy the samples into a buffer of the voice's own, without the table lock.
    ALuint buffer = 0;
    bool loop = false;
    const std::uint32_t count = wave != nullptr ? wave->sampleCount() : 0;
    if (count > 0 && wave->sampleRate > 0) {
        alGenBuffers(1, &buffer);
        if (alIsBuffer(buffer) != AL_TRUE) {
            audioRecordFailure(AudioDeviceError, "no buffer for the wave");
            return AudioDeviceError;
        }
        alBufferData(buffer, AL_FORMAT_MONO8, wave->samples.data(), static_cast<ALsizei>(count),
                     static_cast<ALsizei>(wave->sampleRate));
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        if (size != static_cast<ALint>(count)) {
            alDeleteBuffers(1, &buffer);
            audioRecordFailure(AudioDeviceError, "the wave could not be copied to the device");
            return AudioDeviceError;
        }
        loop = (wave->flags & WaveData::loopFlag) != 0;
        if (loop && m_LoopPoints && wave->loopStart < wave->loopEnd && wave->loopEnd <= count) {
            const ALint points[2] = {static_cast<ALint>(wave->loopStart), static_cast<ALint>(wave->loopEnd)};
            alBufferiv(buffer, AL_LOOP_POINTS_SOFT, points);
        }
    }

    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    if (v == nullptr) { // released meanwhile
        if (buffer != 0)
            alDeleteBuffers(1, &buffer);
        return voiceError(voice);
    }
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if (v->buffer != 0)
        alDeleteBuffers(1, &v->buffer);
    v->buffer = buffer;
    v->attached = wave != nullptr;
    v->waveRate = wave != nullptr ? static_cast<int>(wave->sampleRate) : 0;
    v->samples = count;
    applyPitch(*v);
    return AudioOk;
}

int OpenAlAudioLibrary::setVolume(int voice, int volume)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return voiceError(voice);
    if (!audioVolumeValid(volume))
        return AudioInvalidParameter;
    v->volume = volume;
    applyGain(*v);
    return AudioOk;
}

int OpenAlAudioLibrary::volume(int voice, int* volume)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    const Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return voiceError(voice);
    if (volume == nullptr)
        return AudioInvalidParameter;
    *volume = v->volume;
    return AudioOk;
}

int OpenAlAudioLibrary::setPanning(int voice, int panning)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return voiceError(voice);
    if (!audioPanningValid(panning))
        return AudioInvalidParameter;
    v->panning = panning;
    applyPanning(*v);
    return AudioOk;
}

int OpenAlAudioLibrary::panning(int voice, int* panning)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    const Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return voiceError(voice);
    if (panning == nullptr)
        return AudioInvalidParameter;
    *panning = v->panning;
    return AudioOk;
}

int OpenAlAudioLibrary::setFrequency(int voice, int samplesPerSecond)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return voiceError(voice);
    if (!audioFrequencyValid(samplesPerSecond))
        return AudioInvalidParameter;
    v->frequency = samplesPerSecond;
    applyPitch(*v);
    applyGain(*v);
    return AudioOk;
}

int OpenAlAudioLibrary::frequency(int voice, int* samplesPerSecond)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    const Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return voiceError(voice);
    if (samplesPerSecond == nullptr)
        return AudioInvalidParameter;
    *samplesPerSecond = v->frequency;
    return AudioOk;
}

int OpenAlAudioLibrary::masterControl(int control, int level)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    if (!audioControlKnown(control) || !audioLevelValid(level))
        return AudioInvalidParameter;
    if (m_Context == nullptr)
        return AudioNotOpen;
    const float fraction = static_cast<float>(level) / maxLevel;
    if (control == AudioMasterVolume) {
        alListenerf(AL_GAIN, fraction);
        m_Levels.level[control] = level;
        return AudioOk;
    }
    if (!m_Efx)
        return AudioNotSupported;
    m_Levels.level[control] = level;
    if (control == AudioMasterReverb) {
        alAuxiliaryEffectSlotf(m_ReverbSlot, AL_EFFECTSLOT_GAIN, fraction);
        return AudioOk;
    }
    // Treble and bass cut the high and low band of every voice's direct sound; 255 is flat.
    alFilterf(m_ToneFilter, control == AudioMasterTreble ? AL_BANDPASS_GAINHF : AL_BANDPASS_GAINLF,
              std::max(fraction, 0.0001f));
    for (const Voice& v : m_Voices.voices()) // a source copies the filter when it is set
        alSourcei(v.source, AL_DIRECT_FILTER, static_cast<ALint>(m_ToneFilter));
    return AudioOk;
}

int OpenAlAudioLibrary::masterControlLevel(int control, int* level)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    if (!audioControlKnown(control) || level == nullptr)
        return AudioInvalidParameter;
    if (m_Context == nullptr)
        return AudioNotOpen;
    *level = m_Levels.level[control];
    return AudioOk;
}

bool OpenAlAudioLibrary::hasEffects() const
{
    std::shared_lock device(m_DeviceLock);
    return m_Efx;
}
