#pragma once
// The ports of the ALSA backend: every port of another sequencer client is a hardware instance;
// enabling it opens a port of our own client connected to it in the direction enabled. Input
// callbacks and the watch for vanished ports hand over to a worker thread, so no sequencer
// thread ever waits for the service's lock. A received message keeps the moment the sequencer
// stamped its arrival, put on the machine's monotonic clock, rather than that of its hand-over.
#include "platform/midiservice/AlsaSequencer.h"
#include "platform/midiservice/PortDriver.h"

#include <functional>
#include <memory>

namespace midiservice
{

class AlsaPortDriver : public PortDriver
{
  public:
    using Opener = std::function<std::unique_ptr<AlsaSequencer>()>;
    // `opener` makes the sequencer at open(); by default the RtMidi one.
    explicit AlsaPortDriver(Opener opener = {});
    ~AlsaPortDriver() override;
    AlsaPortDriver(const AlsaPortDriver&) = delete;
    AlsaPortDriver& operator=(const AlsaPortDriver&) = delete;

    const char* name() const override { return "alsa"; }
    int open(PortListener& listener) override;
    void close() override;
    std::vector<DriverPort> ports() override;
    int enable(std::uint64_t key, std::uint32_t direction) override;
    int disable(std::uint64_t key, std::uint32_t direction) override;
    int sendToPort(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                   std::uint32_t lateness) override;

    // How often the worker looks for vanished ports.
    static constexpr int kWatchMilliseconds = 250;

  private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace midiservice
