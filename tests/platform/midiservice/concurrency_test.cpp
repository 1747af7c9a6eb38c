// Several threads on one service at once, on the real clock (run under ThreadSanitizer too).
#include "platform/midiservice/service_test_support.h"

#include <atomic>
#include <map>
#include <thread>

using namespace midiservice;
using namespace servicetest;

namespace
{

// Four senders each push 500 notes through the loopback to one reader, while one thread keeps
// adding and removing a link and another keeps pacing the clock.
TEST(ServiceConcurrency, SendersAReceiverALinkChurnerAndAPacerShareOneService)
{
    constexpr int kSenders = 4;
    constexpr int kMessages = 500;
    VirtualMidiService service;
    std::uint32_t loop = service.loopbackInstance();
    // The loopback must be enabled both ways to take the senders' notes and pass them on to input.
    enableBoth(service, loop);
    std::uint32_t input = createApp(service, "input");
    ASSERT_EQ(service.addLink(loop, input, 0), kOk);
    std::vector<std::uint32_t> senders;
    for (int i = 0; i < kSenders; ++i) {
        senders.push_back(createApp(service, "sender " + std::to_string(i)));
        ASSERT_EQ(service.addLink(senders.back(), loop, 0), kOk);
    }
    std::uint32_t stop = createApp(service, "stop");

    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    threads.reserve(kSenders);
    for (int i = 0; i < kSenders; ++i) {
        // i is captured by value, because the loop variable changes while the threads run.
        threads.emplace_back([&, i] {
            for (int k = 0; k < kMessages; ++k) {
                // Even senders send at once; odd ones a little ahead, in rising time order.
                std::uint32_t time = i % 2 == 0 ? 0 : service.now() + 2;
                Message message{senders[static_cast<std::size_t>(i)],
                                time,
                                0,
                                static_cast<std::uint8_t>(0x90 | i),
                                static_cast<std::uint8_t>(k / 128),
                                static_cast<std::uint8_t>(k % 128),
                                0};
                ASSERT_EQ(service.sendMessages(&message, 1), kOk);
            }
        });
    }
    // Changes the link table and reads the instance count while messages are moving, on a link of
    // its own so no note is affected.
    std::thread churner([&] {
        std::uint32_t spare = createApp(service, "spare");
        while (!done.load()) {
            EXPECT_EQ(service.addLink(spare, loop, 0), kOk);
            EXPECT_EQ(service.removeLink(spare, loop, 0), kOk);
            std::uint32_t count = 0;
            EXPECT_EQ(service.instanceCount(&count), kOk);
        }
    });
    std::thread pacer([&] {
        while (!done.load())
            EXPECT_EQ(service.pace(1), kOk);
    });

    std::map<int, std::vector<int>> bySender;
    int received = 0;
    // A single receive can return several messages, so the loop counts them until all 2000 have
    // arrived.
    while (received < kSenders * kMessages) {
        auto got = receive(service, input);
        for (const Message& message : got)
            bySender[message.status & 0x0F].push_back(message.data1 * 128 + message.data2);
        received += static_cast<int>(got.size());
    }
    for (auto& thread : threads)
        thread.join();
    // done is set only after every message has been read, so churning and pacing cover the whole
    // run.
    done = true;
    churner.join();
    pacer.join();

    // Every message came back once, and each sender's messages in the order it sent them.
    for (int i = 0; i < kSenders; ++i) {
        ASSERT_EQ(bySender[i].size(), static_cast<std::size_t>(kMessages)) << "sender " << i;
        for (int k = 0; k < kMessages; ++k)
            ASSERT_EQ(bySender[i][static_cast<std::size_t>(k)], k) << "sender " << i;
    }
    EXPECT_EQ(service.emitted().size(), static_cast<std::size_t>(kSenders * kMessages));
    EXPECT_EQ(service.droppedMessages(), 0u);

    // And the Stop Instance still wakes a reader blocked on the input.
    std::thread reader([&] { EXPECT_EQ(receive(service, input).size(), 1u); });
    // Spins until the reader is blocked, so the Stop Instance message must wake a waiting receive
    // rather than be queued.
    while (service.blockedReceivers(input) == 0)
        std::this_thread::yield();
    ASSERT_EQ(service.addLink(stop, input, 0), kOk);
    ASSERT_EQ(send(service, {Message{stop, 0, 0, 0, 0, 0, 0}}), kOk);
    reader.join();
}

// Three readers load the clock word handed out by setup while the main thread paces 20 times; each
// load must be at or after the one before.
TEST(ServiceConcurrency, TheClockWordOnlyMovesForwards)
{
    VirtualMidiService service;
    const std::atomic<std::uint32_t>* word = nullptr;
    SetupRecord record;
    record.currentTime = &word;
    ASSERT_EQ(service.setup(&record), kOk);
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    readers.reserve(3);
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            std::uint32_t last = word->load();
            while (!done.load()) {
                service.now();
                std::uint32_t value = word->load();
                EXPECT_TRUE(timeAtOrBefore(last, value));
                last = value;
            }
        });
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(service.pace(1), kOk);
    done = true;
    for (auto& reader : readers)
        reader.join();
}

} // namespace
