/*
 * Draws one channel of a wave voice's samples as vertical bars and keeps the drawing as a pixmap.
 * It redraws only when marked or when the widget's size has changed. Mouse presses and releases
 * are accepted here, so they stop at the display, and a double click restarts the voice.
 */
#include "audio/IWaveDisplay.h"

#include "model/WaveShape.h"
#include "platform/ui/DialogFrame.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

IWaveDisplay::IWaveDisplay(unsigned long id, QWidget* parent, int channel)
    : QWidget(parent), m_Voice(std::make_unique<IWaveVoice>()), m_Channel(channel)
{
    setObjectId(this, id);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, backgroundColor());
    setPalette(colors);
    setAutoFillBackground(true);
    setMinimumSize(400, 70);
}

// The voice goes with the display: stopped when it sounds, returned to the pool, its wave freed.
IWaveDisplay::~IWaveDisplay() = default;

void IWaveDisplay::replay()
{
    if (m_Voice)
        m_Voice->restart();
}

void IWaveDisplay::paintEvent(QPaintEvent* /*event*/)
{
    // Without a wave nothing is painted, so the filled black background shows.
    if (!m_Voice || !m_Voice->hasWave())
        return;
    QPainter painter(this);
    if (m_Redraw || m_Image.size() != size()) {
        QPixmap image(size());
        image.fill(backgroundColor());
        QPainter pen(&image);
        pen.setPen(waveColor());
        const auto& channels = m_Voice->wave->channels;
        if (!channels.empty()) {
            // The channel index is clamped into the wave's channels: a negative one reads channel
            // 0, and a mono file's single channel also serves channel 1.
            const auto& samples = channels[std::min<std::size_t>(
                static_cast<std::size_t>(std::max(m_Channel, 0)), channels.size() - 1)];
            for (const WaveBar& bar : waveColumns(samples, width(), height()))
                pen.drawLine(bar.x, bar.yTop, bar.x, bar.yBottom);
        }
        pen.end();
        m_Image = image;
        m_Redraw = false;
    }
    painter.drawPixmap(0, 0, m_Image);
}

void IWaveDisplay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void IWaveDisplay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void IWaveDisplay::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    replay();
}
