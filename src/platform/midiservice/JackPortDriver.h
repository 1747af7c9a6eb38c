#pragma once
// The ports of the JACK backend, through libjack directly. Every MIDI port of another JACK
// client is a hardware instance; enabling it registers a port of our own client and connects
// the two in the direction enabled ("to <port>" for output, "from <port>" for input), so other
// programs and the usual connection tools see and can connect our ports. When a port goes away
// JACK drops our connection with it; when a port of the same name comes back (its client was
// started again), our enabled ports are connected to it again and its hardware instance works
// again.
//
// Real-time rules: the process callback never locks and never calls the listener. Emitted
// messages reach it through a lock-free ring per own port and are written one period after
// their due time at their frame offset, so their spacing is kept to the frame; received events
// leave it through a lock-free ring, each with the frame it arrived at, to a worker thread that
// hands them to the listener with the clock's time of that frame (not of the hand-over). Own
// ports are never unregistered while the client is active: disable only disconnects, and close
// deactivates the client before anything is freed.
#include "platform/midiservice/PortDriver.h"

#include <memory>
#include <string>

namespace midiservice
{

class JackPortDriver : public PortDriver
{
  public:
    // `serverName` empty: the default server (or the one JACK_DEFAULT_SERVER names).
    explicit JackPortDriver(std::string clientName = "Arvelo Sequencer", std::string serverName = "");
    ~JackPortDriver() override;
    JackPortDriver(const JackPortDriver&) = delete;
    JackPortDriver& operator=(const JackPortDriver&) = delete;

    const char* name() const override { return "jack"; }
    int open(PortListener& listener) override;
    void close() override;
    std::vector<DriverPort> ports() override;
    int enable(std::uint64_t key, std::uint32_t direction) override;
    int disable(std::uint64_t key, std::uint32_t direction) override;
    int sendToPort(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                   std::uint32_t time) override;
    // Timed messages go straight to the port's ring with their frame: the process callback
    // writes each at its frame, one period after the frame of its due time, with no thread of
    // ours waking for it.
    bool placesInTime() const override { return true; }
    int sendToPortAt(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                     std::uint64_t dueUs) override;

    // JACK's frame clock: the service's clock follows it, so the song keeps time with the audio
    // of the other JACK clients rather than with the machine's clock.
    bool clockUs(std::uint64_t& us) const override;
    bool steadyAtClock(std::uint64_t us, std::chrono::steady_clock::time_point& at) const override;
    // The clock's microseconds at a JACK frame of the open's day (0 for one before the open).
    bool clockUsAtFrame(std::uint32_t frame, std::uint64_t& us) const;

    // The JACK name of our client once open (JACK may add a suffix to make it unique).
    std::string clientName() const;
    // True when a JACK server answers (without starting one).
    static bool serverRunning(const std::string& serverName = "");

  private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace midiservice
