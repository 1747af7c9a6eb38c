#pragma once
// A byte ring for one writer thread and one reader thread, without locks or allocation after
// construction (the JACK process callback reads and writes such rings). Each write is whole or
// nothing, so a reader never sees half an entry.
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>

namespace midiservice
{

class SpscRing
{
  public:
    // `capacity` is rounded up to a power of two.
    explicit SpscRing(std::size_t capacity)
    {
        while (m_Size < capacity)
            m_Size <<= 1;
        m_Data = std::make_unique<char[]>(m_Size);
    }

    std::size_t readable() const
    {
        return m_Written.load(std::memory_order_acquire) - m_Read.load(std::memory_order_relaxed);
    }
    std::size_t writable() const
    {
        return m_Size - (m_Written.load(std::memory_order_relaxed) - m_Read.load(std::memory_order_acquire));
    }

    // Writer: all `length` bytes or none.
    bool write(const void* bytes, std::size_t length)
    {
        if (writable() < length)
            return false;
        std::size_t at = m_Written.load(std::memory_order_relaxed);
        copyIn(at, static_cast<const char*>(bytes), length);
        m_Written.store(at + length, std::memory_order_release);
        return true;
    }

    // Reader: copies without consuming; false when fewer bytes are there.
    bool peek(void* bytes, std::size_t length) const
    {
        if (readable() < length)
            return false;
        copyOut(m_Read.load(std::memory_order_relaxed), static_cast<char*>(bytes), length);
        return true;
    }
    bool read(void* bytes, std::size_t length)
    {
        if (!peek(bytes, length))
            return false;
        skip(length);
        return true;
    }
    void skip(std::size_t length)
    {
        m_Read.store(m_Read.load(std::memory_order_relaxed) + length, std::memory_order_release);
    }

  private:
    void copyIn(std::size_t at, const char* bytes, std::size_t length)
    {
        std::size_t offset = at & (m_Size - 1);
        std::size_t first = std::min(length, m_Size - offset);
        std::memcpy(m_Data.get() + offset, bytes, first);
        std::memcpy(m_Data.get(), bytes + first, length - first);
    }
    void copyOut(std::size_t at, char* bytes, std::size_t length) const
    {
        std::size_t offset = at & (m_Size - 1);
        std::size_t first = std::min(length, m_Size - offset);
        std::memcpy(bytes, m_Data.get() + offset, first);
        std::memcpy(bytes + first, m_Data.get(), length - first);
    }

    std::size_t m_Size = 1;
    std::unique_ptr<char[]> m_Data;
    std::atomic<std::size_t> m_Written{0};
    std::atomic<std::size_t> m_Read{0};
};

} // namespace midiservice
