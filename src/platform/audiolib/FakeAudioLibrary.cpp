/*
 * Imitates the audio library with no device, for tests. Every public call takes m_Lock, checks its
 * arguments and the open state in the same order as the OpenAL backend, updates the voice or wave
 * table, and ends in record, which appends the call's text, plus any failing status, to m_Calls.
 * open resets the voices and the device levels; close and end drop the voices but keep the loaded
 * waves. deviceSleeping answers at once, with no quiet delay, from the open state, the hold count
 * and whether any taken voice plays. The inspection calls at the end read the same state under the
 * same lock.
 */
#include "platform/audiolib/FakeAudioLibrary.h"

#include <algorithm>
#include <string>

namespace
{
// Decimal text of a number, used to build the recorded call lines.
std::string num(long long value)
{
    return std::to_string(value);
}
} // namespace

FakeAudioLibrary::FakeAudioLibrary(Options options) : m_Options(options) {}

// Appends the call line, with " !<status>" when the status is not AudioOk (a refused take becomes
// "take !4"), and hands the status back so that a call can end in return record(...). The caller
// holds m_Lock.
int FakeAudioLibrary::record(std::string call, int status)
{
    if (status != AudioOk)
        call += " !" + num(status);
    m_Calls.push_back(std::move(call));
    return status;
}

int FakeAudioLibrary::query()
{
    std::lock_guard lock(m_Lock);
    record("query", AudioOk);
    return 0x0100;
}

void FakeAudioLibrary::initialise()
{
    std::lock_guard lock(m_Lock);
    record("initialise", AudioOk);
}

// Refusals come in the same order as the real backend: already open first, then a zero sampling
// rate, then the refusal set in Options, which also leaves a failure detail for the error text.
// Only the sampling rate goes into the call line ("open 44100").
int FakeAudioLibrary::open(const AudioOpenParameters& parameters)
{
    std::lock_guard lock(m_Lock);
    const std::string call = "open " + num(parameters.samplingRate);
    if (m_Open)
        return record(call, AudioAlreadyOpen);
    if (parameters.samplingRate == 0)
        return record(call, AudioInvalidParameter);
    if (m_Options.openStatus != AudioOk) {
        audioRecordFailure(m_Options.openStatus, "the test device refuses to open");
        return record(call, m_Options.openStatus);
    }
    // Opening starts with no voices and the device's own master levels; m_Levels, what the tests
    // set, is kept.
    m_Open = true;
    m_Voices.reset();
    m_Current = AudioMasterLevels{};
    return record(call, AudioOk);
}

// Voices already made count against both Options::voiceLimit and maxVoices: with 30 made and a
// limit of 32, allocating 4 makes 2, writes 32 to allocated and fails with AudioDeviceError. A
// null out pointer or a negative count is refused before the open check, so allocated is not
// written then.
int FakeAudioLibrary::allocateVoices(int count, int* allocated)
{
    std::lock_guard lock(m_Lock);
    const std::string call = "allocate " + num(count);
    if (allocated == nullptr || count < 0)
        return record(call, AudioInvalidParameter);
    if (!m_Open) {
        *allocated = 0;
        return record(call, AudioNotOpen);
    }
    int status = AudioOk;
    for (int i = 0; i < count; ++i) {
        if (m_Voices.size() >= m_Options.voiceLimit || m_Voices.size() >= maxVoices) {
            audioRecordFailure(AudioDeviceError, "only " + num(m_Voices.size()) + " voices could be made");
            status = AudioDeviceError;
            break;
        }
        m_Voices.voices().emplace_back();
    }
    *allocated = m_Voices.size();
    return record(call, status);
}

int FakeAudioLibrary::close()
{
    std::lock_guard lock(m_Lock);
    if (!m_Open)
        return record("close", AudioNotOpen);
    m_Open = false;
    m_Voices.reset();
    return record("close", AudioOk);
}

void FakeAudioLibrary::end()
{
    std::lock_guard lock(m_Lock);
    m_Open = false;
    m_Voices.reset();
    record("end", AudioOk);
}

int FakeAudioLibrary::loadWave(const char* fileName, WaveData** wave, int option)
{
    // The file is read without the lock, as the real backend does.
    const int status = m_Waves.load(fileName, wave, maxWaveSamples);
    std::lock_guard lock(m_Lock);
    // A null name is recorded as "(null)"; the status is whatever the wave table's load answered.
    return record(std::string("load ") + (fileName ? fileName : "(null)") + " " + num(option), status);
}

int FakeAudioLibrary::freeWave(WaveData* wave)
{
    // The wave is removed before the lock is taken, as loading is; an unknown pointer answers
    // AudioInvalidWave.
    const int status = m_Waves.remove(wave) ? AudioOk : AudioInvalidWave;
    std::lock_guard lock(m_Lock);
    return record("free", status);
}

int FakeAudioLibrary::takeVoice(int* voice)
{
    std::lock_guard lock(m_Lock);
    if (voice == nullptr)
        return record("take", AudioInvalidParameter);
    if (!m_Open)
        return record("take", AudioNotOpen);
    // 0 from the table means every voice is taken.
    const int handle = m_Voices.take();
    if (handle == 0)
        return record("take", AudioNoFreeVoice);
    Voice& v = *m_Voices.find(handle);
    // Only the VoiceView part is reset to the fresh defaults (no wave, full volume, centre
    // panning, no frequency, no starts); the taken flag is not touched by this assignment. The
    // sample count is cleared too, since a fresh voice has no wave.
    static_cast<VoiceView&>(v) = VoiceView{};
    v.samples = 0;
    *voice = handle;
    return record("take " + num(handle), AudioOk);
}

int FakeAudioLibrary::releaseVoice(int voice)
{
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return record("release " + num(voice), m_Open ? AudioInvalidVoice : AudioNotOpen);
    // The other fields stay as they were until the next takeVoice resets them.
    v->taken = false;
    v->playing = false;
    return record("release " + num(voice), AudioOk);
}

int FakeAudioLibrary::voiceState(int voice, int* state)
{
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    const std::string call = "state " + num(voice);
    if (v == nullptr)
        return record(call, m_Open ? AudioInvalidVoice : AudioNotOpen);
    if (state == nullptr)
        return record(call, AudioInvalidParameter);
    *state = v->playing ? AudioVoicePlaying : AudioVoiceStopped;
    return record(call, AudioOk);
}

int FakeAudioLibrary::stop(int voice)
{
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return record("stop " + num(voice), m_Open ? AudioInvalidVoice : AudioNotOpen);
    v->playing = false;
    return record("stop " + num(voice), AudioOk);
}

int FakeAudioLibrary::setPosition(int voice, std::uint32_t sample)
{
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    const std::string call = "position " + num(voice) + " " + num(sample);
    if (v == nullptr)
        return record(call, m_Open ? AudioInvalidVoice : AudioNotOpen);
    // Stored only; nothing in this backend plays from it.
    v->position = sample;
    return record(call, AudioOk);
}

int FakeAudioLibrary::start(int voice)
{
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    if (v == nullptr)
        return record("start " + num(voice), m_Open ? AudioInvalidVoice : AudioNotOpen);
    // Starting needs an attached wave; with an empty one the start is counted but the voice does
    // not play, since samples is 0.
    if (v->wave == nullptr)
        return record("start " + num(voice), AudioInvalidWave);
    v->playing = v->samples > 0;
    ++v->starts;
    return record("start " + num(voice), AudioOk);
}

int FakeAudioLibrary::attachWave(int voice, WaveData* wave)
{
    // Whether the wave belongs to the table is asked before the lock, as the real backend does;
    // nullptr counts as known and detaches.
    const bool known = wave == nullptr || m_Waves.contains(wave);
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    const std::string call = "attach " + num(voice) + (wave ? " wave" : " none");
    if (v == nullptr)
        return record(call, m_Open ? AudioInvalidVoice : AudioNotOpen);
    if (!known)
        return record(call, AudioInvalidWave);
    // Attaching stops the voice, and samples is copied from the wave now, so freeing the wave
    // later leaves the count in place.
    v->playing = false;
    v->wave = wave;
    v->samples = wave != nullptr ? wave->sampleCount() : 0;
    return record(call, AudioOk);
}

int FakeAudioLibrary::setVolume(int voice, int volume)
{
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    const std::string call = "volume " + num(voice) + " " + num(volume);
    if (v == nullptr)
        return record(call, m_Open ? AudioInvalidVoice : AudioNotOpen);
    // The range is checked after the handle, so a bad handle wins over a bad value.
    if (!audioVolumeValid(volume))
        return record(call, AudioInvalidParameter);
    v->volume = volume;
    return record(call, AudioOk);
}

int FakeAudioLibrary::volume(int voice, int* volume)
{
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    const std::string call = "volume? " + num(voice);
    if (v == nullptr)
        return record(call, m_Open ? AudioInvalidVoice : AudioNotOpen);
    if (volume == nullptr)
        return record(call, AudioInvalidParameter);
    *volume = v->volume;
    return record(call, AudioOk);
}

int FakeAudioLibrary::setPanning(int voice, int panning)
{
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    const std::string call = "panning " + num(voice) + " " + num(panning);
    if (v == nullptr)
        return record(call, m_Open ? AudioInvalidVoice : AudioNotOpen);
    if (!audioPanningValid(panning))
        return record(call, AudioInvalidParameter);
    v->panning = panning;
    return record(call, AudioOk);
}

int FakeAudioLibrary::panning(int voice, int* panning)
{
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    const std::string call = "panning? " + num(voice);
    if (v == nullptr)
        return record(call, m_Open ? AudioInvalidVoice : AudioNotOpen);
    if (panning == nullptr)
        return record(call, AudioInvalidParameter);
    *panning = v->panning;
    return record(call, AudioOk);
}

int FakeAudioLibrary::setFrequency(int voice, int samplesPerSecond)
{
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    const std::string call = "frequency " + num(voice) + " " + num(samplesPerSecond);
    if (v == nullptr)
        return record(call, m_Open ? AudioInvalidVoice : AudioNotOpen);
    if (!audioFrequencyValid(samplesPerSecond))
        return record(call, AudioInvalidParameter);
    v->frequency = samplesPerSecond;
    return record(call, AudioOk);
}

int FakeAudioLibrary::frequency(int voice, int* samplesPerSecond)
{
    std::lock_guard lock(m_Lock);
    Voice* v = m_Voices.find(voice);
    const std::string call = "frequency? " + num(voice);
    if (v == nullptr)
        return record(call, m_Open ? AudioInvalidVoice : AudioNotOpen);
    if (samplesPerSecond == nullptr)
        return record(call, AudioInvalidParameter);
    *samplesPerSecond = v->frequency;
    return record(call, AudioOk);
}

int FakeAudioLibrary::masterControl(int control, int level)
{
    std::lock_guard lock(m_Lock);
    const std::string call = "master " + num(control) + " " + num(level);
    // Arguments are checked before the open state, so a bad control on a closed device reads as
    // AudioInvalidParameter.
    if (!audioControlKnown(control) || !audioLevelValid(level))
        return record(call, AudioInvalidParameter);
    if (!m_Open)
        return record(call, AudioNotOpen);
    // m_Levels keeps what was last set across open and close, for masterLevel; m_Current is the
    // open device's level that masterControlLevel answers and open resets.
    m_Levels[control] = level;
    m_Current.level[control] = level;
    return record(call, AudioOk);
}

int FakeAudioLibrary::masterControlLevel(int control, int* level)
{
    std::lock_guard lock(m_Lock);
    const std::string call = "master? " + num(control);
    if (!audioControlKnown(control) || level == nullptr)
        return record(call, AudioInvalidParameter);
    if (!m_Open)
        return record(call, AudioNotOpen);
    *level = m_Current.level[control];
    return record(call, AudioOk);
}

std::vector<std::string> FakeAudioLibrary::calls() const
{
    std::lock_guard lock(m_Lock);
    return m_Calls;
}

void FakeAudioLibrary::clearCalls()
{
    std::lock_guard lock(m_Lock);
    m_Calls.clear();
}

bool FakeAudioLibrary::isOpen() const
{
    std::lock_guard lock(m_Lock);
    return m_Open;
}

int FakeAudioLibrary::voicesTaken() const
{
    std::lock_guard lock(m_Lock);
    // Taken voices are the allocated ones the table does not count as free.
    return m_Voices.size() - m_Voices.freeCount();
}

std::optional<FakeAudioLibrary::VoiceView> FakeAudioLibrary::voice(int handle) const
{
    std::lock_guard lock(m_Lock);
    const Voice* v = m_Voices.find(handle);
    if (v == nullptr)
        return std::nullopt;
    // A copy of the visible part only; taken and samples are not shown.
    return static_cast<VoiceView>(*v);
}

// Stands for the attached wave reaching its end; an unknown handle is ignored and nothing is
// recorded.
void FakeAudioLibrary::finishPlaying(int handle)
{
    std::lock_guard lock(m_Lock);
    if (Voice* v = m_Voices.find(handle))
        v->playing = false;
}

int FakeAudioLibrary::masterLevel(int control) const
{
    std::lock_guard lock(m_Lock);
    // -1 also answers an unknown control number.
    return audioControlKnown(control) ? m_Levels[control] : -1;
}

void FakeAudioLibrary::holdDevice(bool hold)
{
    std::lock_guard lock(m_Lock);
    // Holds count up and down but never below zero, so a release without a hold cannot cancel a
    // later hold; holds are not recorded as calls.
    m_Holds = hold ? m_Holds + 1 : std::max(0, m_Holds - 1);
}

bool FakeAudioLibrary::deviceSleeping() const
{
    std::lock_guard lock(m_Lock);
    // No quiet delay here: the moment the open device is unheld and no taken voice plays, it
    // sleeps.
    if (!m_Open || m_Holds > 0)
        return false;
    for (const Voice& v : m_Voices.voices())
        if (v.taken && v.playing)
            return false;
    return true;
}
