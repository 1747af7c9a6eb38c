#pragma once
// The take's clock: which tick of the take the output sounded at each moment of the service clock
// since the count-in ended, so that a recorded message goes into the take at the tick that sounded
// when it reached the port, whenever the input thread gets it. The cycle thread keeps it as it
// plays: one segment per stretch that runs on unbroken in one tempo (a tempo change, a pause or a
// cycle that lost its time begins another), with the last moment it is known to have run to. A
// moment between two segments is one at which the song stood still.
//
// One writer at a time (the cycle thread while it runs, thread 1 while the cycle thread is parked:
// the engine's gate orders the hand-over); readers on any thread. Nobody takes a lock, so the
// cycle thread never waits for a reader. A sequence count, odd while the writer changes the clock,
// is read before and after each reading; a reader that finds it odd or changed reads again, so it
// never works from a half-written segment. Every word is an atomic of its own, so a reading that
// is thrown away is no data race either. The writer stores each word as a release, so a reader
// that loads (as an acquire) a word of a change reads the count of that change, or a later one,
// when it reads the count again (no fences: ThreadSanitizer does not follow them):
//
//   writer:  count odd; store the words (release); count even (release)
//   reader:  count (acquire); load the words (acquire); count again: even and the same?
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

class TakeClock
{
  public:
    struct Segment {
        std::int64_t fromUs = 0;  // its start on the clock (microseconds after the clock's base)
        std::int64_t untilUs = 0; // the last moment it is known to have run to
        std::uint64_t ticks = 0;  // the position at its start: whole ticks
        std::uint64_t units = 0;  // and the fraction, in 1/(tempo x 256) of a tick
        std::uint32_t tempo = 500000;
        std::uint32_t division = 480;
    };
    static constexpr std::size_t kSegments = 256; // the oldest go first

    TakeClock() = default;
    TakeClock(const TakeClock&) = delete;
    TakeClock& operator=(const TakeClock&) = delete;

    // --- The writer's.
    // Starts afresh with no segment: the clock's microseconds count from service time `base`, and
    // it runs.
    void restart(std::uint32_t base);
    // The take stands at `ticks` and `units` (in `tempo`, at least 1, and `division`, at least 1)
    // at `heardUs`, and the clock runs. A moment that runs on from the latest segment lengthens it;
    // any other begins a segment, no earlier than the latest began, which then ends there.
    void mark(std::int64_t heardUs, std::uint64_t ticks, std::uint64_t units, std::uint32_t tempo,
              std::uint32_t division);
    // The song stands still until the next mark: no moment runs on past the latest segment's end.
    void hold();
    // No segment: every moment is tick 0.
    void clear();
    // A service time (milliseconds and the microseconds past them) on the clock (the writer's
    // side: the base is read apart from the segments).
    std::int64_t usAt(std::uint32_t time, std::uint32_t microseconds) const;

    // --- Anyone's, without a lock.
    // The tick of the take that sounded at a service time, to the nearest (0 with no segment).
    std::uint64_t tickAt(std::uint32_t time, std::uint32_t microseconds) const;
    // The tick the take had reached at service time `time`, taken no further than the latest
    // moment the clock is known to have run to (0 with no segment).
    std::uint64_t tickReachedBy(std::uint32_t time) const;

  private:
    // One segment as words that change whole.
    struct Slot {
        std::atomic<std::int64_t> fromUs{0};
        std::atomic<std::int64_t> untilUs{0};
        std::atomic<std::uint64_t> ticks{0};
        std::atomic<std::uint64_t> units{0};
        std::atomic<std::uint32_t> tempo{500000};
        std::atomic<std::uint32_t> division{480};

        Segment load() const;
        void store(const Segment& segment);
    };
    // No lock hides behind any of the words.
    static_assert(std::atomic<std::int64_t>::is_always_lock_free &&
                  std::atomic<std::uint64_t>::is_always_lock_free &&
                  std::atomic<std::uint32_t>::is_always_lock_free &&
                  std::atomic<std::size_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

    // What a reading needs, taken consistently: the segment a moment falls in and whether the
    // song stands still after its end (a later segment began, or the clock holds).
    struct Reading {
        bool any = false;
        bool stopsAtEnd = false;
        std::int64_t us = 0;
        Segment segment;
    };
    // `atTime` says where the moment lies: it gets the clock's base and the latest moment the clock
    // is known to have run to, and gives the moment.
    template <class Moment> Reading read(Moment atTime) const;
    static std::uint64_t tickOf(const Reading& reading);

    void beginWrite();
    void endWrite();
    // The latest segment (the writer's).
    Slot& latest() { return m_Slots[(m_Next.load(std::memory_order_relaxed) + kSegments - 1) % kSegments]; }

    std::atomic<std::uint32_t> m_Sequence{0}; // odd while the writer changes the clock
    std::array<Slot, kSegments> m_Slots{};
    std::atomic<std::size_t> m_Count{0};
    std::atomic<std::size_t> m_Next{0};   // where the next segment goes (the latest is just before)
    std::atomic<std::uint32_t> m_Base{0}; // the service time the clock's microseconds count from
    std::atomic<bool> m_Held{false};      // nothing runs on past the latest segment's end
};
