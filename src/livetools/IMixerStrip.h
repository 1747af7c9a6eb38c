#pragma once
// One strip of the mixer: a volume knob, a pan knob and an echo check box for one track, with the
// level bar that follows its volume knob (none beyond the 32nd strip). Strip n drives the track at
// position n + 1 of the track list (position 1 is the conductor track), or the track at position
// n when the list holds a single track. The track is looked up at each action, so a strip never
// holds on to a track that the list no longer has. The volume knob and the echo box change the
// track through the song's edit of the play settings, which runs also while the transport runs.
#include "platform/ui/IPartConnection.h"

#include <QWidget>

#include <memory>
#include <vector>

class IMidiPorts;
class IMidiTrack;
class ISongEditor;
class ISongObserver;
class IVolumeBar;
class QCheckBox;
class QDial;
class QLabel;

class IMixerStrip : public QWidget
{
    Q_OBJECT

  public:
    static constexpr unsigned long stripId = 15672;
    static constexpr unsigned long panKnobId = 15628;

    // `number` from 1: the strip's place in the mixer. song may be null (no track to drive); bar
    // may be null; midi may be null (the pan knob then sends nothing).
    IMixerStrip(unsigned long id, QWidget* parent, QWidget* owner, int number, ISongEditor* song,
                IVolumeBar* bar, IMidiPorts* midi);
    ~IMixerStrip() override;
    IMixerStrip(const IMixerStrip&) = delete;
    IMixerStrip& operator=(const IMixerStrip&) = delete;

    int number() const { return m_Number; }
    QDial* volumeKnob() const { return m_Volume; }
    QDial* panKnob() const { return m_Pan; }
    QCheckBox* echoBox() const { return m_Echo; }
    QLabel* label() const { return m_Label; }
    IVolumeBar* bar() const { return m_Bar; }
    // The track the strip drives; null when the list has no track at that position.
    const IMidiTrack* drivenTrack() const;

    // The window that shows the strip's changes already, and is not told of them (may be null).
    void setView(ISongObserver* view) { m_View = view; }

    // Actions of the controls.
    void volumeChanged();
    void panChanged();
    void echoSelected();

  private:
    QWidget* knobWithCaption(QDial* knob, const QString& caption);

    ISongEditor* m_Song;
    ISongObserver* m_View = nullptr;
    IMidiPorts* m_Midi;
    IVolumeBar* m_Bar;
    int m_Number;
    QLabel* m_Label;
    QDial* m_Volume;
    QDial* m_Pan;
    QCheckBox* m_Echo;
    std::vector<std::unique_ptr<IPartConnection<IMixerStrip>>> m_Connections;
};
