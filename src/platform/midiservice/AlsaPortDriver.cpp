#include "platform/midiservice/AlsaPortDriver.h"

#include "platform/midiservice/ExternalPorts.h"
#include "platform/midiservice/MidiServiceRecords.h"
#include "platform/midiservice/MidiServiceStatus.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace midiservice
{

namespace
{

constexpr std::size_t kInputQueueLimit = 8192;

} // namespace

struct AlsaPortDriver::State {
    Opener opener;
    std::unique_ptr<AlsaSequencer> sequencer;
    PortListener* listener = nullptr;

    ExternalPorts externals; // by the sequencer's names of the ports

    // Input on its way from the sequencer's threads to the worker, with the moment each arrived
    // where the sequencer stamped it, and the worker's stop flag.
    struct Received {
        std::uint64_t key = 0;
        std::vector<std::uint8_t> bytes;
        std::optional<std::chrono::steady_clock::time_point> arrived;
    };
    std::mutex queueMutex;
    std::condition_variable queueCv;
    std::deque<Received> queue;
    bool stopping = false;
    std::thread worker;
    // Per input port (under queueMutex): how far the machine's clock runs ahead of the port's
    // stamps. A message is handed over after it arrived, never before, so the least distance
    // seen is the closest to the true one; each message then arrived at its stamp plus it.
    std::map<std::uint64_t, std::chrono::microseconds> stampOffsets;

    void work()
    {
        auto nextWatch = std::chrono::steady_clock::now();
        std::unique_lock lock(queueMutex);
        while (!stopping) {
            queueCv.wait_until(lock, nextWatch, [&] { return stopping || !queue.empty(); });
            auto received = std::move(queue);
            queue.clear();
            lock.unlock();
            for (const Received& message : received) {
                if (message.arrived)
                    listener->portInputArrived(message.key, message.bytes.data(), message.bytes.size(),
                                               *message.arrived);
                else
                    listener->portInput(message.key, message.bytes.data(), message.bytes.size());
            }
            if (std::chrono::steady_clock::now() >= nextWatch) {
                watch();
                nextWatch = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWatchMilliseconds);
            }
            lock.lock();
        }
    }

    // Reports the ports that are no longer there.
    void watch()
    {
        const std::vector<AlsaSequencer::Port> present = sequencer->ports();
        const std::vector<std::uint64_t> gone = externals.markVanished([&](const std::string& name) {
            return std::any_of(present.begin(), present.end(),
                               [&](const AlsaSequencer::Port& port) { return port.name == name; });
        });
        for (std::uint64_t key : gone)
            listener->portVanished(key);
    }

    void received(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                  std::optional<std::int64_t> stampUs)
    {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(queueMutex);
        if (queue.size() >= kInputQueueLimit)
            return;
        Received message{key, std::vector<std::uint8_t>(bytes, bytes + length), std::nullopt};
        if (stampUs) {
            const std::chrono::microseconds stamp{*stampUs};
            const auto ahead =
                std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()) - stamp;
            const auto [offset, fresh] = stampOffsets.try_emplace(key, ahead);
            if (!fresh)
                offset->second = std::min(offset->second, ahead);
            message.arrived = std::chrono::steady_clock::time_point(
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(stamp + offset->second));
        }
        queue.push_back(std::move(message));
        queueCv.notify_one();
    }
};

AlsaPortDriver::AlsaPortDriver(Opener opener) : m(std::make_unique<State>())
{
    m->opener = opener ? std::move(opener) : [] { return openRtMidiSequencer("Arvelo Sequencer"); };
}

AlsaPortDriver::~AlsaPortDriver()
{
    close();
}

int AlsaPortDriver::open(PortListener& listener)
{
    if (m->sequencer != nullptr)
        return kOk;
    m->sequencer = m->opener();
    if (m->sequencer == nullptr)
        return kNoDefaultHardware;
    m->listener = &listener;
    std::vector<AlsaSequencer::Port> ports = m->sequencer->ports();
    // The kernel's "Midi Through" client (client 14, listed first) hands whatever is written to it
    // back to its readers. Listed last, a first run takes the keyboards and synthesizers in front of
    // it, and does not take it for both input and output, which would feed thru back into itself.
    std::stable_partition(ports.begin(), ports.end(), [](const AlsaSequencer::Port& port) {
        return !port.name.starts_with("Midi Through:");
    });
    std::vector<ExternalPorts::Listed> listed;
    listed.reserve(ports.size());
    for (const auto& port : ports)
        listed.push_back(
            {port.name, (port.sends ? kAttributeInput : 0) | (port.receives ? kAttributeOutput : 0)});
    m->externals.add(listed);
    m->stopping = false;
    m->worker = std::thread([this] { m->work(); });
    return kOk;
}

void AlsaPortDriver::close()
{
    if (m->sequencer == nullptr)
        return;
    {
        std::lock_guard lock(m->queueMutex);
        m->stopping = true;
        m->queueCv.notify_all();
    }
    if (m->worker.joinable())
        m->worker.join();
    m->sequencer.reset(); // closes every port of ours, input threads first
    m->externals.clear();
}

std::vector<DriverPort> AlsaPortDriver::ports()
{
    return m->externals.present();
}

int AlsaPortDriver::enable(std::uint64_t key, std::uint32_t direction)
{
    const std::optional<std::string> found = m->externals.layerName(key);
    if (m->sequencer == nullptr || !found)
        return kPortVanished;
    const std::string& name = *found;
    const bool output = direction == kDirectionOutput;
    if (!output) {
        // A port opened again stamps from an origin of its own.
        std::lock_guard lock(m->queueMutex);
        m->stampOffsets.erase(key);
    }
    bool opened =
        output ? m->sequencer->openOutput(name, ownPortName(true, name))
               : m->sequencer->openInput(name, ownPortName(false, name),
                                         [state = m.get(), key](const std::uint8_t* bytes, std::size_t length,
                                                                std::optional<std::int64_t> stampUs) {
                                             state->received(key, bytes, length, stampUs);
                                         });
    if (opened)
        return kOk;
    for (const auto& port : m->sequencer->ports())
        if (port.name == name)
            return kHardwareFailure;
    return kPortVanished;
}

int AlsaPortDriver::disable(std::uint64_t key, std::uint32_t direction)
{
    // A port that vanished still closes the port of ours that met it.
    const std::optional<std::string> name = m->externals.layerName(key, true);
    if (m->sequencer == nullptr || !name)
        return kPortVanished;
    if (direction == kDirectionOutput)
        m->sequencer->closeOutput(*name);
    else
        m->sequencer->closeInput(*name);
    return kOk;
}

int AlsaPortDriver::sendToPort(std::uint64_t key, const std::uint8_t* bytes, std::size_t length,
                               std::uint32_t)
{
    const std::optional<std::string> name = m->externals.layerName(key);
    if (m->sequencer == nullptr || !name)
        return kPortVanished;
    return m->sequencer->send(*name, bytes, length) ? kOk : kHardwareFailure;
}

} // namespace midiservice
