// Instances that windows create beside the connection's own, on the virtual service.
#include "midi/IRealTimeMidi.h"
#include "platform/midiservice/MidiServiceAccess.h"
#include "platform/midiservice/MidiServiceStatus.h"
#include "platform/midiservice/VirtualMidiService.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{

TEST(RealTimeMidiInstances, WindowsOpenedInTheSameSecondEachGetAnInstance)
{
    auto service = std::make_shared<midiservice::VirtualMidiService>();
    midiservice::ScopedMidiService scope(service);
    IRealTimeMidi midi;
    ASSERT_EQ(midi.enableHardware(), 0);
    // The connection names its own instances by the seconds of start-up; windows opened right
    // after it, and one after another, must not be refused for a name in use.
    ASSERT_EQ(midi.createInstances(), 0);
    std::set<std::uint32_t> made;
    for (int i = 0; i < 12; ++i) {
        std::uint32_t own = 0;
        ASSERT_EQ(midi.createInstance(&own), 0) << i;
        EXPECT_TRUE(made.insert(own).second);
    }
    for (std::uint32_t own : made)
        EXPECT_EQ(service->deleteInstance(own), midiservice::kOk);
}

} // namespace
