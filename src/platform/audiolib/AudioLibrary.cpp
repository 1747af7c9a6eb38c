/*
 * Keeps one process-wide audio backend: audioLibrary makes the default on first use under a lock
 * and publishes it through an atomic pointer, and installAudioLibrary swaps in another and hands
 * back the old one.
 */
#include "platform/audiolib/AudioLibrary.h"

#include "platform/audiolib/FakeAudioLibrary.h"
#include "platform/audiolib/OpenAlAudioLibrary.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{

std::mutex installLock;
std::unique_ptr<IAudioLibrary> installed;
std::atomic<IAudioLibrary*> current{nullptr};

std::unique_ptr<IAudioLibrary> makeDefault()
{
    const char* backend = std::getenv("ARVELO_AUDIO_BACKEND");
    if (backend != nullptr && std::strcmp(backend, "fake") == 0)
        return std::make_unique<FakeAudioLibrary>();
    return std::make_unique<OpenAlAudioLibrary>();
}

} // namespace

IAudioLibrary& audioLibrary()
{
    // The acquire load pairs with the release stores below, so a backend seen here is fully built.
    if (IAudioLibrary* library = current.load(std::memory_order_acquire))
        return *library;
    std::lock_guard lock(installLock);
    // Checked again under the lock, since another thread may have made it since the load.
    if (!installed) {
        installed = makeDefault();
        current.store(installed.get(), std::memory_order_release);
    }
    return *installed;
}

std::unique_ptr<IAudioLibrary> installAudioLibrary(std::unique_ptr<IAudioLibrary> library)
{
    std::lock_guard lock(installLock);
    std::unique_ptr<IAudioLibrary> previous = std::move(installed);
    installed = std::move(library);
    current.store(installed.get(), std::memory_order_release);
    return previous;
}
