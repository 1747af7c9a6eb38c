// The virtual backend's ports as hardware instances: named by the rule every backend follows.
#include "platform/midiservice/service_test_support.h"

#include <cstring>
#include <string>
#include <vector>

using namespace midiservice;

namespace
{

// Ports whose names meet once cut to 32 characters are told apart as the ALSA and JACK ports are:
// the later ones are numbered, and each keeps its whole name as its full name.
TEST(VirtualPorts, NamesCutAlikeAreNumberedAndKeepTheirWholeNames)
{
    VirtualMidiService::Options options = servicetest::virtualClock();
    options.ports = {{"MPU Roland Sound Canvas SC-88 Part A", kAttributeOutput, false},
                     {"MPU Roland Sound Canvas SC-88 Part B", kAttributeOutput, false},
                     {"MPU Virtual Sink", kAttributeOutput, false},
                     {"MPU Roland Sound Canvas SC-88 Part C", kAttributeInput, false}};
    VirtualMidiService service(options);
    const std::vector<std::string> shown = {"MPU Roland Sound Canvas SC-88 Pa",
                                            "MPU Roland Sound Canvas SC-88 ~2", "MPU Virtual Sink",
                                            "MPU Roland Sound Canvas SC-88 ~3"};
    std::vector<InstanceEntry> entries(options.ports.size());
    ASSERT_EQ(service.instanceList(static_cast<std::uint32_t>(entries.size()), entries.data()), kOk);
    for (std::size_t i = 0; i < options.ports.size(); ++i) {
        SCOPED_TRACE(options.ports[i].name);
        ASSERT_EQ(entries[i].id, service.portInstance(i));
        EXPECT_EQ(std::string(entries[i].name, strnlen(entries[i].name, sizeof entries[i].name)), shown[i]);
        PortState state;
        ASSERT_EQ(service.portState(service.portInstance(i), state), kOk);
        EXPECT_EQ(state.fullName, options.ports[i].name);
        EXPECT_EQ(entries[i].attributes, options.ports[i].attributes);
    }
}

} // namespace
