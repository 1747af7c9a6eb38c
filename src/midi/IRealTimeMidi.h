#pragma once
// The system's single connection to the real-time MIDI service. It discovers the service's
// classes and instances, turns the hardware instances whose names begin with "MPU" into up to
// eight ports, creates one application instance per port plus a Stop Instance (used only to
// wake a thread blocked in receive), links each application instance with its port in both
// directions, remembers the selected input and output instances and exposes the service clock.
//
// The connection talks to the process-wide service (midiservice::midiService()) as it is when
// the connection is constructed. Sends, receives and pace go straight to the service.
//
// Shared without a lock: thread 1 changes the selection and runs start-up and shutdown; other
// threads read the selected instances and the clock, and may create, link and unlink.
#include "midi/MidiMessage.h"
#include "platform/midiservice/MidiService.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class IRealTimeMidi
{
  public:
    static constexpr int kPortSlots = 8;

    // With both arguments nonzero: wraps that one pair (application instance slot 0, port slot
    // 0) and reads no lists. With either 0: reads the class list and then the instance list.
    // Then calls the service's setup, which delivers the clock's address.
    IRealTimeMidi(std::uint32_t applicationInstance = 0, std::uint32_t hardwareInstance = 0);
    // Deletes the application instances, disables and deletes the Stop Instance.
    ~IRealTimeMidi();
    IRealTimeMidi(const IRealTimeMidi&) = delete;
    IRealTimeMidi& operator=(const IRealTimeMidi&) = delete;

    // Start-up and shutdown steps; each returns 0 or the first failure (-1 or a service code).
    int enableHardware();
    int createInstances();
    int startTimer();
    int stopTimer();
    int addLinks();
    int removeLinks();
    int disableInstances();

    // Port selection by an item text that contains an instance's name: the port the text names
    // exactly (its name, then blanks or " - " and a port map name) first, else the first whose
    // name occurs in it ("MPU Synth 2" selects that port, not "MPU Synth" above it). Only a port
    // that can do the direction matches (a sink is no input); with no match and no selection
    // yet, the first port that can do it is taken. 0 when selected, -1 when nothing matched and
    // the old selection (if any) stays. A new input takes effect at once: a thread blocked in
    // receive on the old input instance is woken (through the Stop Instance) to receive from the
    // new one.
    int selectInputPort(const std::string& text);
    int selectOutputPort(const std::string& text);
    // Port selection by the port's full name (PortState::fullName), which names the same port
    // from one start to the next where the shown names do not. 0 when selected; -1 when no port
    // that can do the direction has that name (the selection stays as it was).
    int selectInputPortByFullName(const std::string& fullName);
    int selectOutputPortByFullName(const std::string& fullName);
    // Whether the text names a port that can record (input) or play, as the selection matches it.
    bool namesPort(const std::string& text, bool input) const;
    // Whether entry `index` of the instance list (the order of portNames) is a port that can
    // record (input true) or play.
    bool portCanDo(int index, bool input) const;

    std::uint32_t inputInstance() const { return m_InputInstance.load(std::memory_order_acquire); }
    // Counts the input selections (and wakeInputWaiters calls): a thread with nothing to receive
    // from sleeps in waitInputChange until the count moves on from what it saw.
    std::uint32_t inputChanges() const { return m_InputChanges.load(); }
    void waitInputChange(std::uint32_t seen) const { m_InputChanges.wait(seen); }
    void wakeInputWaiters();
    std::uint32_t outputInstance() const { return m_OutputInstance.load(std::memory_order_acquire); }
    std::uint32_t stopInstance() const { return m_StopInstance; }
    // Slot 0 to 7; 0 for an empty slot or a slot outside 0 to 7.
    std::uint32_t applicationInstance(int slot) const;
    // The hardware instance of the port whose application instance is the argument; -1 when none.
    std::int64_t hardwareInstanceFor(std::uint32_t applicationInstance) const;
    // The service clock in milliseconds (32 bits, wrapping).
    std::uint32_t currentTime() const;
    int portCount() const;
    // Every instance-list name in a 32-character field at byte 32 x i, while 32 x i + 32 < size;
    // the buffer is cleared first. Returns the number written; -1 for an empty instance list.
    int portNames(char* buffer, int size) const;
    // The name of the first port that can play (input false) or record (input true); empty when
    // there is none.
    std::string firstPortName(bool input) const;
    // The full name of the port of instance-list entry `index` (the order of portNames), as the
    // service named it when the list was read; empty for an entry that is no port.
    std::string portFullName(int index) const;
    // The full name of a hardware instance's port and whether the port is there now (it may go
    // away and come back while the program runs); false for an instance that is no port.
    bool portState(std::uint32_t hardwareInstance, midiservice::PortState& state) const;
    // On success puts the service's version ("a.b.c.d.e") into `text`; on failure leaves it.
    std::string& version(std::string& text);
    // A new application instance for another window (the step recorder), into *instance.
    int createInstance(std::uint32_t* instance);
    int addLink(std::uint32_t from, std::uint32_t to);
    int removeLink(std::uint32_t from, std::uint32_t to);
    int readClassList();
    int readInstanceList();
    int disableInstance(std::uint32_t instance, std::uint32_t direction);

    // The names the connection gives its instances, of a number of seconds since midnight.
    static std::string applicationInstanceName(std::uint32_t seconds);
    static std::string stopInstanceName(std::uint32_t seconds);

    int lastStatus() const { return m_LastStatus.load(std::memory_order_relaxed); }
    std::uint32_t port(int slot) const;
    const std::vector<midiservice::ClassEntry>& classList() const { return m_ClassList; }
    const std::vector<midiservice::InstanceEntry>& instanceList() const { return m_InstanceList; }
    std::uint32_t classCount() const { return m_ClassCount; }
    std::uint32_t instanceCount() const { return m_InstanceCount; }
    midiservice::MidiService& service() const { return *m_Service; }

  private:
    int store(int status);
    int selectPort(const std::string& text, std::atomic<std::uint32_t>& selected, std::uint32_t attribute);
    int selectPortByFullName(const std::string& fullName, std::atomic<std::uint32_t>& selected,
                             std::uint32_t attribute);
    // The application instance of the port of `entry` when it can do `attribute`, else 0.
    std::uint32_t applicationInstanceOf(const midiservice::InstanceEntry& entry,
                                        std::uint32_t attribute) const;
    // The application instance of the port a text names (as selectInputPort matches), else 0.
    std::uint32_t instanceNamedBy(const std::string& text, std::uint32_t attribute) const;
    // Whether the hardware instance can do the direction; true when the list does not know it.
    bool instanceCan(std::uint32_t instance, std::uint32_t attribute) const;
    void wakeReceiverOf(std::uint32_t instance);
    // After an input selection: a receive blocked on the instance that was the input `before`
    // returns when another became it, and every thread waiting for an input change wakes.
    void inputSelected(std::uint32_t before);

    midiservice::MidiService* m_Service;
    std::atomic<int> m_LastStatus{0};
    std::vector<midiservice::ClassEntry> m_ClassList;
    std::vector<midiservice::InstanceEntry> m_InstanceList;
    std::vector<std::string> m_FullNames; // of the instance list's entries, in its order
    std::array<std::uint32_t, kPortSlots> m_Ports{};
    std::atomic<std::uint32_t> m_InputInstance{0};
    std::atomic<std::uint32_t> m_InputChanges{0};
    std::atomic<std::uint32_t> m_OutputInstance{0};
    std::array<std::uint32_t, kPortSlots> m_ApplicationInstances{};
    std::uint32_t m_StopInstance = 0;
    const std::atomic<std::uint32_t>* m_CurrentTimePointer = nullptr;
    std::uint32_t m_ClassCount = 0;
    std::uint32_t m_InstanceCount = 0;
    std::uint32_t m_LinkFlags = 0;
};
