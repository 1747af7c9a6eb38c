#pragma once
// How the engine and its front reach windows without knowing them: command ids are posted to
// listeners (never blocking the caller), the front's object window supplies the clock timer,
// the owner window answers the keep-the-take question, and display windows take text.
// The main window implements these over its Qt windows; tests implement them with plain records.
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

// A window on the engine's listener list. postCommand queues the id for the window's own thread
// and returns at once; it is called from the engine's cycle thread.
class IEngineListener
{
  public:
    virtual ~IEngineListener() = default;
    virtual void postCommand(int id) noexcept = 0;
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
