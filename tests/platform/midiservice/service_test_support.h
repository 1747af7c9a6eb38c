#pragma once
// Helpers shared by the tests of the real-time MIDI service.
#include "platform/midiservice/MidiServiceStatus.h"
#include "platform/midiservice/VirtualMidiService.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace servicetest
{

using Message = midiservice::MessageRecord;

inline Message noteOn(std::uint32_t instance, std::uint8_t note, std::uint32_t time = 0)
{
    return Message{instance, time, 0, 0x90, note, 100, 0};
}

inline midiservice::VirtualMidiService::Options virtualClock(std::uint32_t startTime = 1000)
{
    midiservice::VirtualMidiService::Options options;
    options.clock = midiservice::ClockMode::Virtual;
    options.startTime = startTime;
    return options;
}

// Creates an application instance, failing the test when the service refuses.
inline std::uint32_t createApp(midiservice::MidiService& service, const std::string& name)
{
    std::uint32_t id = 0;
    EXPECT_EQ(service.createInstance(midiservice::kApplicationClassId, &id, name.c_str()), midiservice::kOk);
    return id;
}

inline void enableBoth(midiservice::MidiService& service, std::uint32_t port)
{
    ASSERT_EQ(service.enableInstance(port, midiservice::kDirectionInput), midiservice::kOk);
    ASSERT_EQ(service.enableInstance(port, midiservice::kDirectionOutput), midiservice::kOk);
}

inline int send(midiservice::MidiService& service, const std::vector<Message>& messages)
{
    return service.sendMessages(messages.data(), static_cast<std::uint32_t>(messages.size()));
}

// Receives what is kept for an instance without waiting when nothing is: only call it when the
// test knows messages are there, or use receiveAll on a virtual service (records counted first).
inline std::vector<Message> receive(midiservice::MidiService& service, std::uint32_t instance,
                                    std::uint32_t room = 128)
{
    std::vector<Message> buffer(room);
    std::uint32_t size = room * 16;
    EXPECT_EQ(service.receive(instance, buffer.data(), &size), midiservice::kOk);
    buffer.resize(size / 16);
    return buffer;
}

// The note numbers (data1) of the emitted messages of one hardware instance, in order.
inline std::vector<int> emittedNotes(const midiservice::ServiceCore& service, std::uint32_t port)
{
    std::vector<int> notes;
    for (const auto& message : service.emitted())
        if (message.instance == port && message.bytes.size() > 1)
            notes.push_back(message.bytes[1]);
    return notes;
}

} // namespace servicetest
