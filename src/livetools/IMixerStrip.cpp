#include "livetools/IMixerStrip.h"

#include "livetools/IMixerVolumeBar.h"
#include "livetools/LiveMidiCalls.h"
#include "model/IMidiTrack.h"
#include "platform/ui/Fonts.h"
#include "services/IMidiPorts.h"
#include "services/ISongEditor.h"

#include <QCheckBox>
#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace
{

constexpr int panController = 10;

void paintGreenOnBlack(QWidget* widget)
{
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::green);
    colours.setColor(QPalette::Text, Qt::green);
    widget->setPalette(colours);
}

} // namespace

IMixerStrip::IMixerStrip(unsigned long id, QWidget* parent, QWidget* owner, int number, ISongEditor* song,
                         IVolumeBar* bar, IMidiPorts* midi)
    : QWidget(parent != nullptr ? parent : owner), m_Song(song), m_Midi(midi), m_Bar(bar), m_Number(number)
{
    setObjectName(QStringLiteral("strip%1").arg(m_Number));
    setProperty("windowId", QVariant::fromValue(static_cast<qulonglong>(id)));
    paintGreenOnBlack(this);
    setMinimumSize(125, 145);
    const QFont font = windowFont(QStringLiteral("WarpSans"), 9);

    m_Label = new QLabel(QStringLiteral("Track %1").arg(m_Number), this);
    m_Label->setFont(font);
    m_Label->setMinimumSize(79, 12);
    paintGreenOnBlack(m_Label);

    m_Volume = new QDial(this);
    m_Volume->setObjectName(QStringLiteral("volumeKnob"));
    m_Volume->setFont(font);
    m_Volume->setRange(0, 100);
    m_Volume->setValue(100);
    m_Volume->setMinimumSize(79, 65);
    m_Volume->setToolTip(QStringLiteral("Volume (%) of Track %1").arg(m_Number));

    m_Pan = new QDial(this);
    m_Pan->setObjectName(QStringLiteral("panKnob%1").arg(panKnobId));
    m_Pan->setRange(0, 127);
    m_Pan->setValue(64);
    m_Pan->setMinimumSize(79, 50);
    m_Pan->setToolTip(QStringLiteral("Panning for Track"));

    m_Echo = new QCheckBox(this);
    m_Echo->setObjectName(QStringLiteral("echoBox"));
    m_Echo->setToolTip(QStringLiteral("Echo the notes of Track %1").arg(m_Number));
    // A box without text: its square must stand out on the strip's black.
    m_Echo->setMinimumSize(18, 18);
    QPalette boxColours = m_Echo->palette();
    boxColours.setColor(QPalette::Base, Qt::white);
    boxColours.setColor(QPalette::Window, Qt::white);
    boxColours.setColor(QPalette::Text, Qt::black);
    m_Echo->setPalette(boxColours);

    for (QDial* knob : {m_Volume, m_Pan}) {
        // A knob acts when it is let go, not at every step of a drag.
        knob->setTracking(false);
        knob->setNotchesVisible(true);
        knob->setWrapping(false);
    }

    // A layout set on its widget first and filled afterwards posts a layout request to a widget
    // that still waits for its polish, and Qt looks through the whole queue of posted events for
    // each such post: thousands of strips made in one go took quadratic time. Filled before it is
    // set, a layout posts nothing; showing the strip lays it out. So also the knobs' boxes.
    auto* layout = new QGridLayout;
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    layout->addWidget(m_Label, 0, 0, 1, 2);
    layout->addWidget(knobWithCaption(m_Volume, QStringLiteral("Volume 100")), 1, 0);
    layout->addWidget(m_Echo, 1, 1, Qt::AlignCenter);
    layout->setColumnMinimumWidth(1, 22);
    layout->addWidget(knobWithCaption(m_Pan, QStringLiteral("Pan 64")), 2, 0);
    setLayout(layout);

    m_Connections.push_back(std::make_unique<IPartConnection<IMixerStrip>>(
        m_Volume, &QDial::valueChanged, this, &IMixerStrip::volumeChanged));
    m_Connections.push_back(std::make_unique<IPartConnection<IMixerStrip>>(m_Pan, &QDial::valueChanged, this,
                                                                           &IMixerStrip::panChanged));
    m_Connections.push_back(std::make_unique<IPartConnection<IMixerStrip>>(m_Echo, &QCheckBox::clicked, this,
                                                                           &IMixerStrip::echoSelected));
}

IMixerStrip::~IMixerStrip()
{
    m_Connections.clear();
}

QWidget* IMixerStrip::knobWithCaption(QDial* knob, const QString& caption)
{
    // The knob's value under it, as the knob shows it while it is turned.
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    knob->setParent(box);
    column->addWidget(knob);
    auto* value = new QLabel(caption, box);
    value->setObjectName(knob->objectName() + QStringLiteral("Value"));
    value->setFont(windowFont(QStringLiteral("WarpSans"), 8));
    value->setAlignment(Qt::AlignHCenter);
    paintGreenOnBlack(value);
    column->addWidget(value);
    const QString name = caption.section(QLatin1Char(' '), 0, 0);
    connect(knob, &QDial::sliderMoved, value,
            [value, name](int position) { value->setText(name + QStringLiteral(" %1").arg(position)); });
    connect(knob, &QDial::valueChanged, value,
            [value, name](int position) { value->setText(name + QStringLiteral(" %1").arg(position)); });
    box->setLayout(column);
    return box;
}

const IMidiTrack* IMixerStrip::drivenTrack() const
{
    if (m_Song == nullptr)
        return nullptr;
    const SongTracks& tracks = m_Song->tracks();
    const std::size_t count = tracks.numberOfElements();
    if (m_Number < 1)
        return nullptr;
    const std::size_t number = static_cast<std::size_t>(m_Number);
    const std::size_t position = count > 1 ? number + 1 : number;
    if (position > count)
        return nullptr;
    return tracks.elementAtPosition(position);
}

void IMixerStrip::volumeChanged()
{
    const int value = m_Volume->value();
    // The grid's row follows the song's notice of the change.
    if (const IMidiTrack* track = drivenTrack(); track != nullptr && track->volume() != value) {
        m_Song->editWhilePlaying(
            [&](SongWriter& song) {
                song.playSettings(*track).setVolume(value);
                return true;
            },
            m_View);
    }
    if (m_Bar != nullptr && m_Bar->level() != value) {
        m_Bar->setLevel(value);
        m_Bar->repaint();
    }
}

void IMixerStrip::panChanged()
{
    const IMidiTrack* track = drivenTrack();
    if (track == nullptr || m_Midi == nullptr)
        return;
    // The pan goes out at once and is kept nowhere: playback does not send it again.
    if (auto message = livemidi::controlChange(m_Midi->instanceForPort(track->port()), track->channel(),
                                               panController, m_Pan->value()))
        livemidi::sendNow(m_Midi, *message);
}

void IMixerStrip::echoSelected()
{
    const IMidiTrack* track = drivenTrack();
    if (track == nullptr)
        return;
    const int echo = m_Echo->isChecked() ? 1 : 0;
    m_Song->editWhilePlaying(
        [&](SongWriter& song) {
            song.playSettings(*track).setEcho(echo);
            return true;
        },
        m_View);
}
