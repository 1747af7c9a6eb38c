// The connection to the real-time MIDI service, on the virtual service with a virtual clock.
#include "midi/IRealTimeMidi.h"
#include "platform/midiservice/MidiServiceAccess.h"
#include "platform/midiservice/MidiServiceStatus.h"
#include "platform/midiservice/VirtualMidiService.h"
#include "support/PollUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

using namespace midiservice;

namespace
{

using Ports = std::vector<VirtualMidiService::Port>;

Ports mpuPorts(int count)
{
    Ports ports;
    // Each port is named "MPU Port i", takes both directions, and has false as its third field.
    for (int i = 0; i < count; ++i)
        ports.push_back({"MPU Port " + std::to_string(i), kAttributeInput | kAttributeOutput, false});
    return ports;
}

class RealTimeMidiConnection : public ::testing::Test
{
  protected:
    // The virtual clock starts at 5000 and moves only when a test advances it. The service is
    // installed before the connection is made, so the connection is created against it. Tests may
    // call open again after TearDown.
    void open(Ports ports = VirtualMidiService::defaultPorts())
    {
        VirtualMidiService::Options options;
        options.clock = ClockMode::Virtual;
        options.startTime = 5000;
        options.ports = std::move(ports);
        service = std::make_shared<VirtualMidiService>(options);
        scope = std::make_unique<ScopedMidiService>(service);
        midi = std::make_unique<IRealTimeMidi>();
    }
    // A fatal assertion here only leaves this helper, and the test carries on.
    void startUp()
    {
        ASSERT_EQ(midi->enableHardware(), 0);
        ASSERT_EQ(midi->createInstances(), 0);
        ASSERT_EQ(midi->startTimer(), 0);
        ASSERT_EQ(midi->addLinks(), 0);
    }
    // The name the service holds for an instance.
    std::string nameOf(std::uint32_t id) const
    {
        // The service is asked for the count first and then for a list of that size.
        std::uint32_t count = 0;
        EXPECT_EQ(service->instanceCount(&count), kOk);
        std::vector<InstanceEntry> entries(count);
        EXPECT_EQ(service->instanceList(count, entries.data()), kOk);
        for (const auto& entry : entries)
            if (entry.id == id)
                return std::string(entry.name, strnlen(entry.name, 32));
        // Empty when the service holds no instance with that id.
        return "";
    }
    void TearDown() override
    {
        // The connection goes before the scope, so it is torn down while its service is still
        // installed.
        midi.reset();
        scope.reset();
    }

    std::shared_ptr<VirtualMidiService> service;
    std::unique_ptr<ScopedMidiService> scope;
    std::unique_ptr<IRealTimeMidi> midi;
};

TEST_F(RealTimeMidiConnection, WithoutAnMpuInstanceThereIsNoPort)
{
    open({{"Synth", kAttributeOutput, false}});
    // The only instance here is not named MPU, so it becomes no port and enabling fails.
    EXPECT_EQ(midi->enableHardware(), -1);
    EXPECT_EQ(midi->portCount(), 0);
    EXPECT_EQ(midi->selectOutputPort("Synth"), -1); // nothing to select
    EXPECT_EQ(midi->outputInstance(), 0u);
}

TEST_F(RealTimeMidiConnection, TwoMpuInstancesMakeTwoPortsWithConsecutiveNamesAndFourLinks)
{
    open();
    startUp();
    ASSERT_EQ(midi->portCount(), 2);
    // The default ports come as loopback, then sink, and port slots follow that order.
    EXPECT_EQ(midi->port(0), service->loopbackInstance());
    EXPECT_EQ(midi->port(1), service->sinkInstance());

    std::string first = nameOf(midi->applicationInstance(0));
    std::string second = nameOf(midi->applicationInstance(1));
    ASSERT_EQ(first.size(), 32u);
    // The prefix is 21 characters, so substr(21) starts at the number, and stoul stops at the
    // padding blanks.
    ASSERT_EQ(first.rfind("Application Instance ", 0), 0u);
    EXPECT_EQ(std::stoul(second.substr(21)), std::stoul(first.substr(21)) + 1);
    EXPECT_EQ(nameOf(midi->stopInstance()).rfind("Stop Instance ", 0), 0u);

    // Each link counts as present because removing it succeeds.
    for (int slot = 0; slot < 2; ++slot) { // exactly these four links exist
        std::uint32_t app = midi->applicationInstance(slot);
        std::uint32_t port = midi->port(slot);
        EXPECT_EQ(service->removeLink(port, app, 0), kOk);
        EXPECT_EQ(service->removeLink(app, port, 0), kOk);
    }
    // kLinkNotFound shows there is no link from the Stop Instance to the first application
    // instance.
    EXPECT_EQ(service->removeLink(midi->stopInstance(), midi->applicationInstance(0), 0), kLinkNotFound);
}

TEST(RealTimeMidiInstanceNames, AreFieldsPaddedToThirtyTwoCharacters)
{
    // "Application Instance 5" has 22 characters and gets 10 blanks; "Stop Instance 5" has 15 and
    // gets 17.
    EXPECT_EQ(IRealTimeMidi::applicationInstanceName(5), "Application Instance 5          ");
    EXPECT_EQ(IRealTimeMidi::stopInstanceName(5), "Stop Instance 5                 ");
    EXPECT_EQ(IRealTimeMidi::applicationInstanceName(86399), "Application Instance 86399      ");
}

TEST_F(RealTimeMidiConnection, APortTextWithADescriptionSelectsThatPort)
{
    open();
    startUp();
    // A text that begins with a port name followed by " - " still selects that port. The sink is
    // slot 1, so the output becomes application instance 1.
    EXPECT_EQ(midi->selectOutputPort("MPU Virtual Sink - General MIDI synthesizer"), 0);
    EXPECT_EQ(midi->outputInstance(), midi->applicationInstance(1));
    EXPECT_EQ(midi->selectInputPort("MPU Virtual Loopback"), 0);
    EXPECT_EQ(midi->inputInstance(), midi->applicationInstance(0));
}

TEST_F(RealTimeMidiConnection, NothingMatchingSelectsTheFirstPortOnlyWhenNoneIsSelected)
{
    open();
    startUp();
    // "N/A" matches nothing, and since no input was chosen yet, slot 0 is taken.
    EXPECT_EQ(midi->selectInputPort("N/A"), 0);
    EXPECT_EQ(midi->inputInstance(), midi->applicationInstance(0));
    ASSERT_EQ(midi->selectOutputPort("MPU Virtual Sink"), 0);
    // With an output already chosen, a text that matches nothing fails and changes nothing.
    EXPECT_EQ(midi->selectOutputPort("N/A"), -1);
    EXPECT_EQ(midi->outputInstance(), midi->applicationInstance(1)); // the old one stays
}

TEST_F(RealTimeMidiConnection, AMatchSelectsItsOwnPortWhereverItStandsInTheList)
{
    open({{"Synth", kAttributeOutput, false},
          {"MPU A", kAttributeInput | kAttributeOutput, false},
          {"MPU B", kAttributeOutput, false}});
    startUp();
    // "Synth" holds no slot, so slot 0 is the service's second instance.
    ASSERT_EQ(midi->port(0), service->portInstance(1));
    EXPECT_EQ(midi->selectOutputPort("MPU B"), 0);
    EXPECT_EQ(midi->outputInstance(), midi->applicationInstance(1));
    EXPECT_EQ(midi->selectOutputPort("MPU A - keyboard"), 0);
    EXPECT_EQ(midi->outputInstance(), midi->applicationInstance(0));
    // An instance that is no port matches nothing: the selection stays.
    EXPECT_EQ(midi->selectOutputPort("Synth"), -1);
    EXPECT_EQ(midi->outputInstance(), midi->applicationInstance(0));
}

// A port whose name begins another port's name: the text of the longer one selects its own port,
// however the two stand in the list and whatever follows the name (the blanks of a profile's
// field, a port map name); a text that names no port exactly still selects by the name inside it.
TEST_F(RealTimeMidiConnection, ATextSelectsThePortItNamesExactlyBeforeOneWhoseNameItHolds)
{
    open({{"MPU Synth", kAttributeOutput, false}, {"MPU Synth 2", kAttributeOutput, false}});
    startUp();
    const struct {
        const char* text;
        int slot;
    } cases[] = {
        {"MPU Synth 2", 1},
        {"MPU Synth 2                     ", 1},
        {"MPU Synth 2 - the second synthesizer", 1},
        {"MPU Synth", 0},
        {"MPU Synth - MPU Synth 2", 0},
        {"the MPU Synth 2 on the left", 0}, // inside a text, the first port whose name occurs in it
    };
    for (const auto& c : cases) {
        // Both the return value and the chosen instance are checked, because a failed match can
        // still leave an earlier choice in place.
        EXPECT_EQ(midi->selectOutputPort(c.text), 0) << c.text;
        EXPECT_EQ(midi->outputInstance(), midi->applicationInstance(c.slot)) << c.text;
    }
}

// The full name of a port selects it whatever its shown name, and only a port that can do the
// direction; a full name no port has leaves the selection as it was.
TEST_F(RealTimeMidiConnection, AFullNameSelectsItsPortAndAnUnknownOneLeavesTheSelection)
{
    open({{"MPU Keys", kAttributeInput, false}, {"MPU Synth", kAttributeOutput, false}});
    startUp();
    EXPECT_EQ(midi->portFullName(0), "MPU Keys");
    EXPECT_EQ(midi->portFullName(1), "MPU Synth");
    // An index with no port gives an empty name.
    EXPECT_EQ(midi->portFullName(2), "");
    ASSERT_EQ(midi->selectOutputPortByFullName("MPU Synth"), 0);
    EXPECT_EQ(midi->outputInstance(), midi->applicationInstance(1));
    // A full name selects only a port that can do the direction: "MPU Keys" is input only.
    EXPECT_EQ(midi->selectOutputPortByFullName("MPU Keys"), -1); // it cannot play
    EXPECT_EQ(midi->selectOutputPortByFullName("elsewhere:in"), -1);
    EXPECT_EQ(midi->outputInstance(), midi->applicationInstance(1));
    ASSERT_EQ(midi->selectInputPortByFullName("MPU Keys"), 0);
    EXPECT_EQ(midi->inputInstance(), midi->applicationInstance(0));

    PortState state;
    // portState answers for a port even after it is unplugged, reporting present as false. For an
    // application instance it returns false.
    ASSERT_TRUE(midi->portState(midi->port(1), state));
    EXPECT_EQ(state.fullName, "MPU Synth");
    EXPECT_TRUE(state.present);
    service->unplug(midi->port(1));
    ASSERT_TRUE(midi->portState(midi->port(1), state));
    EXPECT_FALSE(state.present);
    EXPECT_FALSE(midi->portState(midi->applicationInstance(0), state));
}

TEST_F(RealTimeMidiConnection, AnMpuInstanceBeyondTheEightSlotsIsNoPortAndNoMatch)
{
    open(mpuPorts(10));
    startUp();
    // Ten MPU instances exist, but only eight get slots.
    EXPECT_EQ(midi->portCount(), 8);
    EXPECT_EQ(midi->port(7), service->portInstance(7));
    // Slot 8 and index -1 lie outside the slots and give 0.
    EXPECT_EQ(midi->applicationInstance(8), 0u);
    EXPECT_EQ(midi->port(-1), 0u);
    ASSERT_EQ(midi->selectOutputPort("MPU Port 7"), 0);
    EXPECT_EQ(midi->outputInstance(), midi->applicationInstance(7));
    // "MPU Port 9" holds no slot, so it is no match, and the earlier choice stays.
    EXPECT_EQ(midi->selectOutputPort("MPU Port 9"), -1);
    EXPECT_EQ(midi->outputInstance(), midi->applicationInstance(7));
}

TEST_F(RealTimeMidiConnection, StartUpStepsReturnTheirFirstFailure)
{
    struct Case {
        const char* what;
        Operation operation;
        int status;
        int (IRealTimeMidi::*step)();
    } cases[] = {
        {"enable", Operation::EnableInstance, kCanOnlyReceive, &IRealTimeMidi::enableHardware},
        {"create", Operation::CreateInstance, kResourceNotAvailable, &IRealTimeMidi::createInstances},
        {"timer", Operation::Timer, kInternalError, &IRealTimeMidi::startTimer},
        {"links", Operation::AddLink, kInvalidInstance, &IRealTimeMidi::addLinks},
    };
    for (const Case& c : cases) {
        open();
        // Each case runs all four steps in start-up order on a fresh service. Steps before and
        // after the failing one return 0, so one failure does not block the later steps.
        int (IRealTimeMidi::*steps[])() = {&IRealTimeMidi::enableHardware, &IRealTimeMidi::createInstances,
                                           &IRealTimeMidi::startTimer, &IRealTimeMidi::addLinks};
        for (auto step : steps) {
            if (step == c.step) {
                // Only the first call of the step fails; the later ones succeed.
                service->injectStatus(c.operation, c.status, 1);
                EXPECT_EQ((midi.get()->*step)(), c.status) << c.what;
            } else {
                EXPECT_EQ((midi.get()->*step)(), 0) << c.what;
            }
        }
        // Teardown runs here so the next case opens from nothing. gtest runs it again at the end,
        // where resetting empty pointers does nothing.
        TearDown();
    }
}

TEST_F(RealTimeMidiConnection, After7018AtEnableTheRestOfTheStartUpWorks)
{
    open();
    service->injectStatus(Operation::EnableInstance, kCanOnlyReceive, 1);
    // The injected failure is returned, yet lastStatus is kOk and both ports are counted, so the
    // instances after the first were still enabled.
    EXPECT_EQ(midi->enableHardware(), kCanOnlyReceive);
    EXPECT_EQ(midi->lastStatus(), kOk); // later enables succeeded
    EXPECT_EQ(midi->portCount(), 2);
    EXPECT_EQ(midi->createInstances(), 0);
    EXPECT_EQ(midi->startTimer(), 0);
    EXPECT_EQ(midi->addLinks(), 0);
    ASSERT_EQ(midi->selectOutputPort("MPU Virtual Sink"), 0);
    // The fields are instance, time and two zero fields, then note-on key 60 at velocity 100, and
    // a final zero.
    MidiMessage note{midi->outputInstance(), 0, 0, 0x90, 60, 100, 0};
    ASSERT_EQ(midi->service().sendMessages(&note, 1), kOk);
    EXPECT_EQ(service->emitted().size(), 1u); // Play works
}

TEST_F(RealTimeMidiConnection, CreateInstancesNeedsAnApplicationClass)
{
    VirtualMidiService::Options options;
    options.clock = ClockMode::Virtual;
    // No ports or start time are set, so the service's own defaults apply.
    service = std::make_shared<VirtualMidiService>(options);
    scope = std::make_unique<ScopedMidiService>(service);
    service->injectStatus(Operation::ClassCount, kInternalError);
    midi = std::make_unique<IRealTimeMidi>();
    // Read right after construction, the failed class query leaves a count of 0.
    EXPECT_EQ(midi->classCount(), 0u);
    ASSERT_EQ(midi->enableHardware(), 0);
    EXPECT_EQ(midi->createInstances(), -1);
    std::uint32_t word = 0;
    // Without a class, creating a window's instance fails and leaves the word at 0.
    EXPECT_EQ(midi->createInstance(&word), -1);
    EXPECT_EQ(word, 0u);
}

TEST_F(RealTimeMidiConnection, PortNamesLieInThirtyTwoCharacterFields)
{
    open();
    char exact[32];
    std::memset(exact, 'x', sizeof exact);
    // A name is written only while fields×32+32 stays below the size, so 32 bytes hold none and
    // end up zero-filled.
    EXPECT_EQ(midi->portNames(exact, 32), 0); // 32 x 0 + 32 is not below 32
    EXPECT_EQ(std::count(exact, exact + 32, '\0'), 32);

    char buffer[100];
    std::memset(buffer, 'x', sizeof buffer);
    // Two names take 64 bytes. 96 would still fit under 100, but only two ports exist, and every
    // byte from 64 to 99 is zeroed.
    ASSERT_EQ(midi->portNames(buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer, 64), "MPU Virtual Loopback            MPU Virtual Sink                ");
    EXPECT_EQ(buffer[64], '\0');
    EXPECT_EQ(buffer[99], '\0');
}

TEST_F(RealTimeMidiConnection, FirstPortNameLooksAtTheDirection)
{
    // The sink only plays; the loopback does both.
    Ports sinkFirst = VirtualMidiService::defaultPorts();
    // Reversed so the sink, which cannot record, stands first.
    std::reverse(sinkFirst.begin(), sinkFirst.end());
    open(sinkFirst);
    // true asks for an input, so the sink is skipped for the loopback.
    EXPECT_EQ(midi->firstPortName(true), "MPU Virtual Loopback");
    EXPECT_EQ(midi->firstPortName(false), "MPU Virtual Sink");

    midi.reset();
    scope.reset();
    open({sinkFirst.front()});
    // The sink alone offers no input, so the name is empty.
    EXPECT_EQ(midi->firstPortName(true), "");
    EXPECT_EQ(midi->firstPortName(false), "MPU Virtual Sink");
}

TEST_F(RealTimeMidiConnection, PortNamesOfAnEmptyInstanceListFail)
{
    open({});
    char buffer[64];
    // With no instances at all, both the name list and enabling fail.
    EXPECT_EQ(midi->portNames(buffer, sizeof buffer), -1);
    EXPECT_EQ(midi->enableHardware(), -1);
}

class FixedVersion : public VirtualMidiService
{
  public:
    explicit FixedVersion(std::uint32_t word) : m_Word(word) {}
    // Reports the fixed word with kOk for every query, so the decoding can be checked apart from
    // the service.
    int version(std::uint32_t* version) override
    {
        *version = m_Word;
        return kOk;
    }

  private:
    std::uint32_t m_Word;
};

TEST(RealTimeMidiVersion, TheWordReadsAsFiveNumbers)
{
    struct Case {
        std::uint32_t word;
        const char* text;
    } cases[] = {{0x4451, "1.1.1.1.1"}, {0xFFFF, "3.15.15.3.15"}, {0, "0.0.0.0.0"}};
    for (const Case& c : cases) {
        ScopedMidiService scope(std::make_shared<FixedVersion>(c.word));
        IRealTimeMidi midi;
        std::string text = "old";
        // The text is both returned and written into the argument.
        EXPECT_EQ(midi.version(text), c.text);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(RealTimeMidiConnection, AFailedVersionQueryLeavesTheText)
{
    open();
    service->injectStatus(Operation::Version, kInternalError);
    std::string text = "unchanged";
    // On failure the argument is left alone and returned as it was, and lastStatus keeps the
    // service's status.
    EXPECT_EQ(midi->version(text), "unchanged");
    EXPECT_EQ(midi->lastStatus(), kInternalError);
}

TEST_F(RealTimeMidiConnection, TheClockIsReadThroughTheSetupPointer)
{
    open();
    // The value is the virtual clock's start; it moves only by advanceClock.
    EXPECT_EQ(midi->currentTime(), 5000u);
    service->advanceClock(123);
    EXPECT_EQ(midi->currentTime(), 5123u);
}

TEST_F(RealTimeMidiConnection, HardwareInstanceForAnApplicationInstance)
{
    open();
    startUp();
    // Slot 1's application instance maps to the sink's instance.
    EXPECT_EQ(midi->hardwareInstanceFor(midi->applicationInstance(1)), service->sinkInstance());
    // Instances that stand for no port, such as the Stop Instance or 0, give -1.
    EXPECT_EQ(midi->hardwareInstanceFor(midi->stopInstance()), -1);
    EXPECT_EQ(midi->hardwareInstanceFor(0), -1);
}

TEST_F(RealTimeMidiConnection, APairConnectionWrapsItsPairAndReadsNoList)
{
    open();
    // Built from an application instance and a port without reading the service's list, so it has
    // no instances to count or name.
    IRealTimeMidi pair(77, service->sinkInstance());
    EXPECT_EQ(pair.applicationInstance(0), 77u);
    EXPECT_EQ(pair.port(0), service->sinkInstance());
    EXPECT_EQ(pair.instanceCount(), 0u);
    EXPECT_EQ(pair.hardwareInstanceFor(77), service->sinkInstance());
    char buffer[64];
    EXPECT_EQ(pair.portNames(buffer, sizeof buffer), -1);
}

TEST_F(RealTimeMidiConnection, MessagesTravelFromTheOutputToTheInputThroughTheLoopback)
{
    open();
    startUp();
    ASSERT_EQ(midi->selectOutputPort("MPU Virtual Loopback"), 0);
    ASSERT_EQ(midi->selectInputPort("MPU Virtual Loopback"), 0);
    MidiMessage notes[2] = {{midi->outputInstance(), 0, 0, 0x90, 60, 100, 0},
                            {midi->outputInstance(), 5010, 0, 0x80, 60, 0, 0}};
    ASSERT_EQ(midi->service().sendMessages(notes, 2), kOk);
    service->advanceClock(10);

    MidiMessage buffer[128];
    std::uint32_t size = sizeof buffer;
    ASSERT_EQ(midi->service().receive(midi->inputInstance(), buffer, &size), kOk);
    // Size is passed in and returned in bytes: 32 bytes are two messages of 16.
    ASSERT_EQ(size, 32u);
    // The first message was sent with time 0 and arrives stamped with the clock's 5000.
    EXPECT_EQ(buffer[0].time, 5000u);
    EXPECT_EQ(buffer[1].time, 5010u);
    EXPECT_EQ(buffer[1].status, 0x80);
}

TEST_F(RealTimeMidiConnection, TheStopInstanceWakesAReceiveOnTheInputInstance)
{
    open();
    startUp();
    ASSERT_EQ(midi->selectInputPort("N/A"), 0);
    std::uint32_t bytes = 1;
    std::thread input([&] {
        MidiMessage buffer[128];
        bytes = sizeof buffer;
        EXPECT_EQ(midi->service().receive(midi->inputInstance(), buffer, &bytes), kOk);
    });
    // The test waits until the service reports the thread blocked, so the wake cannot come before
    // the receive.
    while (service->blockedReceivers(midi->inputInstance()) == 0)
        std::this_thread::yield();
    // The Stop Instance is linked to the input only for the wake and unlinked right after.
    ASSERT_EQ(midi->addLink(midi->stopInstance(), midi->inputInstance()), 0);
    MidiMessage wake{midi->stopInstance(), 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(midi->service().sendMessages(&wake, 1), kOk);
    ASSERT_EQ(midi->removeLink(midi->stopInstance(), midi->inputInstance()), 0);
    input.join();
    // One 16-byte message ends the receive.
    EXPECT_EQ(bytes, 16u);
}

// A thread blocked in receive on the input instance (the engine's input thread) must hear of a
// new input at once, or it would go on waiting on the old port until a restart. Choosing the same
// port again, or a text that matches nothing, leaves it alone.
TEST_F(RealTimeMidiConnection, ChoosingAnotherInputWakesAReceiveOnTheOldOne)
{
    open({{"MPU A", kAttributeInput | kAttributeOutput, false}, {"MPU B", kAttributeInput, false}});
    startUp();
    ASSERT_EQ(midi->selectInputPort("MPU A"), 0);
    const std::uint32_t old = midi->inputInstance();
    std::atomic<std::uint32_t> bytes{1};
    std::atomic<int> status{0xFF};
    std::thread input([&] {
        MidiMessage buffer[8];
        std::uint32_t size = sizeof buffer;
        EXPECT_EQ(midi->service().receive(old, buffer, &size), kOk);
        status = buffer[0].status;
        bytes = size;
    });
    while (service->blockedReceivers(old) == 0)
        std::this_thread::yield();
    // Choosing the same port again and a text that matches nothing must both leave the blocked
    // receive waiting.
    ASSERT_EQ(midi->selectInputPort("MPU A"), 0);
    ASSERT_EQ(midi->selectInputPort("Synth"), -1);
    EXPECT_EQ(service->blockedReceivers(old), 1u);
    ASSERT_EQ(midi->selectInputPort("MPU B - keyboard"), 0);
    // If the wake does not come, the thread is woken by hand so that join cannot hang the run.
    if (!pollUntil([&] { return bytes.load() != 1; }, std::chrono::seconds(60),
                   std::chrono::milliseconds(1))) {
        ADD_FAILURE() << "the receive on the old input was not woken";
        midi->addLink(midi->stopInstance(), old);
        MidiMessage wake{midi->stopInstance(), 0, 0, 0, 0, 0, 0};
        midi->service().sendMessages(&wake, 1);
        midi->removeLink(midi->stopInstance(), old);
    }
    input.join();
    EXPECT_EQ(bytes.load(), 16u);
    EXPECT_EQ(status.load(), 0) << "the wake-up is no message";
    // "MPU B - keyboard" selected slot 1.
    EXPECT_EQ(midi->inputInstance(), midi->applicationInstance(1));
    // The wake-up's link is gone again.
    EXPECT_EQ(service->removeLink(midi->stopInstance(), old, 0), kLinkNotFound);
}

// A port offers only the directions it can do: a sink is never an input, a source never an output,
// and with no match and no choice yet the first port that can do the direction is taken.
TEST_F(RealTimeMidiConnection, APortIsChosenOnlyForADirectionItCanDo)
{
    open({{"MPU Sink", kAttributeOutput, false},
          {"MPU Source", kAttributeInput, false},
          {"Synth", kAttributeInput | kAttributeOutput, false}});
    startUp();
    struct Case {
        int index;
        bool input;
        bool can;
    } cases[] = {{0, true, false}, {0, false, true},  {1, true, true},  {1, false, false},
                 {2, true, false}, {2, false, false}, {3, true, false}, {-1, false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(midi->portCanDo(c.index, c.input), c.can) << c.index << " " << c.input;

    // The sink cannot record, so its name counts as no match, and the first port that can record,
    // slot 1, is taken.
    EXPECT_EQ(midi->selectInputPort("MPU Sink"), 0); // no match: the first port that can record
    EXPECT_EQ(midi->inputInstance(), midi->applicationInstance(1));
    // The same holds for output: the source cannot play, so slot 0 is taken.
    EXPECT_EQ(midi->selectOutputPort("MPU Source"), 0);
    EXPECT_EQ(midi->outputInstance(), midi->applicationInstance(0));
    EXPECT_EQ(midi->selectInputPort("MPU Sink"), -1); // the choice stays
    EXPECT_EQ(midi->inputInstance(), midi->applicationInstance(1));
}

TEST_F(RealTimeMidiConnection, ShutdownUndoesTheStartUp)
{
    open();
    startUp();
    // Shutdown runs the start-up steps in reverse: links, instances, timer.
    EXPECT_EQ(midi->removeLinks(), 0);
    EXPECT_EQ(midi->lastStatus(), kOk);
    EXPECT_EQ(midi->disableInstances(), 0);
    EXPECT_EQ(midi->stopTimer(), 0);
    EXPECT_EQ(service->removeLink(midi->port(0), midi->applicationInstance(0), 0), kLinkNotFound);
    std::uint32_t app = midi->applicationInstance(0);
    MidiMessage note{app, 0, 0, 0x90, 60, 100, 0};
    // Once disabled, an application instance can no longer send.
    EXPECT_EQ(service->sendMessages(&note, 1), kInstanceNotEnabled);

    midi.reset(); // deletes the application instances and the Stop Instance
    std::uint32_t count = 0;
    ASSERT_EQ(service->instanceCount(&count), kOk);
    // The two instances left are the service's ports.
    EXPECT_EQ(count, 2u);
}

TEST_F(RealTimeMidiConnection, AnotherWindowCreatesAnInstanceOfItsOwn)
{
    open();
    ASSERT_EQ(midi->enableHardware(), 0);
    std::uint32_t own = 0;
    // Only enabling is needed before a window creates its own instance; the test deletes the
    // instance itself.
    ASSERT_EQ(midi->createInstance(&own), 0);
    EXPECT_NE(own, 0u);
    EXPECT_EQ(nameOf(own).rfind("Application Instance ", 0), 0u);
    EXPECT_EQ(service->deleteInstance(own), kOk);
}

} // namespace
