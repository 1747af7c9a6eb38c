#pragma once
// The one mapping between a frame clock (JACK's) and the driver's microseconds. Both ways go
// through it: the frame a timed message is written at, and the time a frame is stamped with.
// Microseconds round down and frames round up, so a time turned into a frame and back is never
// earlier than it was, and a frame turned into a time and back is the same frame.
#include <cstdint>

namespace midiservice
{

class FrameClock
{
  public:
    FrameClock() = default;
    // `openFrame`: the frame the driver's microseconds count from; `rate`: frames per second.
    FrameClock(std::uint32_t openFrame, std::uint32_t rate) : m_OpenFrame(openFrame), m_Rate(rate) {}

    std::uint32_t rate() const { return m_Rate; }
    std::uint32_t openFrame() const { return m_OpenFrame; }

    // Microseconds of `frames` frames, rounded down.
    std::uint64_t microsecondsOf(std::uint64_t frames) const
    {
        return m_Rate == 0 ? 0 : frames / m_Rate * 1000000u + frames % m_Rate * 1000000u / m_Rate;
    }
    // Frames of `us` microseconds, rounded up.
    std::uint64_t framesOf(std::uint64_t us) const
    {
        return us / 1000000u * m_Rate + (us % 1000000u * m_Rate + 999999u) / 1000000u;
    }

    // The frame (on the wrapping 32-bit frame clock) at which the driver's clock reads `us`.
    std::uint32_t frameAt(std::uint64_t us) const
    {
        return m_OpenFrame + static_cast<std::uint32_t>(framesOf(us));
    }
    // The driver's microseconds at `frame`; a frame before the open is the clock's start (0).
    // Frames are compared on the wrapping clock: within half its range of the open.
    std::uint64_t microsecondsAt(std::uint32_t frame) const
    {
        const auto since = static_cast<std::int32_t>(frame - m_OpenFrame);
        return since > 0 ? microsecondsOf(static_cast<std::uint64_t>(since)) : 0;
    }

  private:
    std::uint32_t m_OpenFrame = 0;
    std::uint32_t m_Rate = 0;
};

} // namespace midiservice
