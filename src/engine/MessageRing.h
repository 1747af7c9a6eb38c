#pragma once
// The play queue: a fixed ring of messages for one writer (the fill) and one reader (the cycle
// thread), without locks and without allocation after construction. The writer may change hands
// (the cycle thread refills it itself at a loop restart while the fill thread is idle) as long as
// the hand-over is ordered by an atomic flag; clearing is for a thread that owns both ends (both
// threads parked at their gates).
#include "midi/MidiMessage.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

template <std::size_t Capacity> class MessageRing
{
    static_assert((Capacity & (Capacity - 1)) == 0, "a power of two");

  public:
    std::size_t size() const
    {
        return m_Written.load(std::memory_order_acquire) - m_Read.load(std::memory_order_acquire);
    }
    bool empty() const { return size() == 0; }

    // Writer: false when full.
    bool push(const MidiMessage& message)
    {
        const std::size_t at = m_Written.load(std::memory_order_relaxed);
        if (at - m_Read.load(std::memory_order_acquire) >= Capacity)
            return false;
        m_Slots[at & (Capacity - 1)] = message;
        m_Written.store(at + 1, std::memory_order_release);
        return true;
    }

    // Reader: the oldest message, or null when empty.
    const MidiMessage* front() const
    {
        const std::size_t at = m_Read.load(std::memory_order_relaxed);
        if (at == m_Written.load(std::memory_order_acquire))
            return nullptr;
        return &m_Slots[at & (Capacity - 1)];
    }
    void pop() { m_Read.store(m_Read.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Owner of both ends only.
    void clear() { m_Read.store(m_Written.load(std::memory_order_acquire), std::memory_order_release); }
    std::vector<MidiMessage> elements() const
    {
        std::vector<MidiMessage> out;
        const std::size_t end = m_Written.load(std::memory_order_acquire);
        for (std::size_t at = m_Read.load(std::memory_order_acquire); at != end; ++at)
            out.push_back(m_Slots[at & (Capacity - 1)]);
        return out;
    }

  private:
    std::array<MidiMessage, Capacity> m_Slots{};
    std::atomic<std::size_t> m_Written{0};
    std::atomic<std::size_t> m_Read{0};
};
