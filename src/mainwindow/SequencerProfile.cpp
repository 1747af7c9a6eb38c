#include "mainwindow/SequencerProfile.h"

#include "model/SequenceIni.h"
#include "model/SequenceIniValues.h"
#include "platform/IException.h"
#include "platform/ui/Desktop.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace
{

using namespace sequenceini;

constexpr const char* generalMidi = "General MIDI";
constexpr const char* noPort = "None Available";
constexpr const char* absentPort = "N/A";
constexpr const char* defaultDrumList = "MIDI Default Percussion List";
constexpr const char* standardTag = "MThd";
constexpr const char* ownTag = "Arvq";
constexpr int defaultDivision = 480;
constexpr int defaultTimerPeriod = 5;

constexpr int portNameLength = 32;
constexpr int instanceNameBufferSize = 199;

// The metronome of a first run.
constexpr const char* firstRunWaveFile = "METNOME.WAV";
constexpr int firstRunMetronomeChannel = 16;
constexpr int firstRunMetronomeNote = 60;
constexpr int firstRunMetronomeVolume = 100;
constexpr int firstRunCountoff = 4;

struct ColorKey {
    const char* item;
    SequencerSettings::Color fore;
    SequencerSettings::Color back;
    int firstRunFore;
    int firstRunBack;
};

using S = SequencerSettings;
// In the order in which a first run writes them (each item's "Fore" before its "Back").
constexpr ColorKey colorKeys[] = {
    {"Title", S::TitleFore, S::TitleBack, 0x000000, 0x808000},
    {"Punch", S::PunchFore, S::PunchBack, 0x000000, 0xFFFFFF},
    {"TName", S::TNameFore, S::TNameBack, 0x3558FB, 0xFFFFFF},
    {"Channel", S::ChannelFore, S::ChannelBack, 0x000000, 0xFFFFFF},
    {"No", S::NoFore, S::NoBack, 0x000000, 0xFFFFFF},
    {"Bank", S::BankFore, S::BankBack, 0x000000, 0xFFFFFF},
    {"Trans", S::TransFore, S::TransBack, 0x000000, 0xFFFFFF},
    {"Mute", S::MuteFore, S::MuteBack, 0x000000, 0xFFFFFF},
    {"Loop", S::LoopFore, S::LoopBack, 0x000000, 0xFFFFFF},
    {"Port", S::PortFore, S::PortBack, 0x000000, 0xFFFFFF},
    {"Vol", S::VolFore, S::VolBack, 0xF70600, 0xFFFFFF},
};
// The only colour keys that may be missing; the Port column is then black on white.
constexpr std::string_view optionalColorItem = "Port";

std::string foreKey(const ColorKey& key)
{
    return std::string(key.item) + " Fore";
}
std::string backKey(const ColorKey& key)
{
    return std::string(key.item) + " Back";
}

std::string historyKey(int entry)
{
    return "File" + std::to_string(entry + 1);
}

// Integers are stored as 32-bit numbers, so they always fit an int.
int readInt(const IProfile& profile, const std::string& key, const std::string& application)
{
    return static_cast<int>(profile.integerWithKey(key, application));
}

int readColor(IProfile& profile, const std::string& key)
{
    return colorOf(profile.integerWithKey(key, colors));
}

// A channel, a MIDI data byte, a period or a division read from the profile, inside the key's range:
// a hand-edited or damaged profile must not carry another value into the engine or a new file.
int readInRange(IProfile& profile, const char* key, const char* application)
{
    return integerInRange(application, key, profile.integerWithKey(key, application));
}

struct DefaultKey {
    const char* application;
    const char* key;
    bool isText;
    const char* text;
    int integer;
};

std::string describeKey(const std::string& key, const std::string& application)
{
    return "\"" + key + "\" in \"" + application + "\"";
}

// Whether the key is there and holds a value of its kind. A profile that cannot be read at all
// throws from here, as it would from the start-up.
bool readable(const IProfile& profile, const std::string& key, const std::string& application, bool isText)
{
    if (!profile.containsKeyName(key, application))
        return false;
    try {
        if (isText)
            profile.elementWithKey(key, application);
        else
            profile.integerWithKey(key, application);
        return true;
    } catch (const IAccessError&) {
        return false; // a value of the other kind
    }
}

// Gives a key its default when it is missing or cannot be read as its kind.
void reset(IProfile& profile, const DefaultKey& entry, std::vector<std::string>& resetKeys)
{
    if (readable(profile, entry.key, entry.application, entry.isText))
        return;
    if (entry.isText)
        profile.addOrReplaceElementWithKey(entry.key, std::string(entry.text), entry.application);
    else
        profile.addOrReplaceElementWithKey(entry.key, entry.integer, entry.application);
    resetKeys.push_back(describeKey(entry.key, entry.application));
}

} // namespace

SequencerProfile::SequencerProfile(SequencerProfileHost& host, const std::string& name)
    : m_Host(host), m_Profile(std::make_unique<IProfile>(name))
{
}

SequencerProfile::~SequencerProfile() = default;

IProfile& SequencerProfile::profile()
{
    if (!m_Profile)
        throw IInvalidRequest("The profile is closed");
    return *m_Profile;
}

void SequencerProfile::write(const std::vector<IProfile::Element>& elements)
{
    IProfile& ini = profile();
    if (!m_Unsaved.empty())
        return;
    // A file that cannot be read fails here, as it fails every read of the start-up; what fails
    // below is then the write itself.
    ini.numberOfApplications();
    try {
        ini.addOrReplaceElements(elements);
    } catch (const IAccessError& error) {
        m_Unsaved = error.text();
    }
}

void SequencerProfile::close()
{
    if (m_Profile && m_DrumGridMissing)
        write({IProfile::Element::ofText(drumGrid, "Default", defaultDrumList)});
    m_DrumGridMissing = false;
    m_Profile.reset();
}

SequencerSettings SequencerProfile::firstRunColors()
{
    SequencerSettings settings;
    for (const ColorKey& key : colorKeys) {
        settings.setColor(key.fore, key.firstRunFore);
        settings.setColor(key.back, key.firstRunBack);
    }
    return settings;
}

IRectangle SequencerProfile::defaultMixerRect(int desktopHeight)
{
    return IRectangle{1, desktopHeight - 583, 809, desktopHeight};
}

bool SequencerProfile::readOrSeed(SequencerSettings& settings, FileHistory& history, IRectangle& mixerRect)
{
    IProfile& ini = profile();
    if (ini.numberOfApplications() == 0) {
        seedConnectionsAndPatches();
        m_Host.initializeMidiSystem();
        seedRest(settings);
        // Nothing names the mixer's place yet; without this the autostarted mixer of a first run
        // would open as an empty rectangle.
        mixerRect = defaultMixerRect(m_Host.desktopHeight());
        return true;
    }

    readColors(settings);
    m_Replaced = sequenceini::replacedValues(ini);

    // Written when the start-up has got through (close()): a refused profile stays as it was.
    m_DrumGridMissing = !ini.containsApplication(drumGrid);

    placeFrame();

    m_MixerPlaceSaved = ini.containsApplication(mixerPos);
    if (m_MixerPlaceSaved) {
        mixerRect = desktop::fitOnScreens(ini.integerWithKey("XValue", mixerPos),
                                          ini.integerWithKey("YValue", mixerPos),
                                          ini.integerWithKey("Width", mixerSize),
                                          ini.integerWithKey("Height", mixerSize), m_Host.screens());
    } else {
        mixerRect = defaultMixerRect(m_Host.desktopHeight());
    }

    if (ini.containsApplication(fileHistory)) {
        for (int i = 0; i < historySize; ++i) {
            const std::string key = historyKey(i);
            if (ini.containsKeyName(key, fileHistory))
                history[static_cast<std::size_t>(i)] = ini.elementWithKey(key, fileHistory);
        }
    }

    const auto portName = [&ini](const char* key) {
        return ini.containsKeyName(key, connections) ? ini.elementWithKey(key, connections)
                                                     : std::string(absentPort);
    };
    m_Host.setPortNameFields(portName("Input Port"), portName("Output Port"));
    // Kept by Apply of the Connections page; an older profile has none, and a number is none.
    const auto fullName = [&ini](const char* key) {
        try {
            return ini.containsKeyName(key, connections) ? ini.elementWithKey(key, connections)
                                                         : std::string();
        } catch (const IAccessError&) {
            return std::string();
        }
    };
    m_Host.setPortFullNames(fullName(inputPortFullName), fullName(outputPortFullName));

    m_Host.initializeMidiSystem();
    return false;
}

void SequencerProfile::placeFrame()
{
    IProfile& ini = profile();
    const bool hasPosition = ini.containsApplication(windowPos);
    const bool hasSize = ini.containsApplication(windowSize);
    if (!hasPosition && !hasSize)
        return;
    const IRectangle now = m_Host.frameRect();
    // Read whole before any of it is used: a hand-edited or damaged value may be any 32-bit number.
    const long long left = hasPosition ? ini.integerWithKey("XValue", windowPos) : now.left;
    const long long bottom = hasPosition ? ini.integerWithKey("YValue", windowPos) : now.bottom;
    const long long width = hasSize ? ini.integerWithKey("Width", windowSize) : now.width();
    const long long height = hasSize ? ini.integerWithKey("Height", windowSize) : now.height();
    // A window whose title bar lies off every screen cannot be reached to move or close it.
    const IRectangle fitted = desktop::fitOnScreens(left, bottom, width, height, m_Host.screens());
    if (hasPosition || fitted.left != now.left || fitted.bottom != now.bottom)
        m_Host.moveFrameTo(fitted.left, fitted.bottom);
    if (hasSize || fitted.width() != now.width() || fitted.height() != now.height())
        m_Host.sizeFrameTo(fitted.width(), fitted.height());
}

void SequencerProfile::seedConnectionsAndPatches()
{
    char names[instanceNameBufferSize];
    std::memset(names, 0, sizeof names);
    std::string input = noPort;
    std::string output = noPort;
    if (m_Host.instanceNames(names, static_cast<int>(sizeof names)) >= 1) {
        // Each direction takes the first port that can do it: the first port in the list may only
        // send (a keyboard) or only receive (a synthesizer), and a port that echoes what it gets
        // (a loopback) as both input and output would feed every thru message back without end.
        const auto field = [](std::string name) {
            if (name.empty())
                return std::string(noPort);
            name.resize(static_cast<std::size_t>(portNameLength), ' ');
            return name;
        };
        input = field(m_Host.firstPortName(true));
        output = field(m_Host.firstPortName(false));
    }
    write({
        IProfile::Element::ofText(connections, "Input Port", input),
        IProfile::Element::ofText(connections, "Output Port", output),
        IProfile::Element::ofText(patchNames, "Patch Type", generalMidi),
        IProfile::Element::ofInteger(patchNames, "Patch Range", 0),
    });
}

void SequencerProfile::seedRest(SequencerSettings& settings)
{
    using E = IProfile::Element;
    std::vector<E> elements = {
        E::ofInteger(windowPos, "XValue", 30),
        E::ofInteger(windowPos, "YValue", m_Host.desktopHeight() - 588),
        E::ofInteger(windowSize, "Width", 627),
        E::ofInteger(windowSize, "Height", 568),
        E::ofText(metronome, "Speakers", "0"),
        E::ofText(metronome, "MIDI Out", "1"),
        E::ofText(metronome, "Wave File", firstRunWaveFile),
        E::ofInteger(metronome, "MIDI Channel", firstRunMetronomeChannel),
        E::ofInteger(metronome, "Note", firstRunMetronomeNote),
        E::ofText(metronome, "Note Name", "C5"),
        E::ofInteger(metronome, "Volume", firstRunMetronomeVolume),
        E::ofInteger(metronome, "Countoff", firstRunCountoff),
        E::ofInteger(metronome, "Playback", 1),
        E::ofInteger(metronome, "Record", 1),
    };
    for (const ColorKey& key : colorKeys) {
        elements.push_back(E::ofInteger(colors, foreKey(key), key.firstRunFore));
        elements.push_back(E::ofInteger(colors, backKey(key), key.firstRunBack));
    }
    write(elements);
    settings.colors = firstRunColors().colors;
    settings.colorsChanged = 0;
}

void SequencerProfile::readColors(SequencerSettings& settings)
{
    IProfile& ini = profile();
    for (const ColorKey& key : colorKeys) {
        const std::string fore = foreKey(key);
        const std::string back = backKey(key);
        if (key.item == optionalColorItem) {
            settings.setColor(key.fore, ini.containsKeyName(fore, colors) ? readColor(ini, fore) : 0x000000);
            settings.setColor(key.back, ini.containsKeyName(back, colors) ? readColor(ini, back) : 0xFFFFFF);
        } else {
            settings.setColor(key.fore, readColor(ini, fore));
            settings.setColor(key.back, readColor(ini, back));
        }
    }
    settings.colorsChanged = 0;
}

void SequencerProfile::applyMetronome()
{
    if (!m_Host.hasEngine())
        return;
    IProfile& ini = profile();
    if (!m_Unsaved.empty() && !ini.containsApplication(metronome)) {
        // A first run that could not store its values runs with them all the same.
        m_Host.setCountoff(firstRunCountoff);
        m_Host.setMetronomeModes(1, 1);
        m_Host.setMetronomeNote(firstRunMetronomeChannel - 1, firstRunMetronomeNote, firstRunMetronomeVolume);
        return;
    }
    m_Host.setCountoff(readInRange(ini, "Countoff", metronome));
    m_Host.setMetronomeModes(readInt(ini, "Playback", metronome), readInt(ini, "Record", metronome));
    if (ini.elementWithKey("MIDI Out", metronome) == "1") {
        // Channels are stored 1 to 16 and sent 0 to 15; anything else would make another status byte.
        const int channel = readInRange(ini, "MIDI Channel", metronome) - 1;
        const int note = readInRange(ini, "Note", metronome);
        const int velocity = readInRange(ini, "Volume", metronome);
        m_Host.setMetronomeNote(channel, note, velocity);
    } else {
        m_Host.setMetronomeWave(ini.elementWithKey("Wave File", metronome));
    }
}

void SequencerProfile::readAdvanced(std::string& defaultFileTag, int& defaultDivisionOut)
{
    IProfile& ini = profile();
    if (!ini.containsApplication(advanced)) {
        defaultFileTag = standardTag;
        defaultDivisionOut = defaultDivision;
        return;
    }
    const int period = readInRange(ini, "Timer Sensitivity", advanced);
    if (m_Host.hasEngine())
        m_Host.setTimerSensitivity(period);
    // Only the two known tags make files that can be read back.
    defaultFileTag = ini.elementWithKey("File Format", advanced) == ownTag ? ownTag : standardTag;
    defaultDivisionOut = readInRange(ini, "Division", advanced);
}

void SequencerProfile::applyAutostartAndThru()
{
    if (!m_Host.hasEngine())
        return;
    IProfile& ini = profile();
    using W = SequencerProfileHost::ToolWindow;
    if (ini.containsApplication(autostart)) {
        // Read all four before opening any: a missing key fails the start-up before a window opens.
        const bool mixer = readInt(ini, "Mixer Window", autostart) >= 1;
        const bool bars = readInt(ini, "Bars Window", autostart) >= 1;
        const bool controllers = readInt(ini, "Controllers Window", autostart) >= 1;
        const bool sysEx = readInt(ini, "SysEx Window", autostart) >= 1;
        if (mixer)
            m_Host.openAutostartWindow(W::Mixer, m_MixerPlaceSaved);
        if (bars)
            m_Host.openAutostartWindow(W::BarsWindow, false);
        if (controllers)
            m_Host.openAutostartWindow(W::Controllers, false);
        if (sysEx)
            m_Host.openAutostartWindow(W::SysExWindow, false);
    } else {
        m_Host.openAutostartWindow(W::Mixer, m_MixerPlaceSaved);
    }
    if (ini.containsApplication(midiThru)) {
        const int channel = readInRange(ini, "Thru Channel", midiThru);
        const int velocity = readInRange(ini, "Thru Velocity", midiThru);
        m_Host.setThruFilter(channel, velocity);
    }
}

void SequencerProfile::applyPatchNames()
{
    IProfile& ini = profile();
    if (!ini.containsApplication(patchNames)) {
        m_Host.setPatchNumbering(0, generalMidi);
        return;
    }
    const int rangeType = readInt(ini, "Patch Range", patchNames) == 0 ? 0 : 1;
    const std::string title = ini.elementWithKey("Patch Type", patchNames);
    m_Host.setPatchNumbering(rangeType, title);
}

void SequencerProfile::writeOnClose(const SequencerProfileHost& host, const FileHistory& history,
                                    const std::string& name)
{
    IProfile ini(name);
    const IRectangle frame = host.frameRect();
    ini.addOrReplaceElementWithKey("XValue", frame.left, windowPos);
    ini.addOrReplaceElementWithKey("YValue", frame.bottom, windowPos);
    ini.addOrReplaceElementWithKey("Width", frame.width(), windowSize);
    ini.addOrReplaceElementWithKey("Height", frame.height(), windowSize);
    IRectangle mixer;
    if (host.mixerWindowRect(mixer)) {
        ini.addOrReplaceElementWithKey("XValue", mixer.left, mixerPos);
        ini.addOrReplaceElementWithKey("YValue", mixer.bottom, mixerPos);
        ini.addOrReplaceElementWithKey("Width", mixer.width(), mixerSize);
        ini.addOrReplaceElementWithKey("Height", mixer.height(), mixerSize);
    }
    for (int i = 0; i < historySize; ++i) {
        const std::string& path = history[static_cast<std::size_t>(i)];
        if (!path.empty())
            ini.addOrReplaceElementWithKey(historyKey(i), path, fileHistory);
    }
}

namespace
{

void repairMetronome(IProfile& ini, std::vector<std::string>& resetKeys)
{
    static constexpr DefaultKey metronomeKeys[] = {
        {metronome, "MIDI Out", true, "1", 0},
        {metronome, "Wave File", true, firstRunWaveFile, 0},
        {metronome, "MIDI Channel", false, nullptr, firstRunMetronomeChannel},
        {metronome, "Note", false, nullptr, firstRunMetronomeNote},
        {metronome, "Volume", false, nullptr, firstRunMetronomeVolume},
        {metronome, "Countoff", false, nullptr, firstRunCountoff},
        {metronome, "Playback", false, nullptr, 1},
        {metronome, "Record", false, nullptr, 1},
    };
    for (const DefaultKey& entry : metronomeKeys)
        reset(ini, entry, resetKeys);
}

void repairColors(IProfile& ini, std::vector<std::string>& resetKeys)
{
    for (const ColorKey& key : colorKeys) {
        const std::string fore = foreKey(key);
        const std::string back = backKey(key);
        // The Port colours may be missing; only a value of the wrong kind needs their default.
        const bool optional = key.item == optionalColorItem;
        if (!optional || ini.containsKeyName(fore, colors))
            reset(ini, DefaultKey{colors, fore.c_str(), false, nullptr, key.firstRunFore}, resetKeys);
        if (!optional || ini.containsKeyName(back, colors))
            reset(ini, DefaultKey{colors, back.c_str(), false, nullptr, key.firstRunBack}, resetKeys);
    }
}

// Applications whose keys must all exist once the application does.
void repairGroups(IProfile& ini, int desktopHeight, const IRectangle& mixer,
                  std::vector<std::string>& resetKeys)
{
    const DefaultKey groupKeys[] = {
        {patchNames, "Patch Type", true, generalMidi, 0},
        {patchNames, "Patch Range", false, nullptr, 0},
        {windowPos, "XValue", false, nullptr, 30},
        {windowPos, "YValue", false, nullptr, desktopHeight - 588},
        {windowSize, "Width", false, nullptr, 627},
        {windowSize, "Height", false, nullptr, 568},
        {advanced, "Timer Sensitivity", false, nullptr, defaultTimerPeriod},
        {advanced, "File Format", true, standardTag, 0},
        {advanced, "Division", false, nullptr, defaultDivision},
        {autostart, "Mixer Window", false, nullptr, 1},
        {autostart, "Bars Window", false, nullptr, 0},
        {autostart, "Controllers Window", false, nullptr, 0},
        {autostart, "SysEx Window", false, nullptr, 0},
        {midiThru, "Thru Channel", false, nullptr, 0},
        {midiThru, "Thru Velocity", false, nullptr, 0},
        {mixerPos, "XValue", false, nullptr, mixer.left},
        {mixerPos, "YValue", false, nullptr, mixer.bottom},
    };
    for (const DefaultKey& entry : groupKeys) {
        if (ini.containsApplication(entry.application))
            reset(ini, entry, resetKeys);
    }
    // The mixer's size goes with its position.
    if (ini.containsApplication(mixerPos)) {
        reset(ini, DefaultKey{mixerSize, "Width", false, nullptr, mixer.width()}, resetKeys);
        reset(ini, DefaultKey{mixerSize, "Height", false, nullptr, mixer.height()}, resetKeys);
    }
}

// Keys that the start-up tests first: only a value of the wrong kind is in the way. A port name
// takes what a missing key stands for; a history entry is left empty.
void repairStartupKeys(IProfile& ini, std::vector<std::string>& resetKeys)
{
    for (const char* port : {"Input Port", "Output Port"}) {
        if (ini.containsKeyName(port, connections))
            reset(ini, DefaultKey{connections, port, true, absentPort, 0}, resetKeys);
    }
    for (int i = 0; i < SequencerProfile::historySize; ++i) {
        const std::string key = historyKey(i);
        if (ini.containsKeyName(key, fileHistory) && !readable(ini, key, fileHistory, true)) {
            ini.deleteElementWithKey(key, fileHistory);
            resetKeys.push_back(describeKey(key, fileHistory));
        }
    }
}

} // namespace

std::string SequencerProfile::unreadableReason(const std::string& name)
{
    try {
        const IProfile ini(name);
        ini.numberOfApplications();
    } catch (const IAccessError& error) {
        return error.text();
    }
    return {};
}

std::string SequencerProfile::setAside(const std::string& name)
{
    // The entry itself, in the folder it lies in: lexically absolute, so a link is not followed.
    const std::filesystem::path from = std::filesystem::absolute(name).lexically_normal();
    for (int number = 1; number <= 1000; ++number) {
        std::filesystem::path to = from;
        to += number == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(number);
        // Never over a file kept before: the move refuses a name that is taken.
        int moved = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) {
            // A file system that cannot refuse by itself: look first.
            struct stat info {
            };
            if (::lstat(to.c_str(), &info) == 0)
                continue;
            moved = ::rename(from.c_str(), to.c_str());
        }
        if (moved == 0)
            return to.string();
        if (errno != EEXIST)
            throw IAccessError("The settings file " + from.string() + " cannot be moved to " + to.string() +
                               ": " + std::strerror(errno));
    }
    throw IAccessError("The settings file " + from.string() + " cannot be moved: every name for it is taken");
}

std::vector<std::string> SequencerProfile::repair(int desktopHeight, const std::string& name)
{
    IProfile ini(name);
    std::vector<std::string> resetKeys;
    // An empty profile is a first run, which writes everything itself.
    if (ini.numberOfApplications() == 0)
        return resetKeys;
    repairMetronome(ini, resetKeys);
    repairColors(ini, resetKeys);
    repairGroups(ini, desktopHeight, defaultMixerRect(desktopHeight), resetKeys);
    repairStartupKeys(ini, resetKeys);
    return resetKeys;
}
