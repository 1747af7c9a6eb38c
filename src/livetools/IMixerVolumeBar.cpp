/*
 * Turns a level and a bar height into a list of coloured fills, then paints them onto a black
 * pixmap that is copied to the label in one draw. Each fill runs from its own height above the
 * bottom edge up to the top, so a later fill covers the part of an earlier one above its start.
 */
#include "livetools/IMixerVolumeBar.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

std::vector<VolumeBand> volumeBands(int level, int height)
{
    std::vector<VolumeBand> bands;
    if (level < 0)
        return bands;
    const int step = height / 20;
    // For level 50 and height 200: step is 10 and coloured is 11. Bands k 0..11 start at 0..110,
    // with red rising from 0 to 140, and black bands start at 120..200.
    const int coloured = level * 20 / 85;
    for (int k = 0; k <= std::min(coloured, 20); ++k) {
        const int red = 255 * k / 20;
        bands.push_back(VolumeBand{k * step, QColor(red, 255 - red, 0)});
    }
    // Black above the level; a bar too low for bands (step 0) stays as the bands left it.
    for (int k = coloured + 1; step > 0 && k * step <= height; ++k)
        bands.push_back(VolumeBand{k * step, QColor(Qt::black)});
    return bands;
}

IVolumeBar::IVolumeBar(unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect)
    : QLabel(parent != nullptr ? parent : owner)
{
    setObjectName(QStringLiteral("volumeBar%1").arg(id));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    if (!rect.isEmpty())
        setGeometry(rect.left, rect.bottom, rect.width(), rect.height());
}

void IVolumeBar::paintEvent(QPaintEvent*)
{
    if (m_Level < 0)
        return;
    const int w = width();
    const int h = height();
    // At least 1 by 1, so a bar of zero size still gets a pixmap to paint on.
    QPixmap image(std::max(w, 1), std::max(h, 1));
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        for (const VolumeBand& band : volumeBands(m_Level, h)) {
            // Heights count from the bottom edge; the painter's rows from the top.
            if (band.from < h)
                painter.fillRect(0, 0, w, h - band.from, band.color);
        }
    }
    QPainter window(this);
    window.drawPixmap(0, 0, image);
}
