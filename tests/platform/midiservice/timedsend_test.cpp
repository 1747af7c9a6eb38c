// Timed sends on the virtual clock: at once, held until due, order kept, across the wrap.
#include "platform/midiservice/service_test_support.h"

#include <mutex>

using namespace midiservice;
using namespace servicetest;

namespace
{

class ServiceTimedSend : public ::testing::Test
{
  protected:
    explicit ServiceTimedSend(std::uint32_t start = 1000) : service(virtualClock(start))
    {
        enableBoth(service, loop);
        app = createApp(service, "app");
        EXPECT_EQ(service.addLink(app, loop, 0), kOk);
        EXPECT_EQ(service.addLink(loop, app, 0), kOk);
    }

    // (note, emission time) of every emitted message.
    std::vector<std::pair<int, std::uint32_t>> emissions() const
    {
        std::vector<std::pair<int, std::uint32_t>> list;
        for (const auto& message : service.emitted())
            list.emplace_back(message.bytes[1], message.time);
        return list;
    }

    VirtualMidiService service;
    std::uint32_t loop = service.loopbackInstance();
    std::uint32_t app = 0;
};

using Emissions = std::vector<std::pair<int, std::uint32_t>>;

TEST_F(ServiceTimedSend, TimeZeroAndPastTimesGoOutAtOnce)
{
    ASSERT_EQ(send(service, {noteOn(app, 1, 0), noteOn(app, 2, 999), noteOn(app, 3, 1000)}), kOk);
    EXPECT_EQ(emissions(), (Emissions{{1, 1000}, {2, 1000}, {3, 1000}}));
    EXPECT_EQ(service.heldMessages(), 0u);
}

TEST_F(ServiceTimedSend, ALaterTimeIsHeldUntilTheClockReachesIt)
{
    ASSERT_EQ(send(service, {noteOn(app, 1, 1010), noteOn(app, 2, 1005)}), kOk);
    EXPECT_TRUE(emissions().empty());
    EXPECT_EQ(service.heldMessages(), 2u);

    service.advanceClock(4);
    EXPECT_TRUE(emissions().empty());
    service.advanceClock(1);
    EXPECT_EQ(emissions(), (Emissions{{2, 1005}}));
    service.advanceClock(100); // one step past both: each goes out at its own time
    EXPECT_EQ(emissions(), (Emissions{{2, 1005}, {1, 1010}}));

    auto got = receive(service, app);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].time, 1005u); // received stamps are emission times on the loopback
    EXPECT_EQ(got[1].time, 1010u);
}

TEST_F(ServiceTimedSend, EqualTimesKeepTheOrderOfSending)
{
    ASSERT_EQ(send(service, {noteOn(app, 1, 1020), noteOn(app, 2, 1020)}), kOk);
    ASSERT_EQ(send(service, {noteOn(app, 3, 1010), noteOn(app, 4, 1020)}), kOk);
    ASSERT_EQ(send(service, {noteOn(app, 5, 1020)}), kOk);
    service.advanceClock(50);
    EXPECT_EQ(emissions(), (Emissions{{3, 1010}, {1, 1020}, {2, 1020}, {4, 1020}, {5, 1020}}));
}

TEST_F(ServiceTimedSend, HeldMessagesThatCameDueGoBeforeAnImmediateSend)
{
    ASSERT_EQ(send(service, {noteOn(app, 1, 1005)}), kOk);
    // The real clock's service thread may not have run yet when a send finds a held message
    // due; the send emits it first. On the virtual clock the same path is taken by a send made
    // exactly at the due time.
    service.advanceClock(4);
    ASSERT_EQ(send(service, {noteOn(app, 2, 1004)}), kOk);
    service.advanceClock(1);
    ASSERT_EQ(send(service, {noteOn(app, 3, 0)}), kOk);
    EXPECT_EQ(emissions(), (Emissions{{2, 1004}, {1, 1005}, {3, 1005}}));
}

TEST_F(ServiceTimedSend, AMessageOfADeletedSenderIsNotEmitted)
{
    std::uint32_t other = createApp(service, "other");
    ASSERT_EQ(service.addLink(other, loop, 0), kOk);
    ASSERT_EQ(send(service, {noteOn(other, 1, 1010)}), kOk);
    ASSERT_EQ(service.deleteInstance(other), kOk);
    service.advanceClock(20);
    EXPECT_TRUE(emissions().empty());
}

class ServiceTimedSendAcrossTheWrap : public ServiceTimedSend
{
  protected:
    ServiceTimedSendAcrossTheWrap() : ServiceTimedSend(0xFFFFFFF0u) {}
};

TEST_F(ServiceTimedSendAcrossTheWrap, ATimeAfterTheWrapIsLaterAndOneBeforeItIsPast)
{
    ASSERT_EQ(send(service, {noteOn(app, 1, 0x00000005u), noteOn(app, 2, 0xFFFFFFF8u)}), kOk);
    ASSERT_EQ(send(service, {noteOn(app, 3, 0xFFFFFF00u)}), kOk); // 240 ms ago: at once
    EXPECT_EQ(emissions(), (Emissions{{3, 0xFFFFFFF0u}}));

    service.advanceClock(8);
    EXPECT_EQ(emissions().size(), 2u);
    service.advanceClock(20);
    EXPECT_EQ(emissions(), (Emissions{{3, 0xFFFFFFF0u}, {2, 0xFFFFFFF8u}, {1, 0x00000005u}}));
    EXPECT_EQ(service.now(), 0x0000000Cu);
}

TEST(ServiceClock, ComparisonsSurviveTheWrap)
{
    struct Case {
        std::uint32_t a, b;
        bool before, atOrBefore;
    } cases[] = {
        {1, 2, true, true},
        {2, 2, false, true},
        {3, 2, false, false},
        {0xFFFFFFFFu, 0, true, true},
        {0, 0xFFFFFFFFu, false, false},
        {0xFFFFFF00u, 0x00000100u, true, true},
        {0x7FFFFFFFu, 0, false, false}, // half the range ahead is still after
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeBefore(c.a, c.b), c.before) << c.a << " " << c.b;
        EXPECT_EQ(timeAtOrBefore(c.a, c.b), c.atOrBefore) << c.a << " " << c.b;
    }
}

TEST(ServiceClock, TheSetupWordFollowsTheClock)
{
    VirtualMidiService service(virtualClock(0xFFFFFFFEu));
    const std::atomic<std::uint32_t>* word = nullptr;
    std::uint32_t maxSysex = 0;
    SetupRecord record;
    record.maxSysexLength = &maxSysex;
    record.currentTime = &word;
    ASSERT_EQ(service.setup(&record), kOk);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(maxSysex, kMaxSysexLength);
    EXPECT_EQ(word->load(), 0xFFFFFFFEu);
    service.advanceClock(3);
    EXPECT_EQ(word->load(), 1u);
    EXPECT_EQ(service.now(), 1u);
}

TEST(ServiceClock, TheRealClockRunsAndItsWordIsPublished)
{
    VirtualMidiService service; // real clock
    const std::atomic<std::uint32_t>* word = nullptr;
    SetupRecord record;
    record.currentTime = &word;
    ASSERT_EQ(service.setup(&record), kOk);
    std::uint32_t start = service.now();
    ASSERT_EQ(service.pace(3), kOk);
    EXPECT_TRUE(timeAtOrBefore(start + 3, service.now()));
    EXPECT_TRUE(timeAtOrBefore(start + 3, word->load()));
}

TEST(ServiceRealClockSend, AHeldMessageGoesOutNoEarlierThanItsTime)
{
    VirtualMidiService service;
    std::uint32_t sink = service.sinkInstance();
    ASSERT_EQ(service.enableInstance(sink, kDirectionOutput), kOk);
    std::uint32_t app = createApp(service, "app");
    ASSERT_EQ(service.addLink(app, sink, 0), kOk);
    std::uint32_t due = service.now() + 20;
    ASSERT_EQ(send(service, {noteOn(app, 1, due)}), kOk);
    while (service.emitted().empty())
        ASSERT_EQ(service.pace(1), kOk);
    auto emitted = service.emitted();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_TRUE(timeAtOrBefore(due, emitted[0].time));
}

// The service thread sleeps while nothing is held: it wakes for a held message's time and for a
// send that holds one, not every millisecond.
TEST(ServiceRealClockSend, NothingHeldNothingWakes)
{
    VirtualMidiService service;
    std::uint32_t sink = service.sinkInstance();
    ASSERT_EQ(service.enableInstance(sink, kDirectionOutput), kOk);
    std::uint32_t app = createApp(service, "app");
    ASSERT_EQ(service.addLink(app, sink, 0), kOk);
    const std::uint64_t before = service.serviceThreadWakeups();
    const std::uint32_t start = service.now();
    while (timeBefore(service.now(), start + 50))
        ASSERT_EQ(service.pace(5), kOk);
    EXPECT_LE(service.serviceThreadWakeups() - before, 1u); // polling every millisecond: about 50

    ASSERT_EQ(send(service, {noteOn(app, 1, service.now() + 20)}), kOk);
    while (service.emitted().empty())
        ASSERT_EQ(service.pace(1), kOk);
    EXPECT_GE(service.serviceThreadWakeups() - before, 1u);
}

// A driver that places messages at their frame, with a clock that stands still while the test
// runs: what the service hands it, and when each message is due on its clock.
class PlacingDriver : public PortDriver
{
  public:
    static constexpr std::uint64_t kClockUs = 7000000; // the driver's clock during the test

    const char* name() const override { return "placing"; }
    int open(PortListener&) override { return kOk; }
    void close() override {}
    std::vector<DriverPort> ports() override { return {DriverPort{1, "port", kAttributeOutput}}; }
    int enable(std::uint64_t, std::uint32_t) override { return kOk; }
    int disable(std::uint64_t, std::uint32_t) override { return kOk; }
    int sendToPort(std::uint64_t, const std::uint8_t* bytes, std::size_t, std::uint32_t) override
    {
        std::lock_guard lock(m_Mutex);
        m_AtOnce.push_back(bytes[1]);
        return kOk;
    }
    bool placesInTime() const override { return true; }
    int sendToPortAt(std::uint64_t, const std::uint8_t* bytes, std::size_t, std::uint64_t dueUs) override
    {
        std::lock_guard lock(m_Mutex);
        m_Placed.emplace_back(bytes[1], static_cast<std::int64_t>(dueUs));
        return kOk;
    }
    bool clockUs(std::uint64_t& us) const override
    {
        us = kClockUs;
        return true;
    }

    std::vector<int> atOnce() const
    {
        std::lock_guard lock(m_Mutex);
        return m_AtOnce;
    }
    std::vector<std::pair<int, std::int64_t>> placed() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Placed;
    }

  private:
    mutable std::mutex m_Mutex;
    std::vector<int> m_AtOnce;
    std::vector<std::pair<int, std::int64_t>> m_Placed;
};

// The microseconds a send carries in its flags reach a driver that places messages at their
// frame: each message is due on the driver's clock exactly as far from the others as its time
// and microseconds say. A message a little late keeps its own time; time 0 and one long past go
// at once.
TEST(ServicePlacedSend, TheMicrosecondsOfASendReachThePort)
{
    auto owned = std::make_unique<PlacingDriver>();
    PlacingDriver& driver = *owned;
    // The service's clock starts a second in, so that no case below lands on time 0 (which means
    // "at once") when the test reaches its first send within a few milliseconds of the start.
    ServiceCore service(std::move(owned), ClockMode::Real, 1000);
    ASSERT_EQ(service.start(), kOk);
    std::uint32_t port = 0;
    std::uint32_t count = 0;
    ASSERT_EQ(service.instanceCount(&count), kOk);
    std::vector<InstanceEntry> entries(count);
    ASSERT_EQ(service.instanceList(count, entries.data()), kOk);
    for (const InstanceEntry& entry : entries)
        if ((entry.attributes & kAttributeOutput) != 0)
            port = entry.id;
    ASSERT_NE(port, 0u);
    ASSERT_EQ(service.enableInstance(port, kDirectionOutput), kOk);
    const std::uint32_t app = createApp(service, "app");
    ASSERT_EQ(service.addLink(app, port, 0), kOk);

    const std::uint32_t now = service.now(); // the driver's clock stands still
    struct Case {
        std::uint8_t note;
        std::uint32_t time;
        std::uint32_t flags;
        std::int64_t fromFirstUs; // due after the first message's due time
    };
    const Case cases[] = {
        {1, now + 10, 0, 0},           {2, now + 10, 250, 250}, {3, now + 10, 999, 999},
        {4, now + 11, 0, 1000},        {5, now + 10, 1000, 0}, // not microseconds of a millisecond: none
        {6, now + 10, 0xFFFFFFFFu, 0},                         // nor this
        {7, now - 5, 500, -14500},                             // a little late: at its own time still
        {8, now + 200, 1, 190001},
    };
    std::vector<Message> batch;
    for (const Case& c : cases)
        batch.push_back(Message{app, c.time, c.flags, 0x90, c.note, 100, 0});
    batch.push_back(Message{app, 0, 0, 0x90, 20, 100, 0});          // at once
    batch.push_back(Message{app, now - 2000, 0, 0x90, 21, 100, 0}); // long past: at once
    ASSERT_EQ(send(service, batch), kOk);

    EXPECT_EQ(service.heldMessages(), 0u); // no application instance waits for them
    EXPECT_EQ(driver.atOnce(), (std::vector<int>{20, 21}));
    const auto placed = driver.placed();
    ASSERT_EQ(placed.size(), std::size(cases));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].first, cases[i].note);
        EXPECT_EQ(placed[i].second - placed[0].second, cases[i].fromFirstUs) << "note " << int{cases[i].note};
    }
    // The first is due 10 ms after the service's millisecond now, which began at most a
    // millisecond before the driver's clock reading.
    EXPECT_LE(placed[0].second, static_cast<std::int64_t>(PlacingDriver::kClockUs) + 10000);
    EXPECT_GT(placed[0].second, static_cast<std::int64_t>(PlacingDriver::kClockUs) + 9000);
}

} // namespace
