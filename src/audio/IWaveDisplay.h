#pragma once
// One channel strip of a wave window: that channel's samples drawn in green on black as an
// amplitude over time, and the wave voice that plays that channel. The drawing is made when the redraw flag
// is set (a wave opened, the wave bank resized, the samples reversed) and kept as an image for every other
// repaint. A double click replays the channel from its first sample; no click reaches the wave window.
#include "services/WaveVoices.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <memory>

class IWaveDisplay : public QWidget
{
    Q_OBJECT

  public:
    // Takes a voice of the library (when one is free) and loads nothing. `channel` is the file's
    // channel the strip draws (0 left, 1 right); a mono file's one channel shows in both strips.
    IWaveDisplay(unsigned long id, QWidget* parent, int channel = 0);
    ~IWaveDisplay() override;

    IWaveVoice* waveVoice() const { return m_Voice.get(); }
    int channel() const { return m_Channel; }
    // Marks the drawing out of date; the next paint draws the samples again.
    void setRedraw() { m_Redraw = true; }
    bool redraw() const { return m_Redraw; }
    // Stops the voice when it sounds, rewinds and starts it.
    void replay();

    static QColor waveColor() { return {0, 255, 0}; }
    static QColor backgroundColor() { return {0, 0, 0}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    std::unique_ptr<IWaveVoice> m_Voice;
    int m_Channel;
    QPixmap m_Image;
    bool m_Redraw = true;
};
