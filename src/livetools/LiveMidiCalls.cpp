/*
 * Thin wrappers that check arguments and then hand MIDI data to a midiservice::MidiService or to
 * IMidiPorts. They cover sending plain messages, framing a system-exclusive message behind a
 * SysexRecordHeader, receiving into a bounded buffer, and building a control-change message.
 */
#include "livetools/LiveMidiCalls.h"

#include "platform/midiservice/MidiServiceRecords.h"
#include "platform/midiservice/MidiServiceStatus.h"
#include "services/IMidiPorts.h"

#include <algorithm>
#include <cstring>

namespace livemidi
{

int sendMessages(midiservice::MidiService& service, const MidiMessage* messages, std::uint32_t count)
{
    // A null or empty batch returns 0 without calling the service.
    if (messages == nullptr || count == 0)
        return 0;
    return service.sendMessages(messages, count);
}

int sendSystemExclusive(midiservice::MidiService& service, std::uint32_t instance,
                        const std::vector<std::uint8_t>& message)
{
    // The shortest accepted message is F0 F7 (size 2).
    if (message.size() < 2 || message.front() != 0xF0 || message.back() != 0xF7 ||
        message.size() > midiservice::kMaxSysexLength)
        return midiservice::kInvalidParameter;
    midiservice::SysexRecordHeader header;
    header.instance = instance;
    // One contiguous record: the header bytes first (sizeof includes any struct padding), then the
    // message bytes.
    std::vector<std::uint8_t> record(sizeof header + message.size());
    std::memcpy(record.data(), &header, sizeof header);
    std::memcpy(record.data() + sizeof header, message.data(), message.size());
    return service.sendSysex(record.data(), static_cast<std::uint32_t>(record.size()));
}

int receive(midiservice::MidiService& service, std::uint32_t instance, std::vector<MidiMessage>& received,
            std::uint32_t capacity)
{
    // At least one slot, so a capacity of 0 still passes the service a usable buffer.
    std::vector<MidiMessage> buffer(std::max<std::uint32_t>(capacity, 1));
    std::uint32_t size = static_cast<std::uint32_t>(buffer.size() * sizeof(MidiMessage));
    const int status = service.receive(instance, buffer.data(), &size);
    // Whole messages only, capped at the buffer, so a larger reported size cannot read past it;
    // they are appended to what `received` already holds.
    const std::size_t count = std::min<std::size_t>(size / sizeof(MidiMessage), buffer.size());
    received.insert(received.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    return status;
}

int deleteInstance(midiservice::MidiService& service, std::uint32_t instance)
{
    return service.deleteInstance(instance);
}

std::optional<MidiMessage> controlChange(std::uint32_t instance, int channel, int controller, int value)
{
    if (channel < 0 || channel > 15)
        return std::nullopt;
    MidiMessage message;
    message.instance = instance;
    // For example, channel 3 gives status byte 0xB3.
    message.status = static_cast<std::uint8_t>(0xB0 + channel);
    // Out-of-range values are clamped, not refused: 200 becomes 127 and -5 becomes 0.
    message.data1 = static_cast<std::uint8_t>(std::clamp(controller, 0, 127));
    message.data2 = static_cast<std::uint8_t>(std::clamp(value, 0, 127));
    return message;
}

void sendNow(IMidiPorts* ports, const MidiMessage& message)
{
    if (ports != nullptr)
        ports->sendNow(&message, 1);
}

} // namespace livemidi
