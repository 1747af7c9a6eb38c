#pragma once
// A private JACK server on the dummy driver and a second JACK client with one MIDI input and one
// MIDI output, for the tests and the benchmark of the JACK backend.
#include "platform/midiservice/JackPortDriver.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace jacktest
{

// jackd on the dummy driver under a server name of its own, stopped by its process id.
class JackServer
{
  public:
    explicit JackServer(int periodFrames = 1024) : m_Period(periodFrames)
    {
        m_Name = "arvelo-test-" + std::to_string(getpid()) + "-" + std::to_string(s_Count++);
    }
    ~JackServer() { stop(); }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Starts the server and waits until it answers; false with the reason when it cannot.
    bool start(std::string& why)
    {
        m_Lock = ::open("/tmp/arvelo-jack-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_Lock >= 0)
            flock(m_Lock, LOCK_EX);
        std::string jackd = findJackd();
        if (jackd.empty()) {
            why = "jackd is not installed (Debian package jackd2)";
            return false;
        }
        std::string period = std::to_string(m_Period);
        std::vector<std::string> args = {jackd, "-n",    m_Name, "--no-realtime", "-d", "dummy",
                                         "-r",  "48000", "-p",   period};
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // fork and exec rather than posix_spawn: the child asks to be killed with its parent,
        // so a test run that dies does not leave a server behind.
        const pid_t parent = getpid();
        m_Pid = fork();
        if (m_Pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execv(jackd.c_str(), argv.data());
            _exit(127);
        }
        if (m_Pid < 0) {
            m_Pid = 0;
            why = "jackd could not be started";
            return false;
        }
        // Wait for the server to answer (a state, checked up to ten seconds).
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (midiservice::JackPortDriver::serverRunning(m_Name))
                return true;
            int status = 0;
            if (waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
                m_Pid = 0;
                why = "jackd exited at start";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        why = "jackd did not answer";
        stop();
        return false;
    }

    void stop()
    {
        if (m_Pid != 0) {
            kill(m_Pid, SIGTERM);
            int status = 0;
            waitpid(m_Pid, &status, 0);
            m_Pid = 0;
        }
        if (m_Lock >= 0) {
            ::close(m_Lock); // releases the lock
            m_Lock = -1;
        }
    }

    const std::string& name() const { return m_Name; }
    int period() const { return m_Period; }

  private:
    static std::string findJackd()
    {
        for (const char* path : {"/usr/bin/jackd", "/usr/local/bin/jackd"})
            if (access(path, X_OK) == 0)
                return path;
        return "";
    }

    static inline int s_Count = 0;
    std::string m_Name;
    int m_Period;
    pid_t m_Pid = 0;
    int m_Lock = -1;
};

// A server for a whole test suite, started before its first test: null, with the reason in
// `why`, when none could start (the suite then skips its tests and says why).
inline JackServer* startSuiteServer(int periodFrames, std::string& why)
{
    auto server = std::make_unique<JackServer>(periodFrames);
    return server->start(why) ? server.release() : nullptr;
}

// A received event with its absolute frame time.
struct Event {
    jack_nframes_t frame = 0;
    std::uint8_t length = 0;
    std::array<std::uint8_t, 3> bytes{};
};

// A second JACK client: records what reaches its "in" port, sends what the test queues on its
// "out" port, and when looping sends everything that reaches "in" straight out of "out" at the
// same frame offset. Counts the xruns, so that a test can tell a lost message from a fault. A
// client made `inputOnly` has no "out" port, as a synthesizer that only listens.
class TestClient
{
  public:
    static constexpr std::size_t kCapacity = 8192;

    // Keeps the first `receiveCapacity` messages it receives (storage reserved here, so that the
    // process callback never allocates).
    TestClient(const std::string& server, const std::string& name = "arvelo-peer",
               std::size_t receiveCapacity = kCapacity, bool inputOnly = false)
        : m_InputOnly(inputOnly), m_Received(receiveCapacity)
    {
        jack_status_t status{};
        m_Client =
            jack_client_open(name.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                             &status, server.c_str());
        if (m_Client == nullptr)
            return;
        m_In = jack_port_register(m_Client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (!inputOnly)
            m_Out = jack_port_register(m_Client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(m_Client, &TestClient::process, this);
        jack_set_xrun_callback(
            m_Client,
            [](void* self) {
                static_cast<TestClient*>(self)->m_Xruns.fetch_add(1);
                return 0;
            },
            this);
        jack_activate(m_Client);
    }
    ~TestClient() { close(); }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool ok() const { return m_Client != nullptr && m_In != nullptr && (m_Out != nullptr || m_InputOnly); }
    std::string name() const { return jack_get_client_name(m_Client); }
    std::string inName() const { return name() + ":in"; }
    std::string outName() const { return name() + ":out"; }
    void setLooping(bool looping) { m_Looping.store(looping); }
    int xruns() const { return m_Xruns.load(); }
    jack_nframes_t sampleRate() const { return jack_get_sample_rate(m_Client); }

    // Queues one message for the next period (from the test thread), at its start.
    void send(const std::vector<std::uint8_t>& bytes) { sendTogether({{0, bytes}}); }
    // Queues messages that go out together in the next period, each at its frame offset in it
    // (offsets ascending and below the period).
    void sendTogether(const std::vector<std::pair<jack_nframes_t, std::vector<std::uint8_t>>>& messages)
    {
        const std::size_t n = m_Queued.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < messages.size(); ++i) {
            Event& event = m_Outgoing[(n + i) % kCapacity];
            event.frame = messages[i].first;
            event.length = static_cast<std::uint8_t>(messages[i].second.size());
            std::copy(messages[i].second.begin(), messages[i].second.end(), event.bytes.begin());
        }
        m_Queued.store(n + messages.size(), std::memory_order_release);
    }

    // The frame at which the n-th queued message (from 0) went out, once it has.
    std::optional<jack_nframes_t> sentFrame(std::size_t n) const
    {
        if (n >= m_SentPublished.load(std::memory_order_acquire))
            return std::nullopt;
        return m_SentFrames[n % kCapacity];
    }

    // Everything received so far.
    std::vector<Event> received() const
    {
        std::size_t n = std::min(m_Count.load(std::memory_order_acquire), m_Received.size());
        return std::vector<Event>(m_Received.begin(), m_Received.begin() + static_cast<std::ptrdiff_t>(n));
    }

    // Closes the client: its ports vanish for the others.
    void close()
    {
        if (m_Client == nullptr)
            return;
        jack_deactivate(m_Client);
        jack_client_close(m_Client);
        m_Client = nullptr;
    }

  private:
    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<TestClient*>(arg);
        jack_nframes_t start = jack_last_frame_time(self->m_Client);
        void* in = jack_port_get_buffer(self->m_In, frames);
        void* out = self->m_Out != nullptr ? jack_port_get_buffer(self->m_Out, frames) : nullptr;
        if (out != nullptr)
            jack_midi_clear_buffer(out);
        std::size_t queued = self->m_Queued.load(std::memory_order_acquire);
        for (; out != nullptr && self->m_Sent < queued; ++self->m_Sent) {
            const Event& event = self->m_Outgoing[self->m_Sent % kCapacity];
            jack_midi_event_write(out, event.frame, event.bytes.data(), event.length);
            self->m_SentFrames[self->m_Sent % kCapacity] = start + event.frame;
        }
        self->m_SentPublished.store(self->m_Sent, std::memory_order_release);
        std::uint32_t count = jack_midi_get_event_count(in);
        for (std::uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) != 0 || event.size > 3)
                continue;
            std::size_t n = self->m_Count.load(std::memory_order_relaxed);
            if (n < self->m_Received.size()) {
                Event& slot = self->m_Received[n];
                slot.frame = start + event.time;
                slot.length = static_cast<std::uint8_t>(event.size);
                std::memcpy(slot.bytes.data(), event.buffer, event.size);
                self->m_Count.store(n + 1, std::memory_order_release);
            }
            if (out != nullptr && self->m_Looping.load(std::memory_order_relaxed))
                jack_midi_event_write(out, event.time, event.buffer, event.size);
        }
        return 0;
    }

    jack_client_t* m_Client = nullptr;
    jack_port_t* m_In = nullptr;
    jack_port_t* m_Out = nullptr;
    bool m_InputOnly = false;
    std::atomic<bool> m_Looping{false};
    std::atomic<int> m_Xruns{0};
    std::vector<Event> m_Received;
    std::atomic<std::size_t> m_Count{0};
    std::array<Event, kCapacity> m_Outgoing{}; // `frame`: the offset in the period it goes out in
    std::atomic<std::size_t> m_Queued{0};
    std::size_t m_Sent = 0; // process thread only
    std::array<jack_nframes_t, kCapacity> m_SentFrames{};
    std::atomic<std::size_t> m_SentPublished{0};
};

} // namespace jacktest
