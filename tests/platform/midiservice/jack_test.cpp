// The JACK backend against a private JACK server on the dummy driver. Skipped, with the reason,
// where jackd is not installed. A run that lost messages to an xrun of this (virtual) machine, or
// that ran while the machine held its threads back for longer than the timing allows, is tried
// again rather than failed; it is skipped when the machine stays that loaded.
#include "platform/midiservice/PortNames.h"
#include "platform/midiservice/jack_test_support.h"
#include "platform/midiservice/service_test_support.h"
#include "support/PollUntil.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

using namespace midiservice;
using namespace servicetest;

namespace
{

// How late a thread of normal priority wakes from 1 ms sleeps while it runs. The dummy driver
// paces its periods by such sleeps and the service's own thread wakes by them, so a machine that
// holds such a thread back for a good part of a period shifts every time through JACK.
class StallProbe
{
  public:
    StallProbe()
        : m_Thread([this] {
              using namespace std::chrono;
              while (!m_Stop.load()) {
                  const auto before = steady_clock::now();
                  std::this_thread::sleep_for(milliseconds(1));
                  const double late =
                      duration<double, std::milli>(steady_clock::now() - before).count() - 1.0;
                  m_Worst.store(std::max(m_Worst.load(), late));
              }
          })
    {
    }
    ~StallProbe() { stop(); }
    StallProbe(const StallProbe&) = delete;
    StallProbe& operator=(const StallProbe&) = delete;

    // Ends the watch; the longest lateness seen, in milliseconds.
    double stop()
    {
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
        return m_Worst.load();
    }

  private:
    std::atomic<bool> m_Stop{false};
    std::atomic<double> m_Worst{0.0};
    std::thread m_Thread;
};

// The service with its JACK driver in reach, for the clock's time of a frame.
class JackService : public ServiceCore
{
  public:
    using ServiceCore::ServiceCore;
    const JackPortDriver& jack() const { return static_cast<const JackPortDriver&>(driver()); }
};

// One note-on for each offset (microseconds after the millisecond `start`), keys 60, 61, ... in
// order, each carrying the microseconds past its millisecond as a timed send does.
std::vector<Message> notesAt(std::uint32_t app, std::uint32_t start, std::span<const std::uint32_t> offsetsUs)
{
    std::vector<Message> batch;
    for (std::size_t i = 0; i < offsetsUs.size(); ++i)
        batch.push_back(Message{app, start + offsetsUs[i] / 1000, offsetsUs[i] % 1000, 0x90,
                                static_cast<std::uint8_t>(60 + i), 100, 0});
    return batch;
}

class JackBackend : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { s_Server = jacktest::startSuiteServer(1024, s_Why); }
    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
    }

    void SetUp() override
    {
        if (s_Server == nullptr)
            GTEST_SKIP() << "no JACK server for these tests: " << s_Why;
        peer = std::make_unique<jacktest::TestClient>(s_Server->name());
        ASSERT_TRUE(peer->ok());
        openService();
    }
    void TearDown() override
    {
        service.reset();
        peer.reset();
    }

    void openService()
    {
        service = std::make_shared<JackService>(
            std::make_unique<JackPortDriver>("Arvelo Sequencer", s_Server->name()), ClockMode::Real, 0);
        ASSERT_EQ(service->start(), kOk);
        ASSERT_STREQ(service->backendName(), "jack");
    }

    // An application of ours linked to the peer's input port, which is enabled for output.
    void linkAppToPeer(std::uint32_t& app)
    {
        std::uint32_t port = instanceOf(peer->inName());
        ASSERT_NE(port, 0u);
        ASSERT_EQ(service->enableInstance(port, kDirectionOutput), kOk);
        app = createApp(*service, "app");
        ASSERT_EQ(service->addLink(app, port, 0), kOk);
    }

    // An application of ours linked out to the peer's input and in from its output, the peer
    // looping what it receives straight back.
    void loopAppThroughPeer(std::uint32_t& app)
    {
        peer->setLooping(true);
        const std::uint32_t to = instanceOf(peer->inName());
        const std::uint32_t from = instanceOf(peer->outName());
        ASSERT_EQ(service->enableInstance(to, kDirectionOutput), kOk);
        ASSERT_EQ(service->enableInstance(from, kDirectionInput), kOk);
        app = createApp(*service, "app");
        ASSERT_EQ(service->addLink(app, to, 0), kOk);
        ASSERT_EQ(service->addLink(from, app, 0), kOk);
    }

    // Sends the batch from `app` and receives on it until as many messages came back; "" when
    // they all did, else what failed. Each call tags its messages with a velocity of its own and
    // keeps only those that come back with it: an earlier attempt given up after an xrun can
    // still have messages on their way.
    std::string sendAndReceiveBack(std::uint32_t app, std::vector<Message> batch, std::vector<Message>& got)
    {
        const auto tag = static_cast<std::uint8_t>(1 + m_Tags++ % 127);
        for (Message& message : batch)
            message.data2 = tag;
        if (send(*service, batch) != kOk)
            return "the send was refused";
        got.clear();
        while (got.size() < batch.size()) {
            if (!pollUntil([&] { return service->keptMessages(app) > 0; }))
                return "only " + std::to_string(got.size()) + " messages came back";
            for (const Message& message : receive(*service, app))
                if (message.data2 == tag)
                    got.push_back(message);
        }
        return "";
    }

    // The hardware instance of a JACK port of the peer (0 when not listed).
    std::uint32_t instanceOf(const std::string& jackName) const
    {
        std::string shown = hardwareInstanceNames({jackName})[0];
        std::uint32_t count = 0;
        EXPECT_EQ(service->instanceCount(&count), kOk);
        std::vector<InstanceEntry> entries(count);
        EXPECT_EQ(service->instanceList(count, entries.data()), kOk);
        for (const auto& entry : entries)
            if (std::string(entry.name, strnlen(entry.name, 32)) == shown)
                return entry.id;
        return 0;
    }

    jack_nframes_t periodFrames() const { return static_cast<jack_nframes_t>(s_Server->period()); }
    // A period in milliseconds, rounded up.
    std::uint32_t periodMs() const
    {
        return (periodFrames() * 1000u + peer->sampleRate() - 1) / peer->sampleRate();
    }

    // Waits until the service's clock is two periods on, so that every frame the peer writes from
    // now on arrived after the clocks began.
    void awaitTwoPeriods() const
    {
        const std::uint32_t from = service->now();
        ASSERT_TRUE(pollUntil([&] { return timeBefore(from + 2 * periodMs(), service->now()); }));
    }

    // Has the peer write one controller message at each offset of one period, each with its send
    // number in data byte 1, until `received()` counts all of them in (a batch can be lost to an
    // xrun or to a connection that takes effect a period late; three batches at most). The send
    // number of the batch's first message, or none.
    std::optional<int> sendInOnePeriod(const std::vector<jack_nframes_t>& offsets,
                                       const std::function<std::size_t()>& received)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::size_t before = received();
            const int first = m_Sent;
            std::vector<std::pair<jack_nframes_t, std::vector<std::uint8_t>>> batch;
            batch.reserve(offsets.size());
            for (jack_nframes_t offset : offsets)
                batch.push_back({offset, {0xB0, static_cast<std::uint8_t>(m_Sent++), 0}});
            peer->sendTogether(batch);
            if (pollUntil([&] { return received() >= before + offsets.size(); }))
                return first;
        }
        return std::nullopt;
    }

    // The frame the peer wrote its message of send number `number` at.
    jack_nframes_t sentFrame(int number) const
    {
        std::optional<jack_nframes_t> frame;
        EXPECT_TRUE(pollUntil(
            [&] { return (frame = peer->sentFrame(static_cast<std::size_t>(number))).has_value(); }));
        return frame.value_or(0);
    }

    // Runs an attempt up to three times while xruns or a stalled machine explain its failure (a
    // thread held back for half a period or more); skips the test when every run was so excused.
    void withXrunRetry(const std::function<std::string()>& attempt)
    {
        const double stallLimitMs = 1000.0 * s_Server->period() / peer->sampleRate() / 2;
        std::string failure;
        for (int run = 0; run < 3; ++run) {
            const int xruns = peer->xruns();
            StallProbe probe;
            failure = attempt();
            const double stalled = probe.stop();
            if (failure.empty())
                return;
            if (peer->xruns() != xruns)
                continue;
            if (stalled < stallLimitMs)
                return fail(failure); // neither an xrun nor a stall: a real fault
            failure += " (a thread of this machine was held back for " + std::to_string(stalled) + " ms)";
        }
        GTEST_SKIP() << "the machine is too loaded to judge timing through JACK: " << failure;
    }
    static void fail(const std::string& failure) { FAIL() << failure; }

    int m_Sent = 0; // messages the peer was asked to send
    int m_Tags = 0; // calls of sendAndReceiveBack, each with its own velocity
    static inline jacktest::JackServer* s_Server = nullptr;
    static inline std::string s_Why;
    std::unique_ptr<jacktest::TestClient> peer;
    std::shared_ptr<JackService> service;
};

TEST_F(JackBackend, ThePortsOfOtherClientsAreHardwareInstances)
{
    std::uint32_t count = 0;
    ASSERT_EQ(service->instanceCount(&count), kOk);
    std::vector<InstanceEntry> entries(count);
    ASSERT_EQ(service->instanceList(count, entries.data()), kOk);
    bool sawIn = false, sawOut = false;
    for (const auto& entry : entries) {
        std::string name(entry.name, strnlen(entry.name, 32));
        EXPECT_EQ(name.rfind("MPU ", 0), 0u) << name;
        if (name == hardwareInstanceNames({peer->inName()})[0]) {
            sawIn = true;
            EXPECT_EQ(entry.attributes, kAttributeOutput); // it receives what we send
        }
        if (name == hardwareInstanceNames({peer->outName()})[0]) {
            sawOut = true;
            EXPECT_EQ(entry.attributes, kAttributeInput);
        }
    }
    EXPECT_TRUE(sawIn);
    EXPECT_TRUE(sawOut);
    std::uint32_t port = instanceOf(peer->inName());
    EXPECT_EQ(service->enableInstance(port, kDirectionInput), kCanOnlyReceive);
}

// Each timed message is written at the frame of its time, to the microsecond its flags carry: the
// spacing of the frames is that of the times, within the frame that a time rounds up to.
TEST_F(JackBackend, TimedSendsArriveWithTheirBytesOrderAndSpacingToTheFrame)
{
    std::uint32_t app = 0;
    ASSERT_NO_FATAL_FAILURE(linkAppToPeer(app));
    const double framesPerUs = peer->sampleRate() / 1e6;

    withXrunRetry([&]() -> std::string {
        std::size_t before = peer->received().size();
        // Well ahead, so that every message is held before its time, even on a slow send.
        std::uint32_t start = service->now() + 100;
        const std::uint32_t offsetsUs[] = {0, 250, 37020, 74999, 150000, 150500, 151001};
        const std::vector<Message> batch = notesAt(app, start, offsetsUs);
        if (send(*service, batch) != kOk)
            return "the send was refused";
        if (!pollUntil([&] { return peer->received().size() >= before + std::size(offsetsUs); }))
            return "not every message arrived";
        auto got = peer->received();
        got.erase(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(before));
        for (std::size_t i = 0; i < std::size(offsetsUs); ++i) {
            if (got[i].length != 3 || got[i].bytes[0] != 0x90 || got[i].bytes[1] != 60 + i ||
                got[i].bytes[2] != 100)
                return "message " + std::to_string(i) + " has the wrong bytes or place";
            double frames = static_cast<std::int32_t>(got[i].frame - got[0].frame);
            double expected = offsetsUs[i] * framesPerUs;
            if (std::abs(frames - expected) > 1.0)
                return "message " + std::to_string(i) + " is " + std::to_string(frames) +
                       " frames after the first, " + "not " + std::to_string(expected);
        }
        return "";
    });
    EXPECT_TRUE(service->emitted().empty()); // a real backend keeps no log
}

// The port takes a timed message as soon as it is sent and places it at its frame; a message for
// at once sent after it does not wait behind it.
TEST_F(JackBackend, AMessageForAtOnceOvertakesOneTimedLater)
{
    std::uint32_t app = 0;
    ASSERT_NO_FATAL_FAILURE(linkAppToPeer(app));

    withXrunRetry([&]() -> std::string {
        std::size_t before = peer->received().size();
        std::vector<Message> later{Message{app, service->now() + 400, 0, 0x90, 61, 100, 0}};
        std::vector<Message> now{Message{app, 0, 0, 0x90, 62, 100, 0}};
        if (send(*service, later) != kOk || send(*service, now) != kOk)
            return "the send was refused";
        if (service->heldMessages() != 0)
            return "the service holds a timed message that the port places itself";
        if (!pollUntil([&] { return peer->received().size() >= before + 2; }))
            return "not every message arrived";
        auto got = peer->received();
        if (got[before].bytes[1] != 62 || got[before + 1].bytes[1] != 61)
            return "the message for at once waited behind the timed one";
        return "";
    });
}

TEST_F(JackBackend, InputReachesABlockedReceiveAndTheStopInstanceWakesIt)
{
    std::uint32_t port = instanceOf(peer->outName());
    ASSERT_NE(port, 0u);
    ASSERT_EQ(service->enableInstance(port, kDirectionInput), kOk);
    std::uint32_t input = createApp(*service, "input");
    std::uint32_t stop = createApp(*service, "stop");
    ASSERT_EQ(service->addLink(port, input, 0), kOk);

    // A message lost on the way (an xrun, or a connection that takes effect a period late) is
    // sent again; when none arrives the Stop Instance frees the reader, so the test fails rather
    // than hangs.
    auto wake = [&] {
        EXPECT_EQ(service->addLink(stop, input, 0), kOk);
        EXPECT_EQ(send(*service, {Message{stop, 0, 0, 0, 0, 0, 0}}), kOk);
        EXPECT_EQ(service->removeLink(stop, input, 0), kOk);
    };
    std::vector<Message> first;
    std::atomic<bool> returned{false};
    std::thread reader([&] {
        first = receive(*service, input);
        returned = true;
    });
    const bool blocked = pollUntil([&] { return service->blockedReceivers(input) == 1; });
    std::uint32_t sentAt = service->now();
    for (int attempt = 0; attempt < 3 && blocked && !returned.load(); ++attempt) {
        peer->send({0xB1, 7, 99});
        pollUntil([&] { return returned.load(); });
    }
    if (!returned.load())
        wake();
    reader.join();
    ASSERT_TRUE(blocked);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].instance, port);
    EXPECT_EQ(first[0].status, 0xB1);
    EXPECT_EQ(first[0].data1, 7);
    EXPECT_EQ(first[0].data2, 99);
    // Stamped on the service clock with the frame it came at. The peer writes it at the start of
    // its next period; a message written in a period arrived in the period before it (as one of
    // ours is written a period after its time), so the stamp can lie up to a period before the
    // peer was asked to send it, never more, and never after it was received.
    EXPECT_TRUE(timeAtOrBefore(sentAt - periodMs() - 1, first[0].time))
        << first[0].time << " sent at " << sentAt;
    EXPECT_TRUE(timeAtOrBefore(first[0].time, service->now()));

    std::vector<Message> woken;
    std::thread again([&] { woken = receive(*service, input); });
    EXPECT_TRUE(pollUntil([&] { return service->blockedReceivers(input) == 1; }));
    wake();
    again.join();
    ASSERT_EQ(woken.size(), 1u);
    EXPECT_EQ(woken[0].instance, stop);
}

TEST_F(JackBackend, ARoundTripThroughALoopingPeerKeepsOrderAndNeverComesEarly)
{
    std::uint32_t app = 0;
    ASSERT_NO_FATAL_FAILURE(loopAppThroughPeer(app));

    withXrunRetry([&]() -> std::string {
        std::uint32_t start = service->now() + 20;
        std::vector<Message> batch;
        for (std::uint8_t i = 0; i < 20; ++i)
            batch.push_back(Message{app, start + 5u * i, 0, 0x91, i, 64, 0});
        std::vector<Message> got;
        if (std::string why = sendAndReceiveBack(app, batch, got); !why.empty())
            return why;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (got[i].data1 != batch[i].data1 || got[i].status != 0x91)
                return "message " + std::to_string(i) + " out of order";
            if (timeBefore(got[i].time, batch[i].time))
                return "message " + std::to_string(i) + " came back before it was due";
        }
        return "";
    });
}

// A timed message sent to another client that loops it straight back comes back stamped exactly a
// period after the time it was due, to the frame: written a period after the frame of its due time,
// it comes back at that place in a period, which stands for an arrival a period earlier, plus the
// period the loop itself takes (the other client's output reaches us in the next period). Its
// spacing is kept whatever the offset in a period, due times between milliseconds included.
TEST_F(JackBackend, ALoopedBackMessageIsStampedAPeriodAfterItsDueTimeToTheFrame)
{
    std::uint32_t app = 0;
    ASSERT_NO_FATAL_FAILURE(loopAppThroughPeer(app));
    const std::int64_t rate = peer->sampleRate();
    const std::int64_t periodUs = std::int64_t{periodFrames()} * 1000000 / rate; // rounded down
    const std::int64_t frameUs = (1000000 + rate - 1) / rate;                    // rounded up

    withXrunRetry([&]() -> std::string {
        // Well ahead, so that each is placed at its own frame.
        const std::uint32_t start = service->now() + 100;
        const std::uint32_t offsetsUs[] = {0, 1, 250, 20833, 37020, 150500};
        const std::vector<Message> batch = notesAt(app, start, offsetsUs);
        std::vector<Message> got;
        if (std::string why = sendAndReceiveBack(app, batch, got); !why.empty())
            return why;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (got[i].data1 != 60 + i)
                return "message " + std::to_string(i) + " out of order";
            const std::int64_t dueUs = static_cast<std::int64_t>(start) * 1000 + offsetsUs[i];
            const std::int64_t lateUs = static_cast<std::int64_t>(got[i].time) * 1000 + got[i].flags - dueUs;
            if (lateUs < periodUs || lateUs > periodUs + frameUs)
                return "message " + std::to_string(i) + " came back stamped " + std::to_string(lateUs) +
                       " us after its due time, not a period (" + std::to_string(periodUs) + " us)";
        }
        return "";
    });
}

// What the driver hands over: each message with its clock at that moment and the stamp it gave.
class ClockAtInput : public PortListener
{
  public:
    struct Input {
        int number = -1;                // data byte 1
        std::uint64_t handedOverUs = 0; // the driver's clock when it was handed over
        std::optional<std::uint64_t> stampUs;
    };

    explicit ClockAtInput(const JackPortDriver& driver) : m_Driver(driver) {}
    void portInput(std::uint64_t, const std::uint8_t* bytes, std::size_t length) override
    {
        record(bytes, length, std::nullopt);
    }
    void portInputAt(std::uint64_t, const std::uint8_t* bytes, std::size_t length,
                     std::uint64_t stampUs) override
    {
        record(bytes, length, stampUs);
    }
    void portVanished(std::uint64_t) override {}
    std::vector<Input> inputs() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Inputs;
    }

  private:
    void record(const std::uint8_t* bytes, std::size_t length, std::optional<std::uint64_t> stampUs)
    {
        std::uint64_t us = 0;
        const bool clock = m_Driver.clockUs(us);
        std::lock_guard lock(m_Mutex);
        m_Inputs.push_back({length > 1 ? bytes[1] : -1, clock ? us : 0, stampUs});
    }

    const JackPortDriver& m_Driver;
    mutable std::mutex m_Mutex;
    std::vector<Input> m_Inputs;
};

// A driver of our own on the peer's output, enabled for input.
class DriverOnPeer
{
  public:
    DriverOnPeer(const std::string& server, const std::string& peerOut)
        : driver("arvelo-input", server), listener(driver)
    {
        opened = driver.open(listener) == kOk;
        const std::string shown = hardwareInstanceNames({peerOut})[0];
        for (const DriverPort& port : driver.ports())
            if (port.name == shown)
                key = port.key;
        enabled = opened && key != 0 && driver.enable(key, kDirectionInput) == kOk;
    }
    ~DriverOnPeer() { driver.close(); }
    DriverOnPeer(const DriverOnPeer&) = delete;
    DriverOnPeer& operator=(const DriverOnPeer&) = delete;

    JackPortDriver driver;
    ClockAtInput listener;
    std::uint64_t key = 0;
    bool opened = false;
    bool enabled = false;
};

// JACK's estimate of the current frame often lags the start of the period being processed (by
// milliseconds on a loaded machine). A clock that followed the estimate alone read, when a message
// was handed over, a time before the period the message came in: a message looped back through
// another program was then stamped before it was due.
TEST_F(JackBackend, TheClockHasReachedTheFrameOfEveryMessageHandedOver)
{
    DriverOnPeer input(s_Server->name(), peer->outName());
    ASSERT_TRUE(input.enabled);
    const JackPortDriver& driver = input.driver;
    const ClockAtInput& listener = input.listener;

    // One message a period, each sent once the one before has come in or been given up for lost
    // (an xrun, or a connection that takes effect a period late); each carries its send number.
    constexpr std::size_t kMessages = 40;
    std::size_t sent = 0;
    while (listener.inputs().size() < kMessages && sent < 3 * kMessages) {
        const std::size_t before = listener.inputs().size();
        peer->send({0xB0, static_cast<std::uint8_t>(sent++), 0});
        pollUntil([&] { return listener.inputs().size() > before; });
    }
    const auto inputs = listener.inputs();
    ASSERT_FALSE(inputs.empty()) << "nothing came in";
    for (const auto& got : inputs) {
        const auto number = got.number; // a plain local: the lambda below captures it
        const auto handedOverUs = got.handedOverUs;
        ASSERT_GE(number, 0);
        std::optional<jack_nframes_t> frame;
        ASSERT_TRUE(pollUntil(
            [&] { return (frame = peer->sentFrame(static_cast<std::size_t>(number))).has_value(); }));
        std::uint64_t sentUs = 0;
        ASSERT_TRUE(driver.clockUsAtFrame(*frame, sentUs));
        EXPECT_GE(handedOverUs, sentUs) << "message " << number << " was handed over while the clock read "
                                        << (sentUs - handedOverUs) << " us before the frame it came at";
    }
}

// Each message of a period is stamped with the frame it came at, not with the moment the worker
// handed it over (one pass hands over the whole period): the clock's time of the frame a period
// before its place in the period's buffer, where it arrived, and so never ahead of the clock when
// it is handed over.
TEST_F(JackBackend, EachMessageIsStampedWithTheFrameItCameAt)
{
    DriverOnPeer input(s_Server->name(), peer->outName());
    ASSERT_TRUE(input.enabled);
    ASSERT_NO_FATAL_FAILURE(awaitTwoPeriods());
    const jack_nframes_t period = periodFrames();
    const std::vector<jack_nframes_t> offsets = {0, 1, 333, 700, period - 1};
    ASSERT_TRUE(sendInOnePeriod(offsets, [&] { return input.listener.inputs().size(); }))
        << "nothing came in";

    for (const ClockAtInput::Input& got : input.listener.inputs()) {
        ASSERT_GE(got.number, 0);
        ASSERT_TRUE(got.stampUs.has_value()) << "message " << got.number << " came without its time";
        std::uint64_t arrivedUs = 0;
        ASSERT_TRUE(input.driver.clockUsAtFrame(sentFrame(got.number) - period, arrivedUs));
        EXPECT_EQ(*got.stampUs, arrivedUs) << "message " << got.number;
        EXPECT_LE(*got.stampUs, got.handedOverUs)
            << "message " << got.number << " was stamped ahead of the clock";
    }
}

// Through the service, the received records keep the frames' times to the microsecond (the
// millisecond in the time, the microseconds past it in the flags): records of one period lie as
// far apart as their frames, and none is stamped after it was received.
TEST_F(JackBackend, AReceivedRecordHasTheTimeOfItsFrameToTheMicrosecond)
{
    const std::uint32_t port = instanceOf(peer->outName());
    ASSERT_NE(port, 0u);
    ASSERT_EQ(service->enableInstance(port, kDirectionInput), kOk);
    const std::uint32_t app = createApp(*service, "app");
    ASSERT_EQ(service->addLink(port, app, 0), kOk);
    ASSERT_NO_FATAL_FAILURE(awaitTwoPeriods());
    const jack_nframes_t period = periodFrames();
    const std::vector<jack_nframes_t> offsets = {0, 1, 48, 333, 700, period - 1};
    std::vector<Message> got;
    const std::optional<int> first = sendInOnePeriod(offsets, [&] {
        if (service->keptMessages(app) > 0) {
            auto more = receive(*service, app);
            got.insert(got.end(), more.begin(), more.end());
        }
        return got.size();
    });
    ASSERT_TRUE(first) << "nothing came in";
    const std::uint32_t after = service->now();

    // The records of the batch that came in whole, against its first.
    std::vector<Message> batch;
    for (const Message& record : got)
        if (record.data1 >= *first && record.data1 < *first + static_cast<int>(offsets.size()))
            batch.push_back(record);
    ASSERT_EQ(batch.size(), offsets.size());
    auto stampUs = [](const Message& record) {
        return static_cast<std::int64_t>(record.time) * 1000 + record.flags;
    };
    auto frameUs = [&](const Message& record) {
        std::uint64_t us = 0;
        EXPECT_TRUE(service->jack().clockUsAtFrame(sentFrame(record.data1) - period, us));
        return static_cast<std::int64_t>(us);
    };
    for (const Message& record : batch) {
        EXPECT_EQ(record.instance, port);
        EXPECT_LE(record.flags, kMaxTimeMicroseconds);
        EXPECT_EQ(stampUs(record) - stampUs(batch[0]), frameUs(record) - frameUs(batch[0]))
            << "message " << int{record.data1};
        EXPECT_TRUE(timeAtOrBefore(record.time, after)) << "message " << int{record.data1};
    }
}

TEST_F(JackBackend, OtherProgramsCanConnectToOurPorts)
{
    if (access("/usr/bin/jack_connect", X_OK) != 0)
        GTEST_SKIP() << "jack_connect is not installed";
    jacktest::TestClient other(s_Server->name(), "arvelo-other");
    ASSERT_TRUE(other.ok());
    std::uint32_t port = instanceOf(peer->inName());
    ASSERT_EQ(service->enableInstance(port, kDirectionOutput), kOk);
    std::uint32_t app = createApp(*service, "app");
    ASSERT_EQ(service->addLink(app, port, 0), kOk);

    // Our port for the peer's input is "<our client>:to <peer>/in"; connect it to the other client too.
    std::string ours = std::string("Arvelo Sequencer:to ") + peer->name() + "/in";
    std::string command = "/usr/bin/jack_connect -s '" + s_Server->name() + "' '" + ours + "' '" +
                          other.inName() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    withXrunRetry([&]() -> std::string {
        std::size_t before = other.received().size();
        if (send(*service, {noteOn(app, 33)}) != kOk)
            return "the send was refused";
        if (!pollUntil([&] { return other.received().size() > before; }))
            return "the other program got nothing";
        return other.received().back().bytes[1] == 33 ? "" : "the other program got the wrong message";
    });
}

TEST_F(JackBackend, APortThatVanishesTurnsIntoErrors)
{
    std::uint32_t to = instanceOf(peer->inName());
    std::uint32_t from = instanceOf(peer->outName());
    ASSERT_EQ(service->enableInstance(to, kDirectionOutput), kOk);
    ASSERT_EQ(service->enableInstance(from, kDirectionInput), kOk);
    std::uint32_t app = createApp(*service, "app");
    ASSERT_EQ(service->addLink(app, to, 0), kOk);
    ASSERT_EQ(service->addLink(from, app, 0), kOk);
    ASSERT_EQ(send(*service, {noteOn(app, 1, service->now() + 200)}), kOk); // still held when it goes

    peer->close();
    ASSERT_TRUE(pollUntil([&] {
        std::uint32_t count = 0;
        return service->instanceCount(&count) == kOk && count == 1; // only our application instance
    }));
    EXPECT_EQ(service->enableInstance(to, kDirectionOutput), kPortVanished);
    EXPECT_EQ(service->addLink(app, from, 0), kPortVanished);
    EXPECT_EQ(send(*service, {noteOn(to, 2)}), kPortVanished);
    EXPECT_EQ(send(*service, {noteOn(app, 3)}), kOk); // goes nowhere
    while (service->heldMessages() > 0)
        ASSERT_EQ(service->pace(10), kOk);
    EXPECT_EQ(service->removeLink(app, to, 0), kOk);
}

// A synthesizer whose client is stopped and started again under its name: its port is the
// instance's port again, connected by us in the direction that was enabled, and what is sent
// reaches the new client. Whether the service saw the port go or the client came back before it
// looked, the sends find their way; the watcher hears of a going and of a coming back.
TEST_F(JackBackend, APortThatComesBackUnderItsNameIsPlayedToAgain)
{
    for (const bool waitForTheGoing : {true, false}) {
        SCOPED_TRACE(waitForTheGoing ? "started again after the port was seen to go"
                                     : "started again at once");
        auto told = std::make_shared<std::atomic<int>>(0);
        service->setPortWatcher([told] { told->fetch_add(1); });
        std::uint32_t app = 0;
        ASSERT_NO_FATAL_FAILURE(linkAppToPeer(app));
        const std::uint32_t to = instanceOf(peer->inName());
        const std::string name = peer->name();
        peer->close();
        PortState state;
        if (waitForTheGoing) {
            ASSERT_TRUE(pollUntil([&] { return service->portState(to, state) == kOk && !state.present; }));
            EXPECT_EQ(state.fullName, name + ":in");
            EXPECT_EQ(send(*service, {noteOn(to, 2)}), kPortVanished);
        }
        peer = std::make_unique<jacktest::TestClient>(s_Server->name(), name);
        ASSERT_TRUE(peer->ok());
        ASSERT_EQ(peer->name(), name);
        withXrunRetry([&]() -> std::string {
            const std::size_t before = peer->received().size();
            // The service connects the new port when it has looked: until then a send goes nowhere.
            const bool reached = pollUntil([&] {
                if (send(*service, {noteOn(app, 44)}) != kOk)
                    return false;
                return pollUntil([&] { return peer->received().size() > before; },
                                 std::chrono::milliseconds(200));
            });
            return reached ? "" : "the client started again got nothing";
        });
        EXPECT_TRUE(service->portState(to, state) == kOk && state.present);
        if (waitForTheGoing) {
            EXPECT_GE(told->load(), 2);
        }
        service->setPortWatcher(nullptr);
        service.reset();
        openService();
    }
}

TEST_F(JackBackend, OpeningAndClosingWhileMessagesFlowIsSafe)
{
    // Closing deactivates the client before its ports go, so the process callback never uses a
    // port that is being taken away.
    for (int round = 0; round < 25; ++round) {
        std::uint32_t app = 0;
        ASSERT_NO_FATAL_FAILURE(linkAppToPeer(app));
        std::vector<Message> batch;
        for (std::uint8_t i = 0; i < 50; ++i)
            batch.push_back(noteOn(app, i, i % 2 == 0 ? 0 : service->now() + i));
        ASSERT_EQ(send(*service, batch), kOk);
        service.reset();
        openService();
    }
}

TEST(JackBackendAbsent, AServiceWithoutAServerDoesNotStart)
{
    ServiceCore service(std::make_unique<JackPortDriver>("Arvelo Sequencer", "arvelo-no-such-server"),
                        ClockMode::Real, 0);
    EXPECT_EQ(service.start(), kNoDefaultHardware);
}

} // namespace
