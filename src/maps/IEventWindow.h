#pragma once
// The event dialog: time (bar, beat, tick), channel and the values of one channel event, and a
// note's duration. It reads the event from the track as the song holds it; on OK the event (and a
// note's note-off) is taken out of the track and put back from the fields, in one edit of the
// song; an OK that changed nothing leaves the event where it was.
#include "model/CEvent.h"
#include "model/EventEdit.h"
#include "model/MusicalTime.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class IMidiTrack;
class ISongEditor;
class QComboBox;
class QLabel;
class QPushButton;

class IEventWindow : public QDialog
{
    Q_OBJECT

  public:
    enum ChildOffset {
        timeLabelOffset = 1,
        barOffset = 2,
        beatOffset = 3,
        tickOffset = 4,
        channelLabelOffset = 5,
        channelOffset = 6,
        kindLabelOffset = 7,
        noteOffset = 8,
        velocityLabelOffset = 9,
        velocityOffset = 10,
        durationLabelOffset = 11,
        durationBeatsOffset = 14,
        durationTicksOffset = 16,
        buttonCanvasOffset = 17,
        okOffset = 18,
        cancelOffset = 19,
        valueOffset = 20
    };

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // A track of the song (the song outlives the dialog); index 0 with edit 0 adds.
    IEventWindow(unsigned long id, QWidget* parent, QWidget* owner, ISongEditor& song,
                 const IMidiTrack* track, int index, int screenWidth, bool edit, char eventType,
                 const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
                 const QString& title = defaultTitle());
    ~IEventWindow() override;

    void initializePart();
    // "bar:beat:tick" (the list's time field, blanks allowed).
    void setTime(const QString& text);
    // OK: writes the event into the track through the song; the dialog stays open when it could
    // not (a number typed outside a field's range, which it tells, a note without its note-off,
    // an event the track no longer holds, the song refusing).
    bool applyChanges();

    char eventType() const { return m_EventType; }
    QSpinBox* barSpin() const { return m_Bar; }
    QSpinBox* beatSpin() const { return m_Beat; }
    QSpinBox* tickSpin() const { return m_Tick; }
    QSpinBox* channelSpin() const { return m_Channel; }
    QComboBox* noteSpin() const { return m_Note; }
    QSpinBox* valueSpin() const { return m_Value; }
    QSpinBox* velocitySpin() const { return m_Velocity; }
    QSpinBox* durationBeatsSpin() const { return m_DurationBeats; }
    QSpinBox* durationTicksSpin() const { return m_DurationTicks; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }

  signals:
    void ready();

  private:
    class IEventWindowConnection;
    void makeConnections();
    // The meter map of the track's song (an empty one without a track).
    const MeterMap& meters() const;
    void fitBeatRange();

    ISongEditor& m_Song;
    const IMidiTrack* m_Track;
    int m_Index;
    bool m_Edit;
    char m_EventType;
    // The event shown, at its absolute time.
    CEvent m_Event;
    int m_Division;
    // The time the fields were given, and the event's exact time: unchanged fields keep it.
    int m_ShownBar = 1, m_ShownBeat = 1, m_ShownTick = 0;
    INumericSpinButton* m_Bar;
    INumericSpinButton* m_Beat;
    INumericSpinButton* m_Tick;
    INumericSpinButton* m_Channel;
    QLabel* m_KindLabel;
    QComboBox* m_Note;
    INumericSpinButton* m_Value;
    QLabel* m_VelocityLabel;
    INumericSpinButton* m_Velocity;
    QLabel* m_DurationLabel;
    INumericSpinButton* m_DurationBeats;
    INumericSpinButton* m_DurationTicks;
    QPushButton* m_Ok;
    QPushButton* m_Cancel;
    std::vector<std::unique_ptr<IEventWindowConnection>> m_Connections;
};
