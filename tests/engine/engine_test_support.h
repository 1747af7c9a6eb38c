#pragma once
// A small rig for the engine tests: the virtual MIDI service on its virtual clock, a connection
// started as the main window starts it (output on the sink port, input on the loopback port),
// tracks built from absolute-tick events, listeners and an owner that record what reaches them,
// and a driver that runs the engine's cycle and fill by hand, one period of the clock per cycle,
// and hands the engine the input the service keeps for it, as its input thread does.
#include "engine/ConnectionPorts.h"
#include "engine/EngineNotifier.h"
#include "engine/IMidiTimerEngine.h"
#include "engine/IMidiTimerServices.h"
#include "model/CEvent.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "model/PlayList.h"
#include "model/SongTracks.h"
#include "support/VirtualMidiRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace enginetest
{

constexpr std::uint32_t kStartTime = 10000;
// How long after its exact time the engine stamps a message at the tests' 5 ms period.
constexpr std::uint32_t kLatencyMs = 5 + IMidiTimerEngine::kStampLeadMs;

// Records the ids posted to it (from any thread).
class RecordingWindow : public IFrontWindow
{
  public:
    void postCommand(int id) noexcept override
    {
        std::lock_guard lock(m_Mutex);
        m_Ids.push_back(id);
        m_Changed.notify_all();
    }
    void startClockTimer(int intervalMs) override
    {
        timerInterval = intervalMs;
        timerStarted = true;
    }
    void stopClockTimer() override { timerStarted = false; }
    bool isClockTimerStarted() const override { return timerStarted; }

    std::vector<int> takeIds()
    {
        std::lock_guard lock(m_Mutex);
        std::vector<int> ids;
        ids.swap(m_Ids);
        return ids;
    }
    std::vector<int> ids() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Ids;
    }
    int count(int id) const
    {
        std::lock_guard lock(m_Mutex);
        return static_cast<int>(std::count(m_Ids.begin(), m_Ids.end(), id));
    }
    // Waits (bounded) until the id has been posted at least `times` times.
    bool waitFor(int id, int times = 1, int timeoutMs = 20000)
    {
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return std::count(m_Ids.begin(), m_Ids.end(), id) >= times; });
    }

    int timerInterval = 0;
    bool timerStarted = false;

  private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<int> m_Ids;
};

class RecordingOwner : public IFrontOwner
{
  public:
    void postCommand(int id) noexcept override
    {
        std::lock_guard lock(m_Mutex);
        posted.push_back(id);
    }
    bool askKeepTake(const std::string& question) override
    {
        questions.push_back(question);
        return keepTake;
    }
    void tellNothingRecorded(const std::string& text) override { notices.push_back(text); }
    std::vector<std::string> notices;
    bool keepTake = true;
    std::vector<int> posted;
    std::vector<std::string> questions;

  private:
    std::mutex m_Mutex;
};

class TextSink : public ITextDisplay
{
  public:
    void setText(const std::string& value) override { text = value; }
    std::string text;
};

// One event of a track at an absolute tick.
struct At {
    std::uint32_t tick;
    std::vector<unsigned char> bytes;
    unsigned char kind = CEvent::Channel;
};

inline At note(std::uint32_t tick, int status, int key, int velocity)
{
    return At{tick,
              {static_cast<unsigned char>(status), static_cast<unsigned char>(key),
               static_cast<unsigned char>(velocity)}};
}
inline At meta(std::uint32_t tick, std::vector<unsigned char> bytes)
{
    return At{tick, std::move(bytes), CEvent::Meta};
}
// A time signature of numerator / 2^exponent, and a tempo in microseconds per quarter note.
inline At timeSignature(std::uint32_t tick, int numerator, int exponent)
{
    return meta(tick, {0x58, 0x04, static_cast<unsigned char>(numerator),
                       static_cast<unsigned char>(exponent), 24, 8});
}
inline At tempoEvent(std::uint32_t tick, std::uint32_t microseconds)
{
    return meta(tick,
                {0x51, 0x03, static_cast<unsigned char>(microseconds >> 16),
                 static_cast<unsigned char>(microseconds >> 8), static_cast<unsigned char>(microseconds)});
}

// A controller message on every tick from `from` to 600: more than one fill queues, so that the
// events after them come from a later fill.
inline void addMoreThanAFill(std::vector<At>& events, std::uint32_t from)
{
    for (std::uint32_t t = from; t <= 600; ++t)
        events.push_back(note(t, 0xB0, 1, t % 128));
}

// One message a port emitted.
struct Out {
    std::uint32_t time;
    std::vector<std::uint8_t> bytes;
    std::uint32_t port = 0;
};

// The messages' times from the rig's default start.
inline std::vector<std::uint32_t> times(const std::vector<Out>& messages)
{
    std::vector<std::uint32_t> result;
    result.reserve(messages.size());
    for (const Out& message : messages)
        result.push_back(message.time - kStartTime);
    return result;
}

class Rig : public VirtualMidiRig
{
  public:
    explicit Rig(midiservice::ClockMode clockMode = midiservice::ClockMode::Virtual,
                 std::uint32_t startTime = kStartTime, bool chooseInput = true,
                 std::vector<midiservice::VirtualMidiService::Port> ports =
                     midiservice::VirtualMidiService::defaultPorts())
    {
        VirtualMidiSetup setup;
        setup.clock = clockMode;
        setup.startTime = startTime;
        setup.ports = std::move(ports);
        setup.startTimer = true;
        if (chooseInput)
            setup.input = "MPU Virtual Loopback";
        startMidi(setup);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    ~Rig()
    {
        front.reset();
        engine.reset();
        for (IMidiTrack* track : tracks)
            delete track;
        stopMidi();
    }

    // Track `number` on `channel` (-1 for the conductor) with the events, ready to play.
    IMidiTrack& addTrack(int channel, std::vector<At> events, int division = 480)
    {
        auto* track = new IMidiTrack(static_cast<int>(tracks.numberOfElements()) + 1, division);
        // The rig's tracks are one song.
        track->setSong(song);
        track->setChannel(channel);
        std::stable_sort(events.begin(), events.end(),
                         [](const At& a, const At& b) { return a.tick < b.tick; });
        std::uint32_t previous = 0;
        for (const At& at : events) {
            track->addEvent(
                CEvent(static_cast<int>(at.tick - previous), at.kind, at.bytes.data(), at.bytes.size()));
            previous = at.tick;
        }
        tracks.add(track);
        // What the engine plays follows the new track, as the song's document has it follow.
        if (front)
            front->followTracks();
        if (engine)
            buildPlayLists();
        return *track;
    }
    // A track of the rig changed: what the engine plays of it is built again.
    void rebuild(const IMidiTrack& track)
    {
        if (front)
            front->rebuild(track);
        if (engine)
            buildPlayLists();
    }

    IMidiTimerEngine& makeEngine(int period = 5)
    {
        engine = std::make_unique<IMidiTimerEngine>(*connection, period, IMidiTimerEngine::Threads::manual);
        engine->setPeriod(period);
        buildPlayLists();
        engine->setPlayLists(&playLists);
        engine->addListener(&window);
        return *engine;
    }
    // The play lists of an engine without a front, every cursor at its start.
    void buildPlayLists()
    {
        playLists.clear();
        for (const IMidiTrack* track : tracks) {
            PlayList& list = playLists.emplace_back(*track);
            list.build(connectionports::playListInstance(*connection, track->port()));
            list.rewind();
            list.startAt(song->meterMap);
        }
    }
    // The play list of the track at the position: the front's, or the engine's own.
    const PlayList& playList(std::size_t at) const
    {
        return front ? front->playLists()[at - 1] : playLists[at - 1];
    }

    IMidiTimerServices& makeFront(IMidiTimerEngine::Threads threads = IMidiTimerEngine::Threads::manual)
    {
        front = std::make_unique<IMidiTimerServices>(songTracks, *connection, owner, window, threads);
        front->setBarsDisplay(&position);
        front->setTimeDisplay(&clock);
        return *front;
    }

    IMidiTimerEngine& theEngine() { return front ? front->engine() : *engine; }

    // The hardware instance of the virtual port of that name.
    std::uint32_t portNamed(const std::string& name) const
    {
        for (const auto& entry : connection->instanceList())
            if (std::string(entry.name, strnlen(entry.name, sizeof entry.name)) == name)
                return entry.id;
        ADD_FAILURE() << "no port " << name;
        return 0;
    }
    std::uint32_t loopbackPort() const { return portNamed("MPU Virtual Loopback"); }

    // One cycle as the cycle thread runs it: a pending fill first, then one period of the clock,
    // then the cycle's work while runGate is open. Commands posted to the window reach the front
    // (when there is one) in order.
    void cycle()
    {
        IMidiTimerEngine& e = theEngine();
        if (e.isFillRequested())
            e.fillStep();
        if (!e.isRunOpen())
            return;
        service->advanceClock(static_cast<std::uint32_t>(e.status().period));
        e.cycleStep();
        if (e.isFillRequested())
            e.fillStep();
        deliver();
    }
    void cycles(int n)
    {
        for (int i = 0; i < n; ++i)
            cycle();
    }
    void deliver()
    {
        if (!front)
            return;
        for (int id : window.takeIds())
            front->command(id);
    }
    // What the service keeps for the engine's input instance, handed to the engine in one batch as
    // its input thread does (the times the messages carry included); the number handed over.
    std::size_t receiveInput()
    {
        const std::uint32_t input = connection->inputInstance();
        if (input == 0 || service->keptMessages(input) == 0)
            return 0;
        std::array<MidiMessage, IMidiTimerEngine::kInputSlots> batch{};
        auto size = static_cast<std::uint32_t>(sizeof batch);
        if (service->receive(input, batch.data(), &size) != 0)
            return 0;
        const std::size_t count = size / sizeof(MidiMessage);
        theEngine().receiveBatch(batch.data(), count);
        return count;
    }

    std::vector<Out> sent() const
    {
        std::vector<Out> out;
        for (const auto& message : service->emitted())
            out.push_back(Out{message.time, message.bytes, message.instance});
        return out;
    }
    // The emitted messages whose status byte is among `statuses`.
    std::vector<Out> sentWith(std::initializer_list<int> statuses) const
    {
        std::vector<Out> out;
        for (const Out& message : sent())
            for (int status : statuses)
                if (!message.bytes.empty() && message.bytes[0] == status)
                    out.push_back(message);
        return out;
    }

    // Every note-on that went out has a note-off after it (same channel and key); the clock is
    // first moved far enough for held note-offs (the click's) to be emitted.
    ::testing::AssertionResult noNoteSounds()
    {
        service->advanceClock(2000);
        std::map<std::tuple<std::uint32_t, int, int>, int> sounding;
        for (const Out& message : sent()) {
            if (message.bytes.size() < 3)
                continue;
            const int kind = message.bytes[0] & 0xF0;
            const auto key =
                std::make_tuple(message.port, message.bytes[0] & 0x0F, static_cast<int>(message.bytes[1]));
            if (kind == 0x90 && message.bytes[2] > 0)
                sounding[key] = 1;
            else if (kind == 0x80 || kind == 0x90)
                sounding[key] = 0;
        }
        for (const auto& [key, on] : sounding)
            if (on != 0)
                return ::testing::AssertionFailure()
                       << "note " << std::get<2>(key) << " on channel " << std::get<1>(key) + 1 << " of port "
                       << std::get<0>(key) << " still sounds";
        return ::testing::AssertionSuccess();
    }

    ISequence<IMidiTrack*> tracks;
    SongTracks songTracks{tracks};
    std::shared_ptr<SongState> song = std::make_shared<SongState>();
    // An engine's play lists when there is no front to keep them.
    std::vector<PlayList> playLists;
    RecordingWindow window;
    RecordingOwner owner;
    TextSink position;
    TextSink clock;
    std::unique_ptr<IMidiTimerEngine> engine;
    std::unique_ptr<IMidiTimerServices> front;
};

} // namespace enginetest
