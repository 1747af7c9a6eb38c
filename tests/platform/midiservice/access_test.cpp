// The process-wide service: which backend opens, and the test hook that replaces it.
#include "platform/midiservice/BackendFactory.h"
#include "platform/midiservice/MidiServiceAccess.h"
#include "platform/midiservice/service_test_support.h"

#include <cstring>
#include <string>

using namespace midiservice;

namespace
{

TEST(ServiceAccess, TheTestEnvironmentOpensTheVirtualBackend)
{
    // The tests run with ARVELO_MIDI_BACKEND=virtual.
    const char* forced = std::getenv("ARVELO_MIDI_BACKEND");
    if (forced == nullptr || std::strcmp(forced, "virtual") != 0)
        GTEST_SKIP() << "ARVELO_MIDI_BACKEND is not \"virtual\"";
    EXPECT_STREQ(midiService().backendName(), "virtual");
    EXPECT_EQ(&midiService(), &midiService()); // opened once
}

TEST(ServiceAccess, AnInstalledServiceIsUsedForItsScopeAndThePreviousOneComesBack)
{
    MidiService& before = midiService();
    auto mine = std::make_shared<VirtualMidiService>(servicetest::virtualClock(42));
    {
        ScopedMidiService scope(mine);
        EXPECT_EQ(&midiService(), mine.get());
        EXPECT_EQ(midiService().now(), 42u);
    }
    EXPECT_EQ(&midiService(), &before);
}

// The result holds on every machine, whichever ports it has (an ALSA sequencer, a JACK server
// running or neither): the named virtual backend is always the virtual one, and a name that is
// no backend's is taken as no name at all.
TEST(ServiceAccess, AnUnknownBackendNameChoosesAsIfNoneWereNamed)
{
    EXPECT_STREQ(openBackend("virtual")->backendName(), "virtual");
    const std::string automatic = openBackend("")->backendName();
    EXPECT_EQ(openBackend("no such thing")->backendName(), automatic);
}

} // namespace
