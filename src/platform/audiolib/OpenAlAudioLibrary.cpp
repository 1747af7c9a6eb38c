/*
 * Drives OpenAL Soft as the audio library: one device and context, one source per voice with a
 * buffer of its own copied from the wave, and, when the device has EFX, a reverb slot and a
 * band-pass filter for the master reverb, treble and bass. The locks nest in one order:
 * m_SleeperControl, then m_DeviceLock (shared by voice calls, exclusive while the device is built,
 * grown or torn down), then m_Lock for the voice table. Calls that change what sounds post m_Poke;
 * the sleeper thread then pauses a silent device after quietBeforePause and resumes it for a
 * playing voice or a hold.
 */
#include "platform/audiolib/OpenAlAudioLibrary.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#include <AL/efx.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// How long the device stays awake after the last voice fell silent: longer than the output's
// buffer, so that pausing (which drops what the buffer holds) never cuts a sound's tail, and
// long enough that a run of separate sounds keeps it awake.
constexpr Clock::duration quietBeforePause = std::chrono::milliseconds(500);
// A voice's end is estimated from its offset and pitch: look again a little after it.
constexpr Clock::duration afterEnd = std::chrono::milliseconds(10);

} // namespace

OpenAlAudioLibrary::OpenAlAudioLibrary()
{
    // An unnamed, process-private semaphore starting at zero: a poke posted before the sleeper
    // waits is kept, not lost.
    sem_init(&m_Poke, 0, 0);
}

OpenAlAudioLibrary::~OpenAlAudioLibrary()
{
    // The sleeper is joined before m_DeviceLock is taken exclusively, since each of its rounds
    // takes that lock shared and joining it while holding the lock exclusively would wait forever;
    // the semaphore is destroyed only once no thread can wait on it.
    std::lock_guard control(m_SleeperControl);
    stopSleeper();
    {
        std::unique_lock device(m_DeviceLock);
        std::lock_guard lock(m_Lock);
        tearDown();
    }
    sem_destroy(&m_Poke);
}

int OpenAlAudioLibrary::query()
{
    ALCint major = 0;
    ALCint minor = 0;
    // Asked of no device; version 1.1 gives (1 << 8) | 1, 0x0101.
    alcGetIntegerv(nullptr, ALC_MAJOR_VERSION, 1, &major);
    alcGetIntegerv(nullptr, ALC_MINOR_VERSION, 1, &minor);
    return (major << 8) | minor;
}

void OpenAlAudioLibrary::initialise() {}

int OpenAlAudioLibrary::open(const AudioOpenParameters& parameters)
{
    // The sleeper starts only after openDevice has let go of its locks, and only when the device
    // opened; m_SleeperControl keeps this from interleaving with close.
    std::lock_guard control(m_SleeperControl);
    const int status = openDevice(parameters);
    if (status == AudioOk)
        startSleeper();
    return status;
}

int OpenAlAudioLibrary::openDevice(const AudioOpenParameters& parameters)
{
    // Exclusive, so that no voice call or sleeper round sees a half-built device.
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
    // A zero-terminated attribute list: the requested output rate, plus one auxiliary send per
    // source when EFX exists, which the reverb slot uses.
    std::vector<ALCint> attributes{ALC_FREQUENCY, parameters.samplingRate};
    if (efx) {
        attributes.push_back(ALC_MAX_AUXILIARY_SENDS);
        attributes.push_back(1);
    }
    attributes.push_back(0);
    m_Context = alcCreateContext(m_Device, attributes.data());
    if (m_Context == nullptr || alcMakeContextCurrent(m_Context) != ALC_TRUE) {
        audioRecordFailure(AudioDeviceError, "OpenAL Soft could not set up the output");
        // A failed context still leaves the device open; tearDown closes it and clears the
        // members.
        tearDown();
        return AudioDeviceError;
    }
    // Asked of the context just made current; attachWave uses it to loop only part of a buffer.
    m_LoopPoints = alIsExtensionPresent("AL_SOFT_loop_points") == AL_TRUE;
    // OpenAL Soft's wave file writer loses its place in the file when paused and resumed (what
    // it writes next lands on the file's header): a recording device keeps running.
    const ALCchar* name = alcGetString(m_Device, ALC_ALL_DEVICES_SPECIFIER);
    const bool writer = name != nullptr && std::strcmp(name, "Wave File Writer") == 0;
    // Without the pause extension the sleeper is never started and the device never sleeps.
    m_CanPause = !writer && alcIsExtensionPresent(m_Device, "ALC_SOFT_pause_device") == ALC_TRUE;
    m_Paused = false;
    m_Efx = efx && setUpEffects();
    m_Voices.reset();
    m_Levels = AudioMasterLevels{};
    // Clears any error left from setup so that later alGetError checks see only their own.
    alGetError();
    return AudioOk;
}

bool OpenAlAudioLibrary::setUpEffects()
{
    // Any pending error is cleared first so that the check after the generation sees only these
    // three calls.
    alGetError();
    alGenAuxiliaryEffectSlots(1, &m_ReverbSlot);
    alGenEffects(1, &m_ReverbEffect);
    alGenFilters(1, &m_ToneFilter);
    if (alGetError() != AL_NO_ERROR)
        return false;
    alEffecti(m_ReverbEffect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    alAuxiliaryEffectSloti(m_ReverbSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(m_ReverbEffect));
    // The reverb slot starts at gain 0, matching a fresh device's reverb level of 0, and band-pass
    // gains of 1 leave the direct sound flat. Any error makes m_Efx false; whatever ids were made
    // are still freed by tearDown.
    alAuxiliaryEffectSlotf(m_ReverbSlot, AL_EFFECTSLOT_GAIN, 0.0f);
    alFilteri(m_ToneFilter, AL_FILTER_TYPE, AL_FILTER_BANDPASS);
    alFilterf(m_ToneFilter, AL_BANDPASS_GAIN, 1.0f);
    alFilterf(m_ToneFilter, AL_BANDPASS_GAINLF, 1.0f);
    alFilterf(m_ToneFilter, AL_BANDPASS_GAINHF, 1.0f);
    return alGetError() == AL_NO_ERROR;
}

// Expects m_DeviceLock held exclusively and m_Lock held. Each source is stopped and its buffer
// unbound before the buffer is deleted, since OpenAL refuses to delete a buffer in use; the
// context is made not current before it is destroyed. Every member ends cleared, so a second call
// does nothing.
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
    m_CanPause = false;
    m_Paused = false;
    m_Voices.reset();
}

void OpenAlAudioLibrary::startSleeper()
{
    // Nothing to do when the device cannot pause or the thread already runs. Pokes left from
    // before are drained so that the new thread does not count them.
    if (!m_CanPause || m_Sleeper.joinable())
        return;
    while (sem_trywait(&m_Poke) == 0) {
    }
    m_SleeperQuit = false;
    m_Sleeper = std::thread([this] { sleeperThread(); });
}

void OpenAlAudioLibrary::stopSleeper()
{
    if (!m_Sleeper.joinable())
        return;
    // The flag first, then a poke, so the thread's wait ends and its loop sees the flag.
    m_SleeperQuit = true;
    poke();
    m_Sleeper.join();
}

void OpenAlAudioLibrary::poke()
{
    sem_post(&m_Poke);
}

// Called with m_Lock held. Returns whether any source plays, and in left the time until the last
// of them ends, left empty when none plays or one never ends (looping, no wave rate, no pitch).
// Time left is the samples past the offset over rate times pitch: 44100 samples at offset 22050,
// rate 22050 and pitch 2 leave 22050 / 44100 = 0.5 s.
bool OpenAlAudioLibrary::sounding(std::optional<Clock::duration>& left) const
{
    bool any = false;
    bool endless = false;
    double longest = 0.0;
    for (const Voice& v : m_Voices.voices()) {
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            continue;
        any = true;
        ALint looping = AL_FALSE;
        ALfloat pitch = 1.0f;
        ALint offset = 0;
        alGetSourcei(v.source, AL_LOOPING, &looping);
        alGetSourcef(v.source, AL_PITCH, &pitch);
        alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
        if (looping == AL_TRUE || v.waveRate <= 0 || pitch <= 0.0f) {
            endless = true;
            continue;
        }
        const double rest =
            (static_cast<double>(v.samples) - offset) / (v.waveRate * static_cast<double>(pitch));
        longest = std::max(longest, rest);
    }
    left.reset();
    if (any && !endless)
        left = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(longest));
    return any;
}

void OpenAlAudioLibrary::sleeperThread()
{
    pthread_setname_np(pthread_self(), "arvelo audio");
    bool quiet = false; // nothing has sounded since quietSince
    Clock::time_point quietSince;
    while (!m_SleeperQuit.load()) {
        std::optional<Clock::time_point> wakeAt;
        {
            // Shared, so voice calls go on meanwhile; a closed device ends the thread.
            std::shared_lock device(m_DeviceLock);
            if (m_Device == nullptr)
                break;
            // m_PauseLock keeps holdDevice from resuming between this round's look and its pause.
            std::lock_guard pause(m_PauseLock);
            bool wanted = m_Holds.load() > 0;
            {
                std::lock_guard table(m_Lock);
                std::optional<Clock::duration> left;
                const bool playing = sounding(left);
                wanted = wanted || playing;
                const Clock::time_point now = Clock::now();
                // A voice with a known end brings the thread back 10 ms after it, to see the
                // silence begin.
                if (playing && left)
                    wakeAt = now + *left + afterEnd;
                // Wanted or already paused: the quiet count starts over. Otherwise the first
                // silent round stamps quietSince and a round at least 500 ms after it pauses;
                // silence first seen at 0 ms sets a wake-up at 500 ms, and that round pauses.
                if (wanted || m_Paused.load()) {
                    quiet = false;
                } else {
                    if (!quiet)
                        quietSince = now;
                    quiet = true;
                    if (now - quietSince >= quietBeforePause) {
                        // With the table lock held no voice starts between the look and the
                        // pause; one started after it pokes this thread awake again.
                        alcDevicePauseSOFT(m_Device);
                        m_Paused = true;
                        quiet = false;
                    } else {
                        wakeAt = quietSince + quietBeforePause;
                    }
                }
            }
            // A hold or a playing voice resumes a paused device; a paused device with nothing
            // wanted sets no wakeAt and waits for a poke.
            if (wanted && m_Paused.load()) {
                // A voice started on the paused device has not moved: it plays from its start.
                alcDeviceResumeSOFT(m_Device);
                m_Paused = false;
            }
        }
        // Until poked, or until the next thing falls due; the pokes that came meanwhile are one.
        if (wakeAt) {
            // The steady clock is CLOCK_MONOTONIC.
            const long long ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(wakeAt->time_since_epoch()).count();
            timespec until{};
            until.tv_sec = static_cast<time_t>(ns / 1000000000);
            until.tv_nsec = static_cast<long>(ns % 1000000000);
            // sem_clockwait takes an absolute time on that clock; only an interrupted wait is
            // retried, so a timeout or a poke ends it.
            while (sem_clockwait(&m_Poke, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
            }
        } else {
            while (sem_wait(&m_Poke) != 0 && errno == EINTR) {
            }
        }
        while (sem_trywait(&m_Poke) == 0) {
        }
    }
}

void OpenAlAudioLibrary::holdDevice(bool hold)
{
    if (!hold) {
        // Never below none: a letting go without a hold (a library installed meanwhile) must not
        // cancel the next hold.
        int holds = m_Holds.load();
        while (holds > 0 && !m_Holds.compare_exchange_weak(holds, holds - 1)) {
        }
        // The poke lets the sleeper begin the quiet count now that the last hold may be gone.
        poke();
        return;
    }
    // Counted before the pause lock is taken: a sleeper round that paused first is undone below,
    // and one that looks later sees the hold and does not pause.
    m_Holds.fetch_add(1);
    // Awake before this returns, so that a voice started next sounds at once.
    std::shared_lock device(m_DeviceLock);
    std::lock_guard pause(m_PauseLock);
    if (m_Device != nullptr && m_Paused.load()) {
        alcDeviceResumeSOFT(m_Device);
        m_Paused = false;
    }
}

bool OpenAlAudioLibrary::deviceSleeping() const
{
    // Read without a lock; tearDown clears it, so a closed device reads as awake.
    return m_Paused.load();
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
        // Voices made earlier count against maxVoices: with 250 made, asking for 10 makes 5,
        // writes 255 to allocated and answers AudioInvalidParameter.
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
        // Relative to the listener with no distance roll-off, so the position applyPanning sets
        // gives only a direction, never a loudness change.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        // With EFX each source's direct sound goes through the tone filter, and one unfiltered
        // send feeds the reverb slot.
        if (m_Efx) {
            alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(m_ToneFilter));
            alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(m_ReverbSlot), 0, AL_FILTER_NULL);
        }
        // The fresh voice's defaults are sent to the new source at once.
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
    std::lock_guard control(m_SleeperControl);
    // The sleeper is stopped before m_DeviceLock is taken exclusively, since its rounds take that
    // lock shared; a device that was not open still answers AudioNotOpen after that.
    stopSleeper();
    std::unique_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    if (m_Device == nullptr)
        return AudioNotOpen;
    tearDown();
    return AudioOk;
}

void OpenAlAudioLibrary::end()
{
    // The status of close is dropped, so ending a closed library does nothing.
    close();
}

int OpenAlAudioLibrary::loadWave(const char* fileName, WaveData** wave, int /*option*/)
{
    // No lock and no device needed: the wave table is separate from the voices.
    return m_Waves.load(fileName, wave, maxWaveSamples);
}

int OpenAlAudioLibrary::freeWave(WaveData* wave)
{
    // A voice keeps its own copy of the samples, so freeing an attached wave is harmless.
    return m_Waves.remove(wave) ? AudioOk : AudioInvalidWave;
}

int OpenAlAudioLibrary::voiceError(int /*handle*/) const
{
    // The handle is not looked at: a closed device answers AudioNotOpen, an open one
    // AudioInvalidVoice.
    return m_Context == nullptr ? AudioNotOpen : AudioInvalidVoice;
}

void OpenAlAudioLibrary::applyGain(const Voice& v)
{
    // A frequency of 0 is a wave played at no speed: silence.
    const float gain = v.frequency > 0 ? static_cast<float>(v.volume) / maxVolume : 0.0f;
    // Volume 32 at any nonzero frequency gives gain 32 / 64 = 0.5.
    alSourcef(v.source, AL_GAIN, gain);
}

void OpenAlAudioLibrary::applyPitch(const Voice& v)
{
    float pitch = 1.0f;
    // The pitch is the voice's frequency over the wave's own rate, 44100 on a 22050 wave giving 2,
    // held between 0.001 and 255; with no frequency or no wave it stays 1 and applyGain makes the
    // silence.
    if (v.frequency > 0 && v.waveRate > 0)
        pitch = std::clamp(static_cast<float>(v.frequency) / static_cast<float>(v.waveRate), 0.001f, 255.0f);
    alSourcef(v.source, AL_PITCH, pitch);
}

void OpenAlAudioLibrary::applyPanning(const Voice& v)
{
    // 0 .. 255 onto a half circle in front of the listener: equal distance, so equal loudness.
    const double angle = (v.panning - 127.5) / 127.5 * std::numbers::pi / 2.0;
    // Panning 0 puts the source at (-1, 0, 0), 255 at (1, 0, 0), and 128 about 0.006 radians right
    // of straight ahead at (0, 0, -1).
    alSource3f(v.source, AL_POSITION, static_cast<float>(std::sin(angle)), 0.0f,
               static_cast<float>(-std::cos(angle)));
}

void OpenAlAudioLibrary::resetVoice(Voice& v)
{
    // The source is stopped and its buffer unbound before the voice's own buffer is deleted. The
    // voice then gets every default back, taken included, keeping only its source, and the
    // defaults are sent to the source.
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
    // 0 means every voice is taken.
    const int handle = m_Voices.take();
    if (handle == 0)
        return AudioNoFreeVoice;
    Voice& v = *m_Voices.find(handle);
    // Clears whatever the last holder left: wave, loop, position, volume, panning and frequency.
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
    // A voice that was sounding may now be silent, so the sleeper looks again.
    poke();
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
    // Asked of the source, so a voice that reached the end of its wave reads as stopped.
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
    poke();
    return AudioOk;
}

int OpenAlAudioLibrary::setPosition(int voice, std::uint32_t sample)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return voiceError(voice);
    // Only stored; start applies it.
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
    // Attached to an empty wave, or one without a rate: the start succeeds without sound.
    if (v->buffer == 0)
        return AudioOk; // an empty wave: nothing to play
    // Rewinding puts the source back at its first sample; a position inside the wave then moves
    // it, while 0 or a position at or past the end plays from the start, so 600 on a 500-sample
    // wave starts at 0.
    alSourceRewind(v->source);
    if (v->position > 0 && v->position < v->samples)
        alSourcei(v->source, AL_SAMPLE_OFFSET, static_cast<ALint>(v->position));
    alSourcePlay(v->source);
    poke(); // wakes a sleeping device, or tells when this voice ends
    return AudioOk;
}

int OpenAlAudioLibrary::attachWave(int voice, WaveData* wave)
{
    // The shared device lock is held to the end, so the device cannot close while the samples are
    // copied; m_Lock is taken only briefly on either side.
    std::shared_lock device(m_DeviceLock);
    if (m_Context == nullptr)
        return AudioNotOpen;
    if (wave != nullptr && !m_Waves.contains(wave))
        return AudioInvalidWave;
    {
        std::lock_guard lock(m_Lock);
        // Checked first so that no buffer is made for a handle that is already wrong.
        if (m_Voices.find(voice) == nullptr)
            return voiceError(voice);
    }

    // Copy the samples into a buffer of the voice's own, without the table lock.
    ALuint buffer = 0;
    bool loop = false;
    const std::uint32_t count = wave != nullptr ? wave->sampleCount() : 0;
    // Only a wave with samples and a rate gets a buffer; otherwise buffer stays 0 and the voice
    // ends attached but silent, or detached for nullptr.
    if (count > 0 && wave->sampleRate > 0) {
        alGenBuffers(1, &buffer);
        if (alIsBuffer(buffer) != AL_TRUE) {
            audioRecordFailure(AudioDeviceError, "no buffer for the wave");
            return AudioDeviceError;
        }
        // Mono 8-bit, one byte per sample, so the buffer's size in bytes must equal the sample
        // count; anything else means the copy failed.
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
        // A loop range is set only when the extension exists and the range lies inside the wave
        // with its start before its end; otherwise the whole buffer loops.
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
    // The source is stopped and given the new buffer before the old one is deleted, which OpenAL
    // refuses while a source uses it.
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if (v->buffer != 0)
        alDeleteBuffers(1, &v->buffer);
    v->buffer = buffer;
    // attached is true for any wave, an empty one included, so start accepts it; only nullptr
    // detaches.
    v->attached = wave != nullptr;
    v->waveRate = wave != nullptr ? static_cast<int>(wave->sampleRate) : 0;
    v->samples = count;
    // The wave's rate changed, so the pitch is worked out again from the voice's frequency.
    applyPitch(*v);
    poke();
    return AudioOk;
}

int OpenAlAudioLibrary::setVolume(int voice, int volume)
{
    std::shared_lock device(m_DeviceLock);
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return voiceError(voice);
    // The range is checked after the handle, so a bad handle wins over a bad value.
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
    // Gain too, since going from 0 to a frequency, or back, turns the voice's sound on or off.
    applyGain(*v);
    poke(); // a sounding voice now ends at another time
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
    // Arguments come before the open state, so a bad control on a closed device answers
    // AudioInvalidParameter.
    if (!audioControlKnown(control) || !audioLevelValid(level))
        return AudioInvalidParameter;
    if (m_Context == nullptr)
        return AudioNotOpen;
    // The level over 255: 128 gives about 0.502.
    const float fraction = static_cast<float>(level) / maxLevel;
    // Volume is the listener's gain and needs no EFX; every other control needs it and otherwise
    // leaves its stored level unchanged.
    if (control == AudioMasterVolume) {
        alListenerf(AL_GAIN, fraction);
        m_Levels.level[control] = level;
        return AudioOk;
    }
    if (!m_Efx)
        return AudioNotSupported;
    m_Levels.level[control] = level;
    // Reverb is the slot's gain, 0 silencing it; treble and bass set a band gain no lower than
    // 0.0001, so level 0 cuts nearly all of that band.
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
    // openDevice reset m_Levels, so this is the last level set since the open, else the fresh
    // device's own.
    if (m_Context == nullptr)
        return AudioNotOpen;
    *level = m_Levels.level[control];
    return AudioOk;
}

bool OpenAlAudioLibrary::hasEffects() const
{
    // Shared, so m_Efx is not read while open or close rewrites it.
    std::shared_lock device(m_DeviceLock);
    return m_Efx;
}
