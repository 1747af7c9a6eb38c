#pragma once
// The process-wide audio library. The first use creates the backend that ARVELO_AUDIO_BACKEND
// names ("fake" for the recording fake, anything else or unset for OpenAL Soft).
#include "platform/audiolib/IAudioLibrary.h"

#include <memory>

IAudioLibrary& audioLibrary();

// Puts `library` in place of the process-wide one and hands back the previous one (null when none
// was made yet). Only while nothing uses the library: at start-up and in tests.
std::unique_ptr<IAudioLibrary> installAudioLibrary(std::unique_ptr<IAudioLibrary> library);
