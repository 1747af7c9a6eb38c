#pragma once
// Waiting in a test for a state another thread brings about: `ready` is looked at every `step`
// until it holds, and once more when `limit` has passed. The limit only bounds the wait so that a
// fault fails the test instead of hanging it; it is far beyond what a loaded machine needs, and
// no test asserts how long anything took.
#include <chrono>
#include <thread>

template <class Ready>
bool pollUntil(Ready&& ready, std::chrono::milliseconds limit = std::chrono::seconds(10),
               std::chrono::microseconds step = std::chrono::milliseconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready())
            return true;
        std::this_thread::sleep_for(step);
    }
    return ready();
}
