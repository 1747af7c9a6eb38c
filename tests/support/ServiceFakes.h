#pragma once
// Fakes of the services the windows use: two MIDI ports whose sends are kept, and a modified flag
// that counts its marks.
#include "midi/MidiMessage.h"
#include "services/IMidiPorts.h"
#include "services/IModifiedFlag.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fakes
{

class FakePorts : public IMidiPorts
{
  public:
    std::uint32_t outputInstance() const override { return 77; }
    std::uint32_t inputInstance() const override { return 1; }
    std::uint32_t applicationInstance(int port) const override
    {
        return 100 + static_cast<std::uint32_t>(port);
    }
    std::int64_t hardwareInstanceFor(std::uint32_t) const override { return -1; }
    std::uint32_t stopInstance() const override { return 0; }
    int portCount() const override { return 2; }
    std::vector<std::string> portInstanceNames() const override { return {}; }
    int portNames(char*, int) const override { return -1; }
    int selectInputPort(const std::string&) override { return -1; }
    int selectOutputPort(const std::string&) override { return -1; }
    int version(std::string&) override { return -1; }
    int createInstance(std::uint32_t*) override { return -1; }
    int addLink(std::uint32_t, std::uint32_t) override { return 0; }
    int removeLink(std::uint32_t, std::uint32_t) override { return 0; }
    int sendNow(const MidiMessage* messages, int count) override
    {
        sent.insert(sent.end(), messages, messages + count);
        return 0;
    }
    std::vector<MidiMessage> sent;
};

class FakeFlag : public IModifiedFlag
{
  public:
    int isModified() const override { return marks > 0; }
    void markModified() override { ++marks; }
    int marks = 0;
};

} // namespace fakes
