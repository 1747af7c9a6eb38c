// The blocking receive: whole records, what fits, and how a blocked receive is returned; the time
// a message from a port is stamped with.
#include "platform/midiservice/ServiceCore.h"
#include "platform/midiservice/service_test_support.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace midiservice;
using namespace servicetest;

namespace
{

class ServiceReceive : public ::testing::Test
{
  protected:
    ServiceReceive()
    {
        input = createApp(service, "input");
        sender = createApp(service, "sender");
        EXPECT_EQ(service.addLink(sender, input, 0), kOk);
    }

    // Waits until `count` threads are blocked in receive on the instance (a state, not a time).
    void awaitBlocked(std::uint32_t instance, std::size_t count = 1)
    {
        while (service.blockedReceivers(instance) < count)
            std::this_thread::yield();
    }

    VirtualMidiService service{virtualClock()};
    std::uint32_t input = 0;
    std::uint32_t sender = 0;
};

TEST_F(ServiceReceive, ReturnsWholeRecordsThatFitAndKeepsTheRest)
{
    std::vector<Message> batch;
    for (std::uint8_t note = 0; note < 5; ++note)
        batch.push_back(noteOn(sender, note));
    ASSERT_EQ(send(service, batch), kOk);

    std::vector<Message> buffer(3);
    std::uint32_t size = 40; // room for two whole records and a half
    ASSERT_EQ(service.receive(input, buffer.data(), &size), kOk);
    EXPECT_EQ(size, 32u);
    EXPECT_EQ(buffer[0].data1, 0);
    EXPECT_EQ(buffer[1].data1, 1);
    EXPECT_EQ(buffer[2].status, 0); // untouched
    EXPECT_EQ(service.keptMessages(input), 3u);

    auto rest = receive(service, input);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[2].data1, 4);
}

TEST_F(ServiceReceive, RefusesWhatCannotReceive)
{
    std::vector<Message> buffer(1);
    struct Case {
        const char* what;
        std::uint32_t instance;
        void* buffer;
        std::uint32_t size;
        int status;
    } cases[] = {
        {"a buffer under 16 bytes", input, buffer.data(), 15, kBufferTooSmall},
        {"no buffer", input, nullptr, 16, kInvalidParameter},
        {"an unknown instance", 12345, buffer.data(), 16, kInvalidInstance},
        {"a hardware instance", service.loopbackInstance(), buffer.data(), 16, kNotApplicationInstance},
    };
    for (const Case& c : cases) {
        std::uint32_t size = c.size;
        EXPECT_EQ(service.receive(c.instance, c.buffer, &size), c.status) << c.what;
        EXPECT_EQ(size, 0u) << c.what;
    }
    EXPECT_EQ(service.receive(input, buffer.data(), nullptr), kInvalidParameter);
}

TEST_F(ServiceReceive, BlocksUntilAMessageArrives)
{
    std::vector<Message> got;
    int status = -1;
    std::thread reader([&] {
        std::vector<Message> buffer(128);
        std::uint32_t size = 2048;
        status = service.receive(input, buffer.data(), &size);
        buffer.resize(size / 16);
        got = buffer;
    });
    awaitBlocked(input);
    ASSERT_EQ(send(service, {noteOn(sender, 64)}), kOk);
    reader.join();
    EXPECT_EQ(status, kOk);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data1, 64);
    EXPECT_EQ(got[0].instance, sender);
}

TEST_F(ServiceReceive, DeletingTheInstanceReturnsABlockedReceive)
{
    int status = -1;
    std::uint32_t size = 2048;
    std::thread reader([&] {
        std::vector<Message> buffer(128);
        status = service.receive(input, buffer.data(), &size);
    });
    awaitBlocked(input);
    ASSERT_EQ(service.deleteInstance(input), kOk);
    reader.join();
    EXPECT_EQ(status, kInvalidInstance);
    EXPECT_EQ(size, 0u);
}

TEST_F(ServiceReceive, TheStopInstanceWakesTheInputThread)
{
    // The engine's way to end its input thread: link the Stop Instance to the input instance,
    // send one all-zero message from it, remove the link.
    std::uint32_t stop = createApp(service, "Stop Instance 1");
    std::uint32_t loop = service.loopbackInstance();
    enableBoth(service, loop);
    ASSERT_EQ(service.addLink(loop, input, 0), kOk);

    std::vector<Message> got;
    std::thread reader([&] { got = receive(service, input); });
    awaitBlocked(input);
    ASSERT_EQ(service.addLink(stop, input, 0), kOk);
    ASSERT_EQ(send(service, {Message{stop, 0, 0, 0, 0, 0, 0}}), kOk);
    ASSERT_EQ(service.removeLink(stop, input, 0), kOk);
    reader.join();

    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].instance, stop);
    EXPECT_EQ(got[0].status, 0);
    EXPECT_TRUE(service.emitted().empty()); // nothing went out on a port
}

TEST_F(ServiceReceive, SeveralReadersOfOneInstanceEachTakeWholeRecords)
{
    constexpr int kReaders = 3;
    std::vector<std::vector<Message>> got(kReaders);
    std::vector<std::thread> readers;
    readers.reserve(kReaders);
    for (int i = 0; i < kReaders; ++i)
        readers.emplace_back([&, i] { got[static_cast<std::size_t>(i)] = receive(service, input, 1); });
    awaitBlocked(input, kReaders);
    ASSERT_EQ(send(service, {noteOn(sender, 1), noteOn(sender, 2), noteOn(sender, 3)}), kOk);
    for (auto& reader : readers)
        reader.join();
    std::vector<int> notes;
    for (const auto& list : got) {
        ASSERT_EQ(list.size(), 1u);
        notes.push_back(list[0].data1);
    }
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<int>{1, 2, 3}));
}

TEST_F(ServiceReceive, AFullQueueDropsFurtherMessages)
{
    std::vector<Message> batch(kReceiveQueueLimit + 10, noteOn(sender, 1));
    ASSERT_EQ(send(service, batch), kOk);
    EXPECT_EQ(service.keptMessages(input), kReceiveQueueLimit);
    EXPECT_EQ(service.droppedMessages(), 10u);
}

TEST_F(ServiceReceive, ADisabledApplicationInstanceKeepsNothingAndCannotSend)
{
    ASSERT_EQ(service.disableInstance(input, kDirectionInput), kOk);
    ASSERT_EQ(send(service, {noteOn(sender, 1)}), kOk);
    EXPECT_EQ(service.keptMessages(input), 0u);
    ASSERT_EQ(service.disableInstance(sender, kDirectionOutput), kOk);
    EXPECT_EQ(send(service, {noteOn(sender, 1)}), kInstanceNotEnabled);
}

// One input port, whose messages the test hands to the service as the driver's thread would, and
// a clock of the driver's that moves only when the test sets it.
class StampingDriver : public PortDriver
{
  public:
    explicit StampingDriver(bool hasClock = true) : m_HasClock(hasClock) {}

    const char* name() const override { return "stamping"; }
    int open(PortListener& listener) override
    {
        m_Listener = &listener;
        return kOk;
    }
    void close() override {}
    std::vector<DriverPort> ports() override { return {DriverPort{1, "port", kAttributeInput}}; }
    int enable(std::uint64_t, std::uint32_t) override { return kOk; }
    int disable(std::uint64_t, std::uint32_t) override { return kOk; }
    int sendToPort(std::uint64_t, const std::uint8_t*, std::size_t, std::uint32_t) override { return kOk; }
    bool clockUs(std::uint64_t& us) const override
    {
        us = m_ClockUs.load();
        return m_HasClock;
    }

    void setClock(std::uint64_t us) { m_ClockUs = us; }
    std::uint64_t clock() const { return m_ClockUs.load(); }
    // A message on the port; with `arrivedUs`, the driver's clock reading when it arrived.
    void input(std::uint8_t note, std::optional<std::uint64_t> arrivedUs)
    {
        const std::uint8_t bytes[3] = {0x90, note, 100};
        if (arrivedUs)
            m_Listener->portInputAt(1, bytes, 3, *arrivedUs);
        else
            m_Listener->portInput(1, bytes, 3);
    }

  private:
    const bool m_HasClock;
    std::atomic<std::uint64_t> m_ClockUs{7000000};
    PortListener* m_Listener = nullptr;
};

// A service on a StampingDriver, an application instance linked from its port.
struct StampedInput {
    explicit StampedInput(std::unique_ptr<StampingDriver> owned, ClockMode clock = ClockMode::Real)
        : driver(*owned), service(std::move(owned), clock, kStartMs)
    {
        EXPECT_EQ(service.start(), kOk);
        std::uint32_t count = 0;
        EXPECT_EQ(service.instanceCount(&count), kOk);
        std::vector<InstanceEntry> entries(count);
        EXPECT_EQ(service.instanceList(count, entries.data()), kOk);
        for (const InstanceEntry& entry : entries)
            if ((entry.attributes & kAttributeInput) != 0)
                port = entry.id;
        EXPECT_EQ(service.enableInstance(port, kDirectionInput), kOk);
        app = createApp(service, "app");
        EXPECT_EQ(service.addLink(port, app, 0), kOk);
    }
    // The one record kept for the application instance.
    Message received()
    {
        EXPECT_EQ(service.keptMessages(app), 1u);
        const auto got = receive(service, app);
        return got.empty() ? Message{} : got[0];
    }

    static constexpr std::uint32_t kStartMs = 1000;
    StampingDriver& driver;
    ServiceCore service;
    std::uint32_t port = 0;
    std::uint32_t app = 0;
};

// A message keeps the time its driver says it arrived, on the service's clock, with the
// microseconds past the millisecond in its flags as a send carries them; a time the clock has not
// reached yet is the clock's now, and one before the clock began is its start.
TEST(ServiceStampedInput, AMessageKeepsTheTimeItArrivedOnTheServicesClock)
{
    StampedInput fixture(std::make_unique<StampingDriver>());
    StampingDriver& driver = fixture.driver;
    // The service's clock follows the driver's from its start: 5 s on, and standing still there.
    driver.setClock(driver.clock() + 5000000);
    const std::uint64_t clockUs = driver.clock();

    // The message stamped at the driver's now gives the service's now, to the microsecond.
    driver.input(0, clockUs);
    const Message atNow = fixture.received();
    EXPECT_EQ(atNow.time, fixture.service.now());
    EXPECT_LE(atNow.flags, kMaxTimeMicroseconds);
    const std::uint64_t nowUs = std::uint64_t{atNow.time} * 1000 + atNow.flags;
    const std::uint64_t startUs = std::uint64_t{StampedInput::kStartMs} * 1000;
    ASSERT_GT(nowUs, startUs + 4000000);

    struct Case {
        const char* what;
        std::uint64_t arrivedUs;  // on the driver's clock
        std::uint64_t expectedUs; // on the service's
    };
    const Case cases[] = {
        {"a moment ago", clockUs - 1, nowUs - 1},
        {"in the past, between milliseconds", clockUs - 3210987, nowUs - 3210987},
        {"ahead of the clock", clockUs + 40000, nowUs},
        {"before the service's clock began", clockUs - 6000000, startUs},
        {"at the driver's zero", 0, startUs},
    };
    for (const Case& c : cases) {
        driver.input(1, c.arrivedUs);
        const Message got = fixture.received();
        EXPECT_EQ(got.instance, fixture.port) << c.what;
        EXPECT_EQ(got.data1, 1) << c.what;
        EXPECT_EQ(got.time, c.expectedUs / 1000) << c.what;
        EXPECT_EQ(got.flags, c.expectedUs % 1000) << c.what;
    }
}

// Where the driver's time cannot be put on the service's clock, or the driver gives none, a
// message is stamped with the clock's millisecond now and no microseconds, as ever.
TEST(ServiceStampedInput, WithoutAStampOnTheClockAMessageIsStampedNow)
{
    struct Case {
        const char* what;
        bool driverHasClock;
        ClockMode clock;
        bool stamped;
    };
    const Case cases[] = {
        {"no stamp", true, ClockMode::Real, false},
        {"a driver without a clock", false, ClockMode::Real, true},
        {"a virtual clock", true, ClockMode::Virtual, true},
    };
    for (const Case& c : cases) {
        StampedInput fixture(std::make_unique<StampingDriver>(c.driverHasClock), c.clock);
        fixture.driver.setClock(fixture.driver.clock() + 5000000);
        const std::uint32_t before = fixture.service.now();
        // Long before now on the driver's clock: a stamp taken would show.
        fixture.driver.input(2, c.stamped ? std::optional<std::uint64_t>(fixture.driver.clock() - 2000000)
                                          : std::nullopt);
        const Message got = fixture.received();
        EXPECT_TRUE(timeAtOrBefore(before, got.time)) << c.what;
        EXPECT_TRUE(timeAtOrBefore(got.time, fixture.service.now())) << c.what;
        EXPECT_EQ(got.flags, 0u) << c.what;
    }
}

// The virtual service gives a message played into a port the time it is played in at, as a port
// that stamps its input does: a moment past stays, to the microsecond; a moment the clock has not
// reached is now, and one before the clock began is its start.
TEST(ServiceStampedInput, AVirtualPortKeepsTheTimeAMessageIsPlayedInAt)
{
    VirtualMidiService service(virtualClock(1000));
    const std::uint32_t port = service.loopbackInstance();
    ASSERT_EQ(service.enableInstance(port, kDirectionInput), kOk);
    const std::uint32_t input = createApp(service, "input");
    ASSERT_EQ(service.addLink(port, input, 0), kOk);
    service.advanceClock(4000);
    struct Case {
        const char* what;
        std::uint32_t time;
        std::uint32_t microseconds;
        std::uint32_t expectedTime;
        std::uint32_t expectedMicroseconds;
    };
    const Case cases[] = {
        {"a moment past", 3990, 250, 3990, 250},
        {"past now within its millisecond", 5000, 999, 5000, 0},
        {"ahead of the clock", 5020, 10, 5000, 0},
        {"before the clock began", 900, 500, 1000, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(service.playIntoAt(port, {0x90, 60, 100}, c.time, c.microseconds), kOk) << c.what;
        const std::vector<Message> got = receive(service, input);
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0].time, c.expectedTime) << c.what;
        EXPECT_EQ(got[0].flags, c.expectedMicroseconds) << c.what;
    }
}

} // namespace
