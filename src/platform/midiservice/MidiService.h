#pragma once
// The real-time MIDI service: application instances (our own endpoints), hardware instances
// (the system's MIDI ports), links between instances, timed sends, a blocking receive, a pacing
// call and a 32-bit millisecond clock. One operation per call of the service; each returns a
// status word (MidiServiceStatus.h), 0 on success. Every operation may be called from several
// threads at once.
//
// Routing: a message sent by an instance (the instance word of its record) reaches every
// instance linked from it, at its time. An application instance that a message reaches keeps it
// for receive; a hardware instance enabled for output emits it on its port. A message arriving
// on a port enabled for input reaches every instance linked from that port's hardware instance,
// stamped with the service clock.
#include "platform/midiservice/MidiServiceRecords.h"

#include <cstdint>
#include <functional>
#include <string>

class WakeWord;

namespace midiservice
{

// The port behind a hardware instance, as the service knows it now.
struct PortState {
    // The MIDI layer's own name of the port, whole. The instance name is cut to 32 characters and,
    // where cut names meet, numbered in the order the ports were found: only this name tells the
    // same port from one start to the next.
    std::string fullName;
    // False while the port is away. A port that the backend finds back under its name (JACK) is
    // present again, and its instance works as before (links and enabled directions kept).
    bool present = false;
};

class MidiService
{
  public:
    virtual ~MidiService() = default;

    // Ordinal 1. Messages of `from` reach `to` from now on. flags: 0.
    virtual int addLink(std::uint32_t from, std::uint32_t to, std::uint32_t flags) = 0;
    // Ordinal 2. A new application instance of class `classId` named `name` (at most 32
    // characters used); its id is written to *instance.
    virtual int createInstance(std::uint32_t classId, std::uint32_t* instance, const char* name) = 0;
    // Ordinal 3. The instance and its links are gone; a receive blocked on it returns
    // kInvalidInstance with a byte count of 0.
    virtual int deleteInstance(std::uint32_t instance) = 0;
    // Ordinals 4 and 5. direction: kDirectionInput or kDirectionOutput. Application instances
    // are created enabled in both directions; hardware instances disabled.
    virtual int disableInstance(std::uint32_t instance, std::uint32_t direction) = 0;
    virtual int enableInstance(std::uint32_t instance, std::uint32_t direction) = 0;
    // Ordinal 6. Fills up to `count` ClassEntry records at `entries` (each length word must be
    // sizeof(ClassEntry)).
    virtual int classList(std::uint32_t count, void* entries) = 0;
    // Ordinal 10. Fills up to `count` InstanceEntry records at `entries`.
    virtual int instanceList(std::uint32_t count, void* entries) = 0;
    // Ordinals 12 and 14.
    virtual int classCount(std::uint32_t* count) = 0;
    virtual int instanceCount(std::uint32_t* count) = 0;
    // Ordinal 15. The version word: bits 14-15, 10-13, 6-9, 4-5, 0-3 are its five numbers.
    virtual int version(std::uint32_t* version) = 0;
    // Ordinal 16.
    virtual int removeLink(std::uint32_t from, std::uint32_t to, std::uint32_t flags) = 0;
    // Ordinal 17. Blocks until messages are kept for the application instance, then copies as
    // many whole 16-byte records as fit into `buffer` (*size holds its size in bytes on the
    // call) and writes the bytes filled to *size. Each record: instance = the instance the
    // message came from, time = the service time it arrived, flags = 0, then the message bytes.
    virtual int receive(std::uint32_t instance, void* buffer, std::uint32_t* size) = 0;
    // Ordinal 18. `count` 16-byte records at `messages`. Time 0 or a time already past: at once;
    // a later time is held until the clock reaches it; equal times keep their order. The flags
    // word may carry the microseconds past the record's millisecond (timeMicroseconds): a port
    // that places messages at their frame plays them to the frame. A record
    // whose instance is unknown, vanished or not enabled for output is dropped alone: the rest
    // go out, and the status of the first dropped record is returned.
    virtual int sendMessages(const void* messages, std::uint32_t count) = 0;
    // Ordinal 19. A SysexRecordHeader followed by the bytes F0 ... F7; byteCount counts both.
    virtual int sendSysex(const void* record, std::uint32_t byteCount) = 0;
    // Ordinal 23. Fills the addresses named by a SetupRecord.
    virtual int setup(SetupRecord* record) = 0;
    // Ordinal 26. kTimerStart or kTimerStop.
    virtual int timer(std::uint32_t request) = 0;
    // Ordinal 28. Returns when the calling thread's deadline has come: the first call of a
    // thread sets it to now + milliseconds, each later call to the previous deadline +
    // milliseconds, so a cycle never drifts however long its work takes. A thread that has not
    // paced for a long while (more than kPaceResyncMs behind) starts afresh from now.
    virtual int pace(std::uint32_t milliseconds) = 0;
    // Like `cycles` calls of pace(period) in one sleep, but a wake of `wake` after `token` was
    // taken cuts it short. Returns how many whole periods have come, and the thread's deadline
    // moves on by as many: `cycles` unless woken; when woken, those that had come by then
    // (0 to `cycles`, at once when the wake came before the call). Used by a thread that has
    // nothing to do for several periods and must still hear at once that this has changed.
    virtual std::uint32_t paceCycles(std::uint32_t period, std::uint32_t cycles, const WakeWord& wake,
                                     std::uint32_t token) = 0;

    // Not in the ordinal table: the port behind a hardware instance (kInvalidInstance for an
    // unknown instance or an application instance).
    virtual int portState(std::uint32_t instance, PortState& state) const = 0;
    // Not in the ordinal table: `watcher` is called, on a thread of the service's and never while
    // the service's lock is held, after a hardware instance's port went away or came back (ask
    // portState which). It replaces the previous watcher (null: none); once this returns, the
    // previous one is not running and is never called again. A watcher must not wait on the
    // thread that sets it.
    virtual void setPortWatcher(std::function<void()> watcher) = 0;

    // The service clock: milliseconds, 32 bits, wrapping (compare with timeBefore).
    virtual std::uint32_t now() const = 0;
    // Which backend runs: "virtual", "alsa" or "jack".
    virtual const char* backendName() const = 0;
};

// A pacing thread whose deadline lies further behind than this starts afresh from now.
constexpr std::uint32_t kPaceResyncMs = 500;

} // namespace midiservice
