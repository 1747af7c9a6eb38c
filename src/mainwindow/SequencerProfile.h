#pragma once
// SEQUENCE.INI as the main window sees it: the start-up read (or the first-run seeding of an empty
// profile) and the geometry and history written when the window closes. The window itself is reached
// through SequencerProfileHost, so this code needs no windows and no engine of its own.
#include "model/SequenceIni.h"
#include "model/SequenceIniValues.h"
#include "platform/IProfile.h"
#include "platform/ui/IRectangle.h"
#include "services/SequencerSettings.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// What the profile code asks of the main window while it starts and closes.
class SequencerProfileHost
{
  public:
    enum class ToolWindow { Mixer, BarsWindow, Controllers, SysExWindow };

    virtual ~SequencerProfileHost() = default;

    virtual int desktopHeight() const = 0;
    // The screens in desktop coordinates, the primary one first (desktop::screens).
    virtual std::vector<IRectangle> screens() const = 0;
    // Geometry is in desktop coordinates (origin at the desktop's lower left, y upward).
    virtual void moveFrameTo(int x, int y) = 0;
    virtual void sizeFrameTo(int width, int height) = 0;
    virtual IRectangle frameRect() const = 0;
    // The mixer window's rectangle; false when no mixer exists.
    virtual bool mixerWindowRect(IRectangle& rect) const = 0;

    // IRealTimeMidi::portNames of the window's real-time MIDI connection.
    virtual int instanceNames(char* buffer, int size) = 0;
    // IRealTimeMidi::firstPortName: the first port that can record (input) or play; empty for none.
    virtual std::string firstPortName(bool input) = 0;
    // The window's own port-name fields, which the MIDI start-up matches against the ports.
    virtual void setPortNameFields(const std::string& inputPort, const std::string& outputPort) = 0;
    // The full names of those ports where the profile keeps them (empty: select by the name alone).
    virtual void setPortFullNames(const std::string& inputPort, const std::string& outputPort)
    {
        (void)inputPort;
        (void)outputPort;
    }
    // The real-time MIDI start-up (IArveloSequencer::initializeMIDISystem).
    virtual void initializeMidiSystem() = 0;

    // The engine front's settings; called only while hasEngine() is true.
    virtual bool hasEngine() const = 0;
    virtual void setCountoff(int quarters) = 0;
    virtual void setMetronomeModes(int duringPlayback, int duringRecording) = 0;
    virtual void setMetronomeNote(int channel, int note, int velocity) = 0;
    virtual void setMetronomeWave(const std::string& waveFile) = 0;
    virtual void setTimerSensitivity(int milliseconds) = 0;
    virtual void setThruFilter(int channel, int velocity) = 0;

    // Creates, initialises and shows a tool window and adds its Window-menu item. A window with a
    // place of its own in the profile (the mixer rectangle that readOrSeed gave) opens there; one
    // without stands beside the main window.
    virtual void openAutostartWindow(ToolWindow window, bool atSavedPlace) = 0;
    // The track properties dialog's program numbering and patch list title.
    virtual void setPatchNumbering(int rangeType, const std::string& listTitle) = 0;
};

class SequencerProfile
{
  public:
    static constexpr const char* fileName = sequenceini::fileName;
    static constexpr int historySize = 10;
    using FileHistory = std::array<std::string, historySize>;

    // Opens the profile; it stays open until close() or destruction (the constructor's whole run).
    explicit SequencerProfile(SequencerProfileHost& host, const std::string& name = fileName);
    ~SequencerProfile();
    SequencerProfile(const SequencerProfile&) = delete;
    SequencerProfile& operator=(const SequencerProfile&) = delete;

    // Seeds an empty profile or reads the colours, drum list, geometry, mixer rectangle, history and
    // port names; runs the MIDI start-up in both cases. Returns true on a first run. A key that must
    // exist and is missing, or holds a value of the other kind, throws IAccessError. The window's
    // and the mixer's geometry is brought onto a screen.
    bool readOrSeed(SequencerSettings& settings, FileHistory& history, IRectangle& mixerRect);
    // The metronome settings handed to the engine front (only with one).
    void applyMetronome();
    // The "Advanced" settings: the engine's timer period (with an engine) and the defaults for new
    // sequences.
    void readAdvanced(std::string& defaultFileTag, int& defaultDivision);
    // The autostart tool windows and the MIDI thru filter (only with an engine).
    void applyAutostartAndThru();
    // The program numbering of the track properties dialog.
    void applyPatchNames();
    // Ends a start-up that got through: only now is a missing "Drum Grid" written, so that a
    // profile the start-up refuses is never changed by it.
    void close();
    // Why the start-up could not write the profile (a read-only folder, a full disk); empty when
    // every write went through. A profile that can be read but not written never fails the
    // start-up: after the first write that fails no other is tried, and a first run goes on with
    // the first-run values it could not store.
    const std::string& unsavedReason() const { return m_Unsaved; }
    // The values that readOrSeed found out of their range (or no note name), which the start-up
    // and the settings take as others; the file keeps them as they are.
    const std::vector<sequenceini::ReplacedValue>& replacedValues() const { return m_Replaced; }

    // Gives every key that a start-up reads and that is missing, or holds a value of the other kind,
    // its default, so that a retried start-up can succeed. Returns the keys it set, each as
    // "key" in "application".
    static std::vector<std::string> repair(int desktopHeight, const std::string& name = fileName);
    // Why the profile cannot be read at all (the reader's text, naming the file and where in it);
    // empty when it can be read, or does not exist.
    static std::string unreadableReason(const std::string& name = fileName);
    // Moves a profile that cannot be read out of the way, unchanged, so that the next start-up
    // begins with the defaults: it gets the name of the file followed by ".damaged", or
    // ".damaged-2" and on when that is taken (nothing kept earlier is written over). A link is
    // moved itself, not what it points to. Returns the absolute path it was kept at; throws
    // IAccessError with the reason when it cannot be moved.
    static std::string setAside(const std::string& name = fileName);
    // Writes the frame's and the mixer's geometry and the non-empty history entries (closing).
    static void writeOnClose(const SequencerProfileHost& host, const FileHistory& history,
                             const std::string& name = fileName);

    // The colours that a first run writes.
    static SequencerSettings firstRunColors();
    // The mixer rectangle used when the profile names none.
    static IRectangle defaultMixerRect(int desktopHeight);

  private:
    void seedConnectionsAndPatches();
    void seedRest(SequencerSettings& settings);
    void readColors(SequencerSettings& settings);
    IProfile& profile();
    // Writes the elements in one change of the file, unless a write failed before; a write that
    // fails is remembered in m_Unsaved. A profile that cannot be read still throws.
    void write(const std::vector<IProfile::Element>& elements);

    void placeFrame();

    SequencerProfileHost& m_Host;
    std::unique_ptr<IProfile> m_Profile;
    bool m_DrumGridMissing = false;
    // The profile names the mixer's place ("MixerPos").
    bool m_MixerPlaceSaved = false;
    std::string m_Unsaved;
    std::vector<sequenceini::ReplacedValue> m_Replaced;
};
