#pragma once
// One loaded wave in the wave bank: a frame with the file name around the "Left" and "Right"
// channel strips. A click on the frame, a label or the margins selects the wave (command 16356
// with the wave's number, sent up to the wave bank); a double click there replays both channels.
#include <QColor>
#include <QWidget>

class IWaveDisplay;
class QGroupBox;
class QLabel;

class IWaveWindow : public QWidget
{
    Q_OBJECT

  public:
    enum ChildOffset {
        leftDisplayOffset = 1,
        rightDisplayOffset = 2,
        leftLabelOffset = 3,
        rightLabelOffset = 4,
        frameOffset = 5
    };
    // The command a click sends to the wave bank, the wave's number in its high word.
    static constexpr unsigned long selectCommand = 16356;

    // Each display takes one voice of the library.
    IWaveWindow(unsigned long id, QWidget* parent, unsigned waveNumber);
    ~IWaveWindow() override;

    IWaveDisplay* leftDisplay() const { return m_Left; }
    IWaveDisplay* rightDisplay() const { return m_Right; }
    QLabel* leftLabel() const { return m_LeftLabel; }
    QLabel* rightLabel() const { return m_RightLabel; }
    QGroupBox* frame() const { return m_Frame; }
    unsigned waveNumber() const { return m_WaveNumber; }
    void setWaveNumber(unsigned number) { m_WaveNumber = number; }
    // The file name shown on the frame.
    void setFileName(const QString& name);

    // Selected: dark grey with yellow texts; not selected: pale grey with red texts.
    void setSelected(bool selected);
    // True exactly when the "Left" label's text is yellow.
    bool isSelected() const;
    // Replays the left channel, then the right one.
    void replay();

    static QColor selectedBackground() { return {131, 131, 131}; }
    static QColor unselectedBackground() { return {204, 204, 204}; }
    static QColor selectedText() { return {255, 255, 0}; }
    static QColor unselectedText() { return {255, 0, 0}; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void setTextColor(const QColor& color);

    unsigned m_WaveNumber;
    IWaveDisplay* m_Left = nullptr;
    IWaveDisplay* m_Right = nullptr;
    QLabel* m_LeftLabel = nullptr;
    QLabel* m_RightLabel = nullptr;
    QGroupBox* m_Frame = nullptr;
};
