#pragma once
// The process-wide real-time MIDI service. The first use opens the backend that the
// environment variable ARVELO_MIDI_BACKEND names ("virtual", "alsa" or "jack"); without it the
// ALSA sequencer where it exists, else a running JACK server, else the built-in virtual service.
// A backend that cannot start falls back to the next with one line on stderr.
#include "platform/midiservice/MidiService.h"

#include <memory>

namespace midiservice
{

// The service in use; opened on first call. Thread-safe.
MidiService& midiService();

// Replaces the service in use (tests). Returns the previous one (null when none was open).
// Call it while no thread uses the service.
std::shared_ptr<MidiService> installMidiService(std::shared_ptr<MidiService> service);

// Installs a service for the life of a scope and puts the previous one back.
class ScopedMidiService
{
  public:
    explicit ScopedMidiService(std::shared_ptr<MidiService> service)
        : m_Previous(installMidiService(std::move(service)))
    {
    }
    ~ScopedMidiService() { installMidiService(std::move(m_Previous)); }
    ScopedMidiService(const ScopedMidiService&) = delete;
    ScopedMidiService& operator=(const ScopedMidiService&) = delete;

  private:
    std::shared_ptr<MidiService> m_Previous;
};

} // namespace midiservice
