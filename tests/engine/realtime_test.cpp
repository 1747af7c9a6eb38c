// The cycle thread's discipline: once playing, a cycle takes no memory (every buffer is made
// beforehand), with the song's tracks on two ports, tempo and meter changes, the MIDI click with
// its timed note-off and the window's notices all in play. Every allocation of the process is
// counted while a cycle runs; the fill, which runs at normal priority, may allocate.
#include "engine_test_support.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

std::atomic<bool> g_Counting{false};
std::atomic<long> g_Allocations{0};

} // namespace

// The replaced allocation functions pair malloc with free, which the compiler cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (g_Counting.load(std::memory_order_relaxed))
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
// The standard library's temporary buffers come through the nothrow forms: they must take the
// same heap as the delete below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (g_Counting.load(std::memory_order_relaxed))
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

using namespace enginetest;

namespace
{

// A window as the application's: notices gathered in one word, handed to the front on thread 1.
class NoticeWindow : public IFrontWindow
{
  public:
    void postCommand(int id) noexcept override { wakeUps += m_Notices.add(id) ? 1 : 0; }
    void startClockTimer(int) override {}
    void stopClockTimer() override {}
    bool isClockTimerStarted() const override { return false; }
    void deliverTo(IMidiTimerServices& front)
    {
        m_Notices.drain([&](int id) {
            ++delivered;
            front.command(id);
        });
    }
    int wakeUps = 0;
    int delivered = 0;

  private:
    PendingNotices m_Notices;
};

} // namespace

TEST(EngineRealTime, ACyclePlayingASongTakesNoMemory)
{
    Rig rig;
    // Three tracks on the output port, one on the other port's application instance, a conductor
    // with tempo and meter changes; notes every sixteenth for 40 bars.
    std::vector<At> conductor = {meta(0, {0x58, 4, 4, 2, 24, 8}), meta(0, {0x51, 3, 0x07, 0xA1, 0x20})};
    for (std::uint32_t bar = 4; bar < 40; bar += 4) {
        conductor.push_back(meta(bar * 1920, {0x51, 3, 0x06, 0x1A, static_cast<unsigned char>(0x80 + bar)}));
        conductor.push_back(
            meta(bar * 1920 + 960, {0x58, 4, static_cast<unsigned char>(3 + bar % 2), 2, 24, 8}));
    }
    rig.addTrack(-1, conductor);
    for (int channel = 0; channel < 4; ++channel) {
        std::vector<At> notes;
        for (std::uint32_t tick = 0; tick < 40 * 1920; tick += 120) {
            const int key = 48 + channel * 5 + static_cast<int>(tick / 120 % 12);
            notes.push_back(note(tick, 0x90 + channel, key, 90));
            notes.push_back(note(tick + 100, 0x80 + channel, key, 0));
        }
        IMidiTrack& track = rig.addTrack(channel, notes);
        if (channel == 3)
            track.setPort(1);
    }

    NoticeWindow window;
    IMidiTimerServices front(rig.songTracks, *rig.connection, rig.owner, window,
                             IMidiTimerEngine::Threads::manual);
    front.metronome().setNote(9, 60, 100);
    front.metronome().setOn(1);
    front.setMetronomeModes(1, 1);
    front.setCountoff(0);
    IMidiTimerEngine& engine = front.engine();
    front.play();

    long allocations = 0;
    int cycles = 0;
    for (; cycles < 40000 && !(engine.allTracksExhausted() && engine.queuedCount() == 0); ++cycles) {
        if (engine.isFillRequested())
            engine.fillStep();
        ASSERT_TRUE(engine.isRunOpen());
        g_Allocations = 0;
        g_Counting = true;
        rig.service->advanceClock(static_cast<std::uint32_t>(engine.status().period));
        engine.cycleStep();
        g_Counting = false;
        allocations += g_Allocations.load();
        window.deliverTo(front);
    }
    front.stop();

    EXPECT_GT(cycles, 7000); // the whole song played
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(rig.sentWith({0x93}).size(), 640u); // the second port's track sounded to its end
    EXPECT_GT(rig.sentWith({0x99}).size(), 100u); // and the click
    // The counter does see an allocation.
    g_Allocations = 0;
    g_Counting = true;
    auto probe = std::make_unique<std::vector<int>>(8);
    g_Counting = false;
    EXPECT_EQ(g_Allocations.load(), 2);
    // Several notices between two looks of the window cost one wake-up; none is lost.
    EXPECT_LT(window.wakeUps, window.delivered);
}
