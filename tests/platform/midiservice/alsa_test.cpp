// The ALSA backend through its sequencer seam (these machines have no /dev/snd/seq, so the
// RtMidi sequencer itself cannot run here), and the choice of backend.
#include "platform/midiservice/AlsaPortDriver.h"
#include "platform/midiservice/BackendFactory.h"
#include "platform/midiservice/PortNames.h"
#include "platform/midiservice/service_test_support.h"
#include "support/PollUntil.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

using namespace midiservice;
using namespace servicetest;

namespace
{

// What the fake sequencer knows; the test keeps it while the driver owns the sequencer.
struct FakeWorld {
    // Guards every field below; each FakeSequencer method and each test locks it first, because
    // the driver, the service and the player thread in play reach these fields from different
    // threads.
    std::mutex mutex;
    // What ports() returns; openOutput and openInput refuse any name that is not in this list.
    std::vector<AlsaSequencer::Port> ports;
    // An entry is made by openOutput and removed by closeOutput or unplug; send refuses a port
    // that has no entry here.
    std::map<std::string, std::string> outputs; // their port -> our port's name
    // Keyed by their port; holds our port's name and the callback that play invokes for that port.
    std::map<std::string, std::pair<std::string, AlsaSequencer::InputCallback>> inputs;
    // Every accepted send, in call order, as the port name with a copy of its bytes; tests read it
    // to see what reached the sequencer and in which order.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sent;
    // Both open calls check this set before they record anything, so a busy port keeps no entry in
    // outputs or inputs.
    std::set<std::string> busy; // listed, but cannot be opened

    // Plays a message into one of their ports, from a thread of its own as the sequencer would,
    // with the sequencer's stamp of its arrival when given.
    void play(const std::string& port, std::vector<std::uint8_t> bytes,
              std::optional<std::int64_t> stampUs = std::nullopt)
    {
        // The thread captures port, bytes and stampUs by reference; the join below keeps play from
        // returning while the thread still reads them.
        std::thread player([&] {
            // The callback runs with the world's mutex held, so inputs cannot change while it
            // runs.
            std::lock_guard lock(mutex);
            auto found = inputs.find(port);
            // A port that has no input open gets nothing, and the message is not kept anywhere.
            if (found != inputs.end())
                found->second.second(bytes.data(), bytes.size(), stampUs);
        });
        // Joining makes play return only after the callback has run, so a test can check its
        // effects right after the call.
        player.join();
    }
    // Removes the port from the listing and drops both of its connections, so later opens and
    // sends to it fail just as they do for a port that is gone.
    void unplug(const std::string& port)
    {
        std::lock_guard lock(mutex);
        std::erase_if(ports, [&](const auto& p) { return p.name == port; });
        outputs.erase(port);
        inputs.erase(port);
    }
};

// Implements AlsaSequencer over a FakeWorld shared with the test; each call locks the world's
// mutex and reads or changes only the world's fields.
class FakeSequencer : public AlsaSequencer
{
  public:
    // The shared pointer lets the test inspect and change the world while the driver owns this
    // sequencer.
    explicit FakeSequencer(std::shared_ptr<FakeWorld> world) : m_World(std::move(world)) {}
    // Returns a copy, so the caller can walk the list after the lock is released.
    std::vector<Port> ports() override
    {
        std::lock_guard lock(m_World->mutex);
        return m_World->ports;
    }
    // Fails for a port that is not listed or is busy; otherwise records ownName under their port
    // and replaces any earlier entry.
    bool openOutput(const std::string& port, const std::string& ownName) override
    {
        std::lock_guard lock(m_World->mutex);
        if (!has(port) || m_World->busy.count(port) != 0)
            return false;
        m_World->outputs[port] = ownName;
        return true;
    }
    // Same checks as openOutput; the stored callback is what play later invokes for this port.
    bool openInput(const std::string& port, const std::string& ownName, InputCallback callback) override
    {
        std::lock_guard lock(m_World->mutex);
        if (!has(port) || m_World->busy.count(port) != 0)
            return false;
        m_World->inputs[port] = {ownName, std::move(callback)};
        return true;
    }
    // Erasing a key that is absent does nothing, so a second close of the same port has no effect.
    void closeOutput(const std::string& port) override
    {
        std::lock_guard lock(m_World->mutex);
        m_World->outputs.erase(port);
    }
    void closeInput(const std::string& port) override
    {
        std::lock_guard lock(m_World->mutex);
        m_World->inputs.erase(port);
    }
    // Fails unless openOutput recorded the port and no unplug removed it; otherwise it copies
    // length bytes starting at bytes.
    bool send(const std::string& port, const std::uint8_t* bytes, std::size_t length) override
    {
        std::lock_guard lock(m_World->mutex);
        if (m_World->outputs.count(port) == 0)
            return false;
        m_World->sent.emplace_back(port, std::vector<std::uint8_t>(bytes, bytes + length));
        return true;
    }

  private:
    // Linear search by name; it is called only from the open methods, which already hold the
    // world's mutex.
    bool has(const std::string& port) const
    {
        for (const auto& p : m_World->ports)
            if (p.name == port)
                return true;
        return false;
    }
    std::shared_ptr<FakeWorld> m_World;
};

// Builds a service over three sequencer ports with a virtual clock, starts it, and reads its
// instance list once into entries.
class AlsaBackend : public ::testing::Test
{
  protected:
    AlsaBackend()
    {
        // In the first test the flags {true, false} give kAttributeInput and {false, true} give
        // kAttributeOutput, so the first flag marks input and the second marks output.
        world->ports = {{"Midi Through:Midi Through Port-0 14:0", true, true},
                        {"USB Keyboard:USB Keyboard MIDI 1 20:0", true, false},
                        {"FLUID Synth (1234):Synth input port (1234:0) 128:0", false, true}};
        // The factory captures its own copy of the shared pointer, so each sequencer it makes
        // works on this fixture's world.
        auto driver =
            std::make_unique<AlsaPortDriver>([w = world] { return std::make_unique<FakeSequencer>(w); });
        // The virtual clock reads 100 until it is advanced; the input test's message time of 100
        // relies on that.
        service = std::make_unique<ServiceCore>(std::move(driver), ClockMode::Virtual, 100);
        EXPECT_EQ(service->start(), kOk);
        service->setLogCapacity(100);
        // Two steps: instanceCount gives the size, then instanceList fills exactly that many
        // entries.
        std::uint32_t count = 0;
        EXPECT_EQ(service->instanceCount(&count), kOk);
        entries.resize(count);
        EXPECT_EQ(service->instanceList(count, entries.data()), kOk);
    }
    // Indexes follow the service's order, as checked in the first test: 0 is the keyboard, 1 the
    // synth, 2 Midi Through; at() throws on a bad index.
    std::uint32_t instance(std::size_t i) const { return entries.at(i).id; }

    std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
    std::unique_ptr<ServiceCore> service;
    std::vector<InstanceEntry> entries;
};

TEST_F(AlsaBackend, SequencerPortsAreHardwareInstancesNamedAndMarkedByDirection)
{
    ASSERT_EQ(entries.size(), 3u);
    struct Expected {
        const char* name;
        std::uint32_t attributes;
    } expected[] = {
        {"MPU USB Keyboard:USB Keyboard MI", kAttributeInput},
        {"MPU FLUID Synth (1234):Synth inp", kAttributeOutput},
        // The kernel's loopback comes last, whatever its place in the sequencer's list.
        {"MPU Midi Through:Midi Through Po", kAttributeInput | kAttributeOutput},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A name that fills all 32 bytes has no terminator, so strnlen limits the read to 32
        // bytes.
        EXPECT_EQ(std::string(entries[i].name, strnlen(entries[i].name, 32)), expected[i].name);
        EXPECT_EQ(entries[i].attributes, expected[i].attributes);
    }
    EXPECT_STREQ(service->backendName(), "alsa");
}

TEST_F(AlsaBackend, EnablingOpensAPortOfOursConnectedToTheirs)
{
    // Index 2 is Midi Through, since the kernel's loopback is listed last.
    std::uint32_t through = instance(2);
    ASSERT_EQ(service->enableInstance(through, kDirectionOutput), kOk);
    ASSERT_EQ(service->enableInstance(through, kDirectionInput), kOk);
    {
        std::lock_guard lock(world->mutex);
        EXPECT_EQ(world->outputs.at("Midi Through:Midi Through Port-0 14:0"),
                  "to Midi Through:Midi Through Port-0 14:0");
        EXPECT_EQ(world->inputs.at("Midi Through:Midi Through Port-0 14:0").first,
                  "from Midi Through:Midi Through Port-0 14:0");
    }
    // Disabling input closes only the input connection; the output opened above stays open.
    ASSERT_EQ(service->disableInstance(through, kDirectionInput), kOk);
    std::lock_guard lock(world->mutex);
    EXPECT_EQ(world->inputs.count("Midi Through:Midi Through Port-0 14:0"), 0u);
    EXPECT_EQ(world->outputs.count("Midi Through:Midi Through Port-0 14:0"), 1u);
}

TEST_F(AlsaBackend, TimedSendsReachTheSequencerInOrderWhenDue)
{
    std::uint32_t synth = instance(1);
    ASSERT_EQ(service->enableInstance(synth, kDirectionOutput), kOk);
    std::uint32_t app = createApp(*service, "app");
    ASSERT_EQ(service->addLink(app, synth, 0), kOk);
    // Clock at 100: the record at time 0 goes out at once, while those at 110 and 120 wait; the
    // batch order (120, 0, 110) differs from the order they fall due.
    ASSERT_EQ(send(*service, {noteOn(app, 2, 120), noteOn(app, 1, 0), Message{app, 110, 0, 0xC0, 5, 0, 0}}),
              kOk);
    {
        std::lock_guard lock(world->mutex);
        // Only the time-0 note has reached the sequencer; the other two are still held.
        ASSERT_EQ(world->sent.size(), 1u);
    }
    // The clock moves from 100 to 130, past both 110 and 120.
    service->advanceClock(30);
    std::lock_guard lock(world->mutex);
    ASSERT_EQ(world->sent.size(), 3u);
    EXPECT_EQ(world->sent[0].second, (std::vector<std::uint8_t>{0x90, 1, 100}));
    // The program change goes out as two bytes, and before the note stamped 120 even though it
    // came later in the batch.
    EXPECT_EQ(world->sent[1].second, (std::vector<std::uint8_t>{0xC0, 5}));
    EXPECT_EQ(world->sent[2].second, (std::vector<std::uint8_t>{0x90, 2, 100}));
}

TEST_F(AlsaBackend, InputFromTheSequencerReachesABlockedReceive)
{
    std::uint32_t keyboard = instance(0);
    ASSERT_EQ(service->enableInstance(keyboard, kDirectionInput), kOk);
    std::uint32_t input = createApp(*service, "input");
    ASSERT_EQ(service->addLink(keyboard, input, 0), kOk);
    std::vector<Message> got;
    std::thread reader([&] { got = receive(*service, input); });
    // Waits until the reader is blocked, so the message wakes a waiting receive instead of being
    // queued before the call.
    ASSERT_TRUE(pollUntil([&] { return service->blockedReceivers(input) == 1; }));
    world->play("USB Keyboard:USB Keyboard MIDI 1 20:0", {0x92, 64, 33});
    reader.join();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].instance, keyboard);
    EXPECT_EQ(got[0].status, 0x92);
    EXPECT_EQ(got[0].data2, 33);
    // No stamp was passed to play, so the message takes the virtual clock's current reading of
    // 100.
    EXPECT_EQ(got[0].time, 100u);
}

TEST_F(AlsaBackend, APortThatVanishesTurnsIntoErrors)
{
    std::uint32_t synth = instance(1);
    ASSERT_EQ(service->enableInstance(synth, kDirectionOutput), kOk);
    std::uint32_t app = createApp(*service, "app");
    ASSERT_EQ(service->addLink(app, synth, 0), kOk);
    world->unplug("FLUID Synth (1234):Synth input port (1234:0) 128:0");
    // The send is accepted, but the sequencer refuses the bytes, so the message is counted as
    // dropped rather than returned as an error.
    ASSERT_EQ(send(*service, {noteOn(app, 1)}), kOk); // not sent: the sequencer refuses it
    EXPECT_EQ(service->droppedMessages(), 1u);
    // The service finds out about the missing port in the background, so the test polls until the
    // count falls to three.
    ASSERT_TRUE(pollUntil([&] {
        std::uint32_t count = 0;
        return service->instanceCount(&count) == kOk && count == 3; // two ports and the application
    }));
    // Once the loss has been seen, both enabling the port and sending from it report
    // kPortVanished.
    EXPECT_EQ(service->enableInstance(synth, kDirectionOutput), kPortVanished);
    EXPECT_EQ(send(*service, {noteOn(synth, 1)}), kPortVanished);
}

TEST_F(AlsaBackend, APortThatCannotBeOpenedIsAHardwareFailureUntilItVanishes)
{
    std::uint32_t keyboard = instance(0);
    {
        std::lock_guard lock(world->mutex);
        world->busy.insert("USB Keyboard:USB Keyboard MIDI 1 20:0");
    }
    // The port is still listed but cannot be opened, which yields kHardwareFailure.
    EXPECT_EQ(service->enableInstance(keyboard, kDirectionInput), kHardwareFailure);
    world->unplug("USB Keyboard:USB Keyboard MIDI 1 20:0");
    // The same call with the port no longer listed gives kPortVanished.
    EXPECT_EQ(service->enableInstance(keyboard, kDirectionInput), kPortVanished);
}

TEST(HardwareInstanceNames, CutNamesStayUnique)
{
    // Worked example: each name gets the prefix "MPU " and is cut to 32 characters. The three
    // Soundscape names then collide, so the first keeps its cut form and the later ones give up
    // their last two characters for "~2" and "~3"; "short" only gains the prefix.
    std::vector<std::string> names =
        hardwareInstanceNames({"Ensoniq Soundscape:MIDI Out port 1", "Ensoniq Soundscape:MIDI Out port 2",
                               "Ensoniq Soundscape:MIDI Out port 3", "short"});
    EXPECT_EQ(names, (std::vector<std::string>{"MPU Ensoniq Soundscape:MIDI Out ",
                                               "MPU Ensoniq Soundscape:MIDI Ou~2",
                                               "MPU Ensoniq Soundscape:MIDI Ou~3", "MPU short"}));
}

TEST(AlsaBackendOpen, WithoutASequencerTheBackendDoesNotStart)
{
    // The factory returns an empty pointer, so the driver has no sequencer and start fails with
    // kNoDefaultHardware.
    ServiceCore service(std::make_unique<AlsaPortDriver>([] { return std::unique_ptr<AlsaSequencer>(); }),
                        ClockMode::Real, 0);
    EXPECT_EQ(service.start(), kNoDefaultHardware);
    // The real RtMidi opener is expected to return null only on a machine without the sequencer
    // device node.
    if (access("/dev/snd/seq", F_OK) != 0) {
        EXPECT_EQ(openRtMidiSequencer("Arvelo Sequencer"), nullptr);
    }
}

TEST(BackendChoice, AForcedBackendThatCannotStartFallsBackWithOneLine)
{
    // On a machine that has a sequencer the forced backend would start, so there would be no
    // fallback to test.
    if (access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    testing::internal::CaptureStderr();
    auto service = openBackend("alsa");
    std::string log = testing::internal::GetCapturedStderr();
    // Asked for "alsa", the service ends up on another backend.
    EXPECT_STRNE(service->backendName(), "alsa");
    // The fallback writes exactly one line to stderr, and that line names the cause.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("alsa: no ALSA sequencer"), std::string::npos) << log;
}

TEST(BackendChoice, TheVirtualBackendStartsSilently)
{
    testing::internal::CaptureStderr();
    auto service = openBackend("virtual");
    // Nothing at all is written to stderr.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(service->backendName(), "virtual");
}

// A message keeps the moment the sequencer stamped its arrival, not that of its hand-over: two
// messages stamped 10 ms apart arrive 10 ms apart on the service's clock, to the microsecond,
// though the second is handed over well after the first; a message without a stamp is stamped now.
TEST(AlsaBackendStamps, AMessageKeepsTheSpacingOfTheSequencersStamps)
{
    auto world = std::make_shared<FakeWorld>();
    const std::string keyboard = "USB Keyboard:USB Keyboard MIDI 1 20:0";
    // One input-only port, on the real clock starting at 100.
    world->ports = {{keyboard, true, false}};
    ServiceCore service(
        std::make_unique<AlsaPortDriver>([world] { return std::make_unique<FakeSequencer>(world); }),
        ClockMode::Real, 100);
    ASSERT_EQ(service.start(), kOk);
    std::uint32_t count = 0;
    ASSERT_EQ(service.instanceCount(&count), kOk);
    std::vector<InstanceEntry> entries(count);
    ASSERT_EQ(service.instanceList(count, entries.data()), kOk);
    const std::uint32_t port = entries.at(0).id;
    ASSERT_EQ(service.enableInstance(port, kDirectionInput), kOk);
    const std::uint32_t input = createApp(service, "input");
    ASSERT_EQ(service.addLink(port, input, 0), kOk);

    // Stamps are in microseconds: 5000000 and then 5010000, 10000 apart.
    world->play(keyboard, {0x90, 60, 100}, 5000000);
    // Handed over later than it was stamped to have arrived, as a busy sequencer thread would.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    world->play(keyboard, {0x80, 60, 0}, 5010000);
    world->play(keyboard, {0x90, 62, 100});
    // Waits until all three messages are held for input before reading the clock, so now is at or
    // after each message's time.
    ASSERT_TRUE(pollUntil([&] { return service.keptMessages(input) == 3; }));
    const std::uint32_t now = service.now();
    const std::vector<Message> got = receive(service, input);
    ASSERT_EQ(got.size(), 3u);
    // Rebuilds microseconds from the millisecond time plus flags, which this test reads as the
    // extra microseconds; for example time 5 with flags 300 gives 5300.
    const auto us = [](const Message& message) { return std::int64_t{message.time} * 1000 + message.flags; };
    // The 30 ms sleep between hand-overs does not appear: the spacing is exactly the 10000 µs
    // between the stamps.
    EXPECT_EQ(us(got[1]) - us(got[0]), 10000);
    // The unstamped one: the clock's millisecond when it was handed over, after the stamped two.
    EXPECT_EQ(got[2].flags, 0u);
    EXPECT_TRUE(timeAtOrBefore(got[1].time, got[2].time));
    EXPECT_TRUE(timeAtOrBefore(got[2].time, now));
}

} // namespace
