#include "platform/midiservice/JackPortDriver.h"

#include "platform/midiservice/ExternalPorts.h"
#include "platform/midiservice/FrameClock.h"
#include "platform/midiservice/MidiServiceRecords.h"
#include "platform/midiservice/MidiServiceStatus.h"
#include "platform/midiservice/SpscRing.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <semaphore.h>
#include <thread>
#include <time.h>
#include <utility>
#include <vector>

namespace midiservice
{

namespace
{

constexpr std::size_t kMaxOwnPorts = 128;
constexpr std::size_t kOutputRingBytes = 1u << 17; // room for a long system-exclusive message
constexpr std::size_t kInputRingBytes = 1u << 16;
constexpr long kWatchMilliseconds = 250;
// How often (in frames, about 1.5 hours at 48 kHz) the process callback counts the frame clock up
// itself: well within the 2^31 frames its 32-bit step can span.
constexpr jack_nframes_t kCountEveryFrames = jack_nframes_t{1} << 28;
// How long after a port came or went the list is still looked at.
constexpr long kWatchAfterNoticeMilliseconds = 2000;

// An emitted message in an output ring: this head, then `length` bytes.
struct OutputHead {
    jack_nframes_t frame; // the frame it is to be written at
    std::uint32_t length;
};

// A short message the process callback holds until its frame comes (kept sorted by frame).
struct PendingEvent {
    jack_nframes_t frame;
    std::uint8_t length;
    std::uint8_t bytes[3];
};
constexpr std::size_t kPendingEvents = 4096;

// A received message in the input ring (system exclusive does not fit a record and stays out).
struct InputEvent {
    std::uint32_t slot;
    jack_nframes_t frame; // when it arrived, on the frame clock (see readInput)
    std::uint8_t length;
    std::uint8_t bytes[3];
};

// libjack reports errors on stderr; while we only look for a server, a missing one is no error.
std::atomic<bool> g_Probing{false};

void reportJackError(const char* text)
{
    if (!g_Probing.load())
        std::fprintf(stderr, "JACK: %s\n", text);
}

void installErrorFunction()
{
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(reportJackError);
        jack_set_info_function([](const char*) {});
    });
}

jack_client_t* openClient(const std::string& clientName, const std::string& serverName)
{
    installErrorFunction();
    jack_status_t status{};
    if (serverName.empty())
        return jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    return jack_client_open(clientName.c_str(),
                            static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                            serverName.c_str());
}

// A port of our own client. The fields other than the atomics are written before `port` is
// published and never change afterwards, so the process callback reads them freely.
struct Slot {
    std::atomic<jack_port_t*> port{nullptr};
    std::atomic<bool> active{false};
    bool output = false;
    std::uint64_t key = 0;
    std::string jackName;           // our port's full name
    std::unique_ptr<SpscRing> ring; // output ports: emitted messages on their way to the process callback
    // Output ports, process callback only: short messages waiting for their frame, earliest first.
    std::unique_ptr<PendingEvent[]> pending;
    std::size_t pendingCount = 0;
};

} // namespace

struct JackPortDriver::State {
    std::string clientName;
    std::string serverName;
    jack_client_t* client = nullptr;
    jack_nframes_t sampleRate = 48000;
    PortListener* listener = nullptr;

    std::mutex mutex;        // the client and slot creation (never taken by JACK's threads)
    ExternalPorts externals; // by their JACK names
    std::array<Slot, kMaxOwnPorts> slots;
    std::atomic<std::size_t> slotCount{0};

    std::unique_ptr<SpscRing> inputRing;
    // The frame clock on 64 bits, counted from the open (JACK's own wraps after a day at 48 kHz).
    // It never goes back. Each period moves it to the period's first frame and anchors it there:
    // between periods it moves on from the anchor at the sample rate by the steady clock, up to
    // the first frame of the next period, where it waits for that period to begin. JACK's own
    // estimate of the current frame is not followed: on a loaded machine it lags the period
    // being processed by up to a period (its filter expects the period later than it came), so
    // that a clock following it stood still and then jumped by as much, and whatever was planned
    // by it came out late. A message handed over in a period is never stamped before the period
    // began, and a message placed at its due frame never comes back stamped before it was due.
    jack_nframes_t openFrame = 0;
    FrameClock frameClock; // from openFrame at the sample rate: set at the open
    mutable std::atomic<std::uint64_t> framesCounted{0};
    // The anchor: the first frame of the latest period (high half) and the steady clock's
    // microseconds since `epoch` when it began to be processed (low half, wrapping).
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
    std::atomic<std::uint64_t> anchor{0};
    std::atomic<jack_nframes_t> periodFrames{1};
    std::atomic<bool> processing{false}; // a period has been processed since the open
    jack_nframes_t countedAt = 0;        // process callback only: where it last counted the clock
    std::uint64_t steadyUs() const
    {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - epoch)
                .count());
    }
    void setAnchor(jack_nframes_t frame)
    {
        anchor.store(std::uint64_t{frame} << 32 | static_cast<std::uint32_t>(steadyUs()),
                     std::memory_order_release);
    }
    // The anchor's frame and its steady microseconds (64 bits again: it is never hours old). An
    // anchor set after `nowUs` was read counts as set at `nowUs`.
    std::pair<jack_nframes_t, std::uint64_t> anchorAt(std::uint64_t nowUs) const
    {
        const std::uint64_t value = anchor.load(std::memory_order_acquire);
        const auto since =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(nowUs) - static_cast<std::uint32_t>(value));
        const std::uint64_t back =
            since > 0 ? std::min<std::uint64_t>(static_cast<std::uint64_t>(since), nowUs) : 0;
        return {static_cast<jack_nframes_t>(value >> 32), nowUs - back};
    }
    std::uint64_t framesNow() const
    {
        // Until our first period is processed (the client's activation takes a few periods) there
        // is no anchor yet: JACK's estimate it is.
        if (!processing.load(std::memory_order_acquire))
            return framesAtLeast(jack_frame_time(client));
        const std::uint64_t nowUs = steadyUs();
        const auto [frame, atUs] = anchorAt(nowUs);
        // Whole frames since the anchor (rounded down: never ahead), at most up to the next period.
        const std::uint64_t into = std::min<std::uint64_t>((nowUs - atUs) * frameClock.rate() / 1000000u,
                                                           periodFrames.load(std::memory_order_relaxed));
        // A period the server has begun counts even before it reaches our client.
        const auto anchored = static_cast<jack_nframes_t>(frame + into);
        const jack_nframes_t begun = jack_last_frame_time(client);
        return framesAtLeast(static_cast<std::int32_t>(begun - anchored) > 0 ? begun : anchored);
    }
    std::uint64_t framesAtLeast(jack_nframes_t now) const
    {
        std::uint64_t seen = framesCounted.load(std::memory_order_relaxed);
        while (true) {
            const auto step = static_cast<std::int32_t>(now - static_cast<jack_nframes_t>(seen + openFrame));
            if (step <= 0)
                return seen; // an estimate a hair behind one already given: never back
            if (framesCounted.compare_exchange_weak(seen, seen + static_cast<std::uint64_t>(step),
                                                    std::memory_order_relaxed))
                return seen + static_cast<std::uint64_t>(step);
        }
    }
    sem_t wake{};
    std::atomic<bool> portsChanged{false};
    std::atomic<bool> serverGone{false};
    std::atomic<bool> stopping{false};
    std::thread worker;

    // The real-time thread. It runs every period, idle or not: with nothing queued and nothing
    // received it only moves the anchor on, reads each port's queue and wakes no other thread.
    int process(jack_nframes_t frames)
    {
        const jack_nframes_t cycleStart = jack_last_frame_time(client);
        // Stores only of what changed, so that the lines the other threads read stay shared.
        if (periodFrames.load(std::memory_order_relaxed) != frames)
            periodFrames.store(frames, std::memory_order_relaxed);
        setAnchor(cycleStart);
        if (!processing.load(std::memory_order_relaxed)) {
            processing.store(true, std::memory_order_release);
            countedAt = cycleStart;
            framesAtLeast(cycleStart);
        }
        // The clock's readers count it up themselves (never below the anchor); here it is only
        // kept within half of JACK's 32-bit frame counter of the count, for a clock nobody reads
        // for hours, so an idle period does no read-modify-write.
        if (cycleStart - countedAt >= kCountEveryFrames) {
            countedAt = cycleStart;
            framesAtLeast(cycleStart);
        }
        bool received = false;
        const std::size_t count = slotCount.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < count; ++i) {
            Slot& slot = slots[i];
            jack_port_t* port = slot.port.load(std::memory_order_acquire);
            if (port == nullptr)
                continue;
            void* buffer = jack_port_get_buffer(port, frames);
            if (slot.output) {
                jack_midi_clear_buffer(buffer);
                writeDue(slot, buffer, cycleStart, frames);
            } else if (slot.active.load(std::memory_order_acquire)) {
                received |= readInput(static_cast<std::uint32_t>(i), buffer, cycleStart - frames);
            }
        }
        if (received)
            sem_post(&wake);
        return 0;
    }

    // Writes the messages whose frame falls in this cycle, each at its frame offset (never before
    // an event already written). Messages reach the ring in the order they were sent, not of their
    // frames (a note stamped ahead, then a message for at once): short ones wait, sorted, in the
    // slot's pending store; a long one (system exclusive, always for at once) goes at the cycle's
    // start.
    void writeDue(Slot& slot, void* buffer, jack_nframes_t cycleStart, jack_nframes_t frames)
    {
        if (slot.pendingCount == 0 && slot.ring->readable() == 0)
            return; // nothing queued: the cleared buffer is the period's whole output
        const bool active = slot.active.load(std::memory_order_acquire);
        jack_nframes_t lastOffset = 0;
        OutputHead head;
        while (slot.ring->peek(&head, sizeof head)) {
            if (head.length <= 3) {
                if (slot.pendingCount == kPendingEvents)
                    break; // full: the rest waits in the ring
                slot.ring->skip(sizeof head);
                PendingEvent event{head.frame, static_cast<std::uint8_t>(head.length), {0, 0, 0}};
                slot.ring->read(event.bytes, head.length);
                insertPending(slot, event);
                continue;
            }
            slot.ring->skip(sizeof head);
            jack_midi_data_t* data =
                active ? jack_midi_event_reserve(buffer, lastOffset, head.length) : nullptr;
            if (data == nullptr) {
                slot.ring->skip(head.length);
                continue;
            }
            slot.ring->read(data, head.length);
        }
        std::size_t written = 0;
        while (written < slot.pendingCount) {
            const PendingEvent& event = slot.pending[written];
            const auto offset = static_cast<std::int32_t>(event.frame - cycleStart);
            if (active && offset >= static_cast<std::int32_t>(frames))
                break; // its place is in a later cycle
            ++written;
            jack_nframes_t at = offset < 0 ? 0 : static_cast<jack_nframes_t>(offset);
            at = std::max(at, lastOffset);
            if (!active)
                continue;
            if (jack_midi_data_t* data = jack_midi_event_reserve(buffer, at, event.length)) {
                std::memcpy(data, event.bytes, event.length);
                lastOffset = at;
            }
        }
        if (written > 0) {
            std::memmove(slot.pending.get(), slot.pending.get() + written,
                         (slot.pendingCount - written) * sizeof(PendingEvent));
            slot.pendingCount -= written;
        }
    }

    // After every event of an earlier or equal frame, so equal frames keep their order.
    static void insertPending(Slot& slot, const PendingEvent& event)
    {
        std::size_t at = slot.pendingCount;
        while (at > 0 && static_cast<std::int32_t>(slot.pending[at - 1].frame - event.frame) > 0)
            --at;
        std::memmove(slot.pending.get() + at + 1, slot.pending.get() + at,
                     (slot.pendingCount - at) * sizeof(PendingEvent));
        slot.pending[at] = event;
        ++slot.pendingCount;
    }

    // Each message keeps the frame it arrived at. A period's input holds what came in during the
    // period before it (a device's bytes are placed at their offset into that period), and what
    // another client writes at a frame is meant to sound one period later, as ours is (a message
    // due at a time is written one period after its frame): so an event at `offset` arrived at
    // `arrivedFrom` + offset, the frame the clock read then. The stamp keeps the spacing of the
    // period's events, is never ahead of the clock when the worker hands it over, and a message
    // sent at a time and looped back through another client comes back stamped at that time.
    bool readInput(std::uint32_t slotIndex, void* buffer, jack_nframes_t arrivedFrom)
    {
        bool received = false;
        const std::uint32_t events = jack_midi_get_event_count(buffer);
        for (std::uint32_t e = 0; e < events; ++e) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, e) != 0 || event.size == 0 || event.size > 3)
                continue;
            InputEvent record{
                slotIndex, arrivedFrom + event.time, static_cast<std::uint8_t>(event.size), {0, 0, 0}};
            std::memcpy(record.bytes, event.buffer, event.size);
            received |= inputRing->write(&record, sizeof record);
        }
        return received;
    }

    // The worker: hands received messages, vanished ports and returned ones to the listener. It
    // sleeps until woken; only after a port came or went (a registration notice) does it also look
    // at the port list every kWatchMilliseconds for a while, as the notice can come while a port
    // that goes is still listed, and for as long as the server refuses a connection to a port
    // that came back (its client has not activated yet). With no port coming or going it never
    // wakes by itself.
    void work()
    {
        std::chrono::steady_clock::time_point watchUntil{};
        while (true) {
            bool timedOut = false;
            if (std::chrono::steady_clock::now() < watchUntil) {
                timespec until{};
                clock_gettime(CLOCK_REALTIME, &until);
                until.tv_nsec += kWatchMilliseconds * 1000000L;
                until.tv_sec += until.tv_nsec / 1000000000L;
                until.tv_nsec %= 1000000000L;
                while (sem_timedwait(&wake, &until) != 0) {
                    if (errno == ETIMEDOUT) {
                        timedOut = true;
                        break;
                    }
                }
            } else {
                while (sem_wait(&wake) != 0 && errno == EINTR) {
                }
            }
            if (stopping.load(std::memory_order_acquire))
                return;
            InputEvent record;
            while (inputRing->read(&record, sizeof record)) {
                listener->portInputAt(slots[record.slot].key, record.bytes, record.length,
                                      frameClock.microsecondsAt(record.frame));
            }
            const bool notice = portsChanged.exchange(false);
            if (notice)
                watchUntil = std::chrono::steady_clock::now() +
                             std::chrono::milliseconds(kWatchAfterNoticeMilliseconds);
            if (notice || serverGone.load() || timedOut) {
                if (look())
                    watchUntil = std::max(watchUntil, std::chrono::steady_clock::now() +
                                                          std::chrono::milliseconds(2 * kWatchMilliseconds));
            }
        }
    }

    // One look at the server's port list. The ports of other clients that it no longer lists are
    // reported as vanished. Then our connections to the ports it lists: a port of ours that is
    // enabled but not connected to its port is connected again in its direction, as the port went
    // away and came back under its name (its client was started again), perhaps between two looks
    // (a connection removed by hand is made again too, at the next look after a port came or
    // went). A vanished port listed again whose every enabled direction is connected is reported
    // back. True while the server refuses such a connection (the port's client is not active
    // yet): it is tried again at the next look.
    bool look()
    {
        std::vector<std::uint64_t> gone;
        std::vector<std::uint64_t> back;
        bool waiting = false;
        {
            std::lock_guard lock(mutex);
            const bool reachable = client != nullptr && !serverGone.load();
            const char** names =
                reachable ? jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, 0) : nullptr;
            const auto listed = [names](const std::string& jackName) {
                for (const char** name = names; name != nullptr && *name != nullptr; ++name)
                    if (jackName == *name)
                        return true;
                return false;
            };
            gone = externals.markVanished(listed);
            if (reachable)
                waiting = reconnect(listed, back);
            if (names != nullptr)
                jack_free(names);
        }
        for (std::uint64_t key : gone)
            listener->portVanished(key);
        for (std::uint64_t key : back)
            listener->portReturned(key);
        return waiting;
    }

    // The connecting part of a look (under `mutex`): the keys of the ports back go to `back`.
    bool reconnect(const std::function<bool(const std::string&)>& listed, std::vector<std::uint64_t>& back)
    {
        std::vector<std::uint64_t> refused;
        const std::size_t count = slotCount.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < count; ++i) {
            Slot& slot = slots[i];
            jack_port_t* own = slot.port.load(std::memory_order_acquire);
            if (own == nullptr || !slot.active.load(std::memory_order_acquire))
                continue;
            const std::optional<std::string> jackName = externals.layerName(slot.key, true);
            if (!jackName || !listed(*jackName) || connectedTo(own, *jackName))
                continue;
            const std::string& from = slot.output ? slot.jackName : *jackName;
            const std::string& to = slot.output ? *jackName : slot.jackName;
            const int result = jack_connect(client, from.c_str(), to.c_str());
            if (result != 0 && result != EEXIST)
                refused.push_back(slot.key);
        }
        bool waiting = false;
        for (const std::uint64_t key : externals.listedAgain(listed)) {
            if (std::find(refused.begin(), refused.end(), key) != refused.end())
                waiting = true;
            else if (externals.markReturned(key))
                back.push_back(key);
        }
        return waiting;
    }

    // Whether our port `own` is connected to the port named `jackName` (looked up among its
    // connections: a lookup by a name that has just gone would be reported as an error).
    static bool connectedTo(jack_port_t* own, const std::string& jackName)
    {
        const char** connections = jack_port_get_connections(own);
        bool found = false;
        for (const char** name = connections; name != nullptr && *name != nullptr; ++name)
            found = found || jackName == *name;
        if (connections != nullptr)
            jack_free(connections);
        return found;
    }

    // Puts one message into its port's ring for the process callback to write at `frame`.
    int emit(std::uint64_t key, const std::uint8_t* bytes, std::size_t length, jack_nframes_t frame)
    {
        // No lock: the core serialises emits, and the slot table only grows.
        Slot* slot = findSlot(key, true);
        if (slot == nullptr || !slot->active.load(std::memory_order_acquire) || serverGone.load())
            return kPortVanished;
        OutputHead head{frame, static_cast<std::uint32_t>(length)};
        // One write, so the process callback never sees a head without its bytes; short messages
        // are put together on the stack (only system exclusive takes memory).
        std::array<char, 64> shortEntry;
        std::vector<char> longEntry;
        char* entry = shortEntry.data();
        if (sizeof head + length > shortEntry.size()) {
            longEntry.resize(sizeof head + length);
            entry = longEntry.data();
        }
        std::memcpy(entry, &head, sizeof head);
        std::memcpy(entry + sizeof head, bytes, length);
        return slot->ring->write(entry, sizeof head + length) ? kOk : kResourceNotAvailable;
    }

    Slot* findSlot(std::uint64_t key, bool output)
    {
        const std::size_t count = slotCount.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < count; ++i)
            if (slots[i].key == key && slots[i].output == output && slots[i].port.load() != nullptr)
                return &slots[i];
        return nullptr;
    }

    // Our port for an external one, registered on first use and kept until close.
    Slot* ownPort(std::uint64_t key, const std::string& jackName, bool output)
    {
        if (Slot* slot = findSlot(key, output))
            return slot;
        std::size_t index = slotCount.load(std::memory_order_relaxed);
        if (index >= kMaxOwnPorts)
            return nullptr;
        std::string shortName = ownPortName(output, jackName);
        for (char& c : shortName)
            if (c == ':')
                c = '/';
        jack_port_t* port = jack_port_register(client, shortName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                               output ? JackPortIsOutput : JackPortIsInput, 0);
        if (port == nullptr)
            return nullptr;
        Slot& slot = slots[index];
        slot.output = output;
        slot.key = key;
        slot.jackName = jack_port_name(port);
        if (output) {
            slot.ring = std::make_unique<SpscRing>(kOutputRingBytes);
            slot.pending = std::make_unique<PendingEvent[]>(kPendingEvents);
            slot.pendingCount = 0;
        }
        slot.port.store(port, std::memory_order_release);
        slotCount.store(index + 1, std::memory_order_release);
        return &slot;
    }
};

JackPortDriver::JackPortDriver(std::string clientName, std::string serverName) : m(std::make_unique<State>())
{
    m->clientName = std::move(clientName);
    m->serverName = std::move(serverName);
    sem_init(&m->wake, 0, 0);
}

JackPortDriver::~JackPortDriver()
{
    close();
    sem_destroy(&m->wake);
}

bool JackPortDriver::serverRunning(const std::string& serverName)
{
    g_Probing = true;
    jack_client_t* client = openClient("arvelo-probe", serverName);
    g_Probing = false;
    if (client == nullptr)
        return false;
    jack_client_close(client);
    return true;
}

int JackPortDriver::open(PortListener& listener)
{
    std::lock_guard lock(m->mutex);
    if (m->client != nullptr)
        return kOk;
    g_Probing = true;
    m->client = openClient(m->clientName, m->serverName);
    g_Probing = false;
    if (m->client == nullptr)
        return kNoDefaultHardware;
    m->listener = &listener;
    m->sampleRate = jack_get_sample_rate(m->client);
    m->openFrame = jack_frame_time(m->client);
    m->frameClock = FrameClock(m->openFrame, m->sampleRate);
    m->framesCounted.store(0);
    m->periodFrames.store(jack_get_buffer_size(m->client));
    m->processing.store(false);
    m->inputRing = std::make_unique<SpscRing>(kInputRingBytes);
    jack_set_process_callback(
        m->client,
        [](jack_nframes_t frames, void* state) { return static_cast<State*>(state)->process(frames); },
        m.get());
    jack_set_port_registration_callback(
        m->client,
        [](jack_port_id_t, int, void* arg) {
            // A port that goes may be one we are connected to; one that comes may be such a port back.
            auto* state = static_cast<State*>(arg);
            state->portsChanged.store(true);
            sem_post(&state->wake);
        },
        m.get());
    jack_on_shutdown(
        m->client,
        [](void* arg) {
            auto* state = static_cast<State*>(arg);
            state->serverGone.store(true);
            sem_post(&state->wake);
        },
        m.get());

    const std::string own = std::string(jack_get_client_name(m->client)) + ":";
    std::vector<ExternalPorts::Listed> found;
    if (const char** names = jack_get_ports(m->client, nullptr, JACK_DEFAULT_MIDI_TYPE, 0)) {
        for (const char** name = names; *name != nullptr; ++name) {
            if (std::strncmp(*name, own.c_str(), own.size()) == 0)
                continue;
            jack_port_t* port = jack_port_by_name(m->client, *name);
            if (port == nullptr)
                continue;
            const int flags = jack_port_flags(port);
            // A port that sends (a JACK output) is an input of ours, and the other way round.
            found.push_back({*name, ((flags & JackPortIsOutput) != 0 ? kAttributeInput : 0) |
                                        ((flags & JackPortIsInput) != 0 ? kAttributeOutput : 0)});
        }
        jack_free(names);
    }
    m->externals.add(found);

    m->stopping = false;
    m->worker = std::thread([this] { m->work(); });
    if (jack_activate(m->client) != 0) {
        m->stopping = true;
        sem_post(&m->wake);
        m->worker.join();
        jack_client_close(m->client);
        m->client = nullptr;
        m->externals.clear();
        return kNoDefaultHardware;
    }
    return kOk;
}

void JackPortDriver::close()
{
    jack_client_t* client;
    {
        std::lock_guard lock(m->mutex);
        client = m->client;
    }
    if (client == nullptr)
        return;
    // Deactivate first: after it the process callback no longer runs, so nothing it uses can
    // be pulled from under it.
    jack_deactivate(client);
    m->stopping.store(true, std::memory_order_release);
    sem_post(&m->wake);
    if (m->worker.joinable())
        m->worker.join();
    jack_client_close(client);
    std::lock_guard lock(m->mutex);
    m->client = nullptr;
    const std::size_t count = m->slotCount.load();
    for (std::size_t i = 0; i < count; ++i) {
        Slot& slot = m->slots[i];
        slot.port.store(nullptr);
        slot.active.store(false);
        slot.ring.reset();
        slot.pending.reset();
        slot.pendingCount = 0;
    }
    m->slotCount.store(0);
    m->inputRing.reset();
    m->externals.clear();
}

std::string JackPortDriver::clientName() const
{
    std::lock_guard lock(m->mutex);
    return m->client != nullptr ? jack_get_client_name(m->client) : "";
}

std::vector<DriverPort> JackPortDriver::ports()
{
    return m->externals.present();
}

int JackPortDriver::enable(std::uint64_t key, std::uint32_t direction)
{
    std::lock_guard lock(m->mutex);
    const std::optional<std::string> jackName = m->externals.layerName(key);
    if (m->client == nullptr || !jackName)
        return kPortVanished;
    const bool output = direction == kDirectionOutput;
    Slot* slot = m->ownPort(key, *jackName, output);
    if (slot == nullptr)
        return kResourceNotAvailable;
    const std::string& from = output ? slot->jackName : *jackName;
    const std::string& to = output ? *jackName : slot->jackName;
    int result = jack_connect(m->client, from.c_str(), to.c_str());
    if (result != 0 && result != EEXIST)
        return jack_port_by_name(m->client, jackName->c_str()) == nullptr ? kPortVanished : kHardwareFailure;
    slot->active.store(true, std::memory_order_release);
    return kOk;
}

int JackPortDriver::disable(std::uint64_t key, std::uint32_t direction)
{
    std::lock_guard lock(m->mutex);
    const std::optional<std::string> jackName = m->externals.layerName(key);
    if (m->client == nullptr || !jackName)
        return kPortVanished;
    const bool output = direction == kDirectionOutput;
    Slot* slot = m->findSlot(key, output);
    if (slot == nullptr)
        return kOk;
    slot->active.store(false, std::memory_order_release);
    const std::string& from = output ? slot->jackName : *jackName;
    const std::string& to = output ? *jackName : slot->jackName;
    jack_disconnect(m->client, from.c_str(), to.c_str());
    return kOk;
}

int JackPortDriver::sendToPort(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                               std::uint32_t lateness)
{
    if (m->client == nullptr)
        return kPortVanished;
    // Its place: one period after the frame of its due time, so a late wake-up of the service
    // thread does not move it (up to a period; later ones go at the start of the next period).
    const auto late =
        static_cast<jack_nframes_t>(static_cast<std::uint64_t>(lateness) * m->sampleRate / 1000);
    const auto now = static_cast<jack_nframes_t>(m->framesNow() + m->openFrame);
    return m->emit(key, bytes, length, now - late + jack_get_buffer_size(m->client));
}

int JackPortDriver::sendToPortAt(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                                 std::uint64_t dueUs)
{
    if (m->client == nullptr)
        return kPortVanished;
    // The frame of its due time on the frame clock that the service's clock follows, one period
    // on: a message stamped ahead by less than a period (or a little late) never falls in a
    // period already written, and its place does not depend on when it was handed over.
    return m->emit(key, bytes, length, m->frameClock.frameAt(dueUs) + jack_get_buffer_size(m->client));
}

bool JackPortDriver::clockUs(std::uint64_t& us) const
{
    if (m->client == nullptr || m->serverGone.load() || m->sampleRate == 0)
        return false;
    us = m->frameClock.microsecondsOf(m->framesNow());
    return true;
}

bool JackPortDriver::clockUsAtFrame(std::uint32_t frame, std::uint64_t& us) const
{
    if (m->client == nullptr || m->sampleRate == 0)
        return false;
    // The clock starts at JACK's estimate at the open, which may lie ahead of the periods still
    // being processed: an earlier frame is the clock's start.
    us = m->frameClock.microsecondsAt(frame);
    return true;
}

bool JackPortDriver::steadyAtClock(std::uint64_t us, std::chrono::steady_clock::time_point& at) const
{
    if (m->client == nullptr || m->serverGone.load() || m->sampleRate == 0)
        return false;
    if (!m->processing.load(std::memory_order_acquire)) {
        // JACK's estimate, as the clock follows it until the first period.
        const jack_time_t jackAt = jack_frames_to_time(m->client, m->frameClock.frameAt(us));
        const jack_time_t jackNow = jack_get_time();
        at = std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<std::int64_t>(jackAt) -
                                                                          static_cast<std::int64_t>(jackNow));
        return true;
    }
    // By the anchor, as the clock itself moves on between periods.
    const auto [frame, atUs] = m->anchorAt(m->steadyUs());
    const auto frames = static_cast<std::int32_t>(m->frameClock.frameAt(us) - frame);
    const std::int64_t offsetUs =
        frames >= 0
            ? static_cast<std::int64_t>(m->frameClock.microsecondsOf(static_cast<std::uint64_t>(frames)))
            : -static_cast<std::int64_t>(m->frameClock.microsecondsOf(
                  static_cast<std::uint64_t>(-static_cast<std::int64_t>(frames))));
    at = m->epoch + std::chrono::microseconds(static_cast<std::int64_t>(atUs) + offsetUs);
    return true;
}

} // namespace midiservice
