#pragma once
// Chooses and opens the backend of the real-time MIDI service.
#include "platform/midiservice/MidiService.h"

#include <memory>
#include <string>

namespace midiservice
{

// Opens the backend named by ARVELO_MIDI_BACKEND ("virtual", "alsa", "jack"); without it (or
// with another value) the first of ALSA, JACK and virtual that starts. A backend that cannot
// start falls back to the next with one line on stderr; the virtual one always starts.
std::shared_ptr<MidiService> openBackendFromEnvironment();

// The same choice with the name given ("" for the automatic order).
std::shared_ptr<MidiService> openBackend(const std::string& name);

} // namespace midiservice
