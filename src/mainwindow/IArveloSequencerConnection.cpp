#include "mainwindow/IArveloSequencerConnection.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/IArveloSequencer.h"
#include "platform/IException.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSpinBox>

IArveloSequencerConnection::IArveloSequencerConnection(QAbstractButton* source, Action action)
    : m_Kind(Kind::click), m_Source(source), m_Action(std::move(action))
{
}

IArveloSequencerConnection::IArveloSequencerConnection(QSpinBox* source, Action action)
    : m_Kind(Kind::value), m_Source(source), m_Action(std::move(action))
{
}

IArveloSequencerConnection::IArveloSequencerConnection(IArveloSequencer* frame, Commands which,
                                                       CommandAction action)
    : m_Kind(Kind::command), m_Source(frame), m_Which(which), m_CommandAction(std::move(action))
{
}

IArveloSequencerConnection::~IArveloSequencerConnection()
{
    stopObserving();
}

void IArveloSequencerConnection::observe()
{
    stopObserving();
    switch (m_Kind) {
    case Kind::click:
        m_Link = connect(static_cast<QAbstractButton*>(m_Source), &QAbstractButton::clicked, this,
                         &IArveloSequencerConnection::dispatch);
        break;
    case Kind::value:
        m_Link = connect(static_cast<QSpinBox*>(m_Source), &QSpinBox::valueChanged, this,
                         &IArveloSequencerConnection::dispatch);
        break;
    case Kind::command:
        m_Link = connect(static_cast<IArveloSequencer*>(m_Source), &IArveloSequencer::frameCommand, this,
                         &IArveloSequencerConnection::dispatchCommand);
        break;
    }
}

void IArveloSequencerConnection::stopObserving()
{
    if (m_Link)
        disconnect(m_Link);
    m_Link = {};
}

bool IArveloSequencerConnection::isMenuCommand(unsigned long id)
{
    return (id >= IArveloSequencer::firstMenuCommand && id <= IArveloSequencer::lastMenuCommand) ||
           id == IArveloSequencer::helpIndexItem || id == IArveloSequencer::generalHelpItem;
}

void IArveloSequencerConnection::dispatch()
{
    try {
        m_Action();
    } catch (const IException&) {
        // A failing action leaves the window as the action left it; the notification goes on.
    }
}

void IArveloSequencerConnection::dispatchCommand(const ICommand& command)
{
    if (m_Which == Commands::menu && !isMenuCommand(command.id()))
        return;
    try {
        m_CommandAction(command);
    } catch (const IException&) {
    }
}

IArveloFrontWindow::IArveloFrontWindow() : m_Port(ICommandPort::create(this))
{
    connect(&m_Clock, &QTimer::timeout, this, [this] {
        if (m_Services != nullptr)
            m_Services->timerTick();
    });
}

IArveloFrontWindow::~IArveloFrontWindow()
{
    m_Port->close();
}

void IArveloFrontWindow::setServices(IMidiTimerServices* services)
{
    m_Services = services;
}

void IArveloFrontWindow::postCommand(int id) noexcept
{
    m_Port->post(ICommand::plain(static_cast<std::uint32_t>(id)));
}

void IArveloFrontWindow::startClockTimer(int intervalMs)
{
    m_Clock.start(intervalMs);
}

void IArveloFrontWindow::stopClockTimer()
{
    m_Clock.stop();
}

bool IArveloFrontWindow::isClockTimerStarted() const
{
    return m_Clock.isActive();
}

bool IArveloFrontWindow::event(QEvent* event)
{
    if (event->type() != ICommandEvent::eventType())
        return QObject::event(event);
    if (m_Services != nullptr) {
        try {
            m_Services->command(static_cast<int>(static_cast<ICommandEvent*>(event)->command().id()));
        } catch (const IException&) {
        }
    }
    return true;
}

void IArveloTextDisplay::setText(const std::string& text)
{
    m_Field->setText(QString::fromStdString(text));
}
