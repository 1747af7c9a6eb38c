#pragma once
// The virtual MIDI service installed for a test, and a real-time MIDI connection started on it as
// the main window starts it: hardware enabled, the application's instances made, the timer started
// when asked, links added, and the input and output ports chosen by name. A fixture derives from
// the rig and starts it in SetUp; the rig stops the connection and uninstalls the service when it
// is stopped or destroyed, after the deriving fixture's own members (windows holding the
// connection) are gone.
//
// The service's headers come before Qt's, whose "emit" macro would spoil their driver interface.
#include "platform/midiservice/MidiServiceAccess.h"
#include "platform/midiservice/VirtualMidiService.h"

#include "midi/IRealTimeMidi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How the rig sets the service and the connection up. The defaults: the two "MPU" ports of the
// virtual service on its virtual clock, the output on the sink, no input chosen, no timer.
struct VirtualMidiSetup {
    midiservice::ClockMode clock = midiservice::ClockMode::Virtual;
    std::uint32_t startTime = 0;
    std::vector<midiservice::VirtualMidiService::Port> ports =
        midiservice::VirtualMidiService::defaultPorts();
    bool startTimer = false;
    std::string input;                       // the input port chosen; "" chooses none
    std::string output = "MPU Virtual Sink"; // the output port chosen; "" chooses none
};

class VirtualMidiRig
{
  public:
    VirtualMidiRig() = default;
    VirtualMidiRig(const VirtualMidiRig&) = delete;
    VirtualMidiRig& operator=(const VirtualMidiRig&) = delete;
    ~VirtualMidiRig() { stopMidi(); }

    // Installs the service alone, for a test whose code under test opens its own connection.
    void installMidiService(const VirtualMidiSetup& setup = {})
    {
        midiservice::VirtualMidiService::Options options;
        options.clock = setup.clock;
        options.startTime = setup.startTime;
        options.ports = setup.ports;
        service = std::make_shared<midiservice::VirtualMidiService>(options);
        scope = std::make_unique<midiservice::ScopedMidiService>(service);
    }

    // Installs the service and starts the connection on it. A step that fails is a fatal failure
    // of the test (call it under ASSERT_NO_FATAL_FAILURE to end a SetUp there).
    void startMidi(const VirtualMidiSetup& setup = {})
    {
        installMidiService(setup);
        connection = std::make_unique<IRealTimeMidi>();
        ASSERT_EQ(connection->enableHardware(), 0);
        ASSERT_EQ(connection->createInstances(), 0);
        if (setup.startTimer) {
            ASSERT_EQ(connection->startTimer(), 0);
            m_TimerStarted = true;
        }
        ASSERT_EQ(connection->addLinks(), 0);
        if (!setup.input.empty()) {
            ASSERT_EQ(connection->selectInputPort(setup.input), 0) << setup.input;
        }
        if (!setup.output.empty()) {
            ASSERT_EQ(connection->selectOutputPort(setup.output), 0) << setup.output;
        }
    }

    // Undoes what startMidi did, in reverse order; the service object stays for a last look at
    // its log. Whatever holds the connection must be gone before.
    void stopMidi()
    {
        if (connection) {
            connection->removeLinks();
            connection->disableInstances();
            if (m_TimerStarted)
                connection->stopTimer();
        }
        m_TimerStarted = false;
        connection.reset();
        scope.reset();
    }

    std::shared_ptr<midiservice::VirtualMidiService> service;
    std::unique_ptr<midiservice::ScopedMidiService> scope;
    std::unique_ptr<IRealTimeMidi> connection;

  private:
    bool m_TimerStarted = false;
};
