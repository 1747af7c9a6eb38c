// A track's port as the real-time MIDI connection resolves it: the instances behind the ports,
// the names shown for them, and what a track sends through the connection's sender.
#include "engine/ConnectionPorts.h"
#include "engine/ConnectionSender.h"
#include "engine_test_support.h"
#include "model/IMidiTrack.h"
#include "model/PlayList.h"
#include "model/TrackProperties.h"
#include "platform/IProfile.h"
#include "support/TempFolder.h"
#include "support/VirtualMidiRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cp = connectionports;
namespace tp = trackproperties;
using namespace enginetest;

namespace
{

// A connection over a virtual service with three ports and one instance between them that is no
// port, started as the main window starts it.
class PortRig : public InTempFolder, protected VirtualMidiRig
{
  protected:
    PortRig() : InTempFolder("arvelo-ports") {}
    void SetUp() override
    {
        InTempFolder::SetUp();
        VirtualMidiSetup setup;
        setup.ports = {{"MPU Alpha", midiservice::kAttributeInput | midiservice::kAttributeOutput, false},
                       {"Synth Without Port", midiservice::kAttributeOutput, false},
                       {"MPU Beta", midiservice::kAttributeInput | midiservice::kAttributeOutput, false},
                       {"MPU Gamma", midiservice::kAttributeOutput, false}};
        setup.output = "MPU Beta";
        ASSERT_NO_FATAL_FAILURE(startMidi(setup));
    }
    void TearDown() override
    {
        stopMidi();
        InTempFolder::TearDown();
    }
};

TEST_F(PortRig, NamesFollowThePortsNotTheInstanceList)
{
    ASSERT_EQ(connection->portCount(), 3);
    const std::vector<std::string> names = cp::portDisplayNames(*connection, nullptr);
    EXPECT_EQ(names, (std::vector<std::string>{"MPU Alpha", "MPU Beta", "MPU Gamma"}));
}

TEST_F(PortRig, TheUsersNamesFromThePortsApplicationReplaceTheInstanceNames)
{
    IProfile profile("SEQUENCE.INI");
    profile.addOrReplaceElementWithKey(tp::paddedInstanceName("MPU Gamma"), "Drum machine", "Ports");
    // Unpadded keys are not the profile's form; a number is no name.
    profile.addOrReplaceElementWithKey("MPU Alpha", "not padded", "Ports");
    profile.addOrReplaceElementWithKey(tp::paddedInstanceName("MPU Beta"), 3, "Ports");
    const std::vector<std::string> names = cp::portDisplayNames(*connection, &profile);
    EXPECT_EQ(names, (std::vector<std::string>{"MPU Alpha", "MPU Beta", "Drum machine"}));
}

// The port map writes a row the user left unnamed with an empty name: the port keeps its own.
TEST_F(PortRig, AnEmptyOrBlankNameFromThePortMapIsNoName)
{
    IProfile profile("SEQUENCE.INI");
    profile.addOrReplaceElementWithKey(tp::paddedInstanceName("MPU Alpha"), std::string(), "Ports");
    profile.addOrReplaceElementWithKey(tp::paddedInstanceName("MPU Beta"), std::string("   "), "Ports");
    profile.addOrReplaceElementWithKey(tp::paddedInstanceName("MPU Gamma"), std::string(" Drums"), "Ports");
    const std::vector<std::string> names = cp::portDisplayNames(*connection, &profile);
    EXPECT_EQ(names, (std::vector<std::string>{"MPU Alpha", "MPU Beta", " Drums"}));
}

TEST_F(PortRig, PreviewsGoToThePortOrToTheDefaultOutput)
{
    struct Case {
        int port;
        std::size_t hardwareIndex; // in the options' port order
    };
    const Case cases[] = {{-1, 2}, {0, 0}, {1, 2}, {2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        service->clearEmitted();
        const std::uint32_t instance = cp::instanceForPort(*connection, c.port);
        ASSERT_NE(instance, 0u);
        EXPECT_EQ(cp::sendAtOnce(*connection, tp::programChangeMessage(instance, 3, 10)), 0);
        const auto emitted = service->emitted();
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_EQ(emitted[0].instance, service->portInstance(c.hardwareIndex));
        EXPECT_EQ(emitted[0].bytes, (std::vector<std::uint8_t>{0xC3, 10}));
    }
    // No fourth port: a track set to it (as songs from elsewhere are) plays to the default output.
    EXPECT_EQ(cp::instanceForPort(*connection, 3), cp::instanceForPort(*connection, -1));
    EXPECT_EQ(cp::instanceForPort(*connection, 127), cp::instanceForPort(*connection, -1));
}

// The play list names a port's own instance and leaves the default output (-1, or a port with
// nothing behind it, as songs from elsewhere carry) to the output chosen when a message goes out.
TEST_F(PortRig, APlayListNamesThePortsInstanceOrNone)
{
    const std::uint32_t none = 0;
    const struct {
        int port;
        std::uint32_t instance;
    } cases[] = {{-1, none},
                 {0, connection->applicationInstance(0)},
                 {2, connection->applicationInstance(2)},
                 {3, none},
                 {127, none}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        IMidiTrack track(2, 480);
        track.addEvent(CEvent(0, CEvent::Channel, {0x90, 60, 100}));
        track.setPort(c.port);
        PlayList list(track);
        list.build(cp::playListInstance(*connection, track.port()));
        EXPECT_EQ(list.messages().firstElement().instance, c.instance);
    }
}

TEST(TrackSender, PlayEventSendsOneMessageOnTheTracksPort)
{
    VirtualMidiRig rig;
    VirtualMidiSetup noOutput;
    noOutput.output.clear();
    ASSERT_NO_FATAL_FAILURE(rig.startMidi(noOutput));
    IRealTimeMidi& midi = *rig.connection;
    midiservice::VirtualMidiService* service = rig.service.get();
    ConnectionSender sender(midi);

    IMidiTrack track(2, 480);
    track.addEvent(CEvent(0, CEvent::Channel, {0x90, 61, 100}));
    track.addEvent(CEvent(100, CEvent::Meta, {0x51, 0x03, 0x07, 0xA1, 0x20}));
    track.setPort(1);
    track.playEvent(1, sender);
    track.setPort(0);
    track.playEvent(1, sender);
    track.playEvent(0, sender); // no such event: nothing sent
    track.playEvent(3, sender);

    std::vector<midiservice::EmittedMessage> emitted = service->emitted();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0].instance, service->sinkInstance());
    EXPECT_EQ(emitted[1].instance, service->loopbackInstance());
    EXPECT_EQ(emitted[0].bytes, (std::vector<std::uint8_t>{0x90, 61, 100}));

    // The default port goes out on the output selected when it is played; a port outside the
    // eight slots goes there too rather than reading past the table.
    ASSERT_EQ(midi.selectOutputPort("MPU Virtual Loopback"), 0);
    EXPECT_EQ(cp::instanceForPort(midi, -1), midi.outputInstance());
    for (const int port : {-1, 8}) {
        SCOPED_TRACE(port);
        track.setPort(port);
        service->clearEmitted();
        track.playEvent(1, sender);
        emitted = service->emitted();
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_EQ(emitted[0].instance, service->loopbackInstance());
    }
}

// The engine's reset builds every play list again, naming the instance behind each track's port: a
// track read from a file before the connection's instances existed plays on its own port from then
// on.
TEST(TrackSender, TheEnginesResetResolvesThePortsOfItsTracks)
{
    Rig rig;
    rig.addTrack(-1, {});
    IMidiTrack& track = rig.addTrack(1, {note(0, 0x91, 62, 100), note(100, 0x81, 62, 0)});
    track.setPort(0); // the loopback port
    IMidiTimerServices& front = rig.makeFront();
    front.reset();
    // The play list names the port's instance.
    EXPECT_EQ(front.playLists()[1].messages().firstElement().instance,
              rig.connection->applicationInstance(0));
    front.play();
    rig.cycles(200);
    const std::vector<Out> sent = rig.sentWith({0x91, 0x81});
    ASSERT_EQ(sent.size(), 2u);
    for (const Out& out : sent)
        EXPECT_EQ(out.port, rig.loopbackPort());
    front.stop();
}

} // namespace
