// The round trip through JACK: 1,000 messages sent 1 ms apart (timed sends) from an application
// instance to a second JACK client that loops them back to our input. Lateness = the received
// time stamp (with the microseconds its flags carry) minus the send time asked for: p50 / p99 / max
// and the spread (max - min), at several JACK periods (48 kHz, dummy driver, a private server
// started and stopped here). Xruns during the run are counted.
#include "../tests/platform/midiservice/jack_test_support.h"
#include "platform/midiservice/MidiServiceRecords.h"
#include "platform/midiservice/MidiServiceStatus.h"
#include "platform/midiservice/PortNames.h"
#include "platform/midiservice/ServiceCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace midiservice;

namespace
{

// One message record as the service sends and receives it: three 32-bit words and four bytes, 16
// bytes, which is why receive sizes below are counted in bytes and divided by 16.
struct Record {
    std::uint32_t instance, time, flags;
    std::uint8_t status, data1, data2, data3;
};

// Finds the service's id for a JACK port by turning the port's JACK name into the name the service
// shows, listing every instance and comparing names of at most 32 characters; returns 0 if none
// matches.
std::uint32_t instanceNamed(ServiceCore& service, const std::string& jackName)
{
    std::string shown = hardwareInstanceNames({jackName})[0];
    std::uint32_t count = 0;
    service.instanceCount(&count);
    std::vector<InstanceEntry> entries(count);
    service.instanceList(count, entries.data());
    for (const auto& entry : entries)
        if (std::string(entry.name, strnlen(entry.name, 32)) == shown)
            return entry.id;
    return 0;
}

// Starts a private server at the period given as the benchmark's argument, opens a peer that loops
// its input back out, and links an application instance through the peer and back so each sent
// message returns to it.
void jackRoundTrip(benchmark::State& state)
{
    jacktest::JackServer server(static_cast<int>(state.range(0)));
    std::string why;
    if (!server.start(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    jacktest::TestClient peer(server.name());
    peer.setLooping(true);
    ServiceCore service(std::make_unique<JackPortDriver>("Arvelo Sequencer", server.name()), ClockMode::Real,
                        0);
    if (!peer.ok() || service.start() != kOk) {
        state.SkipWithError("the JACK clients could not be opened");
        return;
    }
    std::uint32_t to = instanceNamed(service, peer.inName());
    std::uint32_t from = instanceNamed(service, peer.outName());
    std::uint32_t app = 0;
    service.enableInstance(to, kDirectionOutput);
    service.enableInstance(from, kDirectionInput);
    service.createInstance(kApplicationClassId, &app, "bench");
    // Out to the peer's input; the next link brings the peer's output back in.
    service.addLink(app, to, 0);
    service.addLink(from, app, 0);

    constexpr int kMessages = 1000;
    for (auto _ : state) {
        int xruns = peer.xruns();
        // Sends start 50 ms ahead, so the first timed send is not already due when the batch is
        // handed over.
        std::uint32_t start = service.now() + 50;
        std::vector<Record> batch;
        batch.reserve(kMessages);
        for (int i = 0; i < kMessages; ++i)
            batch.push_back(Record{app, start + static_cast<std::uint32_t>(i), 0, 0x90,
                                   static_cast<std::uint8_t>(i / 128), static_cast<std::uint8_t>(i % 128),
                                   0});
        service.sendMessages(batch.data(), kMessages);
        std::vector<double> lateness;
        std::vector<Record> buffer(128);
        while (static_cast<int>(lateness.size()) < kMessages) {
            // With nothing waiting and the clock past the last send time plus 2000 ms, the missing
            // messages are given up on.
            if (service.keptMessages(app) == 0 && timeBefore(start + kMessages + 2000, service.now()))
                break; // the rest was lost (xruns)
            if (service.keptMessages(app) == 0) {
                service.pace(1);
                continue;
            }
            // In bytes; receive leaves in it the bytes it filled.
            std::uint32_t size = 128 * 16;
            service.receive(app, buffer.data(), &size);
            for (std::uint32_t k = 0; k < size / 16; ++k) {
                int index = buffer[k].data1 * 128 + buffer[k].data2;
                const auto lateMs =
                    static_cast<std::int32_t>(buffer[k].time - (start + static_cast<std::uint32_t>(index)));
                lateness.push_back(lateMs + timeMicroseconds(buffer[k].flags) / 1000.0);
            }
        }
        std::sort(lateness.begin(), lateness.end());
        // Index f × (n − 1) of the sorted values: for 1,000 values p99 is index 989; only called
        // when something arrived.
        auto at = [&](double f) {
            return lateness[static_cast<std::size_t>(f * static_cast<double>(lateness.size() - 1))];
        };
        // The iteration's time is the span of the sends, 1 ms each.
        state.SetIterationTime(kMessages / 1000.0);
        state.counters["received"] = static_cast<double>(lateness.size());
        state.counters["xruns"] = peer.xruns() - xruns;
        if (!lateness.empty()) {
            state.counters["late_p50_ms"] = at(0.5);
            state.counters["late_p99_ms"] = at(0.99);
            state.counters["late_max_ms"] = lateness.back();
            state.counters["late_spread_ms"] = lateness.back() - lateness.front();
        }
    }
}

BENCHMARK(jackRoundTrip)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
