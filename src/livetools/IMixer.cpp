#include "livetools/IMixer.h"

#include "livetools/IMixerStrip.h"
#include "livetools/IMixerVolumeBar.h"
#include "model/IMidiTrack.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Fonts.h"
#include "services/IMidiPorts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Child ids: the mixer's id plus these.
enum Offset : unsigned long {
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

// Rows of strips in one block of the canvas.
constexpr std::size_t rowsPerBlock = 16;

QGridLayout* blockGrid(QWidget* block)
{
    return static_cast<QGridLayout*>(block->layout());
}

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

ITrackMixer::ITrackMixer(IMidiPorts* midi, unsigned long id, QWidget* parent, QWidget* owner,
                         ISequence<IMidiTrack*>* tracks, IEngineControl* engine, const IRectangle& rect,
                         Qt::WindowFlags style, const QString& title)
    : QMainWindow(owner != nullptr ? owner : parent, style | Qt::Window), m_Id(id), m_Tracks(tracks),
      m_Midi(midi), m_Engine(engine)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("ITrackMixer"));
    const int screenWidth = desktop::width();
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
    m_SetLayout = new QVBoxLayout(m_SetCanvas);
    m_SetLayout->setContentsMargins(2, 2, 2, 2);
    m_SetLayout->setSpacing(2);
    m_SetLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_ViewPort->setWidget(m_SetCanvas);
    m_ViewPort->setWidgetResizable(true);
    m_Inner->addWidget(m_BarCanvas);
    m_Inner->addWidget(m_ViewPort);
    m_Client->addWidget(m_EchoPanel);
    m_Client->addWidget(m_Inner);

    // Echo panel 14 % of the width, bars 15 % of the height.
    const int width = rect.isEmpty() ? 800 : rect.width();
    const int height = rect.isEmpty() ? 570 : rect.height();
    m_Client->setSizes({width * 14 / 100, width * 86 / 100});
    m_Inner->setSizes({height * 15 / 100, height * 85 / 100});
    m_Client->setStretchFactor(0, 0);
    m_Client->setStretchFactor(1, 1);
    m_Inner->setStretchFactor(0, 0);
    m_Inner->setStretchFactor(1, 1);

    for (int k = 1; k <= barCount; ++k)
        appendStrip();
    placeStrips();
    setCentralWidget(m_Client);
    showEngineEchoSettings();
    if (!rect.isEmpty())
        desktop::placeFrame(this, rect);
}

ITrackMixer::~ITrackMixer()
{
    m_Song.detach();
    m_Connections.clear();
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
    const auto spin = [&](unsigned long offset, int low, int high, int row) {
        auto* box = new QSpinBox(m_EchoPanel);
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

std::size_t ITrackMixer::stripsPerBlock() const
{
    return rowsPerBlock * static_cast<std::size_t>(m_Decks);
}

void ITrackMixer::appendStrip()
{
    const std::size_t count = m_Strips.size();
    if (count / stripsPerBlock() >= m_Blocks.size()) {
        // Spaced as the rows within a block, so the blocks read as one grid.
        auto* block = new QWidget(m_SetCanvas);
        auto* grid = new QGridLayout(block);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(2);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_SetLayout->addWidget(block);
        m_Blocks.push_back(block);
    }
    QWidget* block = m_Blocks[count / stripsPerBlock()];
    IVolumeBar* stripBar = count < static_cast<std::size_t>(barCount) ? m_Bars[count] : nullptr;
    auto* strip = new IMixerStrip(IMixerStrip::stripId, block, block, m_Tracks, stripBar, m_Midi, m_Rows);
    strip->setChangeListener([this](IMidiTrack& track) { stripChanged(track); });
    m_Strips.push_back(strip);
}

void ITrackMixer::placeStrips()
{
    // Strips come and go at the end of the list, so the ones not yet in the grid are the last.
    if (m_Placed >= m_Strips.size())
        return;
    // A strip shown in a shown canvas lays the whole grid out again and, not yet in its place,
    // is painted over all the others: thousands of strips (a song of thousands of tracks) took
    // minutes. In a hidden canvas they are only put in the grid, which lays them all out once
    // when the canvas shows again.
    const bool shown = m_SetCanvas->isVisible();
    if (shown)
        m_SetCanvas->hide();
    const std::size_t perBlock = stripsPerBlock();
    for (std::size_t k = m_Placed; k < m_Strips.size(); ++k) {
        const auto within = static_cast<int>(k % perBlock);
        blockGrid(m_Blocks[k / perBlock])->addWidget(m_Strips[k], within / m_Decks, within % m_Decks);
        m_Strips[k]->show();
    }
    for (QWidget* block : m_Blocks) {
        if (block->isHidden())
            block->show();
    }
    m_Placed = m_Strips.size();
    // Each new widget waits for its polish in the queue of posted events, and Qt looks through
    // that whole queue whenever it posts a widget with an event waiting another one (showing
    // posts one to every widget): polished now, thousands of strips show without those searches.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    if (shown)
        m_SetCanvas->show();
}

void ITrackMixer::dropStrips(std::size_t wanted)
{
    if (m_Strips.size() <= wanted)
        return;
    // A strip deleted while in a grid is looked for among all the others of its block: the last
    // ones leave the grid first, from its end, with the grids switched off.
    const std::size_t perBlock = stripsPerBlock();
    const std::size_t firstBlock = wanted / perBlock;
    for (std::size_t b = firstBlock; b < m_Blocks.size(); ++b)
        blockGrid(m_Blocks[b])->setEnabled(false);
    while (m_Strips.size() > wanted) {
        IMixerStrip* strip = m_Strips.back();
        QGridLayout* grid = blockGrid(m_Blocks[(m_Strips.size() - 1) / perBlock]);
        const int last = grid->count() - 1;
        if (last >= 0 && grid->itemAt(last)->widget() == strip)
            delete grid->takeAt(last);
        else
            grid->removeWidget(strip);
        delete strip;
        m_Strips.pop_back();
    }
    m_Placed = std::min(m_Placed, wanted);
    const std::size_t blocksWanted = (wanted + perBlock - 1) / perBlock;
    while (m_Blocks.size() > blocksWanted) {
        delete m_Blocks.back();
        m_Blocks.pop_back();
    }
    for (std::size_t b = firstBlock; b < m_Blocks.size(); ++b) {
        blockGrid(m_Blocks[b])->setEnabled(true);
        blockGrid(m_Blocks[b])->invalidate();
        m_Blocks[b]->updateGeometry();
    }
    // Laid out at once, so that the canvas takes its new size as soon as when it held one grid.
    m_SetLayout->invalidate();
    m_SetLayout->activate();
}

ITrackMixer& ITrackMixer::initializePart()
{
    makeConnections();
    emit ready();
    return *this;
}

bool ITrackMixer::makeConnections()
{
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

void ITrackMixer::followSong(SongChanges* changes)
{
    m_Song.attach(changes, *this);
}

void ITrackMixer::tracksReplaced()
{
    updateSoon();
}

void ITrackMixer::trackAdded(IMidiTrack& /*track*/)
{
    updateVolumeList();
}

void ITrackMixer::trackDeleting(IMidiTrack& /*track*/)
{
    updateSoon();
}

void ITrackMixer::trackChanged(IMidiTrack& track)
{
    // Erasing a track resets its volume with its events.
    showVolume(track);
}

void ITrackMixer::trackSettingsChanged(IMidiTrack& track)
{
    showVolume(track);
}

void ITrackMixer::updateSoon()
{
    if (m_UpdatePosted)
        return;
    m_UpdatePosted = true;
    QTimer::singleShot(0, this, [this] {
        m_UpdatePosted = false;
        updateVolumeList();
    });
}

void ITrackMixer::showVolume(IMidiTrack& track)
{
    // A track's number is its position in the list; a strip drives the track after the conductor
    // (the only track when there is one). Looked for only when the numbers are out of step.
    const std::size_t tracks = m_Tracks != nullptr ? m_Tracks->numberOfElements() : 0;
    if (tracks > 1 && m_Tracks->elementAtPosition(1) == &track)
        return; // the conductor track has no strip
    const int n = tracks > 1 ? track.number() - 1 : track.number();
    IMixerStrip* shown = strip(n);
    if (shown == nullptr || shown->drivenTrack() != &track) {
        const auto found = std::find_if(m_Strips.begin(), m_Strips.end(),
                                        [&track](IMixerStrip* s) { return s->drivenTrack() == &track; });
        shown = found != m_Strips.end() ? *found : nullptr;
    }
    if (shown == nullptr)
        return;
    m_Following = true;
    shown->volumeKnob()->setValue(track.volume());
    m_Following = false;
}

void ITrackMixer::stripChanged(IMidiTrack& track)
{
    if (!m_Following && m_Song.changes() != nullptr)
        m_Song.changes()->trackSettingsChanged(track, this);
}

void ITrackMixer::updateVolumeList()
{
    const std::size_t tracks = m_Tracks != nullptr ? m_Tracks->numberOfElements() : 0;
    const std::size_t wanted = tracks > 1 ? tracks - 1 : tracks;
    dropStrips(wanted);
    while (m_Strips.size() < wanted)
        appendStrip();
    placeStrips();
    if (wanted == 1) {
        // A single strip keeps its echo box.
        if (IMidiTrack* track = m_Strips.front()->drivenTrack())
            m_Strips.front()->volumeKnob()->setValue(track->volume());
    } else {
        for (IMixerStrip* strip : m_Strips) {
            strip->echoBox()->setChecked(false);
            if (IMidiTrack* track = strip->drivenTrack())
                strip->volumeKnob()->setValue(track->volume());
        }
    }
    // Bars without a strip keep their last level and show that they follow nothing.
    for (std::size_t k = wanted; k < static_cast<std::size_t>(barCount); ++k)
        m_Bars[k]->setEnabled(false);
}

std::uint32_t ITrackMixer::setDefaultPort()
{
    m_DefaultPort = m_Midi != nullptr ? m_Midi->outputInstance() : 0;
    return m_DefaultPort;
}

void ITrackMixer::showEngineEchoSettings()
{
    // What the spins show is what the engine echoes with; without an engine there is nothing to
    // set, and the panel says so by being disabled.
    const IEngineControl::EchoParameters echo =
        m_Engine != nullptr ? m_Engine->echoParameters() : IEngineControl::EchoParameters{};
    const QSignalBlocker delay(m_Delay);
    const QSignalBlocker damper(m_HighDamper);
    const QSignalBlocker decay(m_Decay);
    m_Delay->setValue(echo.delayMs);
    m_HighDamper->setValue(echo.highDamperPercent);
    m_Decay->setValue(echo.decayPercent);
    m_EchoPanel->setEnabled(m_Engine != nullptr);
}

IMixerStrip* ITrackMixer::strip(int n) const
{
    if (n < 1 || static_cast<std::size_t>(n) > m_Strips.size())
        return nullptr;
    return m_Strips[static_cast<std::size_t>(n - 1)];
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
    event->ignore();
}
