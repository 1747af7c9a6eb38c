/*
 * Forwards each IEngineControl call to the IMidiTimerServices front, to the engine behind it or to
 * its metronome; only the status and the echo parameter structs are translated.
 */
#include "services/EngineFrontControl.h"

#include "engine/IMidiTimerEngine.h"
#include "engine/IMidiTimerServices.h"

void EngineFrontControl::play()
{
    m_Front.play();
}

void EngineFrontControl::stop()
{
    m_Front.stop();
}

void EngineFrontControl::lend(const IMidiTrack& track)
{
    m_Front.lend(track);
}

void EngineFrontControl::takeBack()
{
    m_Front.takeBack();
}

bool EngineFrontControl::isPlaying() const
{
    // Recording counts as playing, so callers see the transport busy in either state.
    const IMidiTimerServices::Status status = m_Front.status();
    return status.playing || status.recording;
}

std::uint64_t EngineFrontControl::songTick() const
{
    // Read from the engine itself, not from the front's status.
    return m_Front.engine().songTick();
}

void EngineFrontControl::setEcho(int on)
{
    m_Front.setEcho(on);
}

IEngineControl::EchoParameters EngineFrontControl::echoParameters() const
{
    // Echo settings go through IMidiTimerEngine's static functions, not through m_Front; the
    // fields are copied in the same order, delay, high damper, decay, in both directions.
    const IMidiTimerEngine::EchoParameters echo = IMidiTimerEngine::echoParameters();
    return EchoParameters{echo.delayMs, echo.highDamperPercent, echo.decayPercent};
}

void EngineFrontControl::setEchoParameters(const EchoParameters& parameters)
{
    IMidiTimerEngine::setEchoParameters(IMidiTimerEngine::EchoParameters{
        parameters.delayMs, parameters.highDamperPercent, parameters.decayPercent});
}

void EngineFrontControl::setCountoff(int quarterNotes)
{
    m_Front.setCountoff(quarterNotes);
}

void EngineFrontControl::setMetronomeModes(int duringPlayback, int duringRecording)
{
    m_Front.setMetronomeModes(duringPlayback, duringRecording);
}

void EngineFrontControl::setMetronomeNote(int channel, int note, int velocity)
{
    m_Front.metronome().setNote(channel, note, velocity);
}

void EngineFrontControl::setMetronomeWave(const std::string& waveFile)
{
    m_Front.metronome().setWave(waveFile);
}

std::string EngineFrontControl::metronomeWaveProblem() const
{
    return m_Front.metronome().waveProblem();
}

void EngineFrontControl::setTimerSensitivity(int milliseconds)
{
    m_Front.setTimerSensitivity(milliseconds);
}

void EngineFrontControl::addListener(IEngineListener* listener)
{
    // Listeners are registered on the engine behind the front, so removeListener must be passed
    // the same pointer to take one off.
    m_Front.engine().addListener(listener);
}

void EngineFrontControl::removeListener(IEngineListener* listener)
{
    m_Front.engine().removeListener(listener);
}
