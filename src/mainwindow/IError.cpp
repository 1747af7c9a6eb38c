/*
 * Shows a modal dialog for a real-time MIDI status code. errorText turns the code into a heading
 * and a few lines, and the constructor lays them out read-only above an Ok button and places the
 * frame. initializePart must run before exec: it links the Ok button through an IErrorConnection,
 * whose dispatch calls the dialog's dismiss, and then emits ready. The destructor cuts that link
 * again.
 */
#include "mainwindow/IError.h"

#include "platform/midiservice/MidiServiceStatus.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Fonts.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// Each known code gives a heading and lines that are already broken, shown one per row. Any other
// code falls to the default, which carries its number: code 42 gives "Error with RTMIDI: Error
// Code:42".
IErrorText errorText(int code)
{
    switch (code) {
    case midiservice::kDuplicateInstanceName:
        return {"Duplicate Instance Name",
                {"There is another MIDI application running that has the",
                 "same application name as Arvelo Sequencer.  Stop ",
                 "the other application and restart this one"}};
    case midiservice::kHardwareFailure:
        return {"Hardware failure",
                {"There is a hardware conflict or RTMIDI was not able to ",
                 "enable the hardware. Check your settings.",
                 "If RTMIDI was working previously you may need to reboot your machine"}};
    case midiservice::kInternalError:
        return {" RealTime MIDI Subsystem failure",
                {"RTMIDI internal problem. Shut down this application", "and reboot."}};
    case midiservice::kNoDevices:
        return {"There are no RTMIDI devices available",
                {"There are no RTMIDI drivers installed. Check your settings",
                 "and read the online help for directions to set up your system correctly"}};
    case midiservice::kNoDefaultHardware:
        return {"No default hardware node",
                {"There are no RTMIDI compatable drivers/hardware installed. Check",
                 "config.sys settings and read the HELP on setting up your system correctly"}};
    case midiservice::kResourceNotAvailable:
        return {"RTMIDI Resource Not Available",
                {"There are too many RTMIDI applications running at the",
                 "same time.  Shut down one or more RTMIDI applications",
                 "and try running this program again."}};
    case midiservice::kCanOnlySend:
        return {
            "Driver can only send messages",
            {"MPU-401 driver may not configured correctly. See troubleshooting", "section in online help."}};
    case midiservice::kCanOnlyReceive:
        return {"Driver can only receive messages",
                {"MPU-401 driver may not be configured correctly. See",
                 "troubleshooting section in online help.", " ",
                 "               You will only be able to playback sequences."}};
    default:
        return {"RTMIDI error", {"Error with RTMIDI: Error Code:" + std::to_string(code)}};
    }
}

// The connection is a child of the dialog, so Qt deletes it with the dialog. It keeps only a
// reference to its target.
IErrorConnection::IErrorConnection(IError& target) : QObject(&target), m_Target(target) {}

void IErrorConnection::observe(QPushButton* button)
{
    // The earlier link is cut first, so calling observe twice still dismisses the dialog only once
    // per click.
    stopObserving();
    m_Link = connect(button, &QPushButton::clicked, this, &IErrorConnection::dispatch);
}

void IErrorConnection::stopObserving()
{
    disconnect(m_Link);
}

void IErrorConnection::dispatch()
{
    m_Target.dismiss();
}

// The parent argument is ignored. The owner becomes the QDialog's parent, which ties the dialog's
// lifetime and stacking to it.
IError::IError(int errorCode, unsigned long id, QWidget* /*parent*/, QWidget* owner, const IRectangle& rect,
               Qt::WindowFlags style, const QString& title)
    : QDialog(owner, style), m_Id(id), m_Code(errorCode), m_Heading(new QLineEdit(this)),
      m_Lines(new QPlainTextEdit(this)),
      m_OkButton(new QPushButton(mnemonicText(QStringLiteral("~Ok")), this)),
      m_Connection(new IErrorConnection(*this))
{
    setWindowTitle(title);
    setModal(true);
    const QFont controls = windowFont(QStringLiteral("WarpSans"), 9);
    setFont(controls);
    m_Heading->setFont(controls);
    m_Heading->setReadOnly(true);
    m_Lines->setFont(controls);
    m_Lines->setReadOnly(true);
    // The lines arrive already broken, so wrapping is off and each string keeps its own row.
    m_Lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_OkButton->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
    m_OkButton->setDefault(true);

    auto* canvas = new QGridLayout(this);
    canvas->addWidget(m_Heading, 0, 0, 1, 3);
    canvas->addWidget(m_Lines, 1, 0, 1, 3);
    // The Ok button sits in the middle column, and the stretching outer columns centre it. Row 1
    // stretches, so any extra height goes to the text.
    canvas->addWidget(m_OkButton, 2, 1);
    canvas->setRowStretch(1, 1);
    canvas->setColumnStretch(0, 1);
    canvas->setColumnStretch(2, 1);

    const IErrorText text = errorText(errorCode);
    m_Heading->setText(QString::fromStdString(text.heading));
    // A heading longer than the field shows from its start rather than its end.
    m_Heading->setCursorPosition(0);
    for (const std::string& line : text.lines)
        m_Lines->appendPlainText(QString::fromStdString(line));
    // After the appends the cursor sits at the end, so it is moved back to show the first line.
    m_Lines->moveCursor(QTextCursor::Start);

    desktop::placeFrame(this, rect);
}

IError::~IError()
{
    // The link is cut explicitly, while the button and the connection still exist.
    m_Connection->stopObserving();
}

IRectangle IError::defaultFramingSpec()
{
    // 389 x 310, its lower left corner 355 pixels below the top of the desktop.
    return IRectangle::fromSize(82, desktop::height() - 355, 389, 310);
}

Qt::WindowFlags IError::defaultStyle()
{
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

QString IError::defaultTitle()
{
    return QStringLiteral("Error Information");
}

// Connections come before ready, so anything that reacts to ready finds a working Ok button.
IError& IError::initializePart()
{
    makeConnections();
    emit ready();
    return *this;
}

bool IError::makeConnections()
{
    m_Connection->observe(m_OkButton);
    return true;
}
