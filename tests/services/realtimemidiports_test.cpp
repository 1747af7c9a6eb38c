// The windows' view of the real-time MIDI connection, on the virtual service.
#include "support/VirtualMidiRig.h"

#include "platform/midiservice/MidiServiceStatus.h"
#include "services/RealTimeMidiPorts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace midiservice;

namespace
{

// Each test gets a fresh virtual rig with MIDI started and a ports view built on its connection.
class RealTimeMidiPortsTest : public ::testing::Test, protected VirtualMidiRig
{
  protected:
    void SetUp() override
    {
        // If startMidi fails fatally, SetUp returns here, so no ports view is built over a
        // connection that never started.
        ASSERT_NO_FATAL_FAILURE(startMidi());
        ports = std::make_unique<RealTimeMidiPorts>(*connection);
    }

    void TearDown() override
    {
        // The ports view goes first, before the MIDI it was built on is stopped, the reverse of
        // SetUp's order.
        ports.reset();
        stopMidi();
    }

    std::unique_ptr<RealTimeMidiPorts> ports;
};

TEST_F(RealTimeMidiPortsTest, PortsAndTheirInstancesAreTheConnections)
{
    ASSERT_EQ(ports->portCount(), connection->portCount());
    ASSERT_EQ(ports->portCount(), 2);
    // Port -1 answers the connection's output instance; ports 0 and 1 answer its application
    // instances by index.
    EXPECT_EQ(ports->instanceForPort(-1), connection->outputInstance());
    EXPECT_EQ(ports->instanceForPort(0), connection->applicationInstance(0));
    EXPECT_EQ(ports->instanceForPort(1), connection->applicationInstance(1));
    // The names as the service lists them (blank-padded), in port order.
    const std::vector<std::string> names = ports->portInstanceNames();
    ASSERT_EQ(names.size(), 2u);
    // Only the expected names' lengths are compared (20 and 16 characters), so the padding after
    // them does not matter.
    EXPECT_EQ(names[0].substr(0, 20), "MPU Virtual Loopback");
    EXPECT_EQ(names[1].substr(0, 16), "MPU Virtual Sink");
    EXPECT_EQ(ports->hardwareInstanceFor(connection->applicationInstance(1)), service->sinkInstance());
}

TEST_F(RealTimeMidiPortsTest, MessagesGoOutAtOnceAndAnEmptySendSendsNothing)
{
    // Two program changes (status 0xC3, data1 12 and 13) to one instance, which the service must
    // emit as two bytes each, in order.
    MidiMessage messages[2];
    messages[0].instance = connection->applicationInstance(1);
    messages[0].status = 0xC3;
    messages[0].data1 = 12;
    messages[1] = messages[0];
    messages[1].data1 = 13;
    service->clearEmitted();
    EXPECT_EQ(ports->sendNow(messages, 2), 0);
    ASSERT_EQ(service->emitted().size(), 2u);
    EXPECT_EQ(service->emitted()[0].bytes, (std::vector<std::uint8_t>{0xC3, 12}));
    EXPECT_EQ(service->emitted()[1].bytes, (std::vector<std::uint8_t>{0xC3, 13}));

    service->clearEmitted();
    // A zero count and a null array both return 0 without emitting.
    EXPECT_EQ(ports->sendNow(messages, 0), 0);
    EXPECT_EQ(ports->sendNow(nullptr, 3), 0);
    EXPECT_TRUE(service->emitted().empty());
}

TEST_F(RealTimeMidiPortsTest, TheVersionAnswersTheServicesStatus)
{
    std::string text = "unchanged";
    EXPECT_EQ(ports->version(text), 0);
    EXPECT_NE(text, "unchanged");

    // With Version forced to fail, version returns that status and leaves its text as it was.
    service->injectStatus(Operation::Version, kInternalError);
    std::string failed = "unchanged";
    EXPECT_EQ(ports->version(failed), kInternalError);
    EXPECT_EQ(failed, "unchanged");
}

} // namespace
