// Routing through instances and links of the virtual service.
#include "platform/midiservice/service_test_support.h"

using namespace midiservice;
using namespace servicetest;

namespace
{

// Each test gets a fresh service on the virtual clock; the members are initialised in declaration
// order, so `service` must stay above `loop` and `sink`, which read their ids from it.
class ServiceLinks : public ::testing::Test
{
  protected:
    VirtualMidiService service{virtualClock()};
    std::uint32_t loop = service.loopbackInstance();
    std::uint32_t sink = service.sinkInstance();
};

// Before any application is created the list holds just the two ports, loopback first; only the
// loopback has an input, so the sink shows the output attribute alone.
TEST_F(ServiceLinks, VirtualPortsAreHardwareInstancesNamedForPorts)
{
    std::uint32_t count = 0;
    ASSERT_EQ(service.instanceCount(&count), kOk);
    ASSERT_EQ(count, 2u);
    std::vector<InstanceEntry> entries(count);
    ASSERT_EQ(service.instanceList(count, entries.data()), kOk);
    EXPECT_STREQ(entries[0].name, "MPU Virtual Loopback");
    EXPECT_EQ(entries[0].id, loop);
    EXPECT_EQ(entries[0].attributes, kAttributeInput | kAttributeOutput);
    EXPECT_STREQ(entries[1].name, "MPU Virtual Sink");
    EXPECT_EQ(entries[1].id, sink);
    EXPECT_EQ(entries[1].attributes, kAttributeOutput);
}

// An application instance is listed after both ports, so with none before it the first one lands
// at index 2.
TEST_F(ServiceLinks, ApplicationInstancesFollowThePortsInTheList)
{
    std::uint32_t app = createApp(service, "Application Instance 1");
    std::uint32_t count = 0;
    ASSERT_EQ(service.instanceCount(&count), kOk);
    ASSERT_EQ(count, 3u);
    std::vector<InstanceEntry> entries(count);
    ASSERT_EQ(service.instanceList(count, entries.data()), kOk);
    EXPECT_EQ(entries[2].id, app);
    EXPECT_STREQ(entries[2].name, "Application Instance 1");
}

// The sink only needs its output enabled to emit. The loopback is enabled both ways but not
// linked, so it shows that enabling alone routes nothing.
TEST_F(ServiceLinks, AMessageReachesEveryInstanceLinkedFromItsSender)
{
    enableBoth(service, loop);
    ASSERT_EQ(service.enableInstance(sink, kDirectionOutput), kOk);
    std::uint32_t app = createApp(service, "app");
    std::uint32_t listener = createApp(service, "listener");
    ASSERT_EQ(service.addLink(app, sink, 0), kOk);
    ASSERT_EQ(service.addLink(app, listener, 0), kOk);

    ASSERT_EQ(send(service, {noteOn(app, 60)}), kOk);

    EXPECT_EQ(emittedNotes(service, sink), std::vector<int>{60});
    EXPECT_TRUE(emittedNotes(service, loop).empty()); // not linked
    auto got = receive(service, listener);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].instance, app);
    EXPECT_EQ(got[0].status, 0x90);
    EXPECT_EQ(got[0].data1, 60);
    // The clock was never moved, so the delivery stamp equals the current time.
    EXPECT_EQ(got[0].time, service.now());
    EXPECT_EQ(service.keptMessages(app), 0u); // the sender keeps nothing of its own
}

// Two hops: app to loopback (emitted), then the loopback's input back to app through the reverse
// link. A route that only emits would leave `got` empty.
TEST_F(ServiceLinks, TheLoopbackBringsItsOutputBackToTheInstancesLinkedFromIt)
{
    enableBoth(service, loop);
    std::uint32_t app = createApp(service, "app");
    ASSERT_EQ(service.addLink(app, loop, 0), kOk);
    ASSERT_EQ(service.addLink(loop, app, 0), kOk);

    ASSERT_EQ(send(service, {noteOn(app, 61), Message{app, 0, 0, 0xC3, 7, 0, 0}}), kOk);

    auto got = receive(service, app);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].instance, loop); // as it came in on the port
    EXPECT_EQ(got[0].data1, 61);
    EXPECT_EQ(got[1].status, 0xC3);
    EXPECT_EQ(got[1].data1, 7);
    ASSERT_EQ(service.emitted().size(), 2u);
    // The record carries a data2 of 0, but a program change is emitted as two bytes, not three.
    EXPECT_EQ(service.emitted()[1].bytes, (std::vector<std::uint8_t>{0xC3, 7})); // two bytes, as MIDI has it
}

// The four notes trace: 1 is dropped with the output off; 2 is emitted but dropped at the disabled
// input; 3 is emitted and received; 4 is dropped with the output off again.
TEST_F(ServiceLinks, APortWorksOnlyInTheDirectionsItIsEnabledIn)
{
    std::uint32_t app = createApp(service, "app");
    ASSERT_EQ(service.addLink(app, loop, 0), kOk);
    ASSERT_EQ(service.addLink(loop, app, 0), kOk);

    ASSERT_EQ(send(service, {noteOn(app, 1)}), kOk); // not enabled yet: dropped
    ASSERT_EQ(service.enableInstance(loop, kDirectionOutput), kOk);
    ASSERT_EQ(send(service, {noteOn(app, 2)}), kOk); // emitted, but the input is off
    ASSERT_EQ(service.enableInstance(loop, kDirectionInput), kOk);
    ASSERT_EQ(send(service, {noteOn(app, 3)}), kOk);
    ASSERT_EQ(service.disableInstance(loop, kDirectionOutput), kOk);
    ASSERT_EQ(send(service, {noteOn(app, 4)}), kOk);

    EXPECT_EQ(emittedNotes(service, loop), (std::vector<int>{2, 3}));
    auto got = receive(service, app);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data1, 3);
    // Notes 1, 2 and 4 make the three drops, so a drop counts both at the output and at the input
    // side.
    EXPECT_EQ(service.droppedMessages(), 3u);
}

// Both applications linked from the port get the same records with the same stamps. The clock here
// starts at 1000, so 250 later is 1250 and the next byte 1251.
TEST_F(ServiceLinks, InputPlayedIntoAPortIsStampedWithTheServiceClock)
{
    enableBoth(service, loop);
    std::uint32_t first = createApp(service, "first");
    std::uint32_t second = createApp(service, "second");
    ASSERT_EQ(service.addLink(loop, first, 0), kOk);
    ASSERT_EQ(service.addLink(loop, second, 0), kOk);
    service.advanceClock(250);

    ASSERT_EQ(service.playInto(loop, {0xB0, 7, 90}), kOk);
    service.advanceClock(1);
    // A single status byte such as a clock tick is accepted as a whole message.
    ASSERT_EQ(service.playInto(loop, {0xF8}), kOk);

    for (std::uint32_t app : {first, second}) {
        auto got = receive(service, app);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].time, 1250u);
        EXPECT_EQ(got[0].status, 0xB0);
        EXPECT_EQ(got[0].data2, 90);
        EXPECT_EQ(got[1].time, 1251u);
        EXPECT_EQ(got[1].status, 0xF8);
    }
}

// Each of the three rejected inputs counts once as dropped, and none of them is kept for the
// linked application.
TEST_F(ServiceLinks, InputThatARecordCannotCarryIsDropped)
{
    enableBoth(service, loop);
    std::uint32_t app = createApp(service, "app");
    ASSERT_EQ(service.addLink(loop, app, 0), kOk);
    service.playInto(loop, {0xF0, 0x7E, 0xF7}); // system exclusive
    service.playInto(loop, {0x90, 60});         // cut short
    service.playInto(loop, {0x40});             // a data byte
    EXPECT_EQ(service.keptMessages(app), 0u);
    EXPECT_EQ(service.droppedMessages(), 3u);
}

// The loopback is enabled and linked, yet nothing is emitted, while the application link still
// delivers the record.
TEST_F(ServiceLinks, ARecordThatIsNoMidiMessageReachesApplicationsButNoPort)
{
    enableBoth(service, loop);
    std::uint32_t app = createApp(service, "app");
    std::uint32_t listener = createApp(service, "listener");
    ASSERT_EQ(service.addLink(app, loop, 0), kOk);
    ASSERT_EQ(service.addLink(app, listener, 0), kOk);
    ASSERT_EQ(send(service, {Message{app, 0, 0, 0x00, 0, 0, 0}}), kOk); // the all-zero wake-up
    EXPECT_TRUE(service.emitted().empty());
    EXPECT_EQ(receive(service, listener).size(), 1u);
}

// The first note goes out before the link is removed, so exactly one note reaches the sink.
TEST_F(ServiceLinks, RemovingALinkStopsTheRoute)
{
    ASSERT_EQ(service.enableInstance(sink, kDirectionOutput), kOk);
    std::uint32_t app = createApp(service, "app");
    ASSERT_EQ(service.addLink(app, sink, 0), kOk);
    ASSERT_EQ(send(service, {noteOn(app, 1)}), kOk);
    ASSERT_EQ(service.removeLink(app, sink, 0), kOk);
    ASSERT_EQ(send(service, {noteOn(app, 2)}), kOk);
    EXPECT_EQ(emittedNotes(service, sink), std::vector<int>{1});
}

// A deleted id gives kInvalidInstance, while a live id with no link gives kLinkNotFound. This
// tells the two refusals apart.
TEST_F(ServiceLinks, DeletingAnInstanceRemovesTheLinksToIt)
{
    std::uint32_t app = createApp(service, "app");
    std::uint32_t gone = createApp(service, "gone");
    ASSERT_EQ(service.addLink(app, gone, 0), kOk);
    ASSERT_EQ(service.deleteInstance(gone), kOk);
    ASSERT_EQ(send(service, {noteOn(app, 1)}), kOk);
    EXPECT_EQ(service.removeLink(app, gone, 0), kInvalidInstance);
    std::uint32_t again = createApp(service, "gone"); // the name is free again
    EXPECT_NE(again, gone);                           // ids are never reused
    EXPECT_EQ(service.removeLink(app, again, 0), kLinkNotFound);
}

// The link app to sink added first makes the "twice" case a duplicate. "remove absent" asks for
// the reverse direction, sink to app, so links are directed.
TEST_F(ServiceLinks, LinkRequestsTheServiceRefuses)
{
    std::uint32_t app = createApp(service, "app");
    ASSERT_EQ(service.addLink(app, sink, 0), kOk);
    // Each case names a member of MidiService, called through the VirtualMidiService object. The
    // ids 999 and 0 belong to no instance in this fixture.
    struct Case {
        const char* what;
        int (MidiService::*operation)(std::uint32_t, std::uint32_t, std::uint32_t);
        std::uint32_t from, to, flags;
        int status;
    } cases[] = {
        {"twice", &MidiService::addLink, app, sink, 0, kLinkExists},
        {"to itself", &MidiService::addLink, app, app, 0, kInvalidParameter},
        {"with flags", &MidiService::addLink, sink, app, 1, kInvalidParameter},
        {"from nothing", &MidiService::addLink, 999, app, 0, kInvalidInstance},
        {"to nothing", &MidiService::addLink, app, 0, 0, kInvalidInstance},
        {"remove absent", &MidiService::removeLink, sink, app, 0, kLinkNotFound},
        {"remove unknown", &MidiService::removeLink, app, 999, 0, kInvalidInstance},
    };
    // Streaming `what` into the expectation names the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ((service.*c.operation)(c.from, c.to, c.flags), c.status) << c.what;
}

} // namespace
