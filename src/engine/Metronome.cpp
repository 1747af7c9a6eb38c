#include "engine/Metronome.h"

#include "engine/IMidiTimerEngine.h"
#include "midi/IRealTimeMidi.h"
#include "platform/audiolib/AudioLibrary.h"

Metronome::Metronome(IRealTimeMidi& connection, IMidiTimerEngine& engine)
    : m_Connection(connection), m_Engine(engine)
{
}

Metronome::~Metronome()
{
    m_Running = false;
    holdDevice();
    std::lock_guard lock(m_Mutex);
    m_Wave.reset();
}

void Metronome::setOn(int on)
{
    {
        std::lock_guard lock(m_Mutex);
        m_On = on;
        const auto velocity = static_cast<std::uint8_t>(on != 0 ? m_Velocity.load() : 0);
        m_Messages[0].data2 = velocity;
        m_Messages[1].data2 = velocity;
    }
    holdDevice();
}

void Metronome::clickDefaults()
{
    m_Velocity = 100;
    m_Messages = {};
    const std::uint32_t output = m_Connection.outputInstance();
    m_Messages[0] = MidiMessage{output, 0, 0, 0x9F, 60, 100, 0};
    m_Messages[1] = MidiMessage{output, 0, 0, 0x8F, 60, 100, 0};
}

void Metronome::setNote(int channel, int note, int velocity)
{
    std::unique_lock lock(m_Mutex);
    m_Velocity = velocity & 0x7F;
    m_Messages = {};
    const std::uint32_t output = m_Connection.outputInstance();
    const auto status = static_cast<std::uint8_t>(channel & 0x0F);
    m_Messages[0] = MidiMessage{output,
                                0,
                                0,
                                static_cast<std::uint8_t>(0x90 + status),
                                static_cast<std::uint8_t>(note & 0x7F),
                                static_cast<std::uint8_t>(velocity & 0x7F),
                                0};
    m_Messages[1] = MidiMessage{output,
                                0,
                                0,
                                static_cast<std::uint8_t>(0x80 + status),
                                static_cast<std::uint8_t>(note & 0x7F),
                                static_cast<std::uint8_t>(velocity & 0x7F),
                                0};
    m_MidiClickOn = 1;
    m_WaveClickOn = 0;
    m_Wave.reset();
    m_WaveProblem.clear();
    lock.unlock();
    holdDevice();
}

void Metronome::setWave(const std::string& fileName)
{
    std::unique_lock lock(m_Mutex);
    // Loaded afresh every time: a file named anew in the settings, or the same file replaced on
    // the disk, takes effect at once rather than at the next start.
    if (!m_Wave)
        m_Wave = std::make_unique<IMetronomeWave>();
    m_Wave->load(fileName);
    m_WaveClickOn = 1;
    m_MidiClickOn = 0;
    m_WaveProblem.clear();
    if (!m_Wave->canClick()) {
        // No sound device, no free voice or no wave: the metronome clicks as a MIDI note instead.
        m_WaveProblem = m_Wave->problem();
        m_Wave.reset();
        m_WaveClickOn = 0;
        if (m_Messages[0].status == 0)
            clickDefaults();
        m_MidiClickOn = 1;
    }
    lock.unlock();
    holdDevice();
}

std::string Metronome::waveProblem() const
{
    std::lock_guard lock(m_Mutex);
    return m_WaveProblem;
}

void Metronome::setRunning(bool running)
{
    m_Running = running;
    holdDevice();
}

void Metronome::stopWave()
{
    std::lock_guard lock(m_Mutex);
    if (m_Wave && m_WaveClickOn.load() == 1)
        m_Wave->stop();
}

MidiMessage Metronome::clickMessage(int index) const
{
    std::lock_guard lock(m_Mutex);
    return m_Messages[static_cast<std::size_t>(index & 1)];
}

void Metronome::holdDevice()
{
    const bool hold = m_Running && m_WaveClickOn.load() == 1 && m_On.load() != 0;
    if (hold == m_DeviceHeld)
        return;
    m_DeviceHeld = hold;
    audioLibrary().holdDevice(hold);
}

void Metronome::quarterNote(std::uint32_t at, std::uint32_t us) noexcept
{
    if (m_On.load() == 0)
        return;
    std::unique_lock lock(m_Mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return; // a setter is changing the click: this one is skipped rather than waited for
    if (m_MidiClickOn.load() == 1)
        sendClick(at, us);
    if (m_WaveClickOn.load() == 1 && m_Wave)
        m_Wave->click();
}

void Metronome::sendClick(std::uint32_t at, std::uint32_t us)
{
    // The click goes out with the notes of its beat (the engine stamps both the same way, to the
    // microsecond).
    const std::uint32_t now = at != 0 ? at : m_Connection.currentTime();
    // To the output selected now: a change of output moves the clicks at once, with the song.
    std::array<MidiMessage, 2> messages = m_Messages;
    messages[0].instance = m_Connection.outputInstance();
    messages[1].instance = messages[0].instance;
    messages[0].time = now;
    messages[0].flags = at != 0 ? us : 0;
    messages[1].time = now + 900;
    messages[1].flags = messages[0].flags;
    m_Engine.send(messages.data(), messages.size());
}
