/*
 * Holds one process-wide service behind a function-local mutex. midiService opens a backend from
 * the environment on first use and keeps it. installMidiService swaps in another service and hands
 * back the one it displaced.
 */
#include "platform/midiservice/MidiServiceAccess.h"

#include "platform/midiservice/BackendFactory.h"

#include <mutex>

namespace midiservice
{

namespace
{

std::mutex& accessMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<MidiService>& current()
{
    static std::shared_ptr<MidiService> service;
    return service;
}

} // namespace

MidiService& midiService()
{
    std::lock_guard lock(accessMutex());
    if (!current())
        current() = openBackendFromEnvironment();
    return *current();
}

std::shared_ptr<MidiService> installMidiService(std::shared_ptr<MidiService> service)
{
    std::lock_guard lock(accessMutex());
    // Moving out leaves the slot empty before the new service goes in, so the caller gets sole
    // hold of the old one.
    std::shared_ptr<MidiService> previous = std::move(current());
    current() = std::move(service);
    return previous;
}

} // namespace midiservice
