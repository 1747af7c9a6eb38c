#include "platform/midiservice/BackendFactory.h"

#include "platform/midiservice/AlsaPortDriver.h"
#include "platform/midiservice/JackPortDriver.h"
#include "platform/midiservice/MidiServiceStatus.h"
#include "platform/midiservice/VirtualMidiService.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace midiservice
{

namespace
{

const char* const kOrder[] = {"alsa", "jack", "virtual"};

// Opens one backend; null with the reason when it cannot start.
std::shared_ptr<MidiService> tryBackend(const std::string& name, std::string& why)
{
    if (name == "virtual") {
        // The application lists the sink first: a first run takes the first port for both input
        // and output, and the loopback as both would feed every thru message back into the
        // input without end.
        VirtualMidiService::Options options;
        std::stable_partition(options.ports.begin(), options.ports.end(),
                              [](const VirtualMidiService::Port& port) { return !port.loopback; });
        return std::make_shared<VirtualMidiService>(options);
    }
    std::unique_ptr<PortDriver> driver;
    if (name == "alsa") {
        if (access("/dev/snd/seq", F_OK) != 0) {
            why = "no ALSA sequencer (/dev/snd/seq)";
            return nullptr;
        }
        driver = std::make_unique<AlsaPortDriver>();
    } else {
        if (!JackPortDriver::serverRunning()) {
            why = "no JACK server running";
            return nullptr;
        }
        driver = std::make_unique<JackPortDriver>();
    }
    auto service = std::make_shared<ServiceCore>(std::move(driver), ClockMode::Real, 0);
    if (int status = service->start(); status != kOk) {
        why = std::string("it cannot start (") + statusName(status) + ")";
        return nullptr;
    }
    return service;
}

} // namespace

std::shared_ptr<MidiService> openBackendFromEnvironment()
{
    const char* name = std::getenv("ARVELO_MIDI_BACKEND");
    return openBackend(name != nullptr ? name : "");
}

std::shared_ptr<MidiService> openBackend(const std::string& name)
{
    // A forced backend first, then the ones after it in the automatic order.
    std::vector<std::string> order;
    bool forced = false;
    for (const char* candidate : kOrder) {
        if (name == candidate)
            forced = true;
        if (forced)
            order.emplace_back(candidate);
    }
    if (!forced)
        order.assign(std::begin(kOrder), std::end(kOrder));
    std::string reasons;
    for (const std::string& candidate : order) {
        std::string why;
        if (auto service = tryBackend(candidate, why)) {
            if (!reasons.empty())
                std::fprintf(stderr, "MIDI: using the %s MIDI ports: %s\n", candidate.c_str(),
                             reasons.c_str());
            return service;
        }
        if (forced || why.find("cannot start") != std::string::npos) {
            if (!reasons.empty())
                reasons += "; ";
            reasons += candidate;
            reasons += ": ";
            reasons += why;
        }
    }
    return std::make_shared<VirtualMidiService>(); // not reached: the virtual backend always starts
}

} // namespace midiservice
