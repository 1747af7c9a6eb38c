// The live tools' calls to the real-time MIDI service, on the virtual service: a system-exclusive
// record sized to its message, refusals of malformed messages, receive and instance deletion,
// and the control changes the mixer and the controller panel build.
#include "LiveToolsFixture.h"

#include "livetools/LiveMidiCalls.h"
#include "platform/midiservice/MidiServiceStatus.h"

#include <QString>

#include <thread>

namespace
{

using LiveMidiCallsTest = LiveToolsTest;

TEST_F(LiveMidiCallsTest, SystemExclusiveGoesOutWholeAndMalformedMessagesAreRefused)
{
    midiservice::MidiService& midi = connection->service();
    const std::uint32_t out = connection->outputInstance();
    for (std::size_t length : {2u, 6u, 75u, 300u}) {
        Bytes message(length, 0x11);
        message.front() = 0xF0;
        message.back() = 0xF7;
        service->clearEmitted();
        EXPECT_EQ(livemidi::sendSystemExclusive(midi, out, message), 0) << length;
        const auto log = sent();
        ASSERT_EQ(log.size(), 1u) << length;
        EXPECT_EQ(log[0].bytes, message);
        EXPECT_EQ(log[0].instance, service->sinkInstance());
    }
    service->clearEmitted();
    for (const Bytes& bad : {Bytes{}, Bytes{0xF0}, Bytes{0x90, 60, 0xF7}, Bytes{0xF0, 1, 2}})
        EXPECT_EQ(livemidi::sendSystemExclusive(midi, out, bad), midiservice::kInvalidParameter);
    EXPECT_TRUE(sent().empty());
}

TEST_F(LiveMidiCallsTest, ReceiveDeliversWhatReachesAnInstanceAndDeletionEndsIt)
{
    midiservice::MidiService& midi = connection->service();
    std::uint32_t listener = 0;
    // An instance of its own, named apart from the connection's (named by the second).
    for (const auto& entry : connection->classList()) {
        if (QString::fromLatin1(entry.name).contains(QStringLiteral("Application")) &&
            midi.createInstance(entry.id, &listener, "Live tools listener") == 0)
            break;
    }
    ASSERT_NE(listener, 0u);
    // What the application instance of port 1 sends reaches the listener too.
    const std::uint32_t from = connection->applicationInstance(1);
    ASSERT_EQ(connection->addLink(from, listener), 0);
    MidiMessage note;
    note.instance = from;
    note.status = 0x92;
    note.data1 = 64;
    note.data2 = 99;
    ASSERT_EQ(livemidi::sendMessages(midi, &note, 1), 0);
    std::vector<MidiMessage> received;
    EXPECT_EQ(livemidi::receive(midi, listener, received), 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].status, 0x92);
    EXPECT_EQ(received[0].data1, 64);
    EXPECT_EQ(received[0].data2, 99);

    // A receive blocked on an instance that goes returns with nothing.
    std::vector<MidiMessage> none;
    int status = 0;
    std::thread waiting([&] { status = livemidi::receive(midi, listener, none); });
    connection->removeLink(from, listener);
    EXPECT_EQ(livemidi::deleteInstance(midi, listener), 0);
    waiting.join();
    EXPECT_NE(status, 0);
    EXPECT_TRUE(none.empty());
}

TEST_F(LiveMidiCallsTest, ControlChangesExistOnlyForChannelsZeroToFifteen)
{
    const auto message = livemidi::controlChange(7, 3, 10, 64);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->instance, 7u);
    EXPECT_EQ(message->time, 0u);
    EXPECT_EQ(message->flags, 0u);
    EXPECT_EQ(message->status, 0xB3);
    EXPECT_EQ(message->data1, 10);
    EXPECT_EQ(message->data2, 64);
    EXPECT_FALSE(livemidi::controlChange(7, -1, 10, 64).has_value());
    EXPECT_FALSE(livemidi::controlChange(7, 16, 10, 64).has_value());
    EXPECT_EQ(livemidi::controlChange(7, 0, 39, 16383)->data2, 127);
    // Without ports nothing is sent, and nothing breaks.
    livemidi::sendNow(nullptr, *message);
    EXPECT_TRUE(sent().empty());
}

} // namespace
