#pragma once
// "Audio Master Settings": four knobs for the audio device's master volume, treble, bass and
// reverb. The knobs open at the levels the device has (31 when the device cannot say), and every
// movement goes to the device at once.
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class IAudioDevice;
class QDial;
class QLabel;

class IMasterAudio : public QDialog
{
    Q_OBJECT

  public:
    enum Knob { volume = 0, treble = 1, bass = 2, reverb = 3 };
    static constexpr int initialLevel = 31;

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    IMasterAudio(unsigned long id, QWidget* parent, QWidget* owner, IAudioDevice* device,
                 const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
                 const QString& title = defaultTitle());
    ~IMasterAudio() override;

    IMasterAudio& initializePart();
    void makeConnections();

    // The actions: the knob's level to its master control.
    void setVolume();
    void setTreble();
    void setBass();
    void setReverb();

    QDial* knob(Knob which) const { return m_Knobs[which]; }
    QLabel* valueText(Knob which) const { return m_Values[which]; }
    // The master control number each knob sends (1, 2, 3 and 5).
    static int controlOf(Knob which);

  signals:
    void ready();

  private:
    class IMasterAudioConnection;
    void send(Knob which);

    std::array<QDial*, 4> m_Knobs{};
    std::array<QLabel*, 4> m_Values{};
    std::vector<std::unique_ptr<IMasterAudioConnection>> m_Connections;
};
