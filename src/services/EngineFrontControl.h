/*
 * Implements IEngineControl by forwarding each call to a referenced IMidiTimerServices front; the
 * adapter keeps no state of its own.
 */
#pragma once
// IEngineControl over the engine front that the main window owns.
#include "services/IEngineControl.h"

class IMidiTimerServices;

class EngineFrontControl final : public IEngineControl
{
  public:
    // Keeps only a reference: the front must outlive this object, which neither copies nor deletes
    // it.
    explicit EngineFrontControl(IMidiTimerServices& front) : m_Front(front) {}

    void play() override;
    void stop() override;
    void lend(const IMidiTrack& track) override;
    void takeBack() override;
    bool isPlaying() const override;
    std::uint64_t songTick() const override;
    void setEcho(int on) override;
    EchoParameters echoParameters() const override;
    void setEchoParameters(const EchoParameters& parameters) override;
    void setCountoff(int quarterNotes) override;
    void setMetronomeModes(int duringPlayback, int duringRecording) override;
    void setMetronomeNote(int channel, int note, int velocity) override;
    void setMetronomeWave(const std::string& waveFile) override;
    std::string metronomeWaveProblem() const override;
    void setTimerSensitivity(int milliseconds) override;
    void addListener(IEngineListener* listener) override;
    void removeListener(IEngineListener* listener) override;

  private:
    // A reference member binds the object to one front for its whole life and makes it impossible
    // to assign.
    IMidiTimerServices& m_Front;
};
