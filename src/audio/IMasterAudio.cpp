/*
 * Builds a dialog of four dials, each with a level readout above it and a name below it, that
 * mirror the audio library's master controls. The constructor reads each control's current level
 * into its dial before any link to the library exists. initializePart then makes the links, one
 * connection object per dial, so only later movements reach the device. Each movement goes through
 * send, which maps the dial to its control with controlOf and passes the dial's value to the
 * library. An IException raised on the way ends in the connection's handler.
 */
#include "audio/IMasterAudio.h"

#include "platform/IException.h"
#include "platform/audiolib/AudioLibrary.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"

#include <QDial>
#include <QGridLayout>
#include <QLabel>

// One knob's value notification to its action, inside a handler that drops the library's
// exceptions.
class IMasterAudio::IMasterAudioConnection : public QObject
{
  public:
    // Holds one link. The action is a member pointer, so one class serves all four dials, and an
    // IException thrown by the library stops inside this handler instead of leaving the slot.
    IMasterAudioConnection(QDial* source, IMasterAudio* dialog, void (IMasterAudio::*action)())
    {
        m_Link = connect(source, &QDial::valueChanged, this, [dialog, action] {
            try {
                (dialog->*action)();
            } catch (const IException&) {
            }
        });
    }
    // Breaking the link when the object goes means a dial no longer calls the dialog once its
    // connection is gone.
    ~IMasterAudioConnection() override { disconnect(m_Link); }

  private:
    QMetaObject::Connection m_Link;
};

IRectangle IMasterAudio::defaultFramingSpec()
{
    return IRectangle::fromSize(60, desktop::height() - 208, 470, 165);
}

Qt::WindowFlags IMasterAudio::defaultStyle()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

QString IMasterAudio::defaultTitle()
{
    return QStringLiteral("Audio Master Settings");
}

// Indexed by the Knob value, so the array must list the controls in the enum's order: volume 0,
// treble 1, bass 2, reverb 3.
int IMasterAudio::controlOf(Knob which)
{
    static constexpr int controls[] = {AudioMasterVolume, AudioMasterTreble, AudioMasterBass,
                                       AudioMasterReverb};
    return controls[which];
}

IMasterAudio::IMasterAudio(unsigned long id, QWidget* parent, QWidget* owner, IAudioDevice* /*device*/,
                           const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style)
{
    setObjectId(this, id);
    setWindowTitle(title);
    setFont(windowFont(QStringLiteral("WarpSans"), 9));
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Qt::black);
    colors.setColor(QPalette::WindowText, QColor(255, 255, 0));
    setPalette(colors);
    setAutoFillBackground(true);

    auto* cells = new QGridLayout(this);
    const char* names[] = {"Volume", "Treble", "Bass", "Reverb"};
    IAudioLibrary& library = audioLibrary();
    for (int k = volume; k <= reverb; ++k) {
        const auto which = static_cast<Knob>(k);
        const auto u = static_cast<unsigned long>(k);
        auto* dial = new QDial(this);
        // Child ids follow the dialog's: with an id of 16700 the dials are 16701 to 16704 and the
        // names (below) 16705 to 16708.
        setObjectId(dial, id + 1 + u);
        dial->setRange(0, IAudioLibrary::maxLevel);
        dial->setNotchesVisible(true);
        dial->setMinimumSize(60, 60);
        if (which == treble)
            dial->setSingleStep(1);
        // The knobs show where the device is: a dialog that opens elsewhere would move the
        // device at the first touch by the whole difference.
        int level = initialLevel;
        if (library.masterControlLevel(controlOf(which), &level) != AudioOk)
            level = initialLevel;
        dial->setValue(level);
        auto* value = new QLabel(QString::number(level), this);
        value->setAlignment(Qt::AlignCenter);
        auto* name = new QLabel(QString::fromLatin1(names[k]), this);
        setObjectId(name, id + 5 + u);
        name->setAlignment(Qt::AlignCenter);
        for (QLabel* text : {value, name}) {
            QPalette yellow = text->palette();
            yellow.setColor(QPalette::WindowText, QColor(255, 255, 0));
            text->setPalette(yellow);
        }
        // Knob k takes column 1 + 2k (1, 3, 5, 7), with its value over its dial over its name;
        // nothing is put in columns 0, 2, 4 or 6.
        cells->addWidget(value, 0, 1 + 2 * k);
        cells->addWidget(dial, 1, 1 + 2 * k);
        cells->addWidget(name, 2, 1 + 2 * k);
        cells->setColumnStretch(1 + 2 * k, 1);
        // This readout link is separate from the ones makeConnections makes, so the number follows
        // the dial even before initializePart and even when the library call fails.
        connect(dial, &QDial::valueChanged, value, [value](int v) { value->setText(QString::number(v)); });
        m_Knobs[which] = dial;
        m_Values[which] = value;
    }
    cells->setRowStretch(1, 1);
    desktop::placeFrame(this, rect);
}

IMasterAudio::~IMasterAudio()
{
    m_Connections.clear();
}

IMasterAudio& IMasterAudio::initializePart()
{
    makeConnections();
    emit ready();
    return *this;
}

void IMasterAudio::makeConnections()
{
    // Cleared first, so a second call replaces the four links instead of adding a second set that
    // would send each movement twice.
    m_Connections.clear();
    void (IMasterAudio::*actions[])() = {&IMasterAudio::setVolume, &IMasterAudio::setTreble,
                                         &IMasterAudio::setBass, &IMasterAudio::setReverb};
    for (int k = volume; k <= reverb; ++k)
        m_Connections.push_back(
            std::make_unique<IMasterAudioConnection>(m_Knobs[static_cast<std::size_t>(k)], this, actions[k]));
}

void IMasterAudio::send(Knob which)
{
    // Not examined: a device that is not open simply stays as it is.
    audioLibrary().masterControl(controlOf(which), m_Knobs[which]->value());
}

void IMasterAudio::setVolume()
{
    send(volume);
}

void IMasterAudio::setTreble()
{
    send(treble);
}

void IMasterAudio::setBass()
{
    send(bass);
}

void IMasterAudio::setReverb()
{
    send(reverb);
}
