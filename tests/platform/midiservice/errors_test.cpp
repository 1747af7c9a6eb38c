// Statuses of the service: injected ones on every operation, and the refusals of its own.
#include "platform/midiservice/service_test_support.h"

#include <cstring>
#include <functional>

using namespace midiservice;
using namespace servicetest;

namespace
{

// Each test starts with a service on the virtual clock and two application instances, app and
// other.
class ServiceErrors : public ::testing::Test
{
  protected:
    ServiceErrors()
    {
        app = createApp(service, "app");
        other = createApp(service, "other");
    }

    // On this clock now() reads 1000 until it is advanced, as the checks after the injected
    // statuses show.
    VirtualMidiService service{virtualClock()};
    std::uint32_t app = 0;
    std::uint32_t other = 0;
};

TEST_F(ServiceErrors, AnInjectedStatusIsReturnedByItsOperationAndActsOnNothing)
{
    std::uint32_t word = 0;
    std::vector<ClassEntry> classes(2);
    std::vector<InstanceEntry> instances(2);
    Message message = noteOn(app, 60);
    // A sysex record is a 12-byte header whose first 4 bytes hold the sending instance, followed
    // by the message; here that makes 15 bytes.
    std::vector<std::uint8_t> sysex = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x7E, 0xF7};
    std::memcpy(sysex.data(), &app, 4);
    SetupRecord setup;
    std::vector<Message> buffer(4);
    // Set back to 64 before each receive, so a result of 0 shows that the failed call wrote it.
    std::uint32_t size = 64;
    struct Case {
        Operation operation;
        std::function<int()> call;
    } cases[] = {
        {Operation::AddLink, [&] { return service.addLink(app, other, 0); }},
        {Operation::CreateInstance,
         [&] { return service.createInstance(kApplicationClassId, &word, "new"); }},
        {Operation::DeleteInstance, [&] { return service.deleteInstance(other); }},
        {Operation::DisableInstance, [&] { return service.disableInstance(app, kDirectionInput); }},
        {Operation::EnableInstance,
         [&] { return service.enableInstance(service.sinkInstance(), kDirectionOutput); }},
        {Operation::ClassList, [&] { return service.classList(2, classes.data()); }},
        {Operation::InstanceList, [&] { return service.instanceList(2, instances.data()); }},
        {Operation::ClassCount, [&] { return service.classCount(&word); }},
        {Operation::InstanceCount, [&] { return service.instanceCount(&word); }},
        {Operation::Version, [&] { return service.version(&word); }},
        {Operation::RemoveLink, [&] { return service.removeLink(app, other, 0); }},
        {Operation::Receive,
         [&] {
             size = 64;
             return service.receive(app, buffer.data(), &size);
         }},
        {Operation::SendMessages, [&] { return service.sendMessages(&message, 1); }},
        {Operation::SendSysex, [&] { return service.sendSysex(sysex.data(), 15); }},
        {Operation::Setup, [&] { return service.setup(&setup); }},
        {Operation::Timer, [&] { return service.timer(kTimerStart); }},
        {Operation::Pace, [&] { return service.pace(5); }},
    };
    // There are 17 cases, so the codes run from 7001 to 7017 with each operation getting a
    // different one; a status that leaked from another operation would then show up as a mismatch.
    int code = 7001;
    for (const Case& c : cases) {
        // With no count given, the status is used up by this one call, so the checks after the
        // loop run normally.
        service.injectStatus(c.operation, code);
        EXPECT_EQ(c.call(), code) << "operation " << static_cast<int>(c.operation);
        code = code == 7018 ? 7001 : code + 1;
    }
    // Nothing happened: the instance still exists, no link was made, the clock did not move.
    EXPECT_EQ(service.removeLink(app, other, 0), kLinkNotFound);
    EXPECT_EQ(service.deleteInstance(other), kOk);
    // The injected Timer and Pace left the clock at 1000.
    EXPECT_EQ(service.now(), 1000u);
    EXPECT_EQ(size, 0u);
}

TEST_F(ServiceErrors, AnInjectedStatusLastsForTheCallsAskedFor)
{
    std::uint32_t version = 0;
    // A count of 2 fails the next two calls; the third works and fills in the version.
    service.injectStatus(Operation::Version, kInternalError, 2);
    EXPECT_EQ(service.version(&version), kInternalError);
    EXPECT_EQ(service.version(&version), kInternalError);
    EXPECT_EQ(service.version(&version), kOk);
    EXPECT_EQ(version, kServiceVersion);

    // A count of -1 lasts until clearInjectedStatuses is called.
    service.injectStatus(Operation::Timer, kResourceNotAvailable, -1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(service.timer(kTimerStart), kResourceNotAvailable);
    service.clearInjectedStatuses();
    EXPECT_EQ(service.timer(kTimerStart), kOk);
}

TEST_F(ServiceErrors, InstanceRequestsTheServiceRefuses)
{
    std::uint32_t word = 0;
    std::uint32_t loop = service.loopbackInstance();
    std::uint32_t sink = service.sinkInstance();
    struct Case {
        const char* what;
        std::function<int()> call;
        int status;
    } cases[] = {
        {"a taken name", [&] { return service.createInstance(kApplicationClassId, &word, "app"); },
         kDuplicateInstanceName},
        {"a port's name",
         [&] { return service.createInstance(kApplicationClassId, &word, "MPU Virtual Sink"); },
         kDuplicateInstanceName},
        {"the hardware class", [&] { return service.createInstance(kHardwareClassId, &word, "x"); },
         kInvalidClass},
        {"no word", [&] { return service.createInstance(kApplicationClassId, nullptr, "x"); },
         kInvalidParameter},
        {"no name", [&] { return service.createInstance(kApplicationClassId, &word, nullptr); },
         kInvalidParameter},
        {"deleting a port", [&] { return service.deleteInstance(loop); }, kNotApplicationInstance},
        {"deleting nothing", [&] { return service.deleteInstance(4242); }, kInvalidInstance},
        {"direction 3", [&] { return service.enableInstance(loop, 3); }, kInvalidParameter},
        {"disable direction 0", [&] { return service.disableInstance(loop, 0); }, kInvalidParameter},
        {"input of an output-only port", [&] { return service.enableInstance(sink, kDirectionInput); },
         kCanOnlyReceive},
        {"enable nothing", [&] { return service.enableInstance(4242, kDirectionInput); }, kInvalidInstance},
        {"timer request 3", [&] { return service.timer(3); }, kInvalidParameter},
        {"send from nothing", [&] { return send(service, {noteOn(4242, 1)}); }, kInvalidInstance},
        {"no version word", [&] { return service.version(nullptr); }, kInvalidParameter},
        {"no count word", [&] { return service.instanceCount(nullptr); }, kInvalidParameter},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.status) << c.what;
}

TEST(ServicePortDirections, APortThatOnlySendsCannotBeEnabledForOutput)
{
    VirtualMidiService::Options options = virtualClock();
    // The port has only the input attribute, so enabling it for output is refused while enabling
    // it for input works.
    options.ports = {{"MPU Keyboard", kAttributeInput, false}};
    VirtualMidiService service(options);
    std::uint32_t keyboard = service.portInstance(0);
    EXPECT_EQ(service.enableInstance(keyboard, kDirectionOutput), kCanOnlySend);
    EXPECT_EQ(service.enableInstance(keyboard, kDirectionInput), kOk);
}

// Entries as constructed carry a length the service accepts, since the shorter lists below
// succeed; changing the length word of any one entry, even the last, fails the whole call.
TEST_F(ServiceErrors, AListCallChecksTheLengthWordOfEveryEntry)
{
    std::vector<InstanceEntry> entries(3);
    entries[2].length = 48;
    EXPECT_EQ(service.instanceList(3, entries.data()), kInvalidParameter);
    std::vector<ClassEntry> classes(2);
    classes[1].length = 52;
    EXPECT_EQ(service.classList(2, classes.data()), kInvalidParameter);
    SetupRecord setup;
    setup.length = 28;
    EXPECT_EQ(service.setup(&setup), kInvalidParameter);
}

TEST_F(ServiceErrors, AShortListCallFillsWhatItWasGivenRoomFor)
{
    // Room for one entry gets the first instance, the loopback.
    std::vector<InstanceEntry> entries(1);
    ASSERT_EQ(service.instanceList(1, entries.data()), kOk);
    EXPECT_EQ(entries[0].id, service.loopbackInstance());
    std::vector<ClassEntry> classes(3);
    ASSERT_EQ(service.classList(3, classes.data()), kOk);
    EXPECT_STREQ(classes[0].name, "Application Class");
    EXPECT_EQ(classes[0].id, kApplicationClassId);
    // Only two classes exist, so the third entry is left with id 0.
    EXPECT_EQ(classes[2].id, 0u); // only two classes
}

TEST_F(ServiceErrors, TooManyApplicationInstances)
{
    std::uint32_t word = 0;
    // The fixture already made two instances, so this loop fills the table up to
    // kMaxApplicationInstances.
    for (std::size_t i = 2; i < kMaxApplicationInstances; ++i)
        ASSERT_EQ(service.createInstance(kApplicationClassId, &word, ("i" + std::to_string(i)).c_str()), kOk);
    EXPECT_EQ(service.createInstance(kApplicationClassId, &word, "one more"), kResourceNotAvailable);
    // word still holds the id from the last create that succeeded, so deleting it frees one slot
    // for the retry.
    ASSERT_EQ(service.deleteInstance(word), kOk);
    EXPECT_EQ(service.createInstance(kApplicationClassId, &word, "one more"), kOk);
}

TEST_F(ServiceErrors, APortThatVanishedTurnsIntoErrorsNotACrash)
{
    std::uint32_t loop = service.loopbackInstance();
    enableBoth(service, loop);
    ASSERT_EQ(service.addLink(app, loop, 0), kOk);
    ASSERT_EQ(service.addLink(loop, app, 0), kOk);
    // Due at 1005 while the clock reads 1000, so it is still held when the port is unplugged.
    ASSERT_EQ(send(service, {noteOn(app, 1, 1005)}), kOk); // held across the unplug

    service.unplug(loop);

    EXPECT_EQ(service.enableInstance(loop, kDirectionOutput), kPortVanished);
    EXPECT_EQ(service.disableInstance(loop, kDirectionOutput), kPortVanished);
    EXPECT_EQ(service.addLink(other, loop, 0), kPortVanished);
    EXPECT_EQ(send(service, {noteOn(loop, 1)}), kPortVanished);
    EXPECT_EQ(send(service, {noteOn(app, 2)}), kOk); // the application instance still works
    // The clock passes 1005 and nothing goes out: the held note is dropped together with the port.
    service.advanceClock(10);
    EXPECT_TRUE(service.emitted().empty());
    // Input played into the vanished port is accepted, but nothing reaches app.
    EXPECT_EQ(service.playInto(loop, {0x90, 1, 1}), kOk);
    EXPECT_EQ(service.keptMessages(app), 0u);
    std::uint32_t count = 0;
    ASSERT_EQ(service.instanceCount(&count), kOk);
    EXPECT_EQ(count, 3u);                             // the sink and the two application instances
    EXPECT_EQ(service.removeLink(app, loop, 0), kOk); // links to it can still be removed
}

// A valid sysex reaches the sink port but is not kept for the application instance other; bad
// framing and too much length are refused and send nothing.
TEST_F(ServiceErrors, SystemExclusiveIsCheckedAndGoesOnlyToPorts)
{
    std::uint32_t sink = service.sinkInstance();
    ASSERT_EQ(service.enableInstance(sink, kDirectionOutput), kOk);
    ASSERT_EQ(service.addLink(app, sink, 0), kOk);
    ASSERT_EQ(service.addLink(app, other, 0), kOk);
    auto record = [&](std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> data(12, 0);
        std::memcpy(data.data(), &app, 4);
        data.insert(data.end(), bytes.begin(), bytes.end());
        return data;
    };
    auto good = record({0xF0, 0x41, 0x10, 0x42, 0xF7});
    ASSERT_EQ(service.sendSysex(good.data(), static_cast<std::uint32_t>(good.size())), kOk);
    ASSERT_EQ(service.emitted().size(), 1u);
    EXPECT_EQ(service.emitted()[0].bytes, (std::vector<std::uint8_t>{0xF0, 0x41, 0x10, 0x42, 0xF7}));
    EXPECT_EQ(service.keptMessages(other), 0u);

    auto unterminated = record({0xF0, 0x41, 0x10});
    EXPECT_EQ(service.sendSysex(unterminated.data(), static_cast<std::uint32_t>(unterminated.size())),
              kInvalidParameter);
    // Thirteen bytes is the header plus the single 0xF0.
    EXPECT_EQ(service.sendSysex(good.data(), 13), kInvalidParameter); // one byte is no message
    // Correctly framed but one byte over kMaxSysexLength, which yields kSysexTooLong rather than
    // kInvalidParameter.
    std::vector<std::uint8_t> huge(kMaxSysexLength + 1, 0x10);
    huge.front() = 0xF0;
    huge.back() = 0xF7;
    auto tooLong = record(huge);
    EXPECT_EQ(service.sendSysex(tooLong.data(), static_cast<std::uint32_t>(tooLong.size())), kSysexTooLong);
    EXPECT_EQ(service.emitted().size(), 1u);
}

TEST(ServiceStatusNames, EveryServiceCodeHasAName)
{
    // The range 7001 to 7018 matches the codes used for injection above.
    for (int code = 7001; code <= 7018; ++code)
        EXPECT_STRNE(statusName(code), "unknown status") << code;
    EXPECT_STREQ(statusName(-1), "unknown status");
}

} // namespace

// One record the service cannot send costs only itself: the records before and after it in the
// same batch go out, and the batch answers with the status of the refused record.
TEST_F(ServiceErrors, ARefusedRecordCostsNoOtherRecordOfItsBatchItsDelivery)
{
    // A batch of four records with a bad one in second place; the three from app still reach the
    // sink, including the one timed at 1003, and only one message is dropped.
    std::uint32_t sink = service.sinkInstance();
    std::uint32_t loop = service.loopbackInstance();
    ASSERT_EQ(service.enableInstance(sink, kDirectionOutput), kOk);
    enableBoth(service, loop);
    ASSERT_EQ(service.addLink(app, sink, 0), kOk);
    // Disabling other's output makes it the instance that is not enabled in the third case.
    ASSERT_EQ(service.disableInstance(other, kDirectionOutput), kOk);
    service.unplug(loop);
    struct Case {
        const char* what;
        std::uint32_t bad;
        int status;
    } cases[] = {
        {"an unknown instance", 4242, kInvalidInstance},
        {"instance 0", 0, kInvalidInstance},
        {"an instance not enabled for output", other, kInstanceNotEnabled},
        {"a vanished port", loop, kPortVanished},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case being checked.
        SCOPED_TRACE(c.what);
        service.clearEmitted();
        const std::uint64_t dropped = service.droppedMessages();
        EXPECT_EQ(send(service, {noteOn(app, 1), noteOn(c.bad, 2), noteOn(app, 3), noteOn(app, 4, 1003)}),
                  c.status);
        // Moving the clock 5 ms past 1000 brings the note timed at 1003 out.
        service.advanceClock(5);
        EXPECT_EQ(emittedNotes(service, sink), (std::vector<int>{1, 3, 4}));
        EXPECT_EQ(service.droppedMessages(), dropped + 1);
    }
}
