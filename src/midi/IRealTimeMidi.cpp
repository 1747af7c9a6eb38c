/*
 * Works the real-time MIDI service through two paired slot tables: slot i holds a hardware port in
 * m_Ports and its application instance in m_ApplicationInstances, with 0 for an empty slot.
 * Start-up fills them through enableHardware, createInstances and addLinks, in that order.
 * Selection and lookups match text against the instance list and its parallel full names, then map
 * the found port to its slot's application instance. Most service calls pass through store, so
 * lastStatus reports the latest of them.
 */
#include "midi/IRealTimeMidi.h"

#include "platform/midiservice/MidiServiceAccess.h"
#include "platform/midiservice/MidiServiceStatus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace ms = midiservice;

namespace
{

constexpr int kFailed = -1;

// The name field of an entry: up to 32 characters, zero-terminated only when shorter.
std::string entryName(const ms::InstanceEntry& entry)
{
    return std::string(entry.name, strnlen(entry.name, sizeof entry.name));
}

bool isApplicationClass(const ms::ClassEntry& entry)
{
    return std::strncmp(entry.name, "Application", 11) == 0;
}

// Seconds since local midnight.
std::uint32_t secondsSinceMidnight()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // For 01:02:03 this gives 3723; the modulo turns a leap second at 23:59:60 (86400) into 0,
    // keeping the value within 0 to 86399.
    return static_cast<std::uint32_t>((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) % 86400);
}

std::string formatName(const char* format, std::uint32_t seconds)
{
    char number[16];
    std::snprintf(number, sizeof number, "%u", seconds);
    char name[64];
    // The number goes in as text so that the format's width and precision pad or cut it: with
    // "%-11.11s", "Application Instance " (21 characters) plus 11 makes a 32-character name, as
    // does "Stop Instance " (14) plus "%-18.18s"; seconds 3723 become "3723" and seven blanks.
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// Keeps the first failure of a series of steps.
void keepFirst(int& first, int status)
{
    // A zero status never replaces anything, and the first nonzero one stays: the series 0, -1, 5
    // keeps -1.
    if (first == 0)
        first = status;
}

} // namespace

std::string IRealTimeMidi::applicationInstanceName(std::uint32_t seconds)
{
    return formatName("Application Instance %-11.11s", seconds);
}

std::string IRealTimeMidi::stopInstanceName(std::uint32_t seconds)
{
    return formatName("Stop Instance %-18.18s", seconds);
}

IRealTimeMidi::IRealTimeMidi(std::uint32_t applicationInstance, std::uint32_t hardwareInstance)
    : m_Service(&ms::midiService())
{
    // Either argument 0 means discovery: both lists are read and the slots stay empty until
    // enableHardware. With the pair given, slot 0 is filled and the lists stay empty, so
    // instanceCan answers true for it.
    if (applicationInstance != 0 && hardwareInstance != 0) {
        m_ApplicationInstances[0] = applicationInstance;
        m_Ports[0] = hardwareInstance;
    } else {
        readClassList();
        readInstanceList();
    }
    m_LinkFlags = 0;
    // setup writes through both pointers during the call; m_CurrentTimePointer keeps the clock's
    // address for currentTime and stays null if setup does not set it.
    std::uint32_t maxSysexLength = 0;
    ms::SetupRecord record;
    record.maxSysexLength = &maxSysexLength;
    record.currentTime = &m_CurrentTimePointer;
    store(m_Service->setup(&record));
}

IRealTimeMidi::~IRealTimeMidi()
{
    for (std::uint32_t instance : m_ApplicationInstances)
        if (instance != 0)
            store(m_Service->deleteInstance(instance));
    if (m_StopInstance != 0) {
        disableInstance(m_StopInstance, ms::kDirectionInput);
        disableInstance(m_StopInstance, ms::kDirectionOutput);
        store(m_Service->deleteInstance(m_StopInstance));
    }
}

int IRealTimeMidi::store(int status)
{
    m_LastStatus.store(status, std::memory_order_relaxed);
    return status;
}

int IRealTimeMidi::readClassList()
{
    m_ClassCount = 0;
    m_ClassList.clear();
    std::uint32_t count = 0;
    if (store(m_Service->classCount(&count)) != 0)
        return lastStatus();
    m_ClassList.assign(count, ms::ClassEntry{});
    if (count != 0 && store(m_Service->classList(count, m_ClassList.data())) != 0) {
        m_ClassList.clear();
        return lastStatus();
    }
    m_ClassCount = count;
    return lastStatus();
}

int IRealTimeMidi::readInstanceList()
{
    m_InstanceCount = 0;
    m_InstanceList.clear();
    m_FullNames.clear();
    std::uint32_t count = 0;
    if (store(m_Service->instanceCount(&count)) != 0)
        return lastStatus();
    m_InstanceList.assign(count, ms::InstanceEntry{});
    if (count != 0 && store(m_Service->instanceList(count, m_InstanceList.data())) != 0) {
        m_InstanceList.clear();
        return lastStatus();
    }
    m_InstanceCount = count;
    // One full name per entry keeps m_FullNames aligned with m_InstanceList by index; an entry
    // whose state cannot be read gets an empty name, and that failure is not stored.
    for (const ms::InstanceEntry& entry : m_InstanceList) {
        ms::PortState state;
        m_FullNames.push_back(m_Service->portState(entry.id, state) == 0 ? state.fullName : std::string());
    }
    return lastStatus();
}

int IRealTimeMidi::enableHardware()
{
    bool found = false;
    int firstFailure = 0;
    std::size_t nextSlot = 0;
    for (const ms::InstanceEntry& entry : m_InstanceList) {
        if (std::strncmp(entry.name, "MPU", 3) != 0)
            continue;
        found = true;
        if ((entry.attributes & ms::kAttributeInput) != 0)
            keepFirst(firstFailure, store(m_Service->enableInstance(entry.id, ms::kDirectionInput)));
        if ((entry.attributes & ms::kAttributeOutput) != 0)
            keepFirst(firstFailure, store(m_Service->enableInstance(entry.id, ms::kDirectionOutput)));
        // A ninth and further "MPU" instance is enabled but gets no port: the table has eight.
        while (nextSlot < m_Ports.size() && m_Ports[nextSlot] != 0)
            ++nextSlot;
        // Entries fill the free slots in list order: three "MPU" entries going into empty slots
        // take slots 0, 1 and 2.
        if (nextSlot < m_Ports.size())
            m_Ports[nextSlot++] = entry.id;
    }
    if (!found)
        return kFailed;
    return firstFailure;
}

int IRealTimeMidi::createInstances()
{
    const ms::ClassEntry* application = nullptr;
    for (const ms::ClassEntry& entry : m_ClassList) {
        if (isApplicationClass(entry)) {
            application = &entry;
            break;
        }
    }
    // After a failed class read, or with the pair constructor, no class is known, so nothing is
    // created and the answer is -1.
    if (m_ClassCount == 0 || application == nullptr)
        return kFailed;
    // The clock is read twice, so the Stop Instance's number can be one past the first application
    // number when a second passes between the reads; their names differ by prefix anyway.
    const std::uint32_t first = secondsSinceMidnight();
    const std::uint32_t stop = secondsSinceMidnight();
    int firstFailure = 0;
    keepFirst(firstFailure, store(m_Service->createInstance(application->id, &m_StopInstance,
                                                            stopInstanceName(stop).c_str())));
    // Each occupied slot takes the next number: starting from 3723, three ports get "Application
    // Instance 3723", then 3724 and 3725, and empty slots use no number.
    std::uint32_t number = first;
    for (std::size_t slot = 0; slot < m_Ports.size(); ++slot) {
        if (m_Ports[slot] == 0)
            continue;
        keepFirst(firstFailure,
                  store(m_Service->createInstance(application->id, &m_ApplicationInstances[slot],
                                                  applicationInstanceName(number++).c_str())));
    }
    return firstFailure;
}

int IRealTimeMidi::startTimer()
{
    return store(m_Service->timer(ms::kTimerStart));
}

int IRealTimeMidi::stopTimer()
{
    return store(m_Service->timer(ms::kTimerStop));
}

int IRealTimeMidi::addLinks()
{
    // Each occupied slot is linked both ways, port to application instance and back; all links are
    // attempted and the first failure is the answer.
    int firstFailure = 0;
    for (std::size_t slot = 0; slot < m_Ports.size(); ++slot) {
        if (m_Ports[slot] == 0)
            continue;
        keepFirst(firstFailure, addLink(m_Ports[slot], m_ApplicationInstances[slot]));
        keepFirst(firstFailure, addLink(m_ApplicationInstances[slot], m_Ports[slot]));
    }
    return firstFailure;
}

int IRealTimeMidi::removeLinks()
{
    for (std::size_t slot = 0; slot < m_Ports.size(); ++slot) {
        if (m_Ports[slot] == 0)
            continue;
        removeLink(m_Ports[slot], m_ApplicationInstances[slot]);
        removeLink(m_ApplicationInstances[slot], m_Ports[slot]);
    }
    return 0;
}

int IRealTimeMidi::disableInstances()
{
    for (std::size_t slot = 0; slot < m_Ports.size(); ++slot) {
        if (m_ApplicationInstances[slot] != 0) {
            disableInstance(m_ApplicationInstances[slot], ms::kDirectionOutput);
            disableInstance(m_ApplicationInstances[slot], ms::kDirectionInput);
        }
        if (m_Ports[slot] != 0) {
            disableInstance(m_Ports[slot], ms::kDirectionOutput);
            disableInstance(m_Ports[slot], ms::kDirectionInput);
        }
    }
    return 0;
}

std::uint32_t IRealTimeMidi::applicationInstanceOf(const ms::InstanceEntry& entry,
                                                   std::uint32_t attribute) const
{
    if ((entry.attributes & attribute) == 0)
        return 0;
    // The matched instance selects the application instance of its own port; an instance that is
    // no port (or whose port has no application instance) is no match.
    for (std::size_t slot = 0; slot < m_Ports.size(); ++slot)
        if (m_Ports[slot] == entry.id && m_ApplicationInstances[slot] != 0)
            return m_ApplicationInstances[slot];
    return 0;
}

std::uint32_t IRealTimeMidi::instanceNamedBy(const std::string& text, std::uint32_t attribute) const
{
    // The text names a port exactly when it is the port's name, followed by nothing but blanks
    // (a profile's padded field) or by " - " and the port map's name for it.
    const auto namesExactly = [&text](const std::string& name) {
        if (text.compare(0, name.size(), name) != 0)
            return false;
        const std::string rest = text.substr(name.size());
        return rest.find_first_not_of(' ') == std::string::npos || rest.starts_with(" - ");
    };
    // Two passes: the exact test over the whole list, then the substring test. For "MPU Synth 2 -
    // Piano" the exact pass rejects "MPU Synth" (rest " 2 - Piano") and takes "MPU Synth 2" (rest
    // " - Piano"), even when "MPU Synth" comes first.
    for (const bool exactly : {true, false}) {
        for (const ms::InstanceEntry& entry : m_InstanceList) {
            const std::string name = entryName(entry);
            // An empty name is skipped, since the substring test would find it in any text; a
            // named entry whose port cannot do the direction lets the search go on.
            if (name.empty() || !(exactly ? namesExactly(name) : text.find(name) != std::string::npos))
                continue;
            if (const std::uint32_t instance = applicationInstanceOf(entry, attribute))
                return instance;
        }
    }
    return 0;
}

bool IRealTimeMidi::namesPort(const std::string& text, bool input) const
{
    return instanceNamedBy(text, input ? ms::kAttributeInput : ms::kAttributeOutput) != 0;
}

int IRealTimeMidi::selectPort(const std::string& text, std::atomic<std::uint32_t>& selected,
                              std::uint32_t attribute)
{
    if (const std::uint32_t instance = instanceNamedBy(text, attribute)) {
        selected.store(instance, std::memory_order_release);
        return 0;
    }
    // A failed match keeps an existing selection and answers -1; the fallback below serves only a
    // first selection.
    if (selected.load(std::memory_order_acquire) != 0)
        return kFailed;
    // Fallback: the lowest slot with an application instance whose port can do the direction;
    // after the pair constructor that is slot 0, because the list is empty.
    for (std::size_t slot = 0; slot < m_Ports.size(); ++slot) {
        if (m_ApplicationInstances[slot] != 0 && instanceCan(m_Ports[slot], attribute)) {
            selected.store(m_ApplicationInstances[slot], std::memory_order_release);
            return 0;
        }
    }
    return kFailed;
}

bool IRealTimeMidi::instanceCan(std::uint32_t instance, std::uint32_t attribute) const
{
    for (const ms::InstanceEntry& entry : m_InstanceList)
        if (entry.id == instance)
            return (entry.attributes & attribute) != 0;
    return m_InstanceList.empty(); // a connection made for one pair reads no list
}

bool IRealTimeMidi::portCanDo(int index, bool input) const
{
    // The index is into the instance list, not the slots; the entry must have the direction and
    // hold a slot, so a non-"MPU" entry or a ninth "MPU" entry answers false.
    if (index < 0 || static_cast<std::size_t>(index) >= m_InstanceList.size())
        return false;
    const ms::InstanceEntry& entry = m_InstanceList[static_cast<std::size_t>(index)];
    if ((entry.attributes & (input ? ms::kAttributeInput : ms::kAttributeOutput)) == 0)
        return false;
    return std::find(m_Ports.begin(), m_Ports.end(), entry.id) != m_Ports.end();
}

int IRealTimeMidi::selectInputPort(const std::string& text)
{
    // The old input is read first so that inputSelected can tell whether a blocked receive needs
    // waking; the input waiters are woken whether the selection succeeded or not.
    const std::uint32_t before = inputInstance();
    const int status = selectPort(text, m_InputInstance, ms::kAttributeInput);
    inputSelected(before);
    return status;
}

void IRealTimeMidi::inputSelected(std::uint32_t before)
{
    if (before != 0 && inputInstance() != before)
        wakeReceiverOf(before);
    wakeInputWaiters();
}

void IRealTimeMidi::wakeReceiverOf(std::uint32_t instance)
{
    // One all-zero message from the Stop Instance: a receive blocked on the instance returns with
    // it, and a thread about to block there finds it waiting. Receivers pass over such a message.
    if (m_StopInstance == 0)
        return;
    // kLinkExists means the Stop Instance is already linked there, so the message is still sent
    // but the link is left as found; any other failure sends nothing.
    const int linked = addLink(m_StopInstance, instance);
    if (linked != 0 && linked != ms::kLinkExists)
        return;
    MidiMessage wake;
    wake.instance = m_StopInstance;
    m_Service->sendMessages(&wake, 1);
    if (linked == 0)
        removeLink(m_StopInstance, instance);
}

void IRealTimeMidi::wakeInputWaiters()
{
    // The count is raised before notify_all, so a thread in waitInputChange(seen) finds a value
    // other than seen and returns.
    m_InputChanges.fetch_add(1);
    m_InputChanges.notify_all();
}

int IRealTimeMidi::selectOutputPort(const std::string& text)
{
    return selectPort(text, m_OutputInstance, ms::kAttributeOutput);
}

int IRealTimeMidi::selectPortByFullName(const std::string& fullName, std::atomic<std::uint32_t>& selected,
                                        std::uint32_t attribute)
{
    // The loop is bounded by both lists, which readInstanceList keeps equal in length; an empty
    // full name never matches, so an entry whose state could not be read is never chosen.
    for (std::size_t i = 0; i < m_InstanceList.size() && i < m_FullNames.size(); ++i) {
        if (fullName.empty() || m_FullNames[i] != fullName)
            continue;
        // A name match that is no port, or that lacks the direction, lets the search go on; unlike
        // selectPort there is no fallback, and a miss leaves the selection as it was.
        if (const std::uint32_t instance = applicationInstanceOf(m_InstanceList[i], attribute)) {
            selected.store(instance, std::memory_order_release);
            return 0;
        }
    }
    return kFailed;
}

int IRealTimeMidi::selectInputPortByFullName(const std::string& fullName)
{
    const std::uint32_t before = inputInstance();
    const int status = selectPortByFullName(fullName, m_InputInstance, ms::kAttributeInput);
    inputSelected(before);
    return status;
}

int IRealTimeMidi::selectOutputPortByFullName(const std::string& fullName)
{
    return selectPortByFullName(fullName, m_OutputInstance, ms::kAttributeOutput);
}

std::string IRealTimeMidi::portFullName(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_FullNames.size()
               ? m_FullNames[static_cast<std::size_t>(index)]
               : std::string();
}

bool IRealTimeMidi::portState(std::uint32_t hardwareInstance, ms::PortState& state) const
{
    return hardwareInstance != 0 && m_Service->portState(hardwareInstance, state) == 0;
}

std::uint32_t IRealTimeMidi::applicationInstance(int slot) const
{
    return slot >= 0 && slot < kPortSlots ? m_ApplicationInstances[static_cast<std::size_t>(slot)] : 0;
}

std::uint32_t IRealTimeMidi::port(int slot) const
{
    return slot >= 0 && slot < kPortSlots ? m_Ports[static_cast<std::size_t>(slot)] : 0;
}

std::int64_t IRealTimeMidi::hardwareInstanceFor(std::uint32_t applicationInstance) const
{
    // 0 is refused because every empty slot holds 0 and would match; the 64-bit result keeps -1
    // apart from every 32-bit instance.
    if (applicationInstance == 0)
        return -1;
    for (std::size_t slot = 0; slot < m_Ports.size(); ++slot)
        if (m_ApplicationInstances[slot] == applicationInstance)
            return m_Ports[slot];
    return -1;
}

std::uint32_t IRealTimeMidi::currentTime() const
{
    if (m_CurrentTimePointer == nullptr) // the setup call failed
        return m_Service->now();
    return m_CurrentTimePointer->load(std::memory_order_acquire);
}

int IRealTimeMidi::portCount() const
{
    int count = 0;
    for (std::uint32_t port : m_Ports)
        count += port != 0 ? 1 : 0;
    return count;
}

int IRealTimeMidi::portNames(char* buffer, int size) const
{
    // An empty list answers -1 before the size is checked; a size of 0 or less then answers 0,
    // touching nothing.
    if (m_InstanceList.empty() || buffer == nullptr)
        return kFailed;
    if (size <= 0)
        return 0;
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    int written = 0;
    for (std::size_t i = 0; i < m_InstanceList.size(); ++i) {
        // The strict < leaves at least one zero byte after the last field: size 100 takes entries
        // 0 to 2 and leaves bytes 96 to 99 zero, while size 64 takes only entry 0.
        if (32 * i + 32 >= static_cast<std::size_t>(size))
            break;
        std::string name = entryName(m_InstanceList[i]);
        name.resize(32, ' ');
        std::memcpy(buffer + 32 * i, name.data(), 32);
        ++written;
    }
    return written;
}

std::string IRealTimeMidi::firstPortName(bool input) const
{
    const std::uint32_t wanted = input ? ms::kAttributeInput : ms::kAttributeOutput;
    for (const ms::InstanceEntry& entry : m_InstanceList) {
        if (std::strncmp(entry.name, "MPU", 3) == 0 && (entry.attributes & wanted) != 0)
            return entryName(entry);
    }
    return {};
}

std::string& IRealTimeMidi::version(std::string& text)
{
    std::uint32_t word = 0;
    if (store(m_Service->version(&word)) != 0)
        return text;
    // Five fields of the low 16 bits, from the top, 2, 4, 4, 2 and 4 bits wide: the word 0x4A53
    // gives "1.2.9.1.3".
    text = std::to_string((word >> 14) & 0x3) + "." + std::to_string((word >> 10) & 0xF) + "." +
           std::to_string((word >> 6) & 0xF) + "." + std::to_string((word >> 4) & 0x3) + "." +
           std::to_string(word & 0xF);
    return text;
}

int IRealTimeMidi::createInstance(std::uint32_t* instance)
{
    int status = kFailed; // no "Application" class: nothing was created
    for (const ms::ClassEntry& entry : m_ClassList) {
        if (!isApplicationClass(entry))
            continue;
        // The connection's own instances are named by the seconds of start-up, one number each,
        // and another window may open in the same second: a name in use takes the next number.
        std::uint32_t number = secondsSinceMidnight();
        // Each class whose name begins with "Application" is tried in turn, with up to 256 numbers
        // each, stopping at the first status that is not a duplicate name. The last class's status
        // is the answer, which is the duplicate code after 256 clashes.
        for (int attempt = 0; attempt < 256; ++attempt, ++number) {
            status =
                store(m_Service->createInstance(entry.id, instance, applicationInstanceName(number).c_str()));
            if (status != ms::kDuplicateInstanceName)
                break;
        }
    }
    return status;
}

int IRealTimeMidi::addLink(std::uint32_t from, std::uint32_t to)
{
    return store(m_Service->addLink(from, to, m_LinkFlags));
}

int IRealTimeMidi::removeLink(std::uint32_t from, std::uint32_t to)
{
    return store(m_Service->removeLink(from, to, m_LinkFlags));
}

int IRealTimeMidi::disableInstance(std::uint32_t instance, std::uint32_t direction)
{
    return store(m_Service->disableInstance(instance, direction));
}
