#pragma once
// The main window's connection objects and the small adapters between its Qt controls and the
// engine front.
//
// A connection observes one source (a tool-bar button's clicks, the tempo spin button's values,
// or the commands that reach the frame) and runs one action of the main window for it. The
// action runs inside a handler that drops the library's exceptions, so a failing action never
// leaves the notification.
#include "engine/EngineNotifier.h"
#include "platform/ui/ICommandEvent.h"
#include "platform/ui/ICommandPort.h"

#include <QObject>
#include <QTimer>

class QSocketNotifier;

#include <functional>
#include <memory>

class IArveloSequencer;
class IMidiTimerServices;
class QAbstractButton;
class IDisplayField;
class QSpinBox;

class IArveloSequencerConnection : public QObject
{
    Q_OBJECT
  public:
    using Action = std::function<void()>;
    using CommandAction = std::function<void(const ICommand&)>;
    // Which commands of the frame a command connection takes.
    enum class Commands { menu, all };

    // A button's clicks.
    IArveloSequencerConnection(QAbstractButton* source, Action action);
    // A spin button's new values.
    IArveloSequencerConnection(QSpinBox* source, Action action);
    // The frame's commands.
    IArveloSequencerConnection(IArveloSequencer* frame, Commands which, CommandAction action);
    ~IArveloSequencerConnection() override;

    void observe();
    void stopObserving();
    QObject* source() const { return m_Source; }

    // Whether a command id is one of the menu entries of the window's command table.
    static bool isMenuCommand(unsigned long id);

  private:
    void dispatch();
    void dispatchCommand(const ICommand& command);

    enum class Kind { click, value, command };
    Kind m_Kind;
    QObject* m_Source;
    Commands m_Which = Commands::all;
    Action m_Action;
    CommandAction m_CommandAction;
    QMetaObject::Connection m_Link;
};

// The engine front's object window: ids posted from any thread reach IMidiTimerServices::command
// on thread 1, and its clock timer calls IMidiTimerServices::timerTick. The engine's cycle thread
// posts here: a post only marks the notice in an atomic word and, when the word was empty, wakes
// thread 1 through an event counter watched by a socket notifier (no allocation, no lock).
class IArveloFrontWindow : public QObject, public IFrontWindow
{
    Q_OBJECT
  public:
    IArveloFrontWindow();
    ~IArveloFrontWindow() override;
    // The front is made after this window (it needs it); commands before that are dropped.
    void setServices(IMidiTimerServices* services);

    void postCommand(int id) noexcept override;
    void startClockTimer(int intervalMs) override;
    void stopClockTimer() override;
    bool isClockTimerStarted() const override;

  private:
    void deliverNotices();

    IMidiTimerServices* m_Services = nullptr;
    QTimer m_Clock;
    PendingNotices m_Notices;
    int m_WakeFd = -1;
    QSocketNotifier* m_WakeNotifier = nullptr;
};

// A display field that the engine front writes into.
class IArveloTextDisplay : public ITextDisplay
{
  public:
    explicit IArveloTextDisplay(IDisplayField* field) : m_Field(field) {}
    void setText(const std::string& text) override;

  private:
    IDisplayField* m_Field;
};
