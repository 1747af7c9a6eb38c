#include "audio/IWaveDisplay.h"

#include "model/WaveShape.h"

#include <QMouseEvent>
#include <QPainter>

IWaveDisplay::IWaveDisplay(unsigned long id, QWidget* parent)
    : QWidget(parent), m_Voice(std::make_unique<IWaveVoice>())
{
    setObjectName(QString::number(id));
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
    if (!m_Voice || !m_Voice->hasWave())
        return;
    QPainter painter(this);
    if (m_Redraw || m_Image.size() != size()) {
        // Window coordinates grow upwards here, as the bars are computed; the image is drawn
        // from the top, so y becomes height - y. The bars are symmetric about the middle.
        QPixmap image(size());
        image.fill(backgroundColor());
        QPainter pen(&image);
        pen.setPen(waveColor());
        const int h = height();
        for (const WaveBar& bar : waveBars(m_Voice->wave->samples, 0, 0, width(), h))
            pen.drawLine(bar.x, h - 1 - bar.yFrom, bar.x, h - 1 - bar.yTo);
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
