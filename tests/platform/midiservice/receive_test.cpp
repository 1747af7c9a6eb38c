// The blocking receive: whole records, what fits, and how a blocked receive is returned.
#include "platform/midiservice/service_test_support.h"

#include <algorithm>
#include <thread>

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

} // namespace
