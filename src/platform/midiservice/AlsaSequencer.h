#pragma once
// The few calls of the ALSA sequencer that the ALSA backend makes, behind an interface so that
// the backend's logic runs in tests on machines without /dev/snd/seq. The real one goes through
// RtMidi. Every call may come from several threads; implementations serialise them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace midiservice
{

class AlsaSequencer
{
  public:
    struct Port {
        std::string name;      // as the sequencer names it ("client:port c:p")
        bool sends = false;    // it sends to us (we can read it)
        bool receives = false; // it receives from us (we can write it)
    };
    // One whole message from a port, with the moment the sequencer stamped its arrival when it
    // did: microseconds on a clock of its own for that port, whose origin is unknown (only the
    // distances between a port's stamps count).
    using InputCallback = std::function<void(const std::uint8_t* bytes, std::size_t length,
                                             std::optional<std::int64_t> stampUs)>;

    virtual ~AlsaSequencer() = default;
    // The ports of the other clients at this moment.
    virtual std::vector<Port> ports() = 0;
    // Opens a port of our own named `ownName`, connected to the port named `port`; false when
    // that port is not there or cannot be opened.
    virtual bool openOutput(const std::string& port, const std::string& ownName) = 0;
    virtual bool openInput(const std::string& port, const std::string& ownName, InputCallback callback) = 0;
    // Closing waits until the input callback of that port is no longer running.
    virtual void closeOutput(const std::string& port) = 0;
    virtual void closeInput(const std::string& port) = 0;
    // One whole message to an open output; false when it could not be sent.
    virtual bool send(const std::string& port, const std::uint8_t* bytes, std::size_t length) = 0;
};

// The sequencer through RtMidi's ALSA API; null when the ALSA sequencer cannot be opened.
std::unique_ptr<AlsaSequencer> openRtMidiSequencer(const std::string& clientName);

} // namespace midiservice
