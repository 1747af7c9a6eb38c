#pragma once
// How the engine and its front reach windows without knowing them: command ids are posted to
// listeners (never blocking the caller), the front's object window supplies the clock timer,
// the owner window answers the keep-the-take question, and display windows take text.
// The main window implements these over its Qt windows; tests implement them with plain records.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

// Command ids passed from the engine and its front to windows.
namespace EngineCommand
{
constexpr int sixteenthTick = 4296; // every sixteenth-note interval while playing
constexpr int endOfData = 4302;     // the play queue ran dry (and, from the front, the play stopped)
constexpr int tempoPlayed = 4303;   // a tempo event was played
constexpr int meterPlayed = 4305;   // a time-signature event was played
constexpr int keyPlayed = 4306;     // a key-signature event was played
constexpr int loopRestart = 4308;   // Endless Loop restarted the sequence from its start
} // namespace EngineCommand

// The engine's notices for one window, gathered in one atomic word so that the cycle thread
// neither allocates nor locks to tell the window: it adds a notice, and only when the word was
// empty does the window need waking (one wake-up however many notices follow before it looks).
// Sixteenth ticks are counted (each moves the position display); every other notice is a flag,
// since handling it twice does the same as once.
class PendingNotices
{
  public:
    // Any thread, never blocking. True when the word was empty (wake the window); unknown ids are
    // not kept.
    bool add(int id) noexcept
    {
        const std::uint64_t bits = bitsOf(id);
        if (bits == 0)
            return false;
        const std::uint64_t before = bits == 1 ? m_Word.fetch_add(1, std::memory_order_acq_rel)
                                               : m_Word.fetch_or(bits, std::memory_order_acq_rel);
        return before == 0;
    }
    // The window's thread: takes every pending notice and hands each id to `handle`, the sixteenth
    // ticks first (one call per tick), then the others in the order of the engine's cycle.
    template <class Handle> void drain(Handle&& handle)
    {
        const std::uint64_t word = m_Word.exchange(0, std::memory_order_acq_rel);
        for (std::uint64_t n = word & kCountMask; n > 0; --n)
            handle(EngineCommand::sixteenthTick);
        for (std::size_t k = 0; k < std::size(kFlagged); ++k)
            if ((word & (std::uint64_t{1} << (32 + k))) != 0)
                handle(kFlagged[k]);
    }
    bool isEmpty() const { return m_Word.load(std::memory_order_acquire) == 0; }

  private:
    static constexpr std::uint64_t kCountMask = 0xFFFFFFFFu;
    static constexpr int kFlagged[] = {EngineCommand::tempoPlayed, EngineCommand::meterPlayed,
                                       EngineCommand::keyPlayed, EngineCommand::endOfData,
                                       EngineCommand::loopRestart};

    static std::uint64_t bitsOf(int id)
    {
        if (id == EngineCommand::sixteenthTick)
            return 1;
        for (std::size_t k = 0; k < std::size(kFlagged); ++k)
            if (kFlagged[k] == id)
                return std::uint64_t{1} << (32 + k);
        return 0;
    }

    // Low half: sixteenth ticks not yet handled; bit 32 + k: kFlagged[k] pending.
    std::atomic<std::uint64_t> m_Word{0};
};

// A window on the engine's listener list. postCommand queues the id for the window's own thread
// and returns at once; it is called from the engine's cycle thread.
class IEngineListener
{
  public:
    virtual ~IEngineListener() = default;
    virtual void postCommand(int id) noexcept = 0;
};

// What clicks the metronome on each quarter note. The engine's cycle thread calls it, so it neither
// allocates nor waits on a lock; `at` is the service time the click is due at (0: now) and `us`
// the microseconds past it.
class IQuarterClick
{
  public:
    virtual ~IQuarterClick() = default;
    virtual void quarterNote(std::uint32_t at, std::uint32_t us) noexcept = 0;
};

// The front's object window: its queue (ids posted here reach IMidiTimerServices::command on
// thread 1, in order) and its 100 ms clock timer (each expiry calls IMidiTimerServices::timerTick
// on thread 1).
class IFrontWindow : public IEngineListener
{
  public:
    virtual void startClockTimer(int intervalMs) = 0;
    virtual void stopClockTimer() = 0;
    virtual bool isClockTimerStarted() const = 0;
};

// The window that owns the front (the main window): receives the forwarded commands and asks the
// user "Do you want to keep the take?" in a Yes/No box titled "Arvelo Sequencer", or, when a
// recording took nothing, tells so.
class IFrontOwner
{
  public:
    virtual ~IFrontOwner() = default;
    virtual void postCommand(int id) noexcept = 0;
    // True on Yes.
    virtual bool askKeepTake(const std::string& question) = 0;
    virtual void tellNothingRecorded(const std::string& text) = 0;
};

// A window whose text the front writes (the position and the clock displays).
class ITextDisplay
{
  public:
    virtual ~ITextDisplay() = default;
    virtual void setText(const std::string& text) = 0;
};
