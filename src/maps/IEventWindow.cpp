/*
 * Builds the dialog that adds or edits one channel event of a track and writes it back through the
 * song editor. The constructor takes either a copy of the event at the given index (time made
 * absolute) or a template for the chosen type, sorts it into one of seven kinds and shows only the
 * fields that kind uses. setTime fills in bar, beat and tick and records them, so applyChanges can
 * tell whether the time was touched. OK runs applyChanges, which builds the new bytes and places
 * the event in one song edit; the dialog closes with 1 only if that edit placed something.
 */
#include "maps/IEventWindow.h"

#include "model/IMidiTrack.h"
#include "model/MidiUtil.h"
#include "model/MusicalTime.h"
#include "platform/IException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IPartConnection.h"
#include "services/ISongEditor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <utility>

namespace
{

// Maps a status byte's high nibble to the dialog's kind: note on 0, aftertouch 1, controller 2,
// pitch bend 3, program 4, channel pressure 5. Anything else, note off and a 0 passed for
// non-channel events included, is 6.
char typeOfStatus(unsigned char status)
{
    switch (status & 0xF0) {
    case 0x90:
        return 0;
    case 0xA0:
        return 1;
    case 0xB0:
        return 2;
    case 0xE0:
        return 3;
    case 0xC0:
        return 4;
    case 0xD0:
        return 5;
    default:
        return 6;
    }
}

// Starting bytes for a new event of each kind, all on the first channel (low nibble 0); any kind
// not listed, 0 included, gets a note on.
CEvent templateOf(char eventType)
{
    switch (eventType) {
    case 1:
        return CEvent(0, CEvent::Channel, {0xA0, 0x40, 0x40});
    case 2:
        return CEvent(0, CEvent::Channel, {0xB0, 0x40, 0x40});
    case 3:
        return CEvent(0, CEvent::Channel, {0xE0, 0x00, 0x40});
    case 4:
        return CEvent(0, CEvent::Channel, {0xC0, 0x40});
    case 5:
        return CEvent(0, CEvent::Channel, {0xD0, 0x40});
    default:
        return CEvent(0, CEvent::Channel, {0x90, 0x40, 0x40});
    }
}

} // namespace

class IEventWindow::IEventWindowConnection : public IActionConnection
{
  public:
    using IActionConnection::IActionConnection;
};

IRectangle IEventWindow::defaultFramingSpec()
{
    return IRectangle::fromSize(170, desktop::height() - 312, 261, 225);
}

Qt::WindowFlags IEventWindow::defaultStyle()
{
    return buttonDialogStyle();
}

QString IEventWindow::defaultTitle()
{
    return QStringLiteral("Event");
}

// m_Division falls back to 480 ticks per beat when there is no track, so the tick ranges still
// have a bound.
IEventWindow::IEventWindow(unsigned long id, QWidget* parent, QWidget* owner, ISongEditor& song,
                           const IMidiTrack* track, int index, int screenWidth, bool edit, char eventType,
                           const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Song(song), m_Track(track), m_Index(index),
      m_Edit(edit), m_EventType(eventType), m_Division(track != nullptr ? track->division() : 480)
{
    setUpFrame(this, id, title, QStringLiteral("WarpSans"));
    auto* grid = new QGridLayout(this);
    auto label = [&](const QString& text, int offset) {
        auto* widget = new QLabel(text, this);
        setObjectId(widget, id + static_cast<unsigned long>(offset));
        return widget;
    };
    auto spin = [&](int offset, int low, int high) {
        auto* widget = new INumericSpinButton(this);
        setObjectId(widget, id + static_cast<unsigned long>(offset));
        widget->setRange(low, high);
        return widget;
    };
    // Bar and beat count from 1: a 0 would put the event before the start of the track.
    m_Bar = spin(barOffset, 1, 999);
    m_Beat = spin(beatOffset, 1, 4);
    m_Beat->setMinimumSize(50, 21);
    // Only a first bound: fitBeatRange narrows it to the ticks of one beat of the meter in force.
    m_Tick = spin(tickOffset, 0, m_Division);
    m_Channel = spin(channelOffset, 1, 16);
    m_Note = new QComboBox(this);
    setObjectId(m_Note, id + noteOffset);
    for (int note = 0; note < 128; ++note)
        m_Note->addItem(QString::fromStdString(noteName(note)));
    m_Value = spin(valueOffset, 0, 127);
    m_Value->hide();
    m_Velocity = spin(velocityOffset, 0, 127);
    m_DurationBeats = spin(durationBeatsOffset, 0, 999);
    m_DurationTicks = spin(durationTicksOffset, 0, m_Division);
    m_KindLabel = label(QStringLiteral("Note"), kindLabelOffset);
    m_VelocityLabel = label(QStringLiteral("Velocity"), velocityLabelOffset);
    m_DurationLabel = label(QStringLiteral("Duration"), durationLabelOffset);

    grid->addWidget(label(QStringLiteral("Channel"), channelLabelOffset), 0, 0);
    grid->addWidget(m_Channel, 0, 1);
    grid->addWidget(label(QStringLiteral("Time"), timeLabelOffset), 1, 0);
    auto* time = new QHBoxLayout;
    time->addWidget(m_Bar);
    time->addWidget(label(QStringLiteral(":"), 12));
    time->addWidget(m_Beat);
    time->addWidget(label(QStringLiteral(":"), 13));
    time->addWidget(m_Tick);
    grid->addLayout(time, 1, 1, 1, 3);
    grid->addWidget(m_KindLabel, 2, 0);
    grid->addWidget(m_Note, 2, 1);
    // Shares the note box's cell; useValue hides the note box and shows this one for kinds that
    // take a plain number.
    grid->addWidget(m_Value, 2, 1);
    grid->addWidget(m_VelocityLabel, 3, 0);
    grid->addWidget(m_Velocity, 3, 1);
    grid->addWidget(m_DurationLabel, 4, 0);
    auto* duration = new QHBoxLayout;
    duration->addWidget(m_DurationBeats);
    duration->addWidget(label(QStringLiteral(":"), 15));
    duration->addWidget(m_DurationTicks);
    grid->addLayout(duration, 4, 1, 1, 3);

    const DialogButtonRow row =
        makeDialogButtonRow(this, {id + buttonCanvasOffset, id + okOffset, id + cancelOffset}, {58, 28},
                            {.autoDefault = false, .boldFont = false});
    QWidget* buttons = row.canvas;
    buttons->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
    buttons->setMinimumSize(255, 50);
    m_Ok = row.ok;
    m_Cancel = row.cancel;
    grid->addWidget(buttons, 5, 0, 1, 4);

    // Only an index inside 1..eventCount is read; an edit outside it falls back to the template
    // and is refused later by applyChanges.
    if (m_Edit && m_Track != nullptr && m_Index >= 1 &&
        static_cast<std::size_t>(m_Index) <= m_Track->eventCount()) {
        m_Event = m_Track->events().elementAtPosition(static_cast<std::size_t>(m_Index));
        // The stored event carries its delta time; the dialog and the duration work in absolute
        // ticks.
        m_Event.setTime(static_cast<int>(absoluteTimeOf(*m_Track, static_cast<std::size_t>(m_Index))));
    } else {
        m_Event = templateOf(eventType);
    }
    // Bytes are read from position 1, which holds the status byte.
    const unsigned char status =
        m_Event.kind() == CEvent::Channel && m_Event.size() >= 1 ? m_Event.byteAt(1) : 0;
    m_EventType = typeOfStatus(status);
    // Positions past the event's size read as 0, so a short event leaves its missing fields at 0.
    const auto byte = [&](std::size_t position) {
        return position <= m_Event.size() ? m_Event.byteAt(position) : 0;
    };
    // The channel is the status byte's low nibble plus one, so 0x93 shows channel 4.
    if (m_EventType != 6)
        m_Channel->setValue((status & 0x0F) + 1);
    auto useValue = [&](int low, int high, int value) {
        m_Note->hide();
        m_Value->show();
        m_Value->setRange(low, high);
        m_Value->setValue(value);
    };
    auto noDuration = [&] {
        m_DurationLabel->setText(QString());
        m_DurationBeats->setEnabled(false);
        m_DurationTicks->setEnabled(false);
    };
    auto noVelocity = [&] {
        m_VelocityLabel->setText(QString());
        m_Velocity->setEnabled(false);
    };
    switch (m_EventType) {
    case 0:
        m_Note->setCurrentIndex(byte(2));
        m_Velocity->setValue(byte(3));
        // A new note keeps a zero duration; an edited one takes the distance to its note off. With
        // a division of 480 and 1000 ticks between them, that is 2 beats and 40 ticks.
        if (m_Edit && m_Track != nullptr) {
            if (const std::size_t off = findNoteOff(m_Track->events(), static_cast<std::size_t>(m_Index));
                off != 0) {
                const std::uint32_t length = absoluteTimeOf(*m_Track, off) - m_Event.utime();
                const auto division = static_cast<std::uint32_t>(std::max(m_Division, 1));
                // Raises the limit above 999 only when the existing note is longer, so its
                // duration is not clipped on display.
                m_DurationBeats->setMaximum(std::max<int>(999, static_cast<int>(length / division)));
                m_DurationBeats->setValue(static_cast<int>(length / division));
                m_DurationTicks->setValue(static_cast<int>(length % division));
            }
        }
        break;
    case 1:
        m_KindLabel->setText(QStringLiteral("Aftertouch"));
        m_Note->setCurrentIndex(byte(2));
        m_VelocityLabel->setText(QStringLiteral("Value"));
        m_Velocity->setValue(byte(3));
        noDuration();
        break;
    case 2:
        m_KindLabel->setText(QStringLiteral("Controller"));
        useValue(0, 127, byte(2));
        m_VelocityLabel->setText(QStringLiteral("Value"));
        m_Velocity->setValue(byte(3));
        noDuration();
        break;
    case 3:
        m_KindLabel->setText(QStringLiteral("Pitchbend"));
        // Fourteen bits, low byte first, centred on zero: the template's 0x00 and 0x40 give 0 +
        // 128 × 64 − 8192 = 0.
        useValue(-8192, 8191, byte(2) + 128 * byte(3) - 8192);
        noVelocity();
        noDuration();
        break;
    case 4:
        m_KindLabel->setText(QStringLiteral("Program"));
        useValue(0, 127, byte(2));
        noVelocity();
        noDuration();
        break;
    case 5:
        m_KindLabel->setText(QStringLiteral("Channel pressure"));
        useValue(0, 127, byte(2));
        noVelocity();
        noDuration();
        break;
    default:
        m_KindLabel->setText(QStringLiteral("Unknown"));
        // Kind 6 has no field the dialog can show, so channel and note stay frozen as loaded.
        m_Channel->setEnabled(false);
        m_Note->setEnabled(false);
        noVelocity();
        noDuration();
        break;
    }
    // Each bar may be under a different meter, so the beat and tick limits follow the bar.
    connect(m_Bar, &QSpinBox::valueChanged, this, [this] { fitBeatRange(); });
    fitBeatRange();
    IRectangle frame = rect;
    // On a wide screen the frame is set to a larger fixed size and moved up by its own height.
    if (screenWidth > 800)
        frame = IRectangle::fromSize(rect.left, rect.top - 245, 305, 245);
    desktop::placeFrame(this, frame);
}

IEventWindow::~IEventWindow() = default;

void IEventWindow::initializePart()
{
    makeConnections();
    emit ready();
}

void IEventWindow::makeConnections()
{
    // A refused apply leaves the dialog open so the entries can be corrected.
    m_Connections.push_back(std::make_unique<IEventWindowConnection>(m_Ok, [this] {
        if (applyChanges())
            done(1);
    }));
    m_Connections.push_back(std::make_unique<IEventWindowConnection>(m_Cancel, [this] { done(0); }));
}

const MeterMap& IEventWindow::meters() const
{
    // Without a track, the times are worked out against an empty meter map.
    static const MeterMap noMeters;
    return m_Track != nullptr ? m_Track->song().meterMap : noMeters;
}

void IEventWindow::fitBeatRange()
{
    // Beats and ticks of the meter in force at the bar.
    const Meter meter = meterAt(meters(), m_Bar->value());
    m_Beat->setMaximum(std::max(meter.numerator, 1));
    // Never below the current tick, so narrowing the range does not silently clamp a value already
    // shown.
    m_Tick->setMaximum(std::max(beatTicks(meter, m_Division) - 1, m_Tick->value()));
}

void IEventWindow::setTime(const QString& text)
{
    // Takes the list's "bar:beat:tick" time; text not split into exactly three parts is ignored,
    // and the fields keep their values.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return;
    m_Bar->setValue(parts[0].trimmed().toInt());
    // The bar goes first so the beat limit matches that bar's meter before the beat is set.
    fitBeatRange();
    m_Beat->setValue(parts[1].trimmed().toInt());
    // Widens the tick limit if needed so a time read from the track is shown as it is, not
    // clamped.
    m_Tick->setMaximum(std::max(m_Tick->maximum(), parts[2].trimmed().toInt()));
    m_Tick->setValue(parts[2].trimmed().toInt());
    // The shown time is what applyChanges compares against to tell whether the user moved the
    // event.
    m_ShownBar = m_Bar->value();
    m_ShownBeat = m_Beat->value();
    m_ShownTick = m_Tick->value();
}

bool IEventWindow::applyChanges()
{
    // Any spin entry out of its range is reported to the user and stops the apply.
    if (INumericSpinButton::tellFirstRefusedEntry(
            {m_Bar, m_Beat, m_Tick, m_Channel, m_Value, m_Velocity, m_DurationBeats, m_DurationTicks}, this))
        return false;
    // The track may have left the song while the dialog was open.
    if (m_Track == nullptr || !m_Song.tracks().contains(*m_Track))
        return false;
    const auto index = static_cast<std::size_t>(std::max(m_Index, 0));
    if (m_Edit && (index < 1 || index > m_Track->eventCount()))
        return false;
    // A note-on without a note-off of its key cannot be edited as a note.
    if (m_Edit && m_EventType == 0 && findNoteOff(m_Track->events(), index) == 0)
        return false;
    const bool timeUnchanged =
        m_Bar->value() == m_ShownBar && m_Beat->value() == m_ShownBeat && m_Tick->value() == m_ShownTick;
    CEvent event = m_Event;
    // An unmoved edited event keeps the exact absolute time copied from the track; otherwise the
    // time is worked out from bar, beat and tick through the meter map.
    if (!(m_Edit && timeUnchanged))
        event.setTime(static_cast<int>(
            tickOfPosition(meters(), m_Bar->value(), m_Beat->value(), m_Tick->value(), m_Division)));
    EventFields fields;
    fields.channel = m_Channel->value();
    fields.key = m_Note->currentIndex();
    fields.value = m_Value->value();
    fields.velocity = m_Velocity->value();
    fields.durationBeats = m_DurationBeats->value();
    fields.durationTicks = m_DurationTicks->value();
    setEventBytes(event, m_EventType, fields);
    bool placed = false;
    // placeEvent works on absolute times, so the track is made absolute before it; the callback's
    // result is whether anything was placed.
    m_Song.edit([&](SongWriter& writer) {
        IMidiTrack& track = writer.events(*m_Track);
        track.makeAbsolute();
        placed = placeEvent(track, index, m_Edit, event, m_EventType, fields) > 0;
        // Nothing was placed, nothing changed: the track goes back as it was.
        if (!placed)
            track.makeDelta();
        return placed;
    });
    return placed;
}
