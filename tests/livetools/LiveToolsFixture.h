#pragma once
// The live MIDI tools on the virtual MIDI service: a connection with its two ports (port 0 the
// loopback, port 1 the sink), the default output on the sink, a virtual clock, and the windows'
// view of the connection. What a window sends is read from the service's emission log. The song
// the windows show is the real document's.
#include "support/ServiceFakes.h"
#include "support/VirtualMidiRig.h"

#include "services/ArrangedSong.h"
#include "services/IEngineControl.h"
#include "services/ITransportState.h"
#include "services/RealTimeMidiPorts.h"
#include "services/SongDocument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LiveToolsTest : public ::testing::Test, protected VirtualMidiRig
{
  protected:
    using Bytes = std::vector<std::uint8_t>;

    void SetUp() override
    {
        VirtualMidiSetup setup;
        setup.startTime = 1000;
        ASSERT_NO_FATAL_FAILURE(startMidi(setup));
        ports = std::make_unique<RealTimeMidiPorts>(*connection);
        service->clearEmitted();
    }

    void TearDown() override
    {
        ports.reset();
        stopMidi();
    }

    // What the ports emitted since the last clear, each as its port's hardware instance, its
    // service time and its bytes.
    std::vector<midiservice::EmittedMessage> sent() const { return service->emitted(); }

    std::unique_ptr<RealTimeMidiPorts> ports;
};

// The engine's echo as the mixer reaches it; it records what it is told.
class FakeEngine : public IEngineControl
{
  public:
    void play() override {}
    void stop() override {}
    void lend(const IMidiTrack&) override {}
    void takeBack() override {}
    bool isPlaying() const override { return false; }
    std::uint64_t songTick() const override { return 0; }
    void setEcho(int on) override { echoCalls.push_back(on); }
    EchoParameters echoParameters() const override { return echo; }
    void setEchoParameters(const EchoParameters& parameters) override
    {
        echo = parameters;
        ++parameterWrites;
    }
    void setCountoff(int) override {}
    void setMetronomeModes(int, int) override {}
    void setMetronomeNote(int, int, int) override {}
    void setMetronomeWave(const std::string&) override {}
    void setTimerSensitivity(int) override {}
    void addListener(IEngineListener*) override {}
    void removeListener(IEngineListener*) override {}

    EchoParameters echo; // the engine's own defaults
    std::vector<int> echoCalls;
    int parameterWrites = 0;
};

using fakes::FakeTransport;
