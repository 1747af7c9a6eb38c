/*
 * Builds the voice panel above the wave bank: a volume slider per channel and, for each, a canvas
 * with loop and reverse boxes, loop start and end spins, a panning dial and a frequency spin, plus
 * Stop and Play. attach gives it the right and left voices of one wave window, unlocks the
 * controls and fills them from the voices and the library. detach runs when that window is
 * destroyed; it returns every control to its empty state and locks it again. Each control's change
 * runs a setter for its channel through an IWavePanelConnection, and every setter does nothing
 * until a voice is attached. Whenever the panel itself sets a control, it does so under
 * QSignalBlocker, so showing a value never sends it back to a voice.
 */
#include "audio/IWavePanel.h"

#include "audio/IWaveDisplay.h"
#include "audio/IWaveWindow.h"
#include "model/WaveShape.h"
#include "platform/IException.h"
#include "platform/audiolib/AudioLibrary.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/INumericSpinButton.h"

#include <QCheckBox>
#include <QDial>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

// One control's notification to one action on one channel, inside a handler that drops the
// library's exceptions.
class IWavePanel::IWavePanelConnection : public QObject
{
  public:
    using Action = void (IWavePanel::*)(Channel);

    // Templated on the source, so one class links sliders, dials, spins, boxes and buttons. The
    // notification's arguments are dropped, and the setter reads the control's current state
    // itself.
    template <class Source, class Notification>
    IWavePanelConnection(Source* source, Notification notification, IWavePanel* panel, Action action,
                         Channel channel)
    {
        m_Link = connect(source, notification, this, [panel, action, channel] {
            try {
                (panel->*action)(channel);
            } catch (const IException&) {
            }
        });
    }
    // Disconnects on destruction, so clearing m_Connections cuts every link.
    ~IWavePanelConnection() override { disconnect(m_Link); }

  private:
    QMetaObject::Connection m_Link;
};

namespace
{

const QColor yellow(255, 255, 0);
const QColor red(255, 0, 0);
const QColor pink(255, 0, 255);
const QColor cyan(0, 255, 255);

// A default-constructed QColor is invalid, so a call without a background changes only the text
// colours and leaves the background unfilled.
void setColors(QWidget* widget, const QColor& text, const QColor& background = QColor())
{
    QPalette colors = widget->palette();
    colors.setColor(QPalette::WindowText, text);
    colors.setColor(QPalette::Text, text);
    colors.setColor(QPalette::ButtonText, text);
    if (background.isValid()) {
        colors.setColor(QPalette::Window, background);
        colors.setColor(QPalette::Base, background);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(colors);
}

QLabel* label(const QString& text, unsigned long id, const QColor& color, Qt::Alignment align,
              QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    setObjectId(l, id);
    l->setAlignment(align);
    setColors(l, color);
    return l;
}

// The voice or the wave takes a spin's value as soon as the spin takes it, and no Ok follows: a
// number typed outside the range is told (on `owner`) as the spin takes it.
QSpinBox* spin(unsigned long id, int low, int value, QWidget* parent, QWidget* owner)
{
    auto* s = new INumericSpinButton(parent);
    s->tellRefusalsWhenTaken(owner);
    setObjectId(s, id);
    // Every spin gets the same upper limit; callers narrow the range afterwards where a wave's
    // length sets it.
    s->setRange(low, IWavePanel::spinMaximum);
    s->setValue(value);
    s->setAlignment(Qt::AlignRight);
    setColors(s, yellow, Qt::black);
    QPalette arrows = s->palette();
    arrows.setColor(QPalette::Button, QColor(64, 64, 64));
    s->setPalette(arrows);
    return s;
}

// The two buttons' faces: a red square (Stop) and a green triangle (Play).
QIcon buttonFace(bool play)
{
    // Drawn at run time on a transparent 14 by 14 pixmap, so only the shape shows on the button.
    QPixmap face(14, 14);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (play) {
        painter.setBrush(QColor(0, 200, 0));
        painter.drawPolygon(QPolygon({QPoint(2, 1), QPoint(13, 7), QPoint(2, 13)}));
    } else {
        painter.setBrush(QColor(220, 0, 0));
        painter.drawRect(2, 2, 10, 10);
    }
    return QIcon(face);
}

std::uint32_t sampleCount(const IWaveVoice* v)
{
    // Returns 0 both for no voice and for a voice without a wave, so the loop spins' range then
    // shrinks to 0 to 0.
    return v != nullptr && v->hasWave() ? v->wave->sampleCount() : 0;
}

} // namespace

IWavePanel::IWavePanel(unsigned long id, QWidget* parent, QWidget* owner, int screenWidth)
    : QWidget(parent != nullptr ? parent : owner), m_Id(id)
{
    setObjectId(this, id);
    setFont(QFont(QStringLiteral("Helvetica"), 8));
    setColors(this, yellow, Qt::black);

    auto* cells = new QGridLayout(this);
    cells->setContentsMargins(4, 4, 4, 4);
    // Indexed by Channel: the loop below runs from right to left, and with two entries right must
    // be 0 and left 1.
    const unsigned long volumeIds[2] = {id + rightVolumeOffset, id + leftVolumeOffset};
    for (int c = right; c <= left; ++c) {
        auto* slider = new QSlider(Qt::Vertical, this);
        setObjectId(slider, volumeIds[c]);
        slider->setRange(0, IAudioLibrary::maxVolume);
        // Sliders start at 0 and stay there until fill reads a voice's volume.
        slider->setValue(0);
        slider->setTickPosition(QSlider::TicksRight);
        slider->setTickInterval(8);
        slider->setMinimumSize(51, 100);
        m_Controls[static_cast<std::size_t>(c)].volume = slider;
    }
    QLabel* leftVolume =
        label(QStringLiteral("Volume"), id + leftVolumeLabelOffset, yellow, Qt::AlignCenter, this);
    QLabel* rightVolume =
        label(QStringLiteral("Volume"), id + rightVolumeLabelOffset, yellow, Qt::AlignCenter, this);
    leftVolume->setMinimumSize(51, 17);
    rightVolume->setMinimumSize(51, 17);

    QWidget* leftCanvas = makeChannel(id + leftCanvasOffset, m_Controls[left], screenWidth);
    QWidget* rightCanvas = makeChannel(id + rightCanvasOffset, m_Controls[right], screenWidth);
    // The left canvas is taller on screens wider than 800 pixels: 211 instead of 189.
    leftCanvas->setMinimumSize(179, screenWidth > 800 ? 211 : 189);
    rightCanvas->setMinimumSize(180, 186);

    auto* buttons = new QWidget(this);
    setObjectId(buttons, id + buttonCanvasOffset);
    buttons->setMinimumSize(68, 21);
    buttons->setMaximumWidth(96);
    auto* buttonCells = new QHBoxLayout(buttons);
    buttonCells->setContentsMargins(0, 0, 0, 0);
    m_Stop = new QPushButton(buttonFace(false), QString(), buttons);
    setObjectId(m_Stop, id + stopOffset);
    m_Stop->setToolTip(QString());
    m_Play = new QPushButton(buttonFace(true), QString(), buttons);
    setObjectId(m_Play, id + playOffset);
    for (QPushButton* b : {m_Stop, m_Play})
        b->setMinimumSize(18, 16);
    buttonCells->addWidget(m_Stop);
    buttonCells->addStretch(1);
    buttonCells->addWidget(m_Play);

    // Grid columns: left slider 1, left canvas 3, right canvas 8, right slider 10. The buttons
    // span columns 4 to 7 under the canvases, and columns 4 and 5 take the spare width.
    cells->addWidget(label(QStringLiteral("Left"), id + leftHeadingOffset, pink, Qt::AlignCenter, this), 0,
                     3);
    cells->addWidget(label(QStringLiteral("Right"), id + rightHeadingOffset, pink, Qt::AlignCenter, this), 0,
                     8);
    cells->addWidget(m_Controls[left].volume, 1, 1, 2, 1, Qt::AlignHCenter);
    cells->addWidget(leftVolume, 3, 1);
    cells->addWidget(leftCanvas, 1, 3, 4, 1);
    cells->addWidget(rightCanvas, 1, 8, 4, 1);
    cells->addWidget(m_Controls[right].volume, 1, 10, 2, 1, Qt::AlignHCenter);
    cells->addWidget(rightVolume, 3, 10);
    cells->addWidget(buttons, 4, 4, 1, 4, Qt::AlignHCenter | Qt::AlignBottom);
    cells->setColumnStretch(4, 1);
    cells->setColumnStretch(5, 1);
}

IWavePanel::~IWavePanel()
{
    m_Connections.clear();
}

QWidget* IWavePanel::makeChannel(unsigned long canvasId, Controls& c, int /*screenWidth*/)
{
    auto* canvas = new QWidget(this);
    setObjectId(canvas, canvasId);
    setColors(canvas, yellow, Qt::black);
    // Each channel's controls take ids at fixed offsets from one past its canvas's id.
    const unsigned long first = canvasId + 1;
    auto* cells = new QGridLayout(canvas);
    cells->setContentsMargins(2, 2, 2, 2);

    auto* effects = new QGroupBox(QStringLiteral("Effects"), canvas);
    setObjectId(effects, first + groupOffset);
    setColors(effects, yellow);
    effects->setMinimumSize(142, 89);
    auto* effectCells = new QGridLayout(effects);
    c.loop = new QCheckBox(QStringLiteral("Loop"), effects);
    setObjectId(c.loop, first + loopOffset);
    c.reverse = new QCheckBox(QStringLiteral("Reverse"), effects);
    setObjectId(c.reverse, first + reverseOffset);
    for (QCheckBox* box : {c.loop, c.reverse}) {
        setColors(box, cyan);
        // The box itself is drawn in the base colour with a frame a shade darker than the window
        // colour: on the black canvas both would be black and an unticked box would not show.
        // A white box with a black tick shows ticked or not; the label stays cyan.
        QPalette boxColors = box->palette();
        boxColors.setColor(QPalette::Base, Qt::white);
        boxColors.setColor(QPalette::Text, Qt::black);
        boxColors.setColor(QPalette::Window, QColor(160, 160, 160));
        box->setPalette(boxColors);
    }
    QLabel* startLabel = label(QStringLiteral("Start"), first + startLabelOffset, yellow,
                               Qt::AlignLeft | Qt::AlignVCenter, effects);
    QLabel* endLabel = label(QStringLiteral("End"), first + endLabelOffset, yellow,
                             Qt::AlignLeft | Qt::AlignVCenter, effects);
    startLabel->setMinimumSize(34, 18);
    endLabel->setMinimumSize(27, 21);
    // Both loop spins get the range 0 to spinMaximum here, until fill narrows it to the wave's
    // sample count.
    c.start = spin(first + startOffset, 0, 0, effects, this);
    c.end = spin(first + endOffset, 0, 0, effects, this);
    for (QSpinBox* s : {c.start, c.end}) {
        s->setMinimumSize(64, 17);
        // Disabled until Loop is ticked; fill and setLoop enable them together with the box.
        s->setEnabled(false);
        // A loop point is taken when it has been typed in full (Enter or leaving the field), not
        // at every digit: the digits on the way would be loop points of their own.
        s->setKeyboardTracking(false);
    }
    effectCells->addWidget(c.loop, 0, 0, 1, 2);
    effectCells->addWidget(startLabel, 1, 0);
    effectCells->addWidget(c.start, 1, 1);
    effectCells->addWidget(endLabel, 2, 0);
    effectCells->addWidget(c.end, 2, 1);
    effectCells->addWidget(c.reverse, 3, 0, 1, 2);

    c.panning = new QDial(canvas);
    setObjectId(c.panning, first + panningOffset);
    c.panning->setRange(0, IAudioLibrary::maxPanning);
    c.panning->setValue(IAudioLibrary::centrePanning);
    c.panning->setNotchesVisible(true);
    c.panning->setMinimumSize(64, 53);
    // Made with a floor of 1, which showNoVoice lowers to 0 at once; attach raises it back to 1.
    c.frequency = spin(first + frequencyOffset, 1, 1, canvas, this);
    c.frequency->setMinimumSize(63, 24);
    // As with the loop points, a typed frequency is taken only when complete; otherwise each
    // partial number would be set on the voice.
    c.frequency->setKeyboardTracking(false);
    c.panningValue = label(QString(), first + panningValueOffset, red, Qt::AlignCenter, canvas);
    c.panningValue->setMinimumSize(41, 15);
    c.frequencyValue = label(QString(), first + frequencyValueOffset, red, Qt::AlignCenter, canvas);
    c.frequencyValue->setMinimumSize(49, 17);
    QLabel* panningLabel =
        label(QStringLiteral("Panning"), first + panningLabelOffset, yellow, Qt::AlignCenter, canvas);
    QLabel* frequencyLabel =
        label(QStringLiteral("Frequency"), first + frequencyLabelOffset, yellow, Qt::AlignCenter, canvas);

    cells->addWidget(effects, 0, 0, 1, 2);
    cells->addWidget(c.panning, 1, 0);
    cells->addWidget(c.frequency, 1, 1, Qt::AlignVCenter);
    cells->addWidget(panningLabel, 2, 0);
    cells->addWidget(frequencyLabel, 2, 1);
    cells->addWidget(c.panningValue, 3, 0);
    cells->addWidget(c.frequencyValue, 3, 1);
    c.canvas = canvas;
    // The canvas starts out showing no voice, matching a panel that nothing is attached to.
    showNoVoice(c);
    return canvas;
}

void IWavePanel::showNoVoice(Controls& c)
{
    // Without a wave there is no frequency or panning to show: the spin and the values are blank
    // (the spin's 0 is never handed to a voice, which refuses it).
    const QSignalBlocker block(c.frequency);
    // Lowering the floor to 0 makes 0 the minimum, and a spin at its minimum shows its special
    // text, here a blank.
    c.frequency->setRange(0, spinMaximum);
    c.frequency->setSpecialValueText(QStringLiteral(" "));
    c.frequency->setValue(0);
    c.frequencyValue->clear();
    c.panningValue->clear();
}

IWavePanel& IWavePanel::initializePart()
{
    makeConnections();
    emit ready();
    return *this;
}

void IWavePanel::makeConnections()
{
    // Cleared first, so a second call replaces the links instead of doubling them. The connections
    // are owned here, and each one disconnects as it goes.
    m_Connections.clear();
    auto link = [this](auto* source, auto notification, IWavePanelConnection::Action action,
                       Channel channel) {
        m_Connections.push_back(
            std::make_unique<IWavePanelConnection>(source, notification, this, action, channel));
    };
    for (Channel c : {right, left}) {
        Controls& k = m_Controls[c];
        link(k.volume, &QSlider::valueChanged, &IWavePanel::setVolume, c);
        link(k.panning, &QDial::valueChanged, &IWavePanel::setPanning, c);
        link(k.frequency, &QSpinBox::valueChanged, &IWavePanel::setFrequency, c);
        link(k.start, &QSpinBox::valueChanged, &IWavePanel::setLoopStart, c);
        link(k.end, &QSpinBox::valueChanged, &IWavePanel::setLoopEnd, c);
        link(k.loop, &QCheckBox::clicked, &IWavePanel::setLoop, c);
        link(k.reverse, &QCheckBox::clicked, &IWavePanel::setReverse, c);
    }
    link(m_Play, &QPushButton::clicked, &IWavePanel::playBoth, right);
    link(m_Stop, &QPushButton::clicked, &IWavePanel::stopBoth, right);
}

void IWavePanel::attach(IWaveVoice* rightVoice, IWaveVoice* leftVoice)
{
    // Stored in Channel order, right at 0 and left at 1.
    m_Voices = {rightVoice, leftVoice};
    for (Controls& c : m_Controls) {
        // No frequency is no playing: the voices refuse 0, so the spin starts at 1.
        const QSignalBlocker block(c.frequency);
        // Blocked because raising the floor from 0 to 1 moves the value. Without the blocker, that
        // 1 would be sent to a voice before fill has read the real frequency.
        c.frequency->setSpecialValueText(QString());
        c.frequency->setRange(1, spinMaximum);
    }
    enableControls(true);
    fill(right);
    fill(left);
    // Set last: from here on, each setter passes its control's changes to the attached voices.
    m_Attached = 1;
}

void IWavePanel::fill(Channel channel)
{
    Controls& c = m_Controls[channel];
    IWaveVoice* v = voice(channel);
    // Filling shows the voice as it is: no control may hand a value back to it meanwhile.
    const QSignalBlocker blocks[] = {QSignalBlocker(c.volume),    QSignalBlocker(c.panning),
                                     QSignalBlocker(c.frequency), QSignalBlocker(c.start),
                                     QSignalBlocker(c.end),       QSignalBlocker(c.loop),
                                     QSignalBlocker(c.reverse)};
    // The loop spins' range is the wave's sample count, capped at spinMaximum because the spin
    // holds an int; the loop points are capped the same way.
    const int count = static_cast<int>(std::min<std::uint32_t>(sampleCount(v), spinMaximum));
    c.start->setRange(0, count);
    c.end->setRange(0, count);
    if (v != nullptr && v->hasWave()) {
        c.start->setValue(static_cast<int>(std::min<std::uint32_t>(v->wave->loopStart, spinMaximum)));
        c.end->setValue(static_cast<int>(std::min<std::uint32_t>(v->wave->loopEnd, spinMaximum)));
    }
    IAudioLibrary& library = audioLibrary();
    if (v != nullptr && v->hasVoice()) {
        int value = 0;
        // Each reading is applied only when the library answers AudioOk. Otherwise the control
        // keeps what it showed, and voiceStatus holds the last answer.
        if ((v->voiceStatus = library.volume(v->voice, &value)) == AudioOk)
            c.volume->setValue(value);
        if ((v->voiceStatus = library.frequency(v->voice, &value)) == AudioOk) {
            c.frequency->setValue(value);
            c.frequencyValue->setText(QString::number(value));
        }
        if ((v->voiceStatus = library.panning(v->voice, &value)) == AudioOk) {
            c.panning->setValue(value);
            c.panningValue->setText(QString::number(value));
        }
    }
    // The boxes and the spins' enabled state come from the voice's own fields, not from the
    // library.
    const bool looping = v != nullptr && v->looping == 1;
    c.reverse->setChecked(v != nullptr && v->reversed == 1);
    c.loop->setChecked(looping);
    c.start->setEnabled(looping);
    c.end->setEnabled(looping);
}

void IWavePanel::setWaveWindow(IWaveWindow* window)
{
    // The earlier window's destroyed link is cut, so closing a window no longer shown in the panel
    // does not detach the current one.
    if (m_WaveWindow != nullptr)
        disconnect(m_WaveWindow, &QObject::destroyed, this, nullptr);
    m_WaveWindow = window;
    if (window != nullptr)
        connect(window, &QObject::destroyed, this, [this] { detach(); });
}

void IWavePanel::detach()
{
    // The closed window took its voices with it: nothing of that wave stays on show, not a tick,
    // a loop point or a slider's place. The controls go back to how the panel first showed them.
    m_Attached = 0;
    m_Voices = {nullptr, nullptr};
    m_WaveWindow = nullptr;
    for (Controls& c : m_Controls) {
        const QSignalBlocker blocks[] = {QSignalBlocker(c.volume), QSignalBlocker(c.panning),
                                         QSignalBlocker(c.start),  QSignalBlocker(c.end),
                                         QSignalBlocker(c.loop),   QSignalBlocker(c.reverse)};
        // Volume 0 and centre panning are the values the constructor gave.
        c.volume->setValue(0);
        c.panning->setValue(IAudioLibrary::centrePanning);
        c.loop->setChecked(false);
        c.reverse->setChecked(false);
        for (QSpinBox* point : {c.start, c.end}) {
            // The loop spins' range widens back to the full range that makeChannel gave them.
            point->setRange(0, spinMaximum);
            point->setValue(0);
            point->setEnabled(false);
        }
        // showNoVoice blocks the frequency spin itself, which the blockers above leave out.
        showNoVoice(c);
    }
    enableControls(false);
}

void IWavePanel::enableControls(bool enabled)
{
    for (Controls& c : m_Controls) {
        c.volume->setEnabled(enabled);
        // Disabling the canvas disables every control on it, so only the sliders, which sit
        // outside the canvases, and the two buttons need their own calls.
        c.canvas->setEnabled(enabled);
    }
    m_Play->setEnabled(enabled);
    m_Stop->setEnabled(enabled);
}

void IWavePanel::setVolume(Channel channel)
{
    IWaveVoice* v = voice(channel);
    // Until attach sets m_Attached, or after detach clears it, a moved control changes nothing.
    if (m_Attached == 0 || v == nullptr)
        return;
    v->setVolume(m_Controls[channel].volume->value());
}

void IWavePanel::setPanning(Channel channel)
{
    IWaveVoice* v = voice(channel);
    if (m_Attached == 0 || v == nullptr)
        return;
    const int value = m_Controls[channel].panning->value();
    v->setPanning(value);
    // The red readout under the dial shows only values that were sent to the voice.
    m_Controls[channel].panningValue->setText(QString::number(value));
}

void IWavePanel::setFrequency(Channel channel)
{
    IWaveVoice* v = voice(channel);
    if (m_Attached == 0 || v == nullptr)
        return;
    const int value = m_Controls[channel].frequency->value();
    v->setFrequency(value);
    m_Controls[channel].frequencyValue->setText(QString::number(value));
}

void IWavePanel::refuseLoopPoint(QSpinBox* spin, int kept, const QString& why)
{
    {
        const QSignalBlocker block(spin);
        // The spin goes back with its signals blocked, so restoring the old point does not run the
        // setter again.
        spin->setValue(kept);
    }
    // Told once the key or focus event that took the number is over, as a number out of the spin's
    // range is; a spin gone meanwhile tells nothing.
    QMetaObject::invokeMethod(
        spin,
        [this, spin, why] {
            showMessageBox(this, QStringLiteral("Invalid number"), why, IMessageBoxKind::error);
            spin->setFocus();
            spin->selectAll();
        },
        Qt::QueuedConnection);
}

void IWavePanel::setLoopStart(Channel channel)
{
    IWaveVoice* v = voice(channel);
    if (m_Attached == 0 || v == nullptr)
        return;
    QSpinBox* spin = m_Controls[channel].start;
    // A loop start is checked and stored only while the voice loops; otherwise the voice is just
    // attached again.
    if (v->hasWave() && v->looping == 1) {
        const auto value = static_cast<std::uint32_t>(spin->value());
        // loopPointsValid gets the new start, the kept end and the wave's length. A refused value
        // returns before anything is stored, so the wave and the voice stay as they were.
        if (!loopPointsValid(value, v->wave->loopEnd, v->wave->sampleCount())) {
            // A loop must start before it ends: the spin goes back to the wave's start.
            refuseLoopPoint(
                spin, static_cast<int>(v->wave->loopStart),
                QStringLiteral("The loop start must be before the loop end (%1)").arg(v->wave->loopEnd));
            return;
        }
        v->wave->loopStart = value;
    }
    // Reached after every accepted change, and also when the voice does not loop.
    v->attach();
}

void IWavePanel::setLoopEnd(Channel channel)
{
    IWaveVoice* v = voice(channel);
    if (m_Attached == 0 || v == nullptr)
        return;
    QSpinBox* spin = m_Controls[channel].end;
    if (v->hasWave() && v->looping == 1) {
        const auto value = static_cast<std::uint32_t>(spin->value());
        // Mirror of setLoopStart: the kept start and the new end are checked, and a refusal
        // restores the wave's loop end in the spin.
        if (!loopPointsValid(v->wave->loopStart, value, v->wave->sampleCount())) {
            refuseLoopPoint(
                spin, static_cast<int>(v->wave->loopEnd),
                QStringLiteral("The loop end must be after the loop start (%1)").arg(v->wave->loopStart));
            return;
        }
        v->wave->loopEnd = value;
    }
    v->attach();
}

void IWavePanel::setLoop(Channel channel)
{
    IWaveVoice* v = voice(channel);
    if (m_Attached == 0 || v == nullptr)
        return;
    Controls& c = m_Controls[channel];
    // The box's state after the click decides. Flags and looping are changed together, so the
    // wave's loop flag and the voice's looping field agree.
    const bool checked = c.loop->isChecked();
    if (v->hasWave()) {
        if (checked && v->looping == 0) {
            v->wave->flags = static_cast<std::uint16_t>(v->wave->flags | WaveData::loopFlag);
            v->looping = 1;
        } else if (v->looping == 1) {
            v->wave->flags = static_cast<std::uint16_t>(v->wave->flags & ~WaveData::loopFlag);
            v->looping = 0;
        }
    }
    // A wave that loops after the click loops over all of it: a wave of 5000 samples gets start 0
    // and end 5000. The spins show the same values under blockers, so they do not send them back.
    if (checked && v->hasWave() && v->looping == 1) {
        v->wave->loopStart = 0;
        v->wave->loopEnd = v->wave->sampleCount();
        const QSignalBlocker startBlock(c.start);
        const QSignalBlocker endBlock(c.end);
        c.start->setValue(0);
        c.end->setValue(static_cast<int>(std::min<std::uint32_t>(v->wave->sampleCount(), spinMaximum)));
    }
    // The box alone decides whether the spins are enabled, even when there is no wave.
    c.start->setEnabled(checked);
    c.end->setEnabled(checked);
    v->attach();
}

void IWavePanel::setReverse(Channel channel)
{
    IWaveVoice* v = voice(channel);
    if (m_Attached == 0 || v == nullptr)
        return;
    const bool checked = m_Controls[channel].reverse->isChecked();
    if (v->hasWave()) {
        if (checked && v->reversed == 0) {
            v->wave->flags = static_cast<std::uint16_t>(v->wave->flags | WaveData::reverseFlag);
            v->reversed = 1;
        } else if (v->reversed == 1) {
            v->wave->flags = static_cast<std::uint16_t>(v->wave->flags & ~WaveData::reverseFlag);
            v->reversed = 0;
        }
        // The samples buffer and every buffer in channels are reversed alike, so the strip, which
        // draws from channels, shows the same order as the samples.
        reverseWaveTail(v->wave->samples);
        for (auto& samples : v->wave->channels)
            reverseWaveTail(samples);
    }
    v->attach();
    // Picks the display of the same channel in the panel's wave window; its kept drawing is marked
    // out of date and repainted.
    if (m_WaveWindow != nullptr) {
        IWaveDisplay* display = channel == right ? m_WaveWindow->rightDisplay() : m_WaveWindow->leftDisplay();
        display->setRedraw();
        display->update();
    }
}

void IWavePanel::play()
{
    if (m_Attached == 0)
        return;
    IAudioLibrary& library = audioLibrary();
    // Every voice is rewound before any starts, so the two channels start one right after the
    // other.
    for (IWaveVoice* v : {voice(right), voice(left)})
        if (v != nullptr && v->hasVoice())
            v->voiceStatus = library.setPosition(v->voice, 0);
    for (IWaveVoice* v : {voice(right), voice(left)})
        if (v != nullptr && v->hasVoice())
            v->voiceStatus = library.start(v->voice);
}

void IWavePanel::stop()
{
    if (m_Attached == 0)
        return;
    for (IWaveVoice* v : {voice(right), voice(left)})
        if (v != nullptr)
            v->stop();
}
