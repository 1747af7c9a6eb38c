#pragma once
// Fakes of the services the windows use: two MIDI ports whose sends are kept, a window that writes down the
// song's notices it hears, and an audio device that opened (or did not).
#include "midi/MidiMessage.h"
#include "model/IMidiTrack.h"
#include "services/IAudioDevice.h"
#include "services/IMidiPorts.h"
#include "services/ITransportState.h"
#include "services/SongChanges.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fakes
{

// By default: output instance 77, input 1, two ports without names whose instances are 100 + the
// port's number. A test may set other numbers and names (`names` are the instance names).
class FakePorts : public IMidiPorts
{
  public:
    std::uint32_t outputInstance() const override { return output; }
    std::uint32_t inputInstance() const override { return input; }
    std::uint32_t applicationInstance(int port) const override
    {
        return firstApplication + static_cast<std::uint32_t>(port);
    }
    std::int64_t hardwareInstanceFor(std::uint32_t) const override { return -1; }
    std::uint32_t stopInstance() const override { return 0; }
    int portCount() const override { return ports; }
    std::vector<std::string> portInstanceNames() const override { return names; }
    // The names in 32-character fields, as the service writes them, while they fit the buffer;
    // -1 without names.
    int portNames(char* buffer, int size) const override
    {
        if (names.empty())
            return -1;
        std::memset(buffer, 0, static_cast<std::size_t>(size));
        int written = 0;
        for (std::string name : names) {
            if (32 * written + 32 >= size)
                break;
            name.resize(32, ' ');
            std::memcpy(buffer + std::ptrdiff_t{32} * written, name.data(), 32);
            ++written;
        }
        return written;
    }
    // Name i can record unless `outputOnly` holds i, and play unless `inputOnly` does.
    bool portCanDo(int index, bool forInput) const override
    {
        const std::vector<int>& cannot = forInput ? outputOnly : inputOnly;
        return index >= 0 && index < static_cast<int>(names.size()) &&
               std::find(cannot.begin(), cannot.end(), index) == cannot.end();
    }
    int selectInputPort(const std::string&) override { return -1; }
    int selectOutputPort(const std::string&) override { return -1; }
    int version(std::string&) override { return -1; }
    int createInstance(std::uint32_t*) override { return -1; }
    int addLink(std::uint32_t, std::uint32_t) override { return 0; }
    int removeLink(std::uint32_t, std::uint32_t) override { return 0; }
    int sendNow(const MidiMessage* messages, int count) override
    {
        sent.insert(sent.end(), messages, messages + count);
        return 0;
    }

    std::uint32_t output = 77;
    std::uint32_t input = 1;
    std::uint32_t firstApplication = 100;
    int ports = 2;
    std::vector<std::string> names;
    std::vector<int> inputOnly;
    std::vector<int> outputOnly;
    std::vector<MidiMessage> sent;
};

// Another open window: the notices it was told, one line each ("changed 3": the events of the
// track numbered 3; "settings 3", "added 3", "deleting 3", "replaced", "maps").
class NoticeLog : public ISongObserver
{
  public:
    void tracksReplaced() override { lines.emplace_back("replaced"); }
    void trackAdded(const IMidiTrack& track) override { note("added", track); }
    void trackDeleting(const IMidiTrack& track) override { note("deleting", track); }
    void trackChanged(const IMidiTrack& track) override { note("changed", track); }
    void trackSettingsChanged(const IMidiTrack& track) override { note("settings", track); }
    void mapsChanged() override { lines.emplace_back("maps"); }
    std::vector<std::string> lines;

  private:
    void note(const char* what, const IMidiTrack& track)
    {
        lines.push_back(std::string(what) + " " + std::to_string(track.number()));
    }
};

// The audio device the main window opened, as the audio windows ask about it; no error.
class FakeAudioDevice : public IAudioDevice
{
  public:
    bool isAudioAvailable() const override { return available; }
    int audioStatus() const override { return 0; }
    std::string audioErrorText() const override { return {}; }
    bool available = true;
};

// Whether the transport runs, as the test sets it.
class FakeTransport : public ITransportState
{
  public:
    bool isTransportRunning() const override { return running; }
    bool running = false;
};

} // namespace fakes
