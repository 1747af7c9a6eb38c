#pragma once
// The step recorder: a modal dialog that records notes played on a MIDI keyboard into one track,
// one step at a time. Every note-on on the track's channel goes to the current step position with
// the chosen duration; the position moves by the chosen note value on "Advance >>" or, with "Auto
// Advance", when a new chord begins. The notes are collected apart from the track: Ok hands them
// to the song in one edit, which inserts them into the track; Cancel drops them, and the track
// stays as it was throughout.
//
// Recording is live for the whole life of the dialog. Threads: thread 1 builds the dialog, makes
// its own instance of the MIDI service and links the track's input to it before the record thread
// starts; the record thread only receives, records into the shared position and take under one
// lock, and asks thread 1 to show the new position (it touches no control). The destructor stops
// the thread (a flag, then a wake-up message from the Stop Instance), joins it, and only then
// unlinks and deletes the instance.
#include "model/CEvent.h"
#include "platform/IThread.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IMidiTrack;
class IRealTimeMidi;
class ISongEditor;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class StepPosition;
class StepTake;

class IStepRecord : public QDialog
{
    Q_OBJECT

  public:
    enum ChildOffset {
        stepCanvasOffset = 1,
        firstStepRadioOffset = 2, // 2..11: the step kinds 0..9
        durationCanvasOffset = 12,
        firstDurationRadioOffset = 13, // 13: "Step Size - 1", 14..23: the duration kinds 0..9
        moveCanvasOffset = 25,
        goToOffset = 26,
        backUpOffset = 27,
        advanceOffset = 28,
        autoAdvanceOffset = 29,
        buttonCanvasOffset = 30,
        okOffset = 31,
        cancelOffset = 32,
        positionOffset = 33
    };
    static constexpr unsigned long goToDialogId = 15000;

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // The connection and the song, which holds the track, belong to the caller and outlive the
    // dialog; the connection's service must be open.
    IStepRecord(unsigned long id, QWidget* parent, QWidget* owner, IRealTimeMidi* midi, ISongEditor* song,
                const IMidiTrack* track, int screenWidth, const IRectangle& rect = defaultFramingSpec(),
                Qt::WindowFlags style = defaultStyle(), const QString& title = defaultTitle());
    ~IStepRecord() override;

    void initializePart();

    // The position operations; each shows the new position.
    void reset();
    void advance();
    void backUp();
    void updateTime();
    // "Go to": asks for a bar and a beat and moves there.
    void goTo();
    // "Ok": the recorded notes into the track in one edit of the song, then the dialog answers 1
    // (0 when the song no longer holds the track or takes no edit).
    void commit();
    void advancePressed() { advance(); }
    void backUpPressed() { backUp(); }

    // What the dialog holds now (any thread).
    std::string positionText() const;
    std::vector<CEvent> recordedEvents() const;
    // True while the record thread receives on the dialog's own instance.
    bool isRecording() const;
    std::uint32_t ownInstance() const { return m_Instance; }

    QRadioButton* stepRadio(int kind) const { return m_StepRadios.at(static_cast<std::size_t>(kind)); }
    // Kind 10 is "Step Size - 1".
    QRadioButton* durationRadio(int kind) const;
    QPushButton* goToButton() const { return m_GoTo; }
    QPushButton* backUpButton() const { return m_BackUp; }
    QPushButton* advanceButton() const { return m_Advance; }
    QCheckBox* autoAdvanceBox() const { return m_AutoAdvanceBox; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }
    QLineEdit* positionField() const { return m_PositionField; }

  signals:
    void ready();
    // The position field shows a new text (thread 1).
    void positionShown(const QString& text);
    // The record thread moved the position or recorded notes; delivered queued on thread 1.
    void positionMoved();

  private:
    class IStepRecordConnection;
    void buildControls(unsigned long id);
    void makeConnections();
    void stepChosen(int kind);
    void durationChosen(int kind);
    void startRecording();
    void stopRecording();
    void recordThread();
    // Thread 1: the position field from the shared position.
    void showPosition();

    IRealTimeMidi* m_Midi;
    ISongEditor* m_Song;
    const IMidiTrack* m_Track;
    int m_ScreenWidth;

    // Guards the position and the take, shared by thread 1 and the record thread.
    mutable std::mutex m_Lock;
    std::unique_ptr<StepPosition> m_Position;
    std::unique_ptr<StepTake> m_Take;

    std::uint32_t m_Instance = 0;
    std::int64_t m_Source = -1;
    bool m_SourceLinked = false;
    bool m_StopLinked = false;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_AutoAdvance{true};
    IThread m_Thread;

    std::array<QRadioButton*, 10> m_StepRadios{};
    std::array<QRadioButton*, 11> m_DurationRadios{}; // kinds 0..9, then 10
    QPushButton* m_GoTo = nullptr;
    QPushButton* m_BackUp = nullptr;
    QPushButton* m_Advance = nullptr;
    QCheckBox* m_AutoAdvanceBox = nullptr;
    QPushButton* m_Ok = nullptr;
    QPushButton* m_Cancel = nullptr;
    QLineEdit* m_PositionField = nullptr;
    std::vector<std::unique_ptr<IStepRecordConnection>> m_Connections;
    std::vector<QMetaObject::Connection> m_RadioLinks;
};
