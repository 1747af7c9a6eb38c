/*
 * Shows a mixer window with three parts. An echo panel edits the engine's echo parameters. A row
 * of volume bars shows track levels. A scrolling canvas holds one strip per track, excluding the
 * conductor track whenever the song has more than one track. Strips are made lazily: m_Strips
 * holds a null slot for each strip not made yet, and makeVisibleStrips fills the slots whose grid
 * cells come into sight on scroll, resize or show. Song notifications, attached at the end of the
 * constructor, resize the slot list and refresh the knobs, echo boxes and bars. The echo spins
 * write straight to the engine.
 */
#include "livetools/IMixer.h"

#include "livetools/IMixerStrip.h"
#include "livetools/IMixerVolumeBar.h"
#include "model/IMidiTrack.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/INumericSpinButton.h"
#include "services/IMidiPorts.h"
#include "services/ISongEditor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

namespace
{

// Child ids: the mixer's id plus these.
enum Offset : unsigned long {
    // Each volume bar takes two ids, starting at firstBarOffset: the bar itself and its number
    // label. With mixer id 1000, bar 3 is 1015 and its label is named "barNumber1016".
    clientOffset = 1,
    echoPanelOffset = 2,
    delayOffset = 3,
    highDamperOffset = 4,
    decayOffset = 5,
    enableOffset = 6,
    innerOffset = 7,
    barCanvasOffset = 8,
    viewPortOffset = 9,
    setCanvasOffset = 10,
    firstBarOffset = 11,
};

// Around the strips and between them on the canvas.
constexpr int canvasMargin = 2;
constexpr int stripSpacing = 2;

// Sets Base and Text as well as Window, so spin boxes' edit areas take the colours too.
void colour(QWidget* widget, const QColor& text, const QColor& background)
{
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::Base, background);
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::Text, text);
    widget->setPalette(colours);
}

QString childName(const char* name, unsigned long id)
{
    return QStringLiteral("%1%2").arg(QLatin1String(name)).arg(id);
}

} // namespace

IRectangle ITrackMixer::defaultFramingSpec()
{
    // 800 x 570 at the left edge, its top 26 pixels below the top of the desktop.
    return IRectangle::fromSize(1, desktop::height() - 26 - 570, 800, 570);
}

Qt::WindowFlags ITrackMixer::defaultStyle()
{
    return Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
           Qt::WindowCloseButtonHint;
}

QString ITrackMixer::defaultTitle()
{
    return QStringLiteral("Mixer");
}

// The owner, when given, becomes the Qt parent. song and engine may be null, in which case no
// strips follow tracks and the echo panel is disabled.
ITrackMixer::ITrackMixer(IMidiPorts* midi, unsigned long id, QWidget* parent, QWidget* owner,
                         ISongEditor* song, IEngineControl* engine, const IRectangle& rect,
                         Qt::WindowFlags style, const QString& title)
    : QMainWindow(owner != nullptr ? owner : parent, style | Qt::Window), m_Id(id), m_SongEditor(song),
      m_Midi(midi), m_Engine(engine)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("ITrackMixer"));
    const int screenWidth = desktop::width();
    // The grid is 5 strips wide on desktops up to 800 pixels wide and 6 on wider ones.
    m_Decks = screenWidth < 801 ? 5 : 6;

    m_Client = new QSplitter(Qt::Horizontal, this);
    m_Client->setObjectName(childName("client", id + clientOffset));
    buildEchoPanel();
    m_Inner = new QSplitter(Qt::Vertical, m_Client);
    m_Inner->setObjectName(childName("inner", id + innerOffset));
    buildBars();
    m_ViewPort = new QScrollArea(m_Inner);
    m_ViewPort->setObjectName(childName("viewPort", id + viewPortOffset));
    m_SetCanvas = new QWidget;
    m_SetCanvas->setObjectName(childName("setCanvas", id + setCanvasOffset));
    colour(m_SetCanvas, Qt::green, Qt::black);
    m_ViewPort->setWidget(m_SetCanvas);
    m_ViewPort->setWidgetResizable(true);
    // Resize and show events on the viewport, together with any scroll, are what trigger making
    // the strips that come into sight.
    m_ViewPort->viewport()->installEventFilter(this);
    for (QScrollBar* bar : {m_ViewPort->verticalScrollBar(), m_ViewPort->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { makeVisibleStrips(); });
    m_Inner->addWidget(m_BarCanvas);
    m_Inner->addWidget(m_ViewPort);
    m_Client->addWidget(m_EchoPanel);
    m_Client->addWidget(m_Inner);

    // Echo panel 14 % of the width, bars 15 % of the height.
    const int width = rect.isEmpty() ? 800 : rect.width();
    const int height = rect.isEmpty() ? 570 : rect.height();
    // Example: for an 800 x 570 frame, the echo panel gets 112 pixels and the rest 688, and the
    // bars get 85 pixels with 484 below them.
    m_Client->setSizes({width * 14 / 100, width * 86 / 100});
    m_Inner->setSizes({height * 15 / 100, height * 85 / 100});
    // Only the right pane and the strip area grow when the window is resized; the echo panel and
    // the bar row keep their size.
    m_Client->setStretchFactor(0, 0);
    m_Client->setStretchFactor(1, 1);
    m_Inner->setStretchFactor(0, 0);
    m_Inner->setStretchFactor(1, 1);

    // Starts with barCount empty slots; the first song update resizes the list to the track count.
    m_Strips.resize(barCount, nullptr);
    sizeCanvas();
    setCentralWidget(m_Client);
    showEngineEchoSettings();
    if (!rect.isEmpty())
        desktop::placeFrame(this, rect);
    // Attached last, so no notification reaches a mixer that is still being built.
    m_Song.attach(song != nullptr ? &song->changes() : nullptr, *this);
}

ITrackMixer::~ITrackMixer()
{
    // Detached first, so no song change reaches the mixer while it is being destroyed.
    m_Song.detach();
    m_Connections.clear();
    // Nothing makes strips while the children go.
    m_ViewPort->viewport()->removeEventFilter(this);
    m_ViewPort->verticalScrollBar()->disconnect(this);
    m_ViewPort->horizontalScrollBar()->disconnect(this);
    // Strips are deleted from the back. Null slots cost nothing, because deleting a null pointer
    // does nothing.
    dropStrips(0);
}

void ITrackMixer::buildEchoPanel()
{
    m_EchoPanel = new QWidget(m_Client);
    m_EchoPanel->setObjectName(childName("echoPanel", m_Id + echoPanelOffset));
    colour(m_EchoPanel, Qt::red, Qt::black);
    auto* grid = new QGridLayout(m_EchoPanel);
    grid->setContentsMargins(4, 4, 4, 4);
    const QFont labelFont = windowFont(QStringLiteral("WarpSans"), 9);
    const QFont spinFont = windowFont(QStringLiteral("Tms Rmn"), 12);
    const auto label = [&](const char* text, int row) {
        auto* caption = new QLabel(QString::fromLatin1(text), m_EchoPanel);
        caption->setFont(labelFont);
        caption->setMinimumSize(100, 16);
        colour(caption, Qt::red, Qt::black);
        grid->addWidget(caption, row, 1);
    };
    // Each spin is placed in column 1 at the given row with its range. Delay runs from 1 to 1000,
    // damper from 0 to 100 and decay from 1 to 100.
    const auto spin = [&](unsigned long offset, int low, int high, int row) {
        auto* box = new INumericSpinButton(m_EchoPanel);
        // The engine takes each value as it changes; no Ok follows to tell a number refused.
        box->tellRefusalsWhenTaken(this);
        box->setObjectName(childName("spin", m_Id + offset));
        box->setRange(low, high);
        box->setFont(spinFont);
        box->setMinimumSize(100, 26);
        colour(box, Qt::green, Qt::black);
        grid->addWidget(box, row, 1);
        return box;
    };
    label("Delay Value (ms)", 1);
    m_Delay = spin(delayOffset, 1, 1000, 2);
    label("High Damper (%) ", 4);
    m_HighDamper = spin(highDamperOffset, 0, 100, 5);
    label("Volume Decay (%)", 7);
    m_Decay = spin(decayOffset, 1, 100, 8);
    m_Enable = new QCheckBox(QStringLiteral("Enable"), m_EchoPanel);
    m_Enable->setObjectName(childName("enable", m_Id + enableOffset));
    m_Enable->setMinimumSize(75, 15);
    colour(m_Enable, Qt::red, Qt::black);
    grid->addWidget(m_Enable, 10, 1);
    // The stretch rows fall between each label and spin pair, so extra height spreads evenly
    // around them.
    for (int row : {0, 3, 6, 9, 11})
        grid->setRowStretch(row, 1);
    // The labels are read whole however narrow the mixer is made.
    m_EchoPanel->setMinimumWidth(m_EchoPanel->sizeHint().width());
}

void ITrackMixer::buildBars()
{
    m_BarCanvas = new QWidget(m_Inner);
    m_BarCanvas->setObjectName(childName("barCanvas", m_Id + barCanvasOffset));
    colour(m_BarCanvas, Qt::cyan, Qt::black);
    auto* grid = new QGridLayout(m_BarCanvas);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(1);
    const QFont numberFont = windowFont(QStringLiteral("Aria"), 6);
    for (int i = 1; i <= barCount; ++i) {
        // Bars sit in odd grid columns 1, 3 and so on, with each number label directly below its
        // bar.
        const unsigned long barId = m_Id + firstBarOffset + 2 * static_cast<unsigned long>(i - 1);
        auto* bar = new IVolumeBar(barId, m_BarCanvas, m_BarCanvas);
        bar->setMinimumSize(10, 60);
        auto* number = new QLabel(QString::number(i), m_BarCanvas);
        number->setObjectName(childName("barNumber", barId + 1));
        number->setMinimumSize(10, 9);
        number->setFont(numberFont);
        number->setAlignment(Qt::AlignHCenter);
        colour(number, QColor(0, 255, 255), Qt::black);
        grid->addWidget(bar, 0, 2 * i - 1);
        grid->addWidget(number, 1, 2 * i - 1);
        m_Bars[static_cast<std::size_t>(i - 1)] = bar;
        m_BarNumbers[static_cast<std::size_t>(i - 1)] = number;
    }
    // The gaps between the bars stretch; the bars keep their width.
    for (int column = 0; column <= 2 * barCount; column += 2)
        grid->setColumnStretch(column, column == 2 * barCount ? 0 : 1);
}

QSize ITrackMixer::cellSize()
{
    // Computed once and cached. The probe strip has no parent and is destroyed at the end of this
    // block.
    if (m_Cell.isEmpty()) {
        // Measured on a strip with the widest label a song can give it.
        IMixerStrip probe(IMixerStrip::stripId, nullptr, nullptr, 99999, nullptr, nullptr, nullptr);
        // Kept at least 1 x 1, so the row pitch used to divide in makeVisibleStrips is never zero.
        m_Cell = probe.sizeHint().expandedTo(probe.minimumSize()).expandedTo(QSize(1, 1));
    }
    return m_Cell;
}

QRect ITrackMixer::cellOf(std::size_t index)
{
    const QSize cell = cellSize();
    const auto decks = static_cast<std::size_t>(m_Decks);
    // Example: with 6 decks, index 8 is column 2 and row 1. For a 120 x 300 cell, that gives x = 2
    // + 2*122 = 246 and y = 2 + 302 = 304.
    const int column = static_cast<int>(index % decks);
    const int row = static_cast<int>(index / decks);
    return QRect(canvasMargin + column * (cell.width() + stripSpacing),
                 canvasMargin + row * (cell.height() + stripSpacing), cell.width(), cell.height());
}

void ITrackMixer::sizeCanvas()
{
    const QSize cell = cellSize();
    const auto decks = static_cast<std::size_t>(m_Decks);
    // Rows round up. Example: 8 strips over 6 decks with 120 x 300 cells give 2 rows and 6
    // columns, so the canvas is 734 x 606. With no strips, the canvas is one cell wide plus
    // margins and 4 pixels high.
    const std::size_t rows = (m_Strips.size() + decks - 1) / decks;
    const auto columns = static_cast<int>(std::min(decks, std::max<std::size_t>(m_Strips.size(), 1)));
    const int width = 2 * canvasMargin + columns * cell.width() + (columns - 1) * stripSpacing;
    const int height =
        rows == 0 ? 2 * canvasMargin
                  : 2 * canvasMargin + static_cast<int>(rows) * (cell.height() + stripSpacing) - stripSpacing;
    // The scroll area gives the canvas at least this room, and scrolls over it.
    m_SetCanvas->setMinimumSize(width, height);
}

IMixerStrip* ITrackMixer::makeStrip(std::size_t index)
{
    // Only the first barCount strips get a volume bar; later strips get none.
    IVolumeBar* stripBar = index < static_cast<std::size_t>(barCount) ? m_Bars[index] : nullptr;
    // The strip's number is its index plus one, so it counts from 1.
    auto* made = new IMixerStrip(IMixerStrip::stripId, m_SetCanvas, m_SetCanvas, static_cast<int>(index + 1),
                                 m_SongEditor, stripBar, m_Midi);
    // The mixer shows what its strips change: the song tells the others.
    made->setView(this);
    made->setGeometry(cellOf(index));
    // The slot is filled before showTrack runs, so the strip is already in the list when it is
    // updated.
    m_Strips[index] = made;
    if (const IMidiTrack* track = made->drivenTrack())
        showTrack(*made, *track);
    // A child made after its parent was shown stays hidden until shown itself.
    if (m_SetCanvas->isVisible())
        made->show();
    return made;
}

void ITrackMixer::makeVisibleStrips()
{
    // While the canvas is hidden, nothing is made. The viewport's Show event calls this again
    // later.
    if (m_Strips.empty() || !m_SetCanvas->isVisible())
        return;
    const QSize cell = cellSize();
    // The visible part of the canvas, in canvas coordinates.
    const QRect sight(m_SetCanvas->mapFrom(m_ViewPort->viewport(), QPoint(0, 0)),
                      m_ViewPort->viewport()->size());
    const int pitch = cell.height() + stripSpacing;
    const auto decks = static_cast<std::size_t>(m_Decks);
    // Example: a pitch of 302 with a view from y = 400 to 900 gives rows 1 and 2, so with 6 decks
    // indices 6 to 17 are made, limited to the slot count.
    const auto firstRow = static_cast<std::size_t>(std::max(0, (sight.top() - canvasMargin) / pitch));
    const auto lastRow = static_cast<std::size_t>(std::max(0, (sight.bottom() - canvasMargin) / pitch));
    const std::size_t end = std::min(m_Strips.size(), (lastRow + 1) * decks);
    // Strips scrolled out of sight are kept. Only null slots are filled.
    for (std::size_t index = firstRow * decks; index < end; ++index) {
        if (m_Strips[index] == nullptr)
            makeStrip(index);
    }
}

void ITrackMixer::dropStrips(std::size_t wanted)
{
    while (m_Strips.size() > wanted) {
        delete m_Strips.back();
        m_Strips.pop_back();
    }
}

bool ITrackMixer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ViewPort->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        makeVisibleStrips();
    // The base result is returned, so the viewport still handles the event itself.
    return QMainWindow::eventFilter(watched, event);
}

int ITrackMixer::madeStrips() const
{
    return static_cast<int>(
        std::count_if(m_Strips.begin(), m_Strips.end(), [](IMixerStrip* s) { return s != nullptr; }));
}

void ITrackMixer::showLevel(std::size_t index, int volume)
{
    // Indices without a bar are ignored, and an unchanged level causes no repaint.
    if (index >= static_cast<std::size_t>(barCount) || m_Bars[index]->level() == volume)
        return;
    m_Bars[index]->setLevel(volume);
    m_Bars[index]->update();
}

ITrackMixer& ITrackMixer::initializePart()
{
    makeConnections();
    emit ready();
    return *this;
}

bool ITrackMixer::makeConnections()
{
    // A second call adds nothing. As in the panel, close only hides the window once this has run.
    if (!m_Connections.empty())
        return true;
    using C = IPartConnection<ITrackMixer>;
    m_Connections.push_back(
        std::make_unique<C>(m_Delay, &QSpinBox::valueChanged, this, &ITrackMixer::delayChanged));
    m_Connections.push_back(
        std::make_unique<C>(m_HighDamper, &QSpinBox::valueChanged, this, &ITrackMixer::highDamperChanged));
    m_Connections.push_back(
        std::make_unique<C>(m_Decay, &QSpinBox::valueChanged, this, &ITrackMixer::decayChanged));
    m_Connections.push_back(
        std::make_unique<C>(m_Enable, &QCheckBox::clicked, this, &ITrackMixer::enableClicked));
    m_HandlesClose = true;
    return true;
}

// Deferred to the event loop, so the track list is read after the current change has finished.
void ITrackMixer::tracksReplaced()
{
    updateSoon();
}

void ITrackMixer::trackAdded(const IMidiTrack& /*track*/)
{
    // Applied at once, unlike replacing or deleting tracks.
    updateVolumeList();
}

void ITrackMixer::trackDeleting(const IMidiTrack& /*track*/)
{
    updateSoon();
}

void ITrackMixer::trackChanged(const IMidiTrack& track)
{
    // Erasing a track resets its volume with its events.
    showVolume(track);
}

void ITrackMixer::trackSettingsChanged(const IMidiTrack& track)
{
    showVolume(track);
}

void ITrackMixer::updateSoon()
{
    // Several calls before the event loop runs lead to a single update.
    if (m_UpdatePosted)
        return;
    m_UpdatePosted = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before the update, so a change that arrives during the update posts
        // a new one.
        m_UpdatePosted = false;
        updateVolumeList();
    });
}

void ITrackMixer::showTrack(IMixerStrip& strip, const IMidiTrack& track)
{
    // The echo box is checked for any non-zero echo value.
    strip.volumeKnob()->setValue(track.volume());
    strip.echoBox()->setChecked(track.echo() != 0);
}

void ITrackMixer::showVolume(const IMidiTrack& track)
{
    // A track's number is its position in the list; a strip drives the track after the conductor
    // (the only track when there is one). Looked for only when the numbers are out of step.
    const std::size_t tracks = m_SongEditor != nullptr ? m_SongEditor->tracks().numberOfElements() : 0;
    if (tracks > 1 && m_SongEditor->tracks().elementAtPosition(1) == &track)
        return; // the conductor track has no strip
    // Example: with 5 tracks, conductor first, track number 3 gives n = 2 and index 1. drives(1)
    // then checks list position 3. With a single track, n is the track's own number.
    const int n = tracks > 1 ? track.number() - 1 : track.number();
    // The number gives the strip unless the list is being renumbered.
    std::size_t index = static_cast<std::size_t>(std::max(n, 1) - 1);
    const auto drives = [&](std::size_t at) {
        const std::size_t position = tracks > 1 ? at + 2 : at + 1;
        return position <= tracks && m_SongEditor->tracks().elementAtPosition(position) == &track;
    };
    // When the number does not lead to this track, every slot is searched in order. A track found
    // in none is ignored.
    if (index >= m_Strips.size() || !drives(index)) {
        index = 0;
        while (index < m_Strips.size() && !drives(index))
            ++index;
    }
    if (index >= m_Strips.size())
        return;
    IMixerStrip* shown = m_Strips[index];
    if (shown == nullptr) {
        // Made later, the strip reads the track then; its bar shows the volume meanwhile.
        showLevel(index, track.volume());
        return;
    }
    showTrack(*shown, track);
}

void ITrackMixer::updateVolumeList()
{
    const std::size_t tracks = m_SongEditor != nullptr ? m_SongEditor->tracks().numberOfElements() : 0;
    // Example: 5 tracks give 4 strips, a single track gives 1, and none gives 0.
    const std::size_t wanted = tracks > 1 ? tracks - 1 : tracks;
    dropStrips(wanted);
    m_Strips.resize(wanted, nullptr);
    sizeCanvas();
    // Each strip shows its track as it is: an echo box cleared over a track that still echoes
    // would take two clicks to turn the echo off. Strips not made yet read their tracks when they
    // are; the bars show their volumes now.
    for (IMixerStrip* strip : m_Strips) {
        if (strip == nullptr)
            continue;
        if (const IMidiTrack* track = strip->drivenTrack())
            showTrack(*strip, *track);
    }
    // This loop runs only when there are tracks, which means m_SongEditor is non-null. Each bar
    // reads the volume of the track its strip would drive.
    for (std::size_t index = 0; index < std::min<std::size_t>(wanted, barCount); ++index) {
        const std::size_t position = tracks > 1 ? index + 2 : index + 1;
        showLevel(index, m_SongEditor->tracks().elementAtPosition(position)->volume());
    }
    makeVisibleStrips();
    // Bars without a strip keep their last level and show that they follow nothing.
    for (std::size_t k = wanted; k < static_cast<std::size_t>(barCount); ++k)
        m_Bars[k]->setEnabled(false);
}

std::uint32_t ITrackMixer::setDefaultPort()
{
    // Without MIDI ports, the default port is 0.
    m_DefaultPort = m_Midi != nullptr ? m_Midi->outputInstance() : 0;
    return m_DefaultPort;
}

void ITrackMixer::showEngineEchoSettings()
{
    // What the spins show is what the engine echoes with; without an engine there is nothing to
    // set, and the panel says so by being disabled.
    const IEngineControl::EchoParameters echo =
        m_Engine != nullptr ? m_Engine->echoParameters() : IEngineControl::EchoParameters{};
    // The blockers keep these setValue calls from firing valueChanged, which would write the shown
    // values back to the engine.
    const QSignalBlocker delay(m_Delay);
    const QSignalBlocker damper(m_HighDamper);
    const QSignalBlocker decay(m_Decay);
    m_Delay->setValue(echo.delayMs);
    m_HighDamper->setValue(echo.highDamperPercent);
    m_Decay->setValue(echo.decayPercent);
    m_EchoPanel->setEnabled(m_Engine != nullptr);
}

// n counts from 1. A strip in range but not made yet is made on the spot, even when it is out of
// sight.
IMixerStrip* ITrackMixer::strip(int n)
{
    if (n < 1 || static_cast<std::size_t>(n) > m_Strips.size())
        return nullptr;
    const auto index = static_cast<std::size_t>(n - 1);
    return m_Strips[index] != nullptr ? m_Strips[index] : makeStrip(index);
}

IVolumeBar* ITrackMixer::bar(int n) const
{
    if (n < 1 || n > barCount)
        return nullptr;
    return m_Bars[static_cast<std::size_t>(n - 1)];
}

void ITrackMixer::writeEcho(int IEngineControl::EchoParameters::*field, int value)
{
    if (m_Engine == nullptr)
        return;
    // Reads the whole set of parameters, changes one field and writes them all back, so the other
    // two keep the engine's values.
    IEngineControl::EchoParameters echo = m_Engine->echoParameters();
    echo.*field = value;
    m_Engine->setEchoParameters(echo);
}

void ITrackMixer::delayChanged()
{
    writeEcho(&IEngineControl::EchoParameters::delayMs, m_Delay->value());
}

void ITrackMixer::highDamperChanged()
{
    writeEcho(&IEngineControl::EchoParameters::highDamperPercent, m_HighDamper->value());
}

void ITrackMixer::decayChanged()
{
    writeEcho(&IEngineControl::EchoParameters::decayPercent, m_Decay->value());
}

void ITrackMixer::enableClicked()
{
    // The engine is told 1 for checked and 0 for cleared. The box is not read back from the engine
    // here.
    if (m_Engine != nullptr)
        m_Engine->setEcho(m_Enable->isChecked() ? 1 : 0);
}

void ITrackMixer::closeEvent(QCloseEvent* event)
{
    if (!m_HandlesClose) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The mixer lives as long as the main window: closing only puts it away.
    hide();
    // Ignoring the event keeps the mixer, its strips and its settings alive, so reopening shows
    // them unchanged.
    event->ignore();
}
