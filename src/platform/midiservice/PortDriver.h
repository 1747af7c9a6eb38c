#pragma once
// The seam between the service's common core (instances, links, timed sends, receive queues,
// clock and pace) and one MIDI layer's ports. The virtual, ALSA and JACK backends each supply a
// PortDriver; everything else is shared.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace midiservice
{

// One external port as the driver sees it. `key` identifies it for the life of the driver and
// is never used for another port. A driver that takes a port coming back under the same name of
// its layer for the port that went (the JACK driver) keeps its key and reports it returned.
struct DriverPort {
    std::uint64_t key = 0;
    std::string name;             // shown to the user; the core cuts it to 32 characters
    std::uint32_t attributes = 0; // kAttributeInput | kAttributeOutput
    // The layer's own name of the port, whole (empty: `name` is all there is). Two ports whose
    // shown names are cut alike differ here, and it does not depend on the order ports were found
    // in.
    std::string layerName;
};

// What a driver reports to the core. Calls may come from any driver thread, but never from
// inside a call that the core made into the driver.
class PortListener
{
  public:
    virtual ~PortListener() = default;
    // MIDI bytes (one whole message) arrived on a port enabled for input.
    virtual void portInput(std::uint64_t key, const std::uint8_t* bytes, std::size_t length) = 0;
    // The same from a driver that knows when the message arrived: `driverUs`, the reading of its
    // own clock (clockUs) at that moment, which the message keeps as its time instead of the
    // moment it is handed over (the driver's thread may hand it over a good while later).
    virtual void portInputAt(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                             std::uint64_t driverUs)
    {
        (void)driverUs;
        portInput(key, bytes, length);
    }
    // The same from a driver that knows when the message arrived on the machine's monotonic clock
    // (a layer that stamps its events, without a clock the service follows).
    virtual void portInputArrived(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                                  std::chrono::steady_clock::time_point arrived)
    {
        (void)arrived;
        portInput(key, bytes, length);
    }
    // The port went away; its hardware instance now fails with kPortVanished.
    virtual void portVanished(std::uint64_t key) = 0;
    // A port that went away is back under its own name, and the driver has connected it again in
    // each direction that was enabled when it went: its hardware instance works again.
    virtual void portReturned(std::uint64_t key) { (void)key; }
};

class PortDriver
{
  public:
    virtual ~PortDriver() = default;
    virtual const char* name() const = 0;
    // Opens the MIDI layer; a status (kNoDefaultHardware when it cannot be reached). The
    // listener outlives the driver's open period.
    virtual int open(PortListener& listener) = 0;
    // Stops every driver thread and closes every port; no listener call after it returns.
    virtual void close() = 0;
    // The external ports at this moment.
    virtual std::vector<DriverPort> ports() = 0;
    // Enable or disable a port in one direction (kDirectionInput / kDirectionOutput).
    virtual int enable(std::uint64_t key, std::uint32_t direction) = 0;
    virtual int disable(std::uint64_t key, std::uint32_t direction) = 0;
    // Emits one whole message on a port enabled for output. `lateness`: milliseconds past its due
    // time (a driver that places messages in time moves it back by that much). Called with the
    // core's lock held: must not block for long and must not call the listener.
    virtual int sendToPort(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                           std::uint32_t lateness) = 0;
    // A driver that places messages in time itself (at their frame) takes a timed message as soon
    // as it is sent, with `dueUs`, the reading of its own clock (clockUs) at which the message is
    // due, instead of at its due time from the service thread. A due time already past goes out
    // as soon as it can. Same rules as sendToPort. The service uses it only while the driver's
    // clock runs.
    virtual bool placesInTime() const { return false; }
    virtual int sendToPortAt(std::uint64_t key, const std::uint8_t* bytes, std::size_t length, std::uint64_t)
    {
        return sendToPort(key, bytes, length, 0);
    }
    // A MIDI layer with a clock of its own (JACK's frames, its sound card's): the service's real
    // clock follows it, so that the music stays locked to the layer's other clients. `us`: its
    // microseconds since the driver opened (false when it has none now).
    virtual bool clockUs(std::uint64_t& us) const
    {
        (void)us;
        return false;
    }
    // When the steady clock will read as the driver's clock reads `us` (an estimate, for sleeping).
    virtual bool steadyAtClock(std::uint64_t us, std::chrono::steady_clock::time_point& at) const
    {
        (void)us;
        (void)at;
        return false;
    }
    // True when what the port emits comes back on its input (the virtual loopback).
    virtual bool loopsBack(std::uint64_t) const { return false; }
};

} // namespace midiservice
