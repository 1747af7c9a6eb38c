#pragma once
// What the JACK timing benchmarks share: a client that writes a list of messages into the graph at
// exact frames, counted from a start frame the benchmark sets, and the engine front's window and
// owner as a benchmark without windows gives them.
#include "../tests/platform/midiservice/jack_test_support.h"
#include "engine/EngineNotifier.h"
#include "engine/IMidiTimerServices.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace jackbench
{

// Writes each message (a record with three bytes in `bytes`) at its frame offset from the start
// frame, and keeps the frame each went out at. Its client is named `name` on the server.
template <class Message> class FramePlayer
{
  public:
    FramePlayer(const std::string& server, const char* name,
                std::vector<std::pair<jack_nframes_t, Message>> events)
        : m_Events(std::move(events)), m_Written(m_Events.size())
    {
        jack_status_t status{};
        m_Client = jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                    &status, server.c_str());
        if (m_Client == nullptr)
            return;
        m_Out = jack_port_register(m_Client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(m_Client, &FramePlayer::process, this);
        jack_activate(m_Client);
    }
    ~FramePlayer()
    {
        if (m_Client != nullptr) {
            jack_deactivate(m_Client);
            jack_client_close(m_Client);
        }
    }
    FramePlayer(const FramePlayer&) = delete;
    FramePlayer& operator=(const FramePlayer&) = delete;

    bool ok() const { return m_Client != nullptr && m_Out != nullptr; }
    jack_client_t* client() const { return m_Client; }
    std::string outName() const { return std::string(jack_get_client_name(m_Client)) + ":out"; }
    void connectTo(const std::string& port) { jack_connect(m_Client, outName().c_str(), port.c_str()); }
    // Plays the list from `frame` on (from its first message again).
    void startAt(jack_nframes_t frame)
    {
        m_Done.store(0, std::memory_order_relaxed);
        m_Start.store(frame);
        m_Started.store(true, std::memory_order_release);
    }
    // Stops playing; the callback has let go of the list once a period has passed.
    void stop()
    {
        m_Started.store(false, std::memory_order_release);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bool done() const { return m_Done.load(std::memory_order_acquire) == m_Events.size(); }
    // The frame each message went out at (once done).
    const std::vector<jack_nframes_t>& written() const { return m_Written; }

  private:
    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<FramePlayer*>(arg);
        void* out = jack_port_get_buffer(self->m_Out, frames);
        jack_midi_clear_buffer(out);
        if (!self->m_Started.load(std::memory_order_acquire))
            return 0;
        const jack_nframes_t cycle = jack_last_frame_time(self->m_Client);
        const jack_nframes_t start = self->m_Start.load();
        std::size_t next = self->m_Done.load(std::memory_order_relaxed);
        while (next < self->m_Events.size()) {
            const auto& [offset, message] = self->m_Events[next];
            const auto at = static_cast<std::int32_t>(start + offset - cycle);
            if (at >= static_cast<std::int32_t>(frames))
                break;
            const jack_nframes_t placed = at < 0 ? 0 : static_cast<jack_nframes_t>(at);
            jack_midi_event_write(out, placed, message.bytes, 3);
            self->m_Written[next] = cycle + placed;
            ++next;
        }
        self->m_Done.store(next, std::memory_order_release);
        return 0;
    }

    jack_client_t* m_Client = nullptr;
    jack_port_t* m_Out = nullptr;
    std::vector<std::pair<jack_nframes_t, Message>> m_Events;
    std::vector<jack_nframes_t> m_Written;
    std::atomic<std::size_t> m_Done{0};
    std::atomic<jack_nframes_t> m_Start{0};
    std::atomic<bool> m_Started{false};
};

// The front's window: its posts are delivered when the benchmark asks, on its own thread.
class FrontWindow : public IFrontWindow
{
  public:
    void postCommand(int id) noexcept override { m_Notices.add(id); }
    void startClockTimer(int) override {}
    void stopClockTimer() override {}
    bool isClockTimerStarted() const override { return false; }
    void deliverTo(IMidiTimerServices& front)
    {
        m_Notices.drain([&](int id) { front.command(id); });
    }

  private:
    PendingNotices m_Notices;
};

// The front's owner: keeps every take, or none.
class FrontOwner : public IFrontOwner
{
  public:
    explicit FrontOwner(bool keepTakes) : m_KeepTakes(keepTakes) {}
    void postCommand(int) noexcept override {}
    bool askKeepTake(const std::string&) override { return m_KeepTakes; }
    void tellNothingRecorded(const std::string&) override {}

  private:
    bool m_KeepTakes;
};

} // namespace jackbench
