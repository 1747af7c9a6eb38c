/*
 * Wraps a pthread mutex that asks for priority inheritance and falls back to a default mutex where
 * the system refuses it. lock reports failure by exception, while try_lock and unlock only return.
 */
#include "platform/midiservice/PiMutex.h"

#include <cerrno>
#include <system_error>

namespace midiservice
{

PiMutex::PiMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // The init with attributes runs only if the protocol is accepted; if either step fails,
    // m_Inherits is false and the mutex is initialised again with default attributes below.
    m_Inherits = pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT) == 0 &&
                 pthread_mutex_init(&m_Mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    if (!m_Inherits && pthread_mutex_init(&m_Mutex, nullptr) != 0)
        throw std::system_error(ENOMEM, std::generic_category(), "mutex");
}

PiMutex::~PiMutex()
{
    pthread_mutex_destroy(&m_Mutex);
}

void PiMutex::lock()
{
    const int status = pthread_mutex_lock(&m_Mutex);
    if (status != 0)
        throw std::system_error(status, std::generic_category(), "mutex lock");
}

bool PiMutex::try_lock()
{
    return pthread_mutex_trylock(&m_Mutex) == 0;
}

void PiMutex::unlock()
{
    pthread_mutex_unlock(&m_Mutex);
}

} // namespace midiservice
