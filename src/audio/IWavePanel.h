#pragma once
// The voice panel at the top of the wave bank: for the selected wave's left and right channel,
// the voice's volume, panning and frequency, and the wave's loop (with its start and end) and
// reversal; Stop and Play act on both channels. Until a wave window is clicked every control is
// without effect. The panel follows the wave window it was given: when that window closes the
// panel lets go of its voices, shows nothing of that wave (its controls back as they first were)
// and is disabled until another wave is selected. A number typed into a loop point or frequency
// spin outside its range is told as the spin takes it, and so is a loop start at or after the loop
// end or an end at or before the start; the voice and the wave keep theirs.
#include "services/WaveVoices.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class IWaveWindow;
class QCheckBox;
class QDial;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

class IWavePanel : public QWidget
{
    Q_OBJECT

  public:
    enum Channel { right = 0, left = 1 };
    enum ChildOffset {
        leftVolumeLabelOffset = 1,
        rightVolumeOffset = 2,
        rightVolumeLabelOffset = 3,
        leftVolumeOffset = 4,
        leftCanvasOffset = 5,
        rightCanvasOffset = 19,
        leftHeadingOffset = 33,
        rightHeadingOffset = 34,
        buttonCanvasOffset = 35,
        stopOffset = 36,
        playOffset = 37
    };
    // Offsets inside a channel canvas, from the canvas's own id + 1.
    enum ChannelOffset {
        loopOffset = 0,
        reverseOffset = 1,
        startLabelOffset = 2,
        endLabelOffset = 3,
        startOffset = 4,
        endOffset = 5,
        panningOffset = 6,
        frequencyOffset = 7,
        frequencyLabelOffset = 8,
        panningLabelOffset = 9,
        groupOffset = 10,
        panningValueOffset = 11,
        frequencyValueOffset = 12
    };
    static constexpr int spinMaximum = 9999999;

    // parent and owner: the wave bank's client canvas.
    IWavePanel(unsigned long id, QWidget* parent, QWidget* owner, int screenWidth);
    ~IWavePanel() override;

    // Runs makeConnections and announces the part.
    IWavePanel& initializePart();
    void makeConnections();

    // Shows the two voices' settings and acts on them from now on.
    void attach(IWaveVoice* rightVoice, IWaveVoice* leftVoice);
    // The wave window whose displays are redrawn after a reversal; its closing detaches the panel.
    void setWaveWindow(IWaveWindow* window);
    bool isAttached() const { return m_Attached != 0; }
    IWaveWindow* waveWindow() const { return m_WaveWindow; }

    // Actions (the connections call them; each does nothing while detached).
    void setVolume(Channel channel);
    void setPanning(Channel channel);
    void setFrequency(Channel channel);
    void setLoopStart(Channel channel);
    void setLoopEnd(Channel channel);
    void setLoop(Channel channel);
    void setReverse(Channel channel);
    void play();
    void stop();

    // Controls, for the wave bank's tests.
    QSlider* volumeSlider(Channel channel) const { return m_Controls[channel].volume; }
    QDial* panningDial(Channel channel) const { return m_Controls[channel].panning; }
    QSpinBox* frequencySpin(Channel channel) const { return m_Controls[channel].frequency; }
    QSpinBox* startSpin(Channel channel) const { return m_Controls[channel].start; }
    QSpinBox* endSpin(Channel channel) const { return m_Controls[channel].end; }
    QCheckBox* loopBox(Channel channel) const { return m_Controls[channel].loop; }
    QCheckBox* reverseBox(Channel channel) const { return m_Controls[channel].reverse; }
    QLabel* panningValue(Channel channel) const { return m_Controls[channel].panningValue; }
    QLabel* frequencyValue(Channel channel) const { return m_Controls[channel].frequencyValue; }
    QWidget* channelCanvas(Channel channel) const { return m_Controls[channel].canvas; }
    QPushButton* stopButton() const { return m_Stop; }
    QPushButton* playButton() const { return m_Play; }

  signals:
    void ready();

  private:
    struct Controls {
        QSlider* volume = nullptr;
        QWidget* canvas = nullptr;
        QCheckBox* loop = nullptr;
        QCheckBox* reverse = nullptr;
        QSpinBox* start = nullptr;
        QSpinBox* end = nullptr;
        QDial* panning = nullptr;
        QSpinBox* frequency = nullptr;
        QLabel* panningValue = nullptr;
        QLabel* frequencyValue = nullptr;
    };
    class IWavePanelConnection;

    QWidget* makeChannel(unsigned long canvasId, Controls& controls, int screenWidth);
    void fill(Channel channel);
    // Puts a loop point spin back to the point the wave keeps and tells why on the panel.
    void refuseLoopPoint(QSpinBox* spin, int kept, const QString& why);
    void showNoVoice(Controls& controls);
    void detach();
    void enableControls(bool enabled);
    IWaveVoice* voice(Channel channel) const { return m_Voices[channel]; }
    void playBoth(Channel) { play(); }
    void stopBoth(Channel) { stop(); }

    unsigned long m_Id;
    std::array<Controls, 2> m_Controls;
    QPushButton* m_Stop = nullptr;
    QPushButton* m_Play = nullptr;
    int m_Attached = 0;
    QPointer<IWaveWindow> m_WaveWindow;
    std::array<IWaveVoice*, 2> m_Voices{nullptr, nullptr};
    std::vector<std::unique_ptr<IWavePanelConnection>> m_Connections;
};
